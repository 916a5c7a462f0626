// Virtual PCR: the list search of every checked primer on one target (the run a
// worker thread performs), then the pairing of forward and backward matches
// into amplicons with their size, GC content, suggested annealing temperature
// and score.
//
// Positions are 1-based; a match start may be 0 or negative when the primer
// overhangs the target.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "core/scoring.h"
#include "matching/composition.h"
#include "matching/match_preset.h"
#include "matching/primer_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Longest target a run searches (bases): positions are 32-bit integers, with
// room left for primers overhanging the end.
inline constexpr long long kMaxSearchedTarget = 2000000000;

struct PcrOptions {
    // Stop taking further primers once the queue's last index exceeds this
    // (MatchMaxNumber in the GUI); 0 = no cap.
    int maxMatches = MatchMaxNumber;
    // Search all primers in one pass over the target (false: each primer's
    // seeds looked up one after another with the plain scan; same results).
    bool useSeedIndex = true;
    // Worker threads searching primers side by side; the queue is assembled in
    // primer order, so the result does not depend on this number.
    int threads = 1;
};

struct PcrRunResult {
    // Index 0 placeholder, the matches, then (after a complete run) an element
    // whose PrimerGeneralInfo is "##END_OF_QUEUE##".
    MatchQueue queue = EmptyMatchQueue();
    // "Too much matches ! Skip N last checked primers!" when the cap stopped the run.
    std::string warning;
    bool cancelled = false; // the run stopped on request; queue holds what was found, no end marker
    MATCH_preset preset;    // the preset in force, with SeedSize raised for large runs
};

// The seed size raise of large runs: more than 2000 primers on more than
// 300 000 bases use seeds of at least 10 bases.
MATCH_preset PresetForRun(const MATCH_preset& preset, std::size_t primerCount, std::size_t targetLength);

// The run over the checked primers in order (RunPCR_Thread). upper is the
// upper-cased target. Progress is (r + 1) x 100 / C after row r. Throws
// InputError before any search when a primer holds a character outside the
// nucleotide code table or the target is longer than kMaxSearchedTarget.
PcrRunResult RunPCR_Thread(std::string_view upper, const std::vector<CheckedPrimer>& rows,
                           const MATCH_preset& preset, const QualityParameters& quality, RunControl& control,
                           const PcrOptions& options = {});

// The matches of a queue: the elements before the end marker (or all of them
// after a cancelled run), index 0 excluded. A view into the queue.
std::span<const PrimerMatchQueueElement> MatchesOf(const MatchQueue& queue);

struct Amplicon {
    int PrimerF = 0;    // index of the forward match in the match list (0-based)
    int PrimerB = 0;    // index of the backward match
    int MatchStart = 0; // forward match start
    int MatchEnd = 0;   // backward match start + backward primer length (one past the product)
    float GCpercent = 0;
    float TA = 0;                     // suggested annealing temperature once computed (0 = not yet)
    std::optional<int> AmpliconScore; // once computed
    std::string PrimerDimerinfo;      // dimer report of the pair, once the score is computed

    int size() const noexcept { return MatchEnd - MatchStart; }
    std::string caption() const { return std::to_string(size()) + " bp"; }
};

// Number of G and C (either case) in stretches of a text, from a count kept
// at every 64th position (a sixteenth of the text's size in memory).
class GcCounter {
  public:
    explicit GcCounter(std::string_view text);
    // G and C among the length positions from 1-based start (inside the text).
    long count(long start, long length) const { return before(start - 1 + length) - before(start - 1); }

  private:
    static constexpr long kStep = 64;
    static unsigned isGC(char c) noexcept { return kGC[static_cast<unsigned char>(c)]; }
    static constexpr auto kGC = [] {
        std::array<unsigned char, 256> t{};
        t['G'] = t['C'] = t['g'] = t['c'] = 1;
        return t;
    }();
    long before(long i) const; // among the first i positions
    std::string_view text_;
    std::vector<std::uint32_t> atStep_;
};

// Every pair of a forward match F and a backward match B (in match order, F
// outer) with 0 < B.start - F.start <= limit, with MatchStart, MatchEnd and
// GCpercent (GC of the upper-cased target from MatchStart for the product
// size, clipped at position 1 and at the end). With maxAmplicons above 0 the
// pairing stops once that many amplicons are made (*stopped tells).
// gc, when given, counts in upper or in the same target in any letter case.
std::vector<Amplicon> CreateAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit,
                                      std::string_view upper, std::size_t maxAmplicons = 0,
                                      bool* stopped = nullptr, const GcCounter* gc = nullptr);

