// The target sequence as the desktop program holds it: the single source of
// truth for the target field, the map and the design windows. Plain C++.
#pragma once

#include <cstdint>
#include <string>

namespace kelvora {

struct TargetState {
    std::string name;       // record name shown in the import label ("" for typed text)
    std::string format;     // "GenBank", "EMBL", "GCG", "FASTA", "rough text", "DNA Strider", "" when typed
    std::string text;       // the cleaned sequence, letter case kept
    std::string upper;      // upper-case copy, what matching reads
    std::uint64_t generation = 0; // increases at every change; results of an older generation are dropped

    long long length() const noexcept { return static_cast<long long>(text.size()); }
    bool empty() const noexcept { return text.empty(); }
};

} // namespace kelvora
