// Finding primers in the list view: the predicate shared by the filter box
// and the find command, and the find command's walk through the view rows.
#pragma once

#include "documents/primer_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The field option of the filter box ("Everywhere", "Sequences", "IDs",
// "Names", "Owners", "commentaires").
enum class FilterField { Everywhere, Sequences, IDs, Names, Owners, Comments };

// The option named by a menu caption (case-insensitive); an empty or unknown
// caption counts as Everywhere.
FilterField FilterFieldOfCaption(std::string_view caption);

// True when text occurs (case-insensitive substring) in the field(s) of the
// record chosen by field. Everywhere looks in the sequence, ID, name, the
// COMMENT element of the details and the owner; with withComplement the
// reverse complement of text found in the sequence matches too. An empty
// text matches every record.
bool PrimerMatches(const PrimerRecord& record, std::string_view text, FilterField field, bool withComplement);

// Case-insensitive substring test.
bool ContainsNoCase(std::string_view haystack, std::string_view needle);

struct FindState {
    // 0-based view row of the last row found; -1 while nothing has been found
    // since the last restart (a hit in the first row is 0, not "nothing").
    int flagSelected = -1;
};

struct FindOutcome {
    std::vector<int> found; // 0-based view rows to select, in order
    // Empty when something was found; else "No more found occurence" after an
    // earlier hit, or "\"text\" was not found!".
    std::string message;
};

// The find command over rows (the view's records in display order). With
// restart the walk starts at row 0 and forgets earlier hits; otherwise it
// starts after state.flagSelected. Without all it stops at the first hit.
FindOutcome FindinPrimerList(const std::vector<const PrimerRecord*>& rows, std::string_view text, bool restart,
                             bool all, bool withComplement, FindState& state);

} // namespace kelvora
