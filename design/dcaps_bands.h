// What a dCAPS or CAPS result gives on a gel: a partner primer designed with
// the pair design engine (the suggested dCAPS primer imposed), the product,
// and the fragment sizes after digestion with the enzyme for wild-type,
// mutant and heterozygous samples. Also the warning for a target whose
// marked base is ambiguous.
//
// Positions are 1-based on the forward strand of the target; sizes in bases.
#pragma once

#include "core/quality_parameters.h"
#include "design/dcaps.h"
#include "design/pair_design.h"
#include "matching/match_preset.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// A recognition text read for digestion: the site letters (upper case) and
// the top-strand cuts, each an offset from the site's first letter (the cut
// lies before the letter at that 0-based offset; may be negative or past the
// site). "^" gives the letters before it, "(n/m)" after the site gives k + n,
// "(a/b)" before it gives -a; a site with no mark is cut in its middle.
struct CutSite {
    std::string site;
    std::vector<int> cuts;
};
CutSite ParseCutSite(std::string_view recognition);

// Fragment sizes of a linear product digested by the enzyme: every occurrence
// of the site on either strand (once for a palindromic site) cuts it; cuts
// outside the product are ignored. Distinct sizes, largest first; the whole
// product when nothing cuts; empty for an empty product.
std::vector<int> DigestFragments(std::string_view product, std::string_view recognition);

struct BandOptions {
    int ampMin = 100, ampMax = 300; // product size range of the partner design
    DesignParameters design;        // primer lengths, quality and GC clamp of the partner
};

struct GenotypeBands {
    bool designed = false;              // a product was found
    std::string forward, reverse;       // the pair (one of them the suggested dCAPS primer)
    std::string partner;                // dCAPS: the designed partner; CAPS: "forward / reverse"
    int forwardPos = 0, reversePos = 0; // 5' ends (reverse: the rightmost base it covers)
    int productSize = 0;
    std::vector<int> WT, MUT, HET; // distinct fragment sizes, largest first
};

// The bands of result index of an analysis of targetText (the analysed target,
// case kept) with the typed substitution. recognition is the enzyme's
// recognition text as in the catalogue. A dCAPS row without a suggested primer
// and a product that cannot be designed give designed = false.
GenotypeBands dCAPSGenotypeBands(const DcapsAnalysis& analysis, std::size_t index,
                                 std::string_view targetText, char substitution, std::string_view recognition,
                                 const BandOptions& options, const MATCH_preset& preset,
                                 const QualityParameters& quality);

// The recognition text of the enzyme named name in the catalogue (case-blind);
// empty when absent.
std::string RecognitionOf(const EnzymeCatalogue& catalogue, std::string_view name);

// Empty when the target holds at most one lower-case letter; otherwise a
// warning naming the base taken as the mark: "The target holds N lower-case
// letters: the first one, 'w' at position P, is taken as the marked base."
std::string dCAPSMarkWarning(std::string_view targetText);

} // namespace kelvora
