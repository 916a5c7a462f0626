// Primers given to kelvora-cli as a file: a Kelvora primer list (.kpl), a
// tab-separated file (ID, tab, sequence, one primer a line) or FASTA (the
// header's first word is the ID).
#pragma once

#include <string>
#include <vector>

namespace kelvora::cli {

struct PrimerInput {
    std::string id;
    std::string sequence; // as written (case kept)
    std::string name;
};

// Reads the primers in file order. Throws FileError / InputError with a clear sentence.
std::vector<PrimerInput> readPrimerFile(const std::string& path);

} // namespace kelvora::cli