// Circular targets (a plasmid). The run searches the target followed by its
// first bases, as many as a product of up to limit bases (the whole target when
// limit is below 1) and a primer of longestPrimer bases reach past the origin,
// so that sites and products across the origin lie in one piece of text; the
// pairing and the amplicon values read that text too.
std::string CircularSearchText(std::string_view upper, int limit, std::size_t longestPrimer);
// A run and its amplicons on CircularSearchText brought back to the circle of
// n bases: matches starting outside 1..n are dropped (each one is found again
// at its place on the circle; a primer hanging over the start is found across
// the origin), brothers are counted again, and an amplicon whose backward
// match starts past the origin takes that match's copy on the circle. Such an
// amplicon keeps its MatchEnd past n: its product runs from MatchStart to n,
// then from 1 to MatchEnd - n - 1. Linear products are unchanged.
void FoldCircularRun(PcrRunResult& run, std::vector<Amplicon>& amplicons, long n);

// The limit a text gives: its numeric value, or the target length when that is below 1.
int AmpliconLimitFromText(std::string_view text, int targetLength);

// A match as a transient primer record.
struct PrimerClass {
    std::string seq;
    int pos = 0;     // match start
    int Quality = 0; // the match's ANS
    int TM = 0;      // integer part of the number that begins the match's Tm text
};
PrimerClass ToPrimerClass(const PrimerMatchQueueElement& match);

// Suggested annealing temperature, computed once and cached in amplicon.TA:
// round(0.34 x min(t1, t2) + 0.46 x tp) with t1, t2 the integer Tm of the two
// matches and tp the integer Tm of the product in the target as typed.
float TAcalculation(Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                    std::string_view targetText, long degAnalysisLimit = 256);

// Computes TAcalculation and AmpliconScore of every amplicon, on up to
// `threads` threads (each with its own on-demand composition source).
// gcOfTargetText, when given, counts in targetText (saves building one per call).
void ComputeAmpliconValues(std::vector<Amplicon>& amplicons, std::span<const PrimerMatchQueueElement> matches,
                           std::string_view upper, std::string_view targetText, const ScoringTables& tables,
                           const QualityParameters& quality, int threads = 1,
                           const GcCounter* gcOfTargetText = nullptr);

// Composition values at positions 1..N, from precomputed arrays or computed on
// demand. On demand, the values of the latest run of positions 21 apart are
// kept, since amplicons sharing a forward match sample the same positions;
// one source therefore serves one thread.
class CompositionSource {
  public:
    explicit CompositionSource(std::string_view upper) : upper_(upper) {}
    explicit CompositionSource(const CompositionArrays& arrays) : arrays_(&arrays) {}
    CompositionValue at(int position) const;

    // Sums over the samples at start, start + 21, ... up to last: the GC
    // values, the complexity values, the number of samples and of bad
    // samples (GC below 20 or above 80, or complexity below 20).
    struct Sums {
        long gc = 0, complexity = 0, count = 0, bad = 0;
    };
    Sums samples(long start, long last) const;

  private:
    std::string_view upper_;
    const CompositionArrays* arrays_ = nullptr;
    mutable int runStart_ = 0;
    mutable std::vector<CompositionValue> run_;
    // samples(): running sums along the samples from sumStart_ (amplicons of
    // one forward match share them, whatever their length).
    mutable long sumStart_ = 0;
    mutable std::vector<Sums> sums_;
};

// The pair penalty's terms, shared by virtual PCR and pair design. Composition
// of the product from its samples (sums of GC % and complexity, their count
// and the samples out of range): 5 per point of mean GC above gcMax, 5 per
// point of mean complexity below 60 and 5 per bad sample; 0 without samples.
inline long PairCompositionPenalty(long gcSum, long complexitySum, long count, long bad, long gcMax) {
    if (count <= 0) return 0;
    return 5 * std::max(0L, gcSum / count - gcMax) + 5 * std::max(0L, 60 - complexitySum / count) + 5 * bad;
}
// The penalty before the end dimer: 5 per degree of Tm difference plus the
// composition penalty.
inline long PairPenaltyWithoutDimer(long tmDifference, long compositionPenalty) {
    return tmDifference * 5 + compositionPenalty;
}
// The whole penalty, never below 0.
inline long PairPenalty(long withoutDimer, long dimerScore) {
    return std::max(0L, withoutDimer + dimerScore);
}
// A pair's score from both primers' qualities and its penalty, truncated.
inline long PairScore(long forwardQuality, long backwardQuality, long penalty) {
    return (forwardQuality + backwardQuality - penalty) / 2;
}

// Penalty (0 or more) of a primer pair on its product: Tm difference x 5, the
// best end-dimer score of B's 3' end on F, and the GC and complexity of the
// product sampled every 21 bases. report receives the dimer report. A product
// too short for one sample contributes no composition term.
int PrimerPairAmpliconCorrectionScore(const PrimerClass& forward, const PrimerClass& backward,
                                      std::string& report, const CompositionSource& composition,
                                      const ScoringTables& tables, const QualityParameters& quality);

// (forward Quality + backward Quality - correction) / 2, truncated; computed
// once and cached in amplicon.AmpliconScore (with the dimer report).
int AmpliconScore(Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                  const CompositionSource& composition, const ScoringTables& tables,
                  const QualityParameters& quality);

} // namespace kelvora
