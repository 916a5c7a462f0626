/*
 * Matches, filters, sorts and searches primer records for the list view. Every text test goes
 * through a Needle lowered once by makeNeedle and through containsLower, which folds only ASCII
 * letters. The filter returns table rows 1..N, while sorting and finding work on a vector of table
 * row numbers in display order. Sort criteria compare one column at a time through
 * ComparePrimerRows, with the swatch column ranked by a numeric key of the family cell. HardSort
 * turns a view order into the table's own order and renumbers the UIDs to match.
 */
#include "documents/primer_search.h"

#include "core/nucleotides.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <unordered_set>

namespace kelvora {

namespace {

inline char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive substring test; needle already lower-cased.
bool containsLower(std::string_view hay, std::string_view needleLower) {
    if (needleLower.empty()) return true;
    if (hay.size() < needleLower.size()) return false;
    const char first = needleLower[0];
    const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    // hay is at least as long as the needle here, so this subtraction cannot wrap below zero.
    const std::size_t last = hay.size() - needleLower.size();
    for (std::size_t i = 0; i <= last; ++i) {
        // Only positions whose character equals the first needle letter in either case are
        // examined further, e.g. hay "AcGT" with needle "cg" is checked at index 1 only and
        // matches there.
        if (hay[i] != first && hay[i] != firstUpper) continue;
        std::size_t k = 1;
        while (k < needleLower.size() && lowerAscii(hay[i + k]) == needleLower[k])
            ++k;
        if (k == needleLower.size()) return true;
    }
    return false;
}

// The COMMENT element of a details cell, as stored (no %LF% decoding needed
// for a substring test of one-line text).
std::string_view commentElement(std::string_view details) {
    static constexpr std::string_view open = "<comment>", close = "</comment>";
    // lowNeedle must already be lower case; only hay is folded.
    auto findNoCase = [](std::string_view hay, std::string_view lowNeedle, std::size_t from) -> std::size_t {
        if (hay.size() < lowNeedle.size()) return std::string_view::npos;
        for (std::size_t i = from; i + lowNeedle.size() <= hay.size(); ++i) {
            std::size_t k = 0;
            while (k < lowNeedle.size() && lowerAscii(hay[i + k]) == lowNeedle[k])
                ++k;
            if (k == lowNeedle.size()) return i;
        }
        return std::string_view::npos;
    };
    // The writer's own spelling first (a plain search), any letter case after.
    std::size_t a = details.find("<COMMENT>");
    if (a == std::string_view::npos) a = findNoCase(details, open, 0);
    if (a == std::string_view::npos) return {};
    // Both spellings have the same length, so open.size() is right whichever search found the tag.
    const std::size_t start = a + open.size();
    std::size_t b = details.find("</COMMENT>", start);
    if (b == std::string_view::npos) b = findNoCase(details, close, start);
    // A comment without its closing tag is treated as empty.
    if (b == std::string_view::npos) return {};
    return details.substr(start, b - start);
}

struct Needle {
    std::string text;       // lower-cased
    std::string complement; // lower-cased reverse complement, empty when not asked
};

Needle makeNeedle(std::string_view text, bool withComplement) {
    Needle n;
    n.text.reserve(text.size());
    for (char c : text)
        n.text += lowerAscii(c);
    // The complement is built only when asked for and the text is non-empty, so an empty
    // complement means it is not tested.
    if (withComplement && !text.empty())
        for (char c : complement(text))
            n.complement += lowerAscii(c);
    return n;
}

bool matches(const PrimerRecord& r, const Needle& n, SearchField field) {
    // An empty needle matches every record, whatever the field.
    if (n.text.empty()) return true;
    switch (field) {
    case SearchField::Sequences:
        return containsLower(r[kColSequence], n.text);
    case SearchField::IDs:
        return containsLower(r[kColID], n.text);
    case SearchField::Names:
        return containsLower(r[kColName], n.text);
    case SearchField::Owners:
        return containsLower(r[kColOwner], n.text);
    case SearchField::Comments:
        return containsLower(commentElement(r[kColDetails]), n.text);
    case SearchField::Everywhere:
        break;
    }
    // The complement is tried only in Everywhere mode and only against the sequence.
    return containsLower(r[kColSequence], n.text) || containsLower(r[kColID], n.text) ||
           containsLower(r[kColName], n.text) || containsLower(commentElement(r[kColDetails]), n.text) ||
           containsLower(r[kColOwner], n.text) ||
           (!n.complement.empty() && containsLower(r[kColSequence], n.complement));
}

// Skips leading spaces and one sign, then reads digits up to the first non-digit: " 12x" gives 12,
// "-3" gives -3, "" gives 0.
long long leadingNumber(std::string_view s) {
    long long v = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return neg ? -v : v;
}

} // namespace

bool PrimerMatches(const PrimerRecord& record, std::string_view text, SearchField field,
                   bool withComplement) {
    return matches(record, makeNeedle(text, withComplement), field);
}

std::vector<int> FilterPrimerList(const PrimerList& list, std::string_view text, SearchField field,
                                  const std::vector<std::string>* scopeUIDs) {
    // The filter never tests the complement.
    const Needle n = makeNeedle(text, false);
    std::unordered_set<std::string> scope;
    // A non-null scope keeps only rows whose UID it lists, so a non-null empty scope yields no
    // rows; a null pointer keeps every row.
    if (scopeUIDs) scope.insert(scopeUIDs->begin(), scopeUIDs->end());
    std::vector<int> rows;
    const int count = list.count();
    rows.reserve(static_cast<std::size_t>(count));
    // Rows come out ascending, as table row numbers.
    for (int r = 1; r <= count; ++r) {
        const PrimerRecord& rec = list.PrimerArray[static_cast<std::size_t>(r)];
        if (scopeUIDs && !scope.count(rec[kColUID])) continue;
        if (matches(rec, n, field)) rows.push_back(r);
    }
    return rows;
}

// Compares byte by byte after folding ASCII letters. A shorter prefix sorts first, and digits
// compare as text, so "10" precedes "9" and "ab" precedes "abc".
int CompareColonnesChaines(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

long long FamilySortKey(std::string_view cell) {
    // An empty cell gets -1, so it ranks below any parsed key.
    if (cell.empty()) return -1;
    long long parts[3] = {0, 0, 0};
    std::size_t start = 0;
    // Up to three slash-separated parts are read with leadingNumber, and missing parts stay 0,
    // e.g. "1/2/3" gives 1*65025 + 2*255 + 3 = 65538 and "4" gives 260100.
    for (int k = 0; k < 3 && start <= cell.size(); ++k) {
        std::size_t end = cell.find('/', start);
        if (end == std::string_view::npos) end = cell.size();
        parts[k] = leadingNumber(cell.substr(start, end - start));
        if (end == cell.size()) break;
        start = end + 1;
    }
    return parts[0] * 65025 + parts[1] * 255 + parts[2];
}

int ComparePrimerRows(const PrimerRecord& a, const PrimerRecord& b, int column) {
    // Out-of-range columns compare equal, so such a criterion never decides the order.
    if (column < 0 || column >= kPrimerColumnCount) return 0;
    // The swatch column has no text, so it is ranked by the key of the family cell instead.
    if (column == kColSwatch) {
        const long long x = FamilySortKey(a[kColFamily]), y = FamilySortKey(b[kColFamily]);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return CompareColonnesChaines(a[static_cast<std::size_t>(column)], b[static_cast<std::size_t>(column)]);
}

int CompareByCriteria(const PrimerRecord& a, const PrimerRecord& b,
                      const std::vector<SortCriterion>& criteria) {
    for (const SortCriterion& c : criteria) {
        // A direction of -1 reverses a column's order; the first criterion that differs decides.
        const int r = ComparePrimerRows(a, b, c.column) * c.direction;
        if (r != 0) return r;
    }
    return 0;
}

void SortView(const PrimerList& list, std::vector<int>& viewRows,
              const std::vector<SortCriterion>& criteria) {
    std::vector<SortCriterion> active;
    // Criteria with direction 0 are ignored, and with none left the view order is kept.
    for (const auto& c : criteria)
        if (c.direction != 0) active.push_back(c);
    if (active.empty()) return;
    const auto& table = list.PrimerArray;
    // Stable, so rows equal on every criterion keep their current view order.
    std::stable_sort(viewRows.begin(), viewRows.end(), [&](int x, int y) {
        return CompareByCriteria(table[static_cast<std::size_t>(x)], table[static_cast<std::size_t>(y)],
                                 active) < 0;
    });
}

const std::vector<SortKey>& MultiCriteriaSortKeys() {
    // Built once as a function-local static. "Creation order" sorts on the UID text, which follows
    // numeric order while UIDs are zero-padded to the same width.
    static const std::vector<SortKey> keys = {
        {"Sequence", kColSequence},
        {"Color coded familly", kColSwatch},
        {"Descriptive name", kColName},
        {"Length", kColLength},
        {"Quality", kColNote},
        {"Owner", kColOwner},
        {"ID", kColID},
        {"TM", kColTM},
        {"Creation order", kColUID},
    };
    return keys;
}

bool HardSort(PrimerList& list, const std::vector<int>& viewRows) {
    const int n = list.count();
    // viewRows must be a permutation of 1..N: same size, each row in range and none repeated;
    // otherwise false is returned before the table is touched.
    if (static_cast<int>(viewRows.size()) != n) return false;
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    for (int r : viewRows) {
        if (r < 1 || r > n || seen[static_cast<std::size_t>(r)]) return false;
        seen[static_cast<std::size_t>(r)] = 1;
    }
    std::vector<PrimerRecord> table(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        PrimerRecord rec =
            std::move(list.PrimerArray[static_cast<std::size_t>(viewRows[static_cast<std::size_t>(i)])]);
        // Records move into the new table in view order and their UIDs are renumbered 1..N, e.g.
        // the third view row gets UID "0000003".
        rec[kColUID] = FormatUID(i + 1);
        table[static_cast<std::size_t>(i) + 1] = std::move(rec);
    }
    list.PrimerArray = std::move(table);
    return true;
}

FindResult FindInPrimerList(const PrimerList& list, const std::vector<int>& viewRows, std::string_view text,
                            bool restart, bool all, bool withComplement, int previousFound) {
    FindResult result;
    // previousFound is a view position, not a table row, and the walk resumes just after it:
    // previousFound 4 starts at position 5, and -1 starts at 0.
    const int start = restart ? 0 : previousFound + 1;
    const Needle n = makeNeedle(text, withComplement);
    for (int v = std::max(start, 0); v < static_cast<int>(viewRows.size()); ++v) {
        const int r = viewRows[static_cast<std::size_t>(v)];
        // Table rows outside 1..N are skipped instead of read.
        if (r < 1 || r > list.count()) continue;
        if (!matches(list.PrimerArray[static_cast<std::size_t>(r)], n, SearchField::Everywhere)) continue;
        // found and lastFound hold view positions; without all the walk ends at the first hit.
        result.found.push_back(v);
        result.lastFound = v;
        if (!all) break;
    }
    if (!result.found.empty()) {
        result.outcome = FindOutcome::Found;
    } else {
        // No hit after an earlier hit is reported as NoMoreFound, and lastFound keeps
        // previousFound so the next call resumes from the same place. A restart with no hit resets
        // lastFound to -1.
        const bool hadHit = !restart && previousFound >= 0;
        result.outcome = hadHit ? FindOutcome::NoMoreFound : FindOutcome::NotFound;
        result.lastFound = restart ? -1 : previousFound;
    }
    return result;
}

} // namespace kelvora
