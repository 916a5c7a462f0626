// dCAPS design: for a polymorphic base marked in lower case in the target and
// the base that replaces it in the mutant, the restriction sites that tell the
// wild-type (WT) and mutant (MUT) versions apart, either as they stand (CAPS)
// or after substitutions carried by a primer whose 3' end stops just before
// the marked base (dCAPS), with that primer.
//
// Positions are 1-based on the forward strand of the target.
#pragma once

#include "core/nucleotides.h"
#include "core/quality_parameters.h"
#include "design/restriction_enzymes.h"
#include "matching/match_preset.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct dCAPS_result {
    std::string EnzName;
    std::string EnzSite;    // the enzyme's site with its cut marks removed (IUPAC letters only)
    std::string TargetSite; // the sequence under the site, read on the analysed strand
    bool ForwardStrand = true;
    bool WTversion = true;
    int Score = 0;              // 0 for CAPS, 1..5 for dCAPS
    int SubstNumber = 0;        // mismatches between EnzSite and TargetSite
    int position = 0;           // forward-strand position of the first base of the site window (both strands)
    int deltaCutPos = 0;        // cut offset read from the recognition text
    int deltaEditedNuclPos = 0; // index of the marked base within the site (1-based)
    std::vector<int> deltaUnmatchingPos; // 1-based indexes of the mismatches, from the site's 3' side

    bool operator==(const dCAPS_result&) const = default;
};

inline constexpr std::string_view kDcapsTargetLengthMessage =
    "You have to trim the target sequence to a length between 200 and 3000 nucl. Take care to have the "
    "edited "
    "nucleotide (the one subject to the polymorphism/mutation) approximately in the middle of the sequence.";
inline constexpr std::string_view kDcapsNoLowerCaseMessage =
    "To use dCAPS design feature you need to mark the nucleotide of interest (ie the SNP) in lowercase.";

// The marked base: the first letter a..t (case-sensitive) of the target.
struct DcapsMark {
    int P = 0;  // its position
    char w = 0; // its letter
};

// Checks the target (200..3000 characters, then a marked base) and returns its
// mark; throws InputError with kDcapsTargetLengthMessage or
// kDcapsNoLowerCaseMessage.
DcapsMark dCAPSMarkedBase(std::string_view targetText);
// The substitutions allowed for a marked letter, e.g. "c, t, g" for a; empty
// for a letter other than a, c, g, t (either case).
std::string dCAPSAllowedSubstitutions(char w);
// The question asked for the substituted base.
std::string dCAPSSubstitutionPrompt(const DcapsMark& mark);
// Throws InputError with the refusal text unless typed is one of the allowed
// letters (compared without regard to case).
void dCAPSCheckSubstitution(const DcapsMark& mark, std::string_view typed);

// The ten columns of a row of the result list.
using DcapsRow = std::array<std::string, 10>;

struct DcapsAnalysis {
    std::vector<dCAPS_result> RSLT; // by increasing Score
    std::vector<DcapsRow> rows;     // one per result, same order; column 9 is the index in RSLT
};

// The scan of one sequence Q (a version on one strand, length L) for one
// enzyme whose site covers the marked base at index e of Q; appends the windows
// scoring 5 or less to out. Exposed for tests.
void dCAPSScanSite(std::string_view Q, int e, const RestrictionEnzyme& enzyme, bool wtVersion, bool forward,
                   const WeightTable& penality, std::vector<dCAPS_result>& out);

// The cut offset of a recognition text: the larger of the position of its
// first "^" and the number between its first "(" and its first "/".
int dCAPSCutOffset(std::string_view recognition);

// Suggested dCAPS primer: 35 bases whose last length(part) bases are the site
// letters under the primer's 3' end (N taken from the template) and whose
// others copy the template; the best-scoring variant of a degenerate part.
// upperTarget is the upper-cased target, p as in the result rows. Empty when no
// variant scores above preset.WeakCutOff, or on a failure.
std::string SETdCAPSprimer(std::string_view part, int p, bool forward, std::string_view upperTarget,
                           const MATCH_preset& preset, const QualityParameters& quality);

// -1, 0 or 1 by Score.
int dCAPSResultSort(const dCAPS_result& a, const dCAPS_result& b);

// The whole analysis of a target (as typed, case kept) with the substituted
// base typed by the user; the enzymes of the catalogue whose UseIt is set take
// part, in catalogue order. Throws InputError for a target or substitution that
// the checks above refuse.
DcapsAnalysis dCAPSAnalyse(std::string_view targetText, std::string_view typedSubstitution,
                           const EnzymeCatalogue& catalogue, const MATCH_preset& preset,
                           const QualityParameters& quality);

// The export table: a heading line and one line per row, eleven fields each
// (the ten columns and an empty one) joined by separator, lines ended by "\n".
std::string dCAPSExportText(const std::vector<DcapsRow>& rows, char separator);
// Writes dCAPSExportText to path: tab-separated when the file name ends in
// ".xls", ";" otherwise. The old file is replaced only once the new one is
// completely written; throws FileError otherwise.
void dCAPSExport(const std::string& path, const std::vector<DcapsRow>& rows);

} // namespace kelvora
