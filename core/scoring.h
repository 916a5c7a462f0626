// Site scoring of a primer against a window of the same length, and the
// 3'-end primer-dimer search built on it.
#pragma once

#include "core/nucleotides.h"
#include "core/quality_parameters.h"
#include "core/run_control.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

// Score record of one site.
struct ScoreClass {
    int ANS = 0;                    // score, at most 100; 0 = rejected (below the cut-off)
    std::string identitySequence;   // one alignment symbol per window position (UTF-8; empty when rejected)
    float matchingTM = 0;           // Tm of the annealed 3' part of the primer, degrees C
    int matchingPrimerQualtity = 0; // PassPrimerQuality note of that part
};

// Tables of the scorer fixed for a run: the mismatch weights by distance from
// the 3' end, built from the priming length of the match preset in force, and
// that priming length, used by calls that pass a priming length of 0.
struct ScoringTables {
    int presetPrimingLength = 16;
    WeightTable penality = PenalityCoeff(16);

    ScoringTables() = default;
    explicit ScoringTables(int primingLength)
        : presetPrimingLength(primingLength), penality(PenalityCoeff(primingLength)) {}
};

// Steps 1-3 of the site scorer: the priming region walked from the 3' end.
// windowAt(i) is window position i (1-based, s <= i <= L); visit(i, c) is
// told the class of each position walked (kNoMismatchClass when unpaired).
// Returns the truncated score, or -1e9 (below any cut-off) as soon as the
// score can no longer reach cutOff. matchQuality_v6 and the
// search's fast rejection share this walk, so they agree to the last bit.
template <class WindowAt, class Visit>
inline double PrimingRegionScore(std::string_view primer, long L, WindowAt&& windowAt, int primingLength,
                                 int cutOff, const ScoringTables& tables, Visit&& visit) {
    const long qLen = static_cast<long>(primer.size());
    const long w = primingLength == 0 ? tables.presetPrimingLength : primingLength;
    const long s = std::clamp(L - w + 1, 1L, L + 1);
    const WeightTable& pen = tables.penality;
    const WeightTable& dbl = DoublemismatchPenalityCoeff();
    const MismatchClassMatrix& classes = MismatchClassTableMatrix();
    auto weight = [](const WeightTable& t, long index) {
        return index >= 0 && index < static_cast<long>(t.size())
                   ? static_cast<double>(t[static_cast<std::size_t>(index)])
                   : 0.0;
    };
    constexpr double kRejected = -1e9;
    double S = 0;
    long nearestUnpaired = L;
    long count = 0, d1 = 0, d2 = 0;
    for (long i = L; i >= s; --i) {
        const char p = i <= qLen ? primer[static_cast<std::size_t>(i - 1)] : '\0';
        const int c = classes[static_cast<unsigned char>(p)][static_cast<unsigned char>(windowAt(i))];
        visit(i, c);
        if (c == kNoMismatchClass) {
            nearestUnpaired = std::min(nearestUnpaired, L - i);
        } else if (c > 0) {
            const long d = L - i + 1;
            S += weight(pen, d) * c + weight(dbl, d - d1) * weight(pen, d1) +
                 weight(dbl, d - d2) * weight(pen, d2);
            d2 = d1;
            d1 = d;
            ++count;
        }
        if (100 - 10 * S < cutOff) return kRejected;
    }
    S += static_cast<double>(std::max(0L, count - 1)) * 16 / static_cast<double>(w);
    S += std::max(0.0, std::pow(1.6, static_cast<double>(w - nearestUnpaired)) - 1);
    const double score = std::trunc(100 - 10 * S);
    return score >= cutOff ? score : kRejected; // NaN (no usable priming length) is rejected too
}

// Scores primer position i against window position i (1-based, same
// length), from the 3' end. primingLength: number of 3' positions weighted in
// full, 0 = tables.presetPrimingLength. A site whose score falls below cutOff
// gets ANS 0 and nothing else (no allocation then). Characters without a
// mismatch class (spaces, degenerate window letters, I, others) count as
// unpaired.
ScoreClass matchQuality_v6(std::string_view primer, std::string_view window, int primingLength, int cutOff,
                           const ScoringTables& tables, const QualityParameters& quality);

// Result of one end-dimer search: the report (empty when nothing was found)
// and the best score of the alignments found (0 when none).
struct DimerResult {
    std::string report;
    int score = 0;
};

// Searches the 3' end of primer2 (seeds of 4 bases in its last 9) against the
// reverse complement of primer1 and scores each alignment offset once
// (priming length 14, cut-off quality.EndDimerScoreThreshold). Two primers
// equal without regard to case are not searched. The report starts with
// "End Primer Dimer : " + name2 + " versus " + name1 and draws each kept
// alignment on three lines plus an empty line ("\n" line ends). A primer2
// more degenerate than quality.DegAnalysisLimit, or whose seeds hold a
// character that is not a nucleotide code, gives an empty result.
DimerResult EndPrimerDimerMatch(std::string_view primer1, std::string_view primer2, std::string_view name1,
                                std::string_view name2, const ScoringTables& tables,
                                const QualityParameters& quality);

// The same search of a primer's 3' end against the primer itself (two copies
// of one primer annealing), which EndPrimerDimerMatch leaves out.
DimerResult SelfDimerMatch(std::string_view primer, std::string_view name, const ScoringTables& tables,
                           const QualityParameters& quality);

// One primer of a dimer check: its name (ID) and sequence.
struct NamedPrimer {
    std::string name;
    std::string sequence;
};

// The dimer check of a set of primers: EndPrimerDimerMatch(primers[i],
// primers[j]) for every ordered pair i, j (i == j included), reports joined in
// that order, with the best score over all pairs.
// control, when given, receives the progress (percent of the first primers
// done) and may cancel the check: the report then holds the pairs checked.
// threads: first primers checked side by side (the same report for any number).
DimerResult CheckDimers(const std::vector<NamedPrimer>& primers, const ScoringTables& tables,
                        const QualityParameters& quality, RunControl* control = nullptr, int threads = 1);

} // namespace kelvora
