// Primer pair design: forward and reverse primer candidates taken from windows
// of the target, paired into amplicons of a size range and ranked by a pair
// score (the mean of the two qualities less the amplicon correction penalty).
//
// Positions are 1-based. A forward candidate's pos is its 5' end on the target;
// a reverse candidate's pos is its 5' end too, that is the rightmost target base
// it covers. 0 in a window or size value means "not given".
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "matching/match_preset.h"
#include "matching/virtual_pcr.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct DesignParameters {
    int Lmin = 19, Lmax = 24;                 // primer length range, inclusive
    int dTM = 3;                              // a pair's Tm difference must be below this (degrees C)
    int Qmin = 90;                            // a candidate needs a quality above this
    int Npairs = 100;                         // pairs kept
    int GCclamp = 0;                          // 3'-terminal bases that must be G or C (0..2)
    int xFmin = 0, xFmax = 0;                 // window of forward 5' positions
    int xBmin = 0, xBmax = 0;                 // window of reverse 5' positions
    int LAmpMin = 0, LAmpMax = 0;             // amplicon size range, inclusive
    bool noLowerCaseOption = false;           // candidates may not hold lower-case letters
    bool OnlyLowercaseAttheEndOption = false; // the last X bases must be lower case
    int LowerCaseAtEndXvalue = 0;             // X
    // Most listed pairs sharing one primer (the same candidate): a longer
    // ranking is walked in order and a pair whose forward or reverse primer is
    // already in this many listed pairs is passed over. 0 = no limit (the
    // plain ranking).
    int MaxPerPrimer = 0;

    bool operator==(const DesignParameters&) const = default;
};

// Fills the missing window and size values from the given ones and the target
// length (the first of the completion cases that applies). ampFieldMin and
// ampFieldMax are the bounds of the amplicon size fields (20 and the target
// length in the design window).
void CompleteDesignWindows(DesignParameters& p, int LenSeq, int ampFieldMin = 20, int ampFieldMax = -1);

// Product over the last gcClamp characters of their place in "gcGC" found
// without regard to case (G 1, C 2, others 0); 1 when gcClamp is 0. Below 1
// means the clamp fails.
int GCclampIsOK(std::string_view sequence, int gcClamp);
// Some character differs from its upper-case form.
bool SeqContainsLowerCase(std::string_view text);
// Some character equals its upper-case form (an upper-case letter or any non-letter).
bool SeqContainsUpperCase(std::string_view text);

enum class ImposedRefusal { None, NoMatch, MultipleMatches, WrongStrand };

// An imposed primer checked against the target.
struct ImposedPrimerCheck {
    bool accepted = false;
    ImposedRefusal refusal = ImposedRefusal::None;
    // Refusal text when not accepted.
    std::string message;
    // When accepted: cautions the user has to confirm ("Continue") for the
    // primer to be used; each becomes an info line.
    std::vector<std::string> cautions;
    PrimerClass candidate; // the candidate to use, when accepted
};

inline constexpr std::string_view kImposedNoMatch =
    "Caution : the given primer doesn't match to the target. (At least wth the choosen parameters.)";
inline constexpr std::string_view kImposedMultipleMatches =
    " The imposed primer matches on multiple locations of the target sequence.\nYou should try or modify the "
    "amplification preset or crop the target sequence. (Go back to the main window > Click on 'Run PCR' with "
    "the "
    "imposed primer and see what's happen.)";
inline constexpr std::string_view kImposedWrongStrand =
    "\"he imposed primer doesn't match to the strand you want!";
inline constexpr std::string_view kImposedTmCaution =
    "Caution : the given primer doesn't respect the TM criteria";
inline constexpr std::string_view kImposedQualityCaution =
    "Caution : the given primer has a quality score lower than the specified cut-off.";

// Checks a typed primer as the imposed forward (forward = true) or reverse
// primer: it must match the target exactly once (imposed-primer search of the
// match engine), on the expected strand. Its Tm outside TMmin..TMmax and a
// match score below Qmin are cautions, not refusals. The reverse candidate's
// pos is the rightmost target base the primer covers, as for searched reverse
// candidates.
ImposedPrimerCheck TestImposedPrimer(std::string_view primer, bool forward, std::string_view upperTarget,
                                     int Qmin, const MATCH_preset& preset, const QualityParameters& quality);

// The candidates of one strand in search order (positions ascending, then
// lengths): forward candidates start at xFmin..xFmax, reverse ones end at
// xBmin..xBmax. Lengthening stops at a position as soon as the truncated Tm
// passes TMmax. Empty when control is cancelled.
std::vector<PrimerClass> SearchPrimerCandidates(std::string_view target, const DesignParameters& p,
                                                const QualityParameters& quality, bool reverse,
                                                RunControl& control);

struct DesignInput {
    std::string_view target;     // as typed, case kept
    DesignParameters parameters; // windows already completed
    MATCH_preset preset;         // its priming length weights the dimer scoring
    QualityParameters quality;   // TMmin/TMmax bound the candidates' Tm; GCmax the product
    // Accepted imposed primers: the only candidate of their strand.
    const PrimerClass* imposedForward = nullptr;
    const PrimerClass* imposedReverse = nullptr;
    // false: the plain search (every valid pair scored with the full
    // correction); true: the same ranking with work shared between pairs and
    // pairs that cannot enter the ranking skipped.
    bool fast = true;
    // When set, receives the stage under way: 0 forward, 1 reverse, 2 pairing.
    std::atomic<int>* stage = nullptr;
};

// "Searching forward primers", "Searching reverse primers", "Searching primer pairs".
std::string_view DesignStageLabel(int stage);

inline bool SamePrimerClass(const PrimerClass& a, const PrimerClass& b) {
    return a.seq == b.seq && a.pos == b.pos && a.Quality == b.Quality && a.TM == b.TM;
}

struct DesignPair {
    PrimerClass forward, reverse;
    int size = 0;  // amplicon size, reverse pos - forward pos + 1
    int score = 0; // pair score

    bool operator==(const DesignPair& o) const {
        return SamePrimerClass(forward, o.forward) && SamePrimerClass(reverse, o.reverse) && size == o.size &&
               score == o.score;
    }
};

struct DesignResult {
    std::vector<DesignPair> pairs; // in rank order, best first
    std::vector<std::string> info; // the lines shown under the parameters
    std::size_t forwardCandidates = 0, reverseCandidates = 0;
    std::size_t pairsInSizeRange = 0; // forward/reverse combinations within the amplicon size range
    std::size_t pairsScored = 0;      // pairs whose correction score (end dimers, composition) was computed
    bool cancelled = false;
    std::string cancelText; // the cancelled stage's text, e.g. "Searching primer pairs cancelled by the user"
};

// The search. Progress is reported per stage (0..100 within the forward,
// reverse and pairing stages). A cancelled search returns no pairs, only
// cancelled and cancelText.
DesignResult SearchPrimerPairs(const DesignInput& input, RunControl& control);

// A result row: ten fields separated by tabs (forward sequence, position, Tm,
// quality, reverse sequence, position, Tm, quality, amplicon size, pair score).
std::string DesignResultRow(const DesignPair& pair);

} // namespace kelvora
