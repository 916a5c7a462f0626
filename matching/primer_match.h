// Where primers anneal on the target: the list search of one primer (both
// strands, each candidate site graded by the site scorer), the imposed-primer
// search of the design window, and the accepted sites (the match queue).
//
// Target positions are 1-based. Match starts may be 0 or negative (and run past
// the end) when the primer overhangs the target; the window then holds spaces.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "core/scoring.h"
#include "matching/match_preset.h"
#include "matching/seed_index.h"
#include "matching/seed_search.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Most queue indexes a run of the primer list fills before it stops taking
// further primers.
inline constexpr int MatchMaxNumber = 100;
// PrimerGeneralInfo of the element that closes a run's queue.
inline constexpr std::string_view kEndOfQueueMarker = "##END_OF_QUEUE##";
// Identifier of the elements made by the imposed-primer search.
inline constexpr std::string_view kImposedPrimerID = "ImposedForwardPrimer";

// The columns of a checked primer row that a search reads (the texts as the
// primer list holds them).
struct CheckedPrimer {
    std::string SEQ; // column 2: the primer, 5'->3', case kept
    std::string ID;  // column 3
    std::string Q;   // column 7: quality note text (e.g. "100", "deg")
    std::string TM;  // column 8: Tm text (e.g. "58", "58(66)")
    std::string UID; // column 10
    std::string Cat; // column 11: family number
};

// Queue indexes of the matches of one primer in one run. They always follow
// each other in the queue, so the list is kept as its first index and count
// (a primer with thousands of sites would otherwise hold a list per site).
struct BrotherIndexes {
    int first = 0;
    int count = 0;

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    int operator[](int k) const noexcept { return first + k; }
    int front() const noexcept { return first; }
    int back() const noexcept { return first + count - 1; }
    std::vector<int> list() const {
        std::vector<int> out;
        out.reserve(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            out.push_back(first + k);
        return out;
    }
    bool operator==(const BrotherIndexes&) const = default;
};

// One accepted site.
struct PrimerMatchQueueElement {
    std::string PrimerID;
    std::string sequence;          // the primer as given (5'->3', case kept)
    int targetStartMatch = 0;      // target position facing the primer's first window position
    std::string targetSequence;    // aligned target window, top strand, not complemented
    ScoreClass matchScore;         // identitySequence reads along targetSequence
    std::string direction;         // "F" or "B"
    std::string identitySequence;  // not filled by the searches
    float TM = 0;                  // the primer's own Tm
    std::string PrimerGeneralInfo; // five-line description, or the end marker
    std::string MatchColorAsText;
    std::string PrimerUID;
    BrotherIndexes brothers; // queue indexes of every match of the same primer in the run
    int PrimerQuality = 0;

    // Fills PrimerGeneralInfo with the five-line description ("\n" line ends,
    // one more after the fifth line).
    void ConstructPrimerGeneralInfo();
    // The value with one decimal ("#.0": 55 -> "55.0", 0.25 -> ".3").
    static std::string GetTMasString(float value);
};

// Index 0 holds a placeholder; matches occupy 1 upwards in acceptance order.
using MatchQueue = std::vector<PrimerMatchQueueElement>;
inline MatchQueue EmptyMatchQueue() {
    return MatchQueue(1);
}

// The numeric value that a text begins with (leading blanks, a sign, digits,
// a decimal point and digits); 0 when it begins with none: "58(66)" -> 58,
// "deg" -> 0.
double NumericValue(std::string_view text);

// Everything a search reads, fixed for a run: the upper-cased target, the
// preset, the quality bounds, the scorer's tables and the seed index.
class TargetMatcher {
  public:
    // upper must outlive the matcher. useSeedIndex = false looks seeds up with
    // the plain perfect_match scan (same results, much slower on long targets).
    TargetMatcher(std::string_view upper, const MATCH_preset& preset, const QualityParameters& quality,
                  bool useSeedIndex = true);
    // The same for a known set of primers: the index keeps only their seeds.
    TargetMatcher(std::string_view upper, const MATCH_preset& preset, const QualityParameters& quality,
                  const std::vector<std::string>& primers);
    // A matcher sharing the seed index of another (for a second worker thread;
    // each thread needs its own matcher).
    TargetMatcher(const TargetMatcher& other);
    TargetMatcher& operator=(const TargetMatcher&) = delete;

    std::string_view upper() const noexcept { return upper_; }
    const MATCH_preset& preset() const noexcept { return preset_; }
    const QualityParameters& quality() const noexcept { return quality_; }
    const ScoringTables& tables() const noexcept { return tables_; }

    // List search of one checked primer: skipped when more degenerate than
    // DegAnalysisLimit; otherwise forward then backward search, each site above
    // WeakCutOff appended with NewMatchQueue. Stops early when control is
    // cancelled. Throws InputError when a seed holds a character outside the
    // nucleotide code table. Returns the number of elements appended.
    int ListSearch(const CheckedPrimer& row, MatchQueue& queue, const RunControl* control = nullptr);

    // Imposed-primer search: a new queue with the sites of primer scoring at or
    // above WeakCutOff on both strands (NewMatchQueueLite elements), every
    // element's brothers listing them all. No degeneracy limit.
    MatchQueue FindThisPrimerMatch(std::string_view primer);

    // Candidate starts of a primer in one direction, in search order (what is
    // scored); exposed so that the index can be checked against the scan.
    std::vector<int> CandidateStarts(std::string_view primer, bool backward);

  private:
    template <class Accept>
    void searchDirection(std::string_view primer, bool backward, int cutOff, const RunControl* control,
                         Accept&& accept);

    std::string_view upper_;
    MATCH_preset preset_;
    QualityParameters quality_;
    ScoringTables tables_;
    std::shared_ptr<const SeedIndex> index_;
    ExaminedStarts examined_;
    std::string window_, reversed_, masked_;
};

// Every plain-base seed variant that the list search of these primers looks
// up (both directions; primers over the degeneracy limit left out).
std::vector<std::string> SeedsOfPrimers(const std::vector<std::string>& primers, const MATCH_preset& preset,
                                        const QualityParameters& quality);

// Appends a fully described element (list search). For "B" the symbols are
// reversed so that they read along the top-strand window.
void NewMatchQueue(MatchQueue& queue, std::string_view direction, const CheckedPrimer& row,
                   std::string_view window, const ScoreClass& score, int targetStart);
// Appends a lighter element (imposed-primer search): no row, TM = TMmethodNN of
// the primer, no description.
void NewMatchQueueLite(MatchQueue& queue, std::string_view direction, std::string_view primerID,
                       std::string_view primer, std::string_view window, const ScoreClass& score,
                       int targetStart, long degAnalysisLimit);

} // namespace kelvora
