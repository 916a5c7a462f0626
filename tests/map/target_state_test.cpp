// The target state: case runs as a vector and the derived upper-case copy.
#include "map/model/target_state.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Each expected run reads first position, last position and whether it is upper case, counting
// from 1; an empty text gives no runs, and "aCgT" gives four one-base runs that alternate in case.
TEST(TargetState, CaseRunsOf) {
    struct Case {
        const char* text;
        std::vector<CaseRun> runs;
    };
    const Case cases[] = {
        {"", {}},
        {"ACGT", {{1, 4, true}}},
        {"acgt", {{1, 4, false}}},
        {"ACGTacgt", {{1, 4, true}, {5, 8, false}}},
        {"aCgT", {{1, 1, false}, {2, 2, true}, {3, 3, false}, {4, 4, true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaseRunsOf(c.text), c.runs) << c.text;
}

TEST(TargetState, AssignTextRebuildsDerivedState) {
    TargetState s;
    s.assignText("acGTn");
    EXPECT_EQ(s.upper, "ACGTN");
    EXPECT_EQ(s.length(), 5);
    // For "acGTn" the runs are 1..2 lower, 3..4 upper and 5 lower, while upper holds N at 5;
    // assigning "" then empties the text, upper and caseRuns together.
    EXPECT_EQ(s.caseRuns, (std::vector<CaseRun>{{1, 2, false}, {3, 4, true}, {5, 5, false}}));
    s.assignText("");
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.upper.empty());
    EXPECT_TRUE(s.caseRuns.empty());
}

} // namespace
} // namespace kelvora
