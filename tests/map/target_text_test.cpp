// Case runs, case-run selection, circular origin, find and the selection label.
#include "map/model/target_text.h"

#include <gtest/gtest.h>

namespace kelvora::map {
namespace {

TEST(CaseRuns, FromTextAndList) {
    const CaseRuns r = CaseRuns::Of("ACGTacgt");
    EXPECT_TRUE(r.firstUpper);
    // ends holds one past each run's last 1-based position, so runs 1..4 and 5..8 give 5 and 9;
    // firstUpper keeps the first run's case.
    EXPECT_EQ(r.ends, (std::vector<long long>{5, 9}));
    // The list form opens with a case letter, here L for a lower first run, followed by the ends;
    // run 0 is then lower and run 1 upper.
    const CaseRuns l = CaseRuns::FromList("L,3,6,8");
    EXPECT_FALSE(l.firstUpper);
    EXPECT_EQ(l.ends, (std::vector<long long>{3, 6, 8}));
    EXPECT_FALSE(l.upper(0));
    EXPECT_TRUE(l.upper(1));
    EXPECT_TRUE(CaseRuns::Of("").ends.empty());
}

struct FeatureCase {
    const char* name;
    long long position;
    Selection expected;
};
class FeatureSelectTable : public ::testing::TestWithParam<FeatureCase> {};

// Runs of ACGTaaaaGG: 1..4, 5..8, 9..10.
TEST_P(FeatureSelectTable, SelectsTheRunHoldingThePosition) {
    const CaseRuns runs = CaseRuns::Of("ACGTaaaaGG");
    // Expected selections are {start, length} from 0: position 3 lies in run 1..4 and gives {0,
    // 4}, position 10 in run 9..10 gives {8, 2}, and positions outside 1..10 give {0, 0}.
    EXPECT_EQ(FeatureSelect(runs, GetParam().position), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, FeatureSelectTable,
                         ::testing::Values(FeatureCase{"InsideFirst", 3, {0, 4}},
                                           // A run's first base selects that run, not the one before it.
                                           FeatureCase{"FirstBaseOfSecondRun", 5, {4, 4}},
                                           FeatureCase{"LastBaseOfSecondRun", 8, {4, 4}},
                                           FeatureCase{"LastRun", 10, {8, 2}},
                                           FeatureCase{"BeforeTarget", 0, {0, 0}},
                                           FeatureCase{"PastTarget", 11, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetOrigin, RotatesAndMovesTheSelection) {
    // The rotated text starts at 0-based index 3 of ACGTAC, giving TACACG; a selection at index 1
    // moves to 1 + 6 - 3 = 4, and one at index 4 moves to 4 - 3 = 1, both still covering the same
    // bases.
    const OriginChange c = SetOrigin("ACGTAC", 3, {1, 2});
    EXPECT_EQ(c.text, "TACACG");
    EXPECT_EQ(c.selection, (Selection{4, 2}));
    EXPECT_EQ(SetOrigin("ACGTAC", 3, {4, 1}).selection, (Selection{1, 1}));
    // An origin of 0, of the full length 6 or below 0 leaves the text as it was.
    for (long long a : {0LL, 6LL, -2LL})
        EXPECT_EQ(SetOrigin("ACGTAC", a, {1, 2}).text, "ACGTAC");
}

TEST(Find, BothStrandsTakeTheNearerHit) {
    // ACC at 8, its reverse complement GGT at 3.
    const FindResult r = FindInTarget("TTGGTTTACCTT", "acc", 0, true, true);
    EXPECT_EQ(r.status, FindResult::Status::Found);
    EXPECT_EQ(r.selection, (Selection{2, 3}));
    EXPECT_EQ(r.remembered, 3);
    // Searching again from the remembered 3 skips GGT and finds ACC at 7.
    const FindResult next = FindInTarget("TTGGTTTACCTT", "acc", r.remembered, false, true);
    EXPECT_EQ(next.selection, (Selection{7, 3}));
    // With the last flag false only the forward ACC counts, even from 0.
    const FindResult plain = FindInTarget("TTGGTTTACCTT", "acc", 0, true, false);
    EXPECT_EQ(plain.selection, (Selection{7, 3}));
}

TEST(Find, MessagesAndRefusals) {
    const FindResult none = FindInTarget("AAAA", "GC", 0, true, false);
    EXPECT_EQ(none.status, FindResult::Status::NotFound);
    // Messages are compared word for word, so any change to their text breaks this test.
    EXPECT_EQ(none.message, "\"GC\" was not found!");
    const FindResult more = FindInTarget("AAGCAA", "GC", 3, false, false);
    // GC sits at index 2 of AAGCAA, so a search from 3 reports NoMore and keeps remembered at 3;
    // an empty query reports EmptyText and likewise keeps remembered.
    EXPECT_EQ(more.status, FindResult::Status::NoMore);
    EXPECT_EQ(more.message, "No more found occurence");
    EXPECT_EQ(more.remembered, 3);
    const FindResult empty = FindInTarget("AAGCAA", "", 2, false, true);
    EXPECT_EQ(empty.status, FindResult::Status::EmptyText);
    EXPECT_EQ(empty.remembered, 2);
}

TEST(Find, SelectsTheLengthActuallyFound) {
    // The reverse complement drops the character that has none: 2 bases found.
    const FindResult r = FindInTarget("TTTGTTT", "AC*", 0, true, true);
    ASSERT_EQ(r.status, FindResult::Status::Found);
    EXPECT_EQ(r.selection, (Selection{3, 2}));
}

TEST(SelectionDescription, Texts) {
    const QualityParameters q;
    // Labels show the 0-based selection as 1-based From/To, so {4, 1} reads From 5 to 5, and a
    // single base also gets a TM part.
    EXPECT_EQ(SelectionDescription("ACGT", {0, 0}, q), "No selection");
    const std::string one = SelectionDescription("ACGTACGT", {4, 1}, q);
    EXPECT_EQ(one.rfind("1 selected nucleotide (From: 5 to 5) TM: ", 0), 0U) << one;
    const std::string target(80, 'A');
    // Sixty bases of A give only the count and range, with nothing after them.
    EXPECT_EQ(SelectionDescription(target, {0, 60}, q), "60 selected nucleotides (From: 1 to 60)");
    const std::string primer = SelectionDescription("GGGACGTACGTAGCTAGCTAGGCAT", {0, 20}, q);
    EXPECT_NE(primer.find(" Quality: Forward="), std::string::npos) << primer;
    EXPECT_NE(primer.find(" - Reverse="), std::string::npos);
    // The first 20 bases hold 11 G or C, 11 / 20 = 55%.
    EXPECT_NE(primer.find(" GC%=55"), std::string::npos) << primer;
    // A selection past the end is clipped to the target.
    EXPECT_EQ(SelectionDescription("ACGT", {2, 10}, q).rfind("2 selected nucleotides (From: 3 to 4)", 0), 0U);
}

} // namespace
} // namespace kelvora::map
