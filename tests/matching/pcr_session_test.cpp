// The desktop program's run: pairing in the worker with a cap on the number
// of amplicons, the product texts and the exported table.
#include "matching/pcr_session.h"
#include "support/matching_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Many matches on lambda: the capped pairing must give CreateAmplicons' first rows.
class PcrSessionOnLambda : public ::testing::Test {
  protected:
    // The session runs once for the whole suite and every test reads the shared result; the limit
    // is the target length, and maxMatches 0 with ampliconCap 0 leave the amplicon set uncapped,
    // as the first test checks.
    static void SetUpTestSuite() {
        upper_ = new std::string(testdata::loadTargetUpper("lambda_virus.fasta"));
        PcrSessionInput input;
        input.upper = *upper_;
        input.rows = testdata::manyPrimers(*upper_, 60, 11);
        input.preset = StandardPresets().front();
        input.limit = static_cast<int>(upper_->size());
        input.options.maxMatches = 0;
        input.ampliconCap = 0;
        RunControl control;
        result_ = new PcrSessionResult(RunPcrSession(input, control));
    }
    static void TearDownTestSuite() {
        delete result_;
        delete upper_;
    }
    static std::string* upper_;
    static PcrSessionResult* result_;
};
// Both pointers are null outside SetUpTestSuite and TearDownTestSuite, which creates and deletes
// them.
std::string* PcrSessionOnLambda::upper_ = nullptr;
PcrSessionResult* PcrSessionOnLambda::result_ = nullptr;

// Only the pairing fields and GC are compared; TA and the score are not.
void expectSameAmplicon(const Amplicon& a, const Amplicon& b) {
    EXPECT_EQ(a.PrimerF, b.PrimerF);
    EXPECT_EQ(a.PrimerB, b.PrimerB);
    EXPECT_EQ(a.MatchStart, b.MatchStart);
    EXPECT_EQ(a.MatchEnd, b.MatchEnd);
    EXPECT_EQ(a.GCpercent, b.GCpercent);
}

TEST_F(PcrSessionOnLambda, UncappedPairingIsCreateAmplicons) {
    const auto matches = result_->matches();
    // More than 50 matches ensures the pairing has real work to compare.
    ASSERT_GT(matches.size(), 50u);
    const auto expected = CreateAmplicons(matches, static_cast<int>(upper_->size()), *upper_);
    ASSERT_EQ(result_->amplicons.amplicons.size(), expected.size());
    EXPECT_EQ(result_->amplicons.total, static_cast<long long>(expected.size()));
    // Uncapped, total equals the number of rows held and capped() is false.
    EXPECT_FALSE(result_->amplicons.capped());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expectSameAmplicon(result_->amplicons.amplicons[i], expected[i]);
}

TEST_F(PcrSessionOnLambda, CappedPairingKeepsTheFirstRowsAndCountsAll) {
    const auto matches = result_->matches();
    for (const int limit : {500, 5000, static_cast<int>(upper_->size())}) {
        const auto expected = CreateAmplicons(matches, limit, *upper_);
        ASSERT_GT(expected.size(), 10u) << limit;
        // The cap is a third of the full count, e.g. 33 amplicons give a cap of 11; since more
        // than 10 are asserted, the cap is at least 3.
        const int cap = static_cast<int>(expected.size() / 3);
        // PairAmplicons must return the first cap rows of CreateAmplicons in the same order while
        // total still counts all of them.
        const AmpliconSet set = PairAmplicons(matches, limit, *upper_, cap);
        EXPECT_EQ(set.total, static_cast<long long>(expected.size())) << limit;
        ASSERT_EQ(set.amplicons.size(), static_cast<std::size_t>(cap)) << limit;
        EXPECT_TRUE(set.capped());
        for (int i = 0; i < cap; ++i)
            expectSameAmplicon(set.amplicons[static_cast<std::size_t>(i)],
                               expected[static_cast<std::size_t>(i)]);
    }
}

TEST(PcrSession, CancelledRunPairsNothing) {
    PcrSessionInput input;
    input.generation = 7;
    input.upper = "ACGTACGTACGTACGTACGTAAAAACCCCCGGGGGTTTTT";
    input.rows = {{"ACGTACGTACGTACGT", "p1", "100", "50", "1", ""}};
    input.preset = StandardPresets().front();
    input.limit = 40;
    RunControl control;
    // Cancelling before the run leaves no amplicons, while the result still carries input's
    // generation 7 and the run is marked cancelled.
    control.cancel = true;
    const PcrSessionResult r = RunPcrSession(input, control);
    EXPECT_EQ(r.generation, 7u);
    EXPECT_TRUE(r.run.cancelled);
    EXPECT_TRUE(r.amplicons.amplicons.empty());
}

TEST(PcrSession, ProductTextsAndTable) {
    std::vector<PrimerMatchQueueElement> matches(2);
    matches[0].PrimerID = "Pr1";
    matches[1].PrimerID = "Pr2";
    Amplicon a;
    a.PrimerF = 0;
    a.PrimerB = 1;
    a.MatchStart = 3;
    a.MatchEnd = 9; // one past: product is positions 3..8
    a.GCpercent = 50;
    a.TA = 55;
    a.AmpliconScore = 90;
    const std::string target = "aaCGTACGtt";
    // MatchEnd 9 covers 1-based positions 3..8, which are "CGTACG" in the target; the FASTA header
    // names the forward and reverse primers by their match ids, then start..last and the size
    // MatchEnd - MatchStart.
    EXPECT_EQ(AmpliconProduct(a, target), "CGTACG");
    EXPECT_EQ(AmpliconProductFasta(a, matches, target), ">Pr1+Pr2 3..8 6 bp\nCGTACG\n");
    // Clipped at both ends of the target; nothing inside gives an empty product.
    Amplicon over = a;
    // Bounds outside the target are clipped, so -2..20 yields the whole target, while a start of
    // 15 lies past it and yields "".
    over.MatchStart = -2;
    over.MatchEnd = 20;
    EXPECT_EQ(AmpliconProduct(over, target), target);
    over.MatchStart = 15;
    EXPECT_EQ(AmpliconProduct(over, target), "");
    const std::vector<Amplicon> rows{a};
    // The table has one header line and one row per amplicon, joined by the given separator; end
    // is MatchEnd - 1, size is MatchEnd - MatchStart, and GC has one decimal place while Ta and
    // the score are whole numbers.
    EXPECT_EQ(AmpliconTableText(rows, matches, '\t'),
              "forward\treverse\tstart\tend\tsize\tGC\tTa\tscore\nPr1\tPr2\t3\t8\t6\t50.0\t55\t90\n");
    EXPECT_EQ(AmpliconTableText(rows, matches, ';'),
              "forward;reverse;start;end;size;GC;Ta;score\nPr1;Pr2;3;8;6;50.0;55;90\n");
}

} // namespace
} // namespace kelvora
