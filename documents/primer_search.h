// Ordering, narrowing and searching the primer list as the list view shows
// it. A "view" is a sequence of record rows (1..N of PrimerArray) in display
// order; view positions are 0-based.
#pragma once

#include "documents/primer_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The field option of the filter box; Everywhere also stands for no option.
enum class SearchField { Everywhere, Sequences, IDs, Names, Owners, Comments };

// True when text occurs (without regard to case) in the field(s) of record.
// Everywhere: sequence, ID, name, COMMENT element or owner, and with
// withComplement also the reverse complement of text in the sequence. An
// empty text matches every record.
bool PrimerMatches(const PrimerRecord& record, std::string_view text, SearchField field, bool withComplement);

// Record rows of list, in table order, that match (the filter box never asks
// for the complement). scope, when given, restricts the search to those UIDs
// (the primers with a match on the target).
std::vector<int> FilterPrimerList(const PrimerList& list, std::string_view text, SearchField field,
                                  const std::vector<std::string>* scopeUIDs = nullptr);

// ---- Sorting -------------------------------------------------------------------

// -1, 0 or +1 comparing text without regard to case (ASCII letters).
int CompareColonnesChaines(std::string_view a, std::string_view b);
// The sort key of the swatch column: family number read as R/G/B
// (R * 65025 + G * 255 + B, missing fields 0); -1 for no family.
long long FamilySortKey(std::string_view familyCell);
// One-column comparison of the list view: column 1 by family, any other
// column as case-insensitive text (numbers sort as text: "10" before "9").
int ComparePrimerRows(const PrimerRecord& a, const PrimerRecord& b, int column);

struct SortCriterion {
    int column = 0;    // list column 0..12
    int direction = 1; // +1 ascending, -1 descending
};
// The first non-zero comparison of the criteria, times its direction.
int CompareByCriteria(const PrimerRecord& a, const PrimerRecord& b,
                      const std::vector<SortCriterion>& criteria);
// Stable sort of viewRows by criteria; criteria with direction 0 are dropped.
void SortView(const PrimerList& list, std::vector<int>& viewRows, const std::vector<SortCriterion>& criteria);

// The keys of the multi-criteria sort dialog: caption and list column, in the
// dialog's order ("Sequence" 2, "Color coded familly" 1, ... "Creation order" 10).
struct SortKey {
    const char* caption;
    int column;
};
const std::vector<SortKey>& MultiCriteriaSortKeys();

// Creation order: renumbers the UIDs 1..N in the order of viewRows and
// rebuilds the record table in that order. Refused (false, nothing changes)
// unless viewRows shows every record exactly once. LastUID is left as it is.
bool HardSort(PrimerList& list, const std::vector<int>& viewRows);

// ---- Finding ---------------------------------------------------------------------

enum class FindOutcome {
    Found,       // at least one row found
    NoMoreFound, // "Find next" after an earlier hit found nothing more
    NotFound,    // nothing found at all
};

struct FindResult {
    FindOutcome outcome = FindOutcome::NotFound;
    std::vector<int> found; // view positions (0-based) of the rows found, in order
    int lastFound = -1;     // view position of the last row found; -1 when none (kept on a miss)
};

// Find in the list view with the "Everywhere" predicate. restart starts at
// view position 0 and forgets the previous hit; otherwise the search starts
// after previousFound (-1 = nothing found before: start at 0). all keeps on
// after the first hit.
FindResult FindInPrimerList(const PrimerList& list, const std::vector<int>& viewRows, std::string_view text,
                            bool restart, bool all, bool withComplement, int previousFound);

// The message a find shows: empty when found; "No more found occurence"
// texts and the quoted search text + " was not found!" are built by the
// caller from its keyed texts.

} // namespace kelvora
