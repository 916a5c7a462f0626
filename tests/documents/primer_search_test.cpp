/*
 * Tests primer search, sorting, hard sorting and find over a fixed four-primer list. fourPrimers
 * fills rows 1 to 4 with UIDs 1 to 4, owners and names in mixed case, TM as text, some family
 * cells, and a COMMENT element placed after a GlobalNote. FilterPrimerList and SortView work on
 * 1-based row numbers. FindInPrimerList reports 0-based positions in the given view.
 */
#include "documents/primer_search.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Four primers: row r holds the cells given (UID r).
PrimerList fourPrimers() {
    struct Row {
        const char* seq;
        const char* id;
        const char* name;
        const char* owner;
        const char* tm;
        const char* family;
        const char* comment;
    };
    // Row 4's ID breaks the Pr pattern, so "pr000" matches only rows 1 to 3. Its comment holds a
    // literal %LF% marker.
    const Row rows[] = {
        {"ACGTACGTAA", "Pr0001", "zeta", "Bob", "55.1", "", "nothing"},
        {"TTGATCCAGG", "Pr0002", "alpha", "alice", "9.5", "2", "a Gata box"},
        {"CCCCGGGGAA", "Pr0003", "beta", "bob", "60", "1", ""},
        {"GGCATTTTTT", "X10", "Gamma", "Alice", "10", "", "%LF%second"},
    };
    PrimerList list;
    for (const Row& r : rows) {
        const int row = NewPrimer(list);
        auto& rec = list.PrimerArray[static_cast<std::size_t>(row)];
        rec[kColSequence] = r.seq;
        rec[kColID] = r.id;
        rec[kColName] = r.name;
        rec[kColOwner] = r.owner;
        rec[kColTM] = r.tm;
        rec[kColFamily] = r.family;
        // A GlobalNote precedes the comment, so a test can show that only the COMMENT element is
        // searched.
        rec[kColDetails] = std::string("<GlobalNote>50</GlobalNote><COMMENT>") + r.comment + "</COMMENT>";
    }
    return list;
}

