/*
 * Provides the limits, clean-up and consistency checks of the pair design window's numeric fields,
 * the window values derived from a selection, and the text of its result table. DesignFieldRange
 * gives the bounds that ClampedFieldValue applies to typed text. ConflictingDesignFields compares
 * the position and size fields, treating 0 as unset. The table functions build headings and cells
 * that DesignTableText joins and ExportDesignTable writes.
 */
#include "design/design_fields.h"
#include "core/text.h"

#include "core/file_io.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

namespace kelvora {

// Position fields run 1..LenSeq. For a target shorter than 20 bases the amplicon ranges have min
// above max, and ClampedFieldValue then always yields the min, because it applies min last.
DesignRange DesignFieldRange(DesignField field, int LenSeq) {
    switch (field) {
    case DesignField::Lmin:
        return {17, 25};
    case DesignField::Lmax:
        return {17, 30};
    case DesignField::dTM:
        return {0, 50};
    case DesignField::Qmin:
        return {50, 100};
    case DesignField::Npairs:
        return {1, 999};
    case DesignField::GCclamp:
        return {0, 2};
    case DesignField::xFmin:
    case DesignField::xFmax:
    case DesignField::xBmin:
    case DesignField::xBmax:
        return {1, LenSeq};
    case DesignField::LAmpMin:
    case DesignField::LAmpMax:
        return {20, LenSeq};
    case DesignField::X:
        return {1, 30};
    }
    // Reached only for a value outside the enumerators, and gives {0, 0}.
    return {};
}

// Every digit in the text is used, not only the leading ones, so "1a2" reads as 12. For example,
// "45" in {17, 25} becomes 25 and "3" becomes 17.
std::optional<int> ClampedFieldValue(std::string_view text, DesignRange range) {
    long long v = 0;
    bool any = false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        any = true;
        // Digits after v reaches INT_MAX are dropped. v is below INT_MAX before the multiply, so v
        // * 10 + 9 still fits in long long.
        if (v < INT_MAX) v = v * 10 + (c - '0');
    }
    if (!any) return std::nullopt;
    if (v > range.max) v = range.max;
    if (v < range.min) v = range.min;
    return static_cast<int>(v);
}

std::vector<DesignField> ConflictingDesignFields(const DesignParameters& p) {
    using F = DesignField;
    // One flag per DesignField enumerator (13 of them), indexed by the enumerator's value.
    std::array<bool, 13> bad{};
    auto value = [&](F f) {
        switch (f) {
        case F::xFmin:
            return p.xFmin;
        case F::xFmax:
            return p.xFmax;
        case F::xBmin:
            return p.xBmin;
        case F::xBmax:
            return p.xBmax;
        case F::LAmpMin:
            return p.LAmpMin;
        case F::LAmpMax:
            return p.LAmpMax;
        default:
            // Fields that are not windows read as 0, so any relation using them is skipped.
            return 0;
        }
    };
    // lhs <= rhs1 - rhs2 + offset, checked only when every value is set.
    auto relation = [&](F lhs, F r1, F r2, int offset, bool greaterOrEqual) {
        const int a = value(lhs), b = value(r1), c = r2 == F::X ? 0 : value(r2);
        // X as r2 means there is no subtracted operand. For example, xFmax = 100 and xBmin = 98 in
        // the xFmax relation give rhs 99, so both fields are flagged.
        if (a == 0 || b == 0 || (r2 != F::X && c == 0)) return;
        const long long rhs = static_cast<long long>(b) - c + offset;
        const bool ok = greaterOrEqual ? a >= rhs : a <= rhs;
        if (ok) return;
        bad[static_cast<std::size_t>(lhs)] = bad[static_cast<std::size_t>(r1)] = true;
        if (r2 != F::X) bad[static_cast<std::size_t>(r2)] = true;
    };
    relation(F::xFmin, F::xFmax, F::X, 0, false);
    relation(F::xBmin, F::xBmax, F::X, 0, false);
    relation(F::xFmin, F::xBmin, F::X, 0, false);
    relation(F::xFmin, F::xBmax, F::X, 0, false);
    relation(F::xFmax, F::xBmin, F::X, 1, false);
    relation(F::LAmpMin, F::LAmpMax, F::X, 0, false);
    // The only lower bound. For example, xFmax = 50 and xBmin = 150 need LAmpMin >= 101, so 90
    // flags LAmpMin, xBmin and xFmax.
    relation(F::LAmpMin, F::xBmin, F::xFmax, 1, true);
    relation(F::LAmpMin, F::xBmax, F::xFmin, 1, false);
    relation(F::LAmpMax, F::xBmax, F::xFmin, 1, false);
    // Scanning the flags by index lists each field once, in enumerator order.
    std::vector<DesignField> out;
    for (std::size_t i = 0; i < bad.size(); ++i)
        if (bad[i]) out.push_back(static_cast<DesignField>(i));
    return out;
}

