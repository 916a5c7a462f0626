// Text references to files, stored in preferences and documents: the path
// relative to the user's home folder when the file lies inside it (so the
// reference survives a moved home folder), the absolute path otherwise. "%"
// and "<" are written as "%25" and "%3C" so that a reference never breaks the
// tag-delimited files it is stored in.
#pragma once

#include <optional>
#include <string>

namespace kelvora {

// The user's home folder ($HOME, else the password database entry).
std::string HomeFolder();

std::string MakeFileReference(const std::string& path, const std::string& home);
// The path a reference stands for (whether or not the file exists).
std::string FileReferencePath(const std::string& reference, const std::string& home);
// The path when that file exists, otherwise nothing.
std::optional<std::string> ResolveFileReference(const std::string& reference, const std::string& home);

} // namespace kelvora