TEST(PrimerFilter, FieldOptionsTable) {
    const PrimerList list = fourPrimers();
    struct Case {
        const char* text;
        SearchField field;
        std::vector<int> rows;
    };
    // Owner search ignores case: "BOB" finds Bob and bob. Searching names for "bob" finds nothing,
    // showing that the field choice limits the search.
    const Case cases[] = {
        {"", SearchField::Everywhere, {1, 2, 3, 4}},
        // "gat" is in row 2's sequence and (as Gata) in its comment only.
        {"gat", SearchField::Everywhere, {2}},
        {"gata", SearchField::Everywhere, {2}},
        {"gata", SearchField::Sequences, {}},
        {"gata", SearchField::Comments, {2}},
        {"BOB", SearchField::Owners, {1, 3}},
        {"bob", SearchField::Names, {}},
        {"pr000", SearchField::IDs, {1, 2, 3}},
        {"ALPHA", SearchField::Names, {2}},
        // The comment element only: "GlobalNote" is not searched.
        {"globalnote", SearchField::Everywhere, {}},
        {"%lf%", SearchField::Comments, {4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterPrimerList(list, c.text, c.field), c.rows) << c.text;
}

TEST(PrimerFilter, ScopeRestrictsToMatchingUIDs) {
    const PrimerList list = fourPrimers();
    const std::vector<std::string> scope = {"0000004", "0000002"};
    // The scope lists UIDs as 4, 2, yet the result follows list order: 2, 4.
    EXPECT_EQ(FilterPrimerList(list, "", SearchField::Everywhere, &scope), (std::vector<int>{2, 4}));
}

TEST(PrimerFilter, ComplementOnlyWhenAsked) {
    const PrimerList list = fourPrimers();
    // AAAAATG is the reverse complement of CATTTTT (row 4).
    EXPECT_FALSE(PrimerMatches(list.PrimerArray[4], "aaaaatg", SearchField::Everywhere, false));
    // The reverse complement is tried only when the last flag is set.
    EXPECT_TRUE(PrimerMatches(list.PrimerArray[4], "aaaaatg", SearchField::Everywhere, true));
}

TEST(PrimerSort, OneColumnAndFamily) {
    const PrimerList list = fourPrimers();
    std::vector<int> view = {1, 2, 3, 4};
    // TM sorts as text: "10" < "55.1" < "60" < "9.5".
    SortView(list, view, {{kColTM, 1}});
    EXPECT_EQ(view, (std::vector<int>{4, 1, 3, 2}));
    // Swatch: no family first (stable), then family 1, 2.
    view = {1, 2, 3, 4};
    SortView(list, view, {{kColSwatch, 1}});
    EXPECT_EQ(view, (std::vector<int>{1, 4, 3, 2}));
    // A family cell with one number n gives n * 65025, which is 255 squared. An r/g/b cell gives
    // r*65025 + g*255 + b, so "1/2/3" is 65025 + 510 + 3.
    EXPECT_EQ(FamilySortKey(""), -1);
    EXPECT_EQ(FamilySortKey("3"), 3 * 65025);
    EXPECT_EQ(FamilySortKey("1/2/3"), 65025 + 2 * 255 + 3);
    // Column text compares without case and as text, so "10" sorts before "9".
    EXPECT_EQ(CompareColonnesChaines("abc", "ABC"), 0);
    EXPECT_EQ(CompareColonnesChaines("10", "9"), -1);
}

TEST(PrimerSort, MultiCriteriaOwnerThenNameDescending) {
    const PrimerList list = fourPrimers();
    std::vector<int> view = {1, 2, 3, 4};
    // Owners alice/Alice (2 alpha, 4 Gamma) then Bob/bob (1 zeta, 3 beta); names Z..A inside.
    SortView(list, view, {{kColOwner, 1}, {kColName, -1}, {kColID, 0}});
    EXPECT_EQ(view, (std::vector<int>{4, 2, 1, 3}));
    // The multi-criteria menu holds nine keys, with the UID key last.
    EXPECT_EQ(MultiCriteriaSortKeys().size(), 9u);
    EXPECT_EQ(MultiCriteriaSortKeys().back().column, kColUID);
}

TEST(PrimerSort, HardSortRenumbersInDisplayOrder) {
    PrimerList list = fourPrimers();
    std::vector<int> view = {1, 2, 3, 4};
    SortView(list, view, {{kColName, 1}}); // alpha, beta, Gamma, zeta
    // A hard sort rewrites PrimerArray in view order and renumbers UIDs from 1, so LastUID becomes
    // the row count.
    ASSERT_TRUE(HardSort(list, view));
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.PrimerArray[1][kColName], "alpha");
    EXPECT_EQ(list.PrimerArray[1][kColUID], "0000001");
    EXPECT_EQ(list.PrimerArray[4][kColName], "zeta");
    EXPECT_EQ(list.PrimerArray[4][kColUID], "0000004");
    EXPECT_EQ(list.LastUID, 4);
    // A filtered view (fewer rows) or a repeated row is refused.
    EXPECT_FALSE(HardSort(list, {1, 2}));
    EXPECT_FALSE(HardSort(list, {1, 1, 2, 3}));
    // The refused sorts left the rows untouched.
    EXPECT_EQ(list.PrimerArray[1][kColName], "alpha");
}

TEST(PrimerFind, RowOneIsAHitAndNextWalksOn) {
    const PrimerList list = fourPrimers();
    const std::vector<int> view = {1, 2, 3, 4};
    // A hit in the first row is a hit (lastFound 0), not "nothing".
    FindResult r = FindInPrimerList(list, view, "acgt", true, false, false, -1);
    EXPECT_EQ(r.outcome, FindOutcome::Found);
    EXPECT_EQ(r.found, std::vector<int>{0});
    EXPECT_EQ(r.lastFound, 0);
    // "gg" is in rows 2, 3, 4 (0-based 1, 2, 3).
    r = FindInPrimerList(list, view, "gg", true, false, false, -1);
    EXPECT_EQ(r.lastFound, 1);
    // With the flag cleared, the search continues after lastFound, here 1 then 2.
    r = FindInPrimerList(list, view, "gg", false, false, false, r.lastFound);
    EXPECT_EQ(r.lastFound, 2);
    r = FindInPrimerList(list, view, "gg", false, false, false, 3);
    // From the last position no further hit exists, and lastFound stays at 3.
    EXPECT_EQ(r.outcome, FindOutcome::NoMoreFound);
    EXPECT_EQ(r.lastFound, 3);
    r = FindInPrimerList(list, view, "gg", true, true, false, 3);
    // With the second flag set, every matching position is returned.
    EXPECT_EQ(r.found, (std::vector<int>{1, 2, 3}));
    r = FindInPrimerList(list, view, "qqq", true, true, false, -1);
    EXPECT_EQ(r.outcome, FindOutcome::NotFound);
    // A text found nowhere resets lastFound to -1.
    EXPECT_EQ(r.lastFound, -1);
}

} // namespace
} // namespace kelvora
