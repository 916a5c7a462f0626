// Whole-file reading and safe whole-file writing.
#pragma once

#include <string>

namespace kelvora {

// The whole content of a file; throws FileError when it cannot be read.
std::string readWholeFile(const std::string& path);

// Writes content to a temporary file beside path and renames it over path only
// once it is completely written, so a failed save leaves the old file intact.
// Throws FileError (and removes the temporary file) on failure.
void writeFileAtomically(const std::string& path, const std::string& content);

} // namespace kelvora