// For example, s = 99, n = 50, M = 30, L = 1000 give xFmin 70, xFmax 100, xBmin 149, xBmax 179,
// LAmpMin 1000 and LAmpMax 110.
AmplifyWindows AmplifyFromBox(int s, int n, int M, int L) {
    AmplifyWindows w;
    w.xFmax = s + 1;
    w.xFmin = std::max(1, s + 1 - M);
    w.xBmin = s + n;
    w.xBmax = std::min(w.xBmin + M, L);
    w.LAmpMin = L;
    w.LAmpMax = 2 * M + n;
    return w;
}

// Same inputs as the box example (s = 99, n = 50, M = 30, L = 1000) give xFmin 69, xFmax 99 and
// LAmpMin 50; the other values match the box.
AmplifyWindows AmplifyFromMargin(int s, int n, int M, int L) {
    AmplifyWindows w;
    w.xFmax = s;
    w.xFmin = std::max(1, s - M);
    w.xBmin = s + n;
    w.xBmax = std::min(w.xBmin + M, L);
    w.LAmpMin = n;
    w.LAmpMax = 2 * M + n;
    return w;
}

std::vector<std::string> DesignTableHeadings(bool withProducts) {
    std::vector<std::string> h = {"Forward primer", "Pos",  "TM", "Q", "Reverse primer", "Pos", "TM", "Q",
                                  "Size",           "Score"};
    if (withProducts) h.emplace_back("Products");
    return h;
}

std::vector<std::string> DesignTableCells(const DesignPair& pair, std::optional<int> products) {
    std::vector<std::string> c = {pair.forward.seq,
                                  std::to_string(pair.forward.pos),
                                  std::to_string(pair.forward.TM),
                                  std::to_string(pair.forward.Quality),
                                  pair.reverse.seq,
                                  std::to_string(pair.reverse.pos),
                                  std::to_string(pair.reverse.TM),
                                  std::to_string(pair.reverse.Quality),
                                  std::to_string(pair.size),
                                  std::to_string(pair.score)};
    // The products cell is added only when a count is passed, so a row without one is ten cells
    // long.
    if (products) c.push_back(*products < 0 ? std::string() : std::to_string(*products));
    return c;
}

namespace {
void appendLine(std::string& out, const std::vector<std::string>& cells, char separator) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += separator;
        out += cells[i];
    }
    out += '\n';
}

} // namespace

std::string DesignTableText(const std::vector<DesignPair>& pairs, const std::vector<int>& products,
                            char separator) {
    // The Products column exists only when products is non-empty. A pair past the end of products
    // then gets a ten-cell row under an eleven-column heading.
    const bool withProducts = !products.empty();
    std::string out;
    appendLine(out, DesignTableHeadings(withProducts), separator);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        appendLine(out,
                   DesignTableCells(pairs[i], withProducts && i < products.size()
                                                  ? std::optional<int>(products[i])
                                                  : std::nullopt),
                   separator);
    return out;
}

void ExportDesignTable(const std::string& path, const std::vector<DesignPair>& pairs,
                       const std::vector<int>& products) {
    // The extension test goes through endsWithNoCase. Any other extension gets ';' as the
    // separator.
    const bool tabs =
        endsWithNoCase(path, ".tsv") || endsWithNoCase(path, ".txt") || endsWithNoCase(path, ".xls");
    writeFileAtomically(path, DesignTableText(pairs, products, tabs ? '\t' : ';'));
}

std::string DesignedPrimerComment(std::string_view date, std::string_view version,
                                  std::string_view targetName, std::string_view extra) {
    std::string c(date);
    c += ": Primer designed with Kelvora version ";
    c += version;
    c += " against ";
    c += targetName;
    // An empty extra adds no line end, so the comment stays on one line.
    if (!extra.empty()) {
        c += '\n';
        c += extra;
    }
    return c;
}

} // namespace kelvora
