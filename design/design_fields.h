// The parameter fields of the pair design window without the widgets: their
// ranges, the clamping of typed values, the consistency relations between the
// window and size fields, the "amplify the selected region" arithmetic and the
// result table written to files and the clipboard.
//
// Positions are 1-based target positions; 0 in a position or size value means
// the field is empty.
#pragma once

#include "design/pair_design.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

enum class DesignField {
    Lmin,
    Lmax,
    dTM,
    Qmin,
    Npairs,
    GCclamp,
    xFmin,
    xFmax,
    xBmin,
    xBmax,
    LAmpMin,
    LAmpMax,
    X
};

struct DesignRange {
    int min = 0, max = 0;
    bool operator==(const DesignRange&) const = default;
};

// The range of a field for a target of LenSeq bases (positions 1..LenSeq,
// amplicon sizes 20..LenSeq).
DesignRange DesignFieldRange(DesignField field, int LenSeq);

// The value a range field keeps when it loses the focus: the leading digits
// of text (other characters ignored), a value above max replaced by max and
// then one below min by min. nullopt for a field without digits (it stays empty).
std::optional<int> ClampedFieldValue(std::string_view text, DesignRange range);

// The fields taking part in a failed consistency relation, among the relations
// whose values are all set (non-zero): xFmin <= xFmax, xBmin <= xBmax,
// xFmin <= xBmin, xFmin <= xBmax, xFmax <= xBmin + 1, LAmpMin <= LAmpMax,
// LAmpMin >= xBmin - xFmax + 1, LAmpMin <= xBmax - xFmin + 1,
// LAmpMax <= xBmax - xFmin + 1. Each field appears once, in DesignField order.
std::vector<DesignField> ConflictingDesignFields(const DesignParameters& p);

// The windows that amplify a selection of the target: s is the 0-based start
// of the selection, n its length, M the margin, L the target length.
struct AmplifyWindows {
    int xFmin = 0, xFmax = 0, xBmin = 0, xBmax = 0;
    int LAmpMin = 0, LAmpMax = 0;
    bool operator==(const AmplifyWindows&) const = default;
};
// Ticking the "amplify the selected region" box: xFmax = s + 1, xFmin =
// max(1, s + 1 - M), xBmin = s + n, xBmax = min(xBmin + M, L), LAmpMin = L
// (the search brings it down), LAmpMax = 2M + n.
AmplifyWindows AmplifyFromBox(int s, int n, int M, int L);
// Editing the margin: xFmax = s, xFmin = max(1, s - M), LAmpMin = n, the rest
// as above.
AmplifyWindows AmplifyFromMargin(int s, int n, int M, int L);

// Headings of the result table: "Forward primer", "Pos", "TM", "Q",
// "Reverse primer", "Pos", "TM", "Q", "Size", "Score", then "Products" when
// withProducts.
std::vector<std::string> DesignTableHeadings(bool withProducts);
// Cells of one result row (ten, plus the product count when products is set;
// a negative count is written as an empty cell: not checked).
std::vector<std::string> DesignTableCells(const DesignPair& pair, std::optional<int> products);
// A heading line and one line per pair, fields joined by separator, lines
// ended by "\n". products is empty, or holds one count per pair.
std::string DesignTableText(const std::vector<DesignPair>& pairs, const std::vector<int>& products,
                            char separator);
// Writes DesignTableText to path: tab-separated for a ".tsv", ".txt" or ".xls"
// file, ";" otherwise (".csv"). The old file is replaced only once the new one
// is complete; throws FileError.
void ExportDesignTable(const std::string& path, const std::vector<DesignPair>& pairs,
                       const std::vector<int>& products);

// The comment of a primer added from a design: date, ": Primer designed with
// Kelvora version ", version, " against ", targetName, then, when extra is not
// empty, a line end and extra. The primer list stores the line end as "%LF%".
std::string DesignedPrimerComment(std::string_view date, std::string_view version,
                                  std::string_view targetName, std::string_view extra = {});

} // namespace kelvora
