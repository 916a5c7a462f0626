// One virtual PCR run as the desktop program performs it on a worker thread:
// the inputs are copied in, the search and the pairing of matches into
// amplicons both run on the worker, and one result comes back. Scores and
// annealing temperatures are left for later (they are computed for the
// amplicons that are shown).
//
// Positions are 1-based, as in virtual_pcr.h.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "matching/match_preset.h"
#include "matching/virtual_pcr.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Above this many amplicons the pairing stops and keeps the first ones.
inline constexpr int kAmpliconCap = 10000;

struct PcrSessionInput {
    std::uint64_t generation = 0; // of the target the run was started for
    std::string upper;            // upper-cased target
    std::vector<CheckedPrimer> rows;
    MATCH_preset preset;
    QualityParameters quality;
    int limit = 0; // amplicon limit (already resolved: below 1 means the target length)
    int ampliconCap = kAmpliconCap;
    PcrOptions options;
    // The target is a circle (a plasmid): sites and products may run across
    // its origin, as kelvora-cli pcr --circular finds them.
    bool circular = false;
};

struct AmpliconSet {
    std::vector<Amplicon> amplicons; // in CreateAmplicons order, at most cap of them
    long long total = 0;             // how many pairs qualify (total > amplicons.size() when capped)
    bool capped() const noexcept { return total > static_cast<long long>(amplicons.size()); }
};

struct PcrSessionResult {
    std::uint64_t generation = 0;
    PcrRunResult run;      // queue (with the end marker after a complete run), warning, preset
    AmpliconSet amplicons; // empty after a cancelled run
    int limit = 0;
    // A circular target: its length (an amplicon's MatchEnd may pass it, see
    // FoldCircularRun) and the upper-cased target followed by itself, which
    // the amplicon values (GC, Ta, score) and a new pairing read. 0 and null
    // for a linear target.
    long circle = 0;
    std::shared_ptr<const std::string> circularUpper;

    std::span<const PrimerMatchQueueElement> matches() const { return MatchesOf(run.queue); }
};

// The amplicons of CreateAmplicons, stopping after cap of them (cap < 1: no
// cap); total counts every qualifying pair without building the others.
AmpliconSet PairAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit, std::string_view upper,
                          int cap = kAmpliconCap);

// The amplicons of a circular target from its matches on the circle (a run
// brought back by FoldCircularRun), as kelvora-cli pcr --circular pairs them:
// a forward match pairs with each backward match starting up to limit bases
// downstream, across the origin too, whose product is no longer than the
// circle. twice is the upper-cased target followed by itself
// (CircularValuesText). Stops after cap amplicons (cap < 1: no cap); total
// counts every qualifying pair.
AmpliconSet PairCircularAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit,
                                  std::string_view twice, int cap = kAmpliconCap);
// The upper-cased circular target followed by itself.
std::string CircularValuesText(std::string_view upper);

// The worker: RunPCR_Thread, then (unless cancelled) PairAmplicons. A
// circular target is searched as CircularSearchText, its run brought back to
// the circle (FoldCircularRun) and paired by PairCircularAmplicons.
PcrSessionResult RunPcrSession(const PcrSessionInput& input, RunControl& control);

// The product's last base (1-based). On a circle of circle bases (0: a
// linear target) a product across the origin ends at MatchEnd - circle - 1.
long AmpliconLastBase(const Amplicon& amplicon, long circle = 0);

// The product of an amplicon in the target as typed, clipped to the target
// (empty when nothing of it lies inside). On a circular target (circular
// true) a product across the origin is its end of the target joined to its
// start.
std::string AmpliconProduct(const Amplicon& amplicon, std::string_view targetText, bool circular = false);
// FASTA text of a product: ">" + forward ID + "+" + reverse ID + " " + start
// + ".." + last base + " " + size + " bp", then the product on one line.
std::string AmpliconProductFasta(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                                 std::string_view targetText, bool circular = false);
// The amplicon table as text: a header line "forward, reverse, start, end,
// size, GC, Ta, score" and one line per amplicon (start and end: the
// product's first and last base, 1-based, see AmpliconLastBase), fields
// separated by sep (a tab or a semicolon), GC with one decimal. Ta and score
// must have been computed (ComputeAmpliconValues); missing values are written
// as 0.
std::string AmpliconTableText(std::span<const Amplicon> amplicons,
                              std::span<const PrimerMatchQueueElement> matches, char sep, long circle = 0);

} // namespace kelvora
