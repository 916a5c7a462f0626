// The target sequence as the desktop program holds it: the single source of
// truth for the target field, the map and the design windows. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// A stretch of one letter case. Positions are 1-based, both ends included.
struct CaseRun {
    long long start = 0;
    long long end = 0;
    bool upper = true;

    bool operator==(const CaseRun&) const = default;
};

// The case runs of a sequence, in order; empty for an empty sequence. A
// character that is not a lower-case letter counts as upper case.
std::vector<CaseRun> CaseRunsOf(std::string_view text);

struct TargetState {
    std::string name;   // record name shown in the import label ("" for typed text)
    std::string format; // "GenBank", "EMBL", "GCG", "FASTA", "rough text", "DNA Strider", "" when typed
    std::string text;   // the cleaned sequence, letter case kept
    std::string upper;  // upper-case copy, what matching reads
    std::vector<CaseRun> caseRuns; // derived from text
    std::uint64_t generation = 0;  // increases at every change; results of an older generation are dropped
    // A circle (a plasmid): products may run across the origin. Set by a
    // GenBank or EMBL file marked circular, or by the user.
    bool circular = false;

    long long length() const noexcept { return static_cast<long long>(text.size()); }
    bool empty() const noexcept { return text.empty(); }

    // Sets text and rebuilds what derives from it (upper, caseRuns); the
    // generation is the caller's business.
    void assignText(std::string newText);
};

} // namespace kelvora
