/*
 * Case-insensitive text search over primer records. ContainsNoCase is the basic test.
 * PrimerMatches applies it to one field or to all of them, optionally also looking for the
 * complement of the text in the sequence. FindinPrimerList walks a row list with PrimerMatches and
 * keeps the last hit in FindState, so repeated calls step through the matches.
 */
#include "documents/primer_find.h"

#include "core/nucleotides.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kelvora {

namespace {
// The cast to unsigned char keeps std::tolower defined for negative char values.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}
} // namespace

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    // An empty needle matches any haystack, including an empty one.
    if (needle.empty()) return true;
    if (needle.size() > haystack.size()) return false;
    const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                [](char x, char y) { return lower(x) == lower(y); });
    return it != haystack.end();
}

FilterField FilterFieldOfCaption(std::string_view caption) {
    static constexpr std::array<std::pair<std::string_view, FilterField>, 6> kCaptions{{
        {"Everywhere", FilterField::Everywhere},
        {"Sequences", FilterField::Sequences},
        {"IDs", FilterField::IDs},
        {"Names", FilterField::Names},
        {"Owners", FilterField::Owners},
        {"commentaires", FilterField::Comments},
    }};
    // Captions compare without case; any caption not in the table selects Everywhere.
    for (const auto& [name, field] : kCaptions)
        if (equalNoCase(caption, name)) return field;
    return FilterField::Everywhere;
}

bool PrimerMatches(const PrimerRecord& record, std::string_view text, FilterField field, bool withComplement) {
    if (text.empty()) return true;
    switch (field) {
    case FilterField::Sequences: return ContainsNoCase(record[kColSequence], text);
    case FilterField::IDs: return ContainsNoCase(record[kColID], text);
    case FilterField::Names: return ContainsNoCase(record[kColName], text);
    case FilterField::Owners: return ContainsNoCase(record[kColOwner], text);
    case FilterField::Comments: return ContainsNoCase(CommentOf(record[kColDetails]), text);
    case FilterField::Everywhere: break;
    }
    if (ContainsNoCase(record[kColSequence], text) || ContainsNoCase(record[kColID], text) ||
        ContainsNoCase(record[kColName], text) || ContainsNoCase(CommentOf(record[kColDetails]), text) ||
        ContainsNoCase(record[kColOwner], text))
        return true;
    // The complement is tried only when searching everywhere, and only against the sequence
    // column.
    return withComplement && ContainsNoCase(record[kColSequence], complement(text));
}

FindOutcome FindinPrimerList(const std::vector<const PrimerRecord*>& rows, std::string_view text, bool restart,
                             bool all, bool withComplement, FindState& state) {
    // flagSelected is the index of the last hit, with -1 meaning none. A search resumes just after
    // it, so restart returns to row 0.
    if (restart) state.flagSelected = -1;
    const bool foundBefore = state.flagSelected >= 0;
    FindOutcome out;
    for (int r = state.flagSelected + 1; r < static_cast<int>(rows.size()); ++r) {
        if (!rows[static_cast<std::size_t>(r)] ||
            !PrimerMatches(*rows[static_cast<std::size_t>(r)], text, FilterField::Everywhere, withComplement))
            continue;
        out.found.push_back(r);
        state.flagSelected = r;
        // With flagSelected 3 and matches at rows 5 and 8, all false gives found {5} and
        // flagSelected 5. All true gives {5, 8} and flagSelected 8.
        if (!all) break;
    }
    // With no hit flagSelected stays as it was, and the message depends on whether an earlier
    // search had already found something.
    if (out.found.empty())
        out.message = foundBefore ? std::string("No more found occurence")
                                  : "\"" + std::string(text) + "\" was not found!";
    return out;
}

} // namespace kelvora
