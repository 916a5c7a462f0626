// Operations on the target text that the map and the target field share: its
// case runs, the case-run selection, the circular origin, find on both
// strands and the description of a selection.
//
// Positions are 1-based unless a name says 0-based; selections (Selection)
// have a 0-based start.
#pragma once

#include "core/quality_parameters.h"
#include "map/model/viewport.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora::map {

// The runs of upper-case and lower-case letters of a target, as the case-run
// list "U,5,9" of ACGTacgt gives them (only a, c, g, t, n and their capitals
// switch the case).
struct CaseRuns {
    bool firstUpper = true;
    // First position of every run after the first, then N + 1. Run k covers
    // [k == 0 ? 1 : ends[k - 1], ends[k]).
    std::vector<long long> ends;

    static CaseRuns Of(std::string_view text);
    // Parses a case-run list ("U,5,9"); an empty text gives no runs.
    static CaseRuns FromList(std::string_view list);
    std::size_t size() const noexcept { return ends.size(); }
    long long runStart(std::size_t k) const noexcept { return k == 0 ? 1 : ends[k - 1]; }
    // Run k is upper case.
    bool upper(std::size_t k) const noexcept { return (k % 2 == 0) == firstUpper; }
    // The run holding position p (runs.size() when p is past the last run).
    std::size_t runAt(long long p) const noexcept;
};

// The case run that holds position p, as a selection. The run is decided at
// its own first base (a position equal to a run's first position selects that
// run). Positions outside 1..N give no selection.
Selection FeatureSelect(const CaseRuns& runs, long long p);

// The circular origin: the text becomes its last N - a characters followed by
// its first a (old position a + 1 becomes position 1). A selection keeps its
// length; its start s becomes s + N - a when s < a, else s - a. a outside
// 1..N - 1 leaves everything as it is.
struct OriginChange {
    std::string text;
    Selection selection;
};
OriginChange SetOrigin(std::string_view text, long long a, Selection selection);

// Find in the target from the remembered position + 1, without regard to
// case; with both strands the reverse complement of the text is looked up
// too and the nearer hit wins. The selection takes the length of what was
// actually found.
struct FindResult {
    enum class Status { Found, EmptyText, NotFound, NoMore };
    Status status = Status::EmptyText;
    Selection selection;      // when found
    long long remembered = 0; // the remembered position after the call
    std::string message;      // for NotFound / NoMore: the message shown to the user
};
FindResult FindInTarget(std::string_view target, std::string_view text, long long remembered, bool restart,
                        bool bothStrands);

// The selection label: "No selection", or "L selected nucleotides (From: a to b)"
// followed, below 60 bases, by " TM: .. Quality: Forward=.. - Reverse=.. GC%=..".
std::string SelectionDescription(std::string_view target, Selection selection,
                                 const QualityParameters& quality);

} // namespace kelvora::map
