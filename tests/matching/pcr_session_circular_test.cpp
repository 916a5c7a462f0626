// The desktop program's run on a circular target: the same matches and
// amplicons as kelvora-cli's engine calls (search of the circular text,
// pairing, folding), for the run's own limit and for a new limit paired from
// the run's matches; products and table text across the origin.
#include "core/text.h"
#include "documents/target_file.h"
#include "matching/pcr_session.h"
#include "support/matching_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// kelvora-cli pcr --circular on upper with limit (0: none): its engine calls.
struct PlainCircularRun {
    std::string text; // the searched text
    PcrRunResult run;
    std::vector<Amplicon> amplicons;
};
PlainCircularRun plainCircularRun(const std::string& upper, const std::vector<CheckedPrimer>& rows, int limit,
                                  const PcrOptions& options) {
    std::size_t longest = 0;
    for (const auto& r : rows)
        longest = std::max(longest, r.SEQ.size());
    const long n = static_cast<long>(upper.size());
    PlainCircularRun out;
    out.text = CircularSearchText(upper, limit < 1 ? 0 : limit, longest);
    RunControl control;
    out.run = RunPCR_Thread(out.text, rows, StandardPresets().front(), QualityParameters{}, control, options);
    out.amplicons =
        CreateAmplicons(MatchesOf(out.run.queue), limit < 1 ? static_cast<int>(n) : limit, out.text);
    FoldCircularRun(out.run, out.amplicons, n);
    ComputeAmpliconValues(out.amplicons, MatchesOf(out.run.queue), out.text, out.text,
                          PresetScoringTables(out.run.preset), QualityParameters{});
    return out;
}

// The values as the desktop program computes them, one amplicon at a time, on
// the session's text of the circle.
Amplicon withValues(Amplicon a, const PcrSessionResult& r) {
    const auto matches = r.matches();
    TAcalculation(a, matches, *r.circularUpper);
    const CompositionSource composition(*r.circularUpper);
    AmpliconScore(a, matches, composition, PresetScoringTables(r.run.preset), QualityParameters{});
    return a;
}

void expectSameRun(const PcrSessionResult& session, const std::vector<Amplicon>& amplicons,
                   const PlainCircularRun& plain) {
    const auto matches = session.matches();
    const auto expected = MatchesOf(plain.run.queue);
    ASSERT_EQ(matches.size(), expected.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
        EXPECT_EQ(matches[i].PrimerID, expected[i].PrimerID) << i;
        EXPECT_EQ(matches[i].direction, expected[i].direction) << i;
        EXPECT_EQ(matches[i].targetStartMatch, expected[i].targetStartMatch) << i;
        EXPECT_EQ(matches[i].matchScore.ANS, expected[i].matchScore.ANS) << i;
    }
    ASSERT_EQ(amplicons.size(), plain.amplicons.size());
    for (std::size_t i = 0; i < amplicons.size(); ++i) {
        const Amplicon a = withValues(amplicons[i], session);
        const Amplicon& e = plain.amplicons[i];
        EXPECT_EQ(a.PrimerF, e.PrimerF) << i;
        EXPECT_EQ(a.PrimerB, e.PrimerB) << i;
        EXPECT_EQ(a.MatchStart, e.MatchStart) << i;
        EXPECT_EQ(a.MatchEnd, e.MatchEnd) << i;
        EXPECT_EQ(a.GCpercent, e.GCpercent) << i;
        EXPECT_EQ(a.TA, e.TA) << i;
        EXPECT_EQ(a.AmpliconScore, e.AmpliconScore) << i;
    }
}

// Many primers cut around the origin of the plasmid (some over it, on both
// strands, some with a substitution): products on both sides of the origin
// and across it, for several limits; a new limit paired from the matches of
// the first run equals a run made with that limit.
TEST(PcrSessionCircular, EqualsTheCliEngineCallsForEveryLimit) {
    const std::string upper = toUpperAscii(LoadTarget(testdata::dataPath("pbad_like.gb")).sequence);
    const long n = static_cast<long>(upper.size());
    const std::string aroundOrigin = upper.substr(static_cast<std::size_t>(n - 1200)) + upper.substr(0, 1200);
    PcrSessionInput input;
    input.upper = upper;
    input.rows = testdata::manyPrimers(aroundOrigin, 40, 5);
    input.preset = StandardPresets().front();
    input.options.maxMatches = 0;
    input.ampliconCap = 0;
    input.circular = true;
    input.limit = 1500;
    RunControl control;
    const PcrSessionResult session = RunPcrSession(input, control);
    ASSERT_EQ(session.circle, n);
    ASSERT_TRUE(session.circularUpper);

    const PlainCircularRun plain = plainCircularRun(upper, input.rows, 1500, input.options);
    expectSameRun(session, session.amplicons.amplicons, plain);
    const auto across = std::count_if(session.amplicons.amplicons.begin(), session.amplicons.amplicons.end(),
                                      [&](const Amplicon& a) { return a.MatchEnd - 1 > n; });
    EXPECT_GT(across, 3);
    EXPECT_LT(across, static_cast<long>(session.amplicons.amplicons.size()));

    for (const int limit : {300, 1500, 4000, 0, 9000}) {
        SCOPED_TRACE(limit);
        const AmpliconSet set = PairCircularAmplicons(
            session.matches(), limit < 1 ? static_cast<int>(n) : limit, *session.circularUpper, 0);
        const PlainCircularRun other = plainCircularRun(upper, input.rows, limit, input.options);
        expectSameRun(session, set.amplicons, other);
        EXPECT_EQ(set.total, static_cast<long long>(other.amplicons.size()));
        // A cap keeps the first rows and still counts them all.
        if (set.amplicons.size() > 4) {
            const AmpliconSet capped = PairCircularAmplicons(
                session.matches(), limit < 1 ? static_cast<int>(n) : limit, *session.circularUpper, 3);
            EXPECT_EQ(capped.total, set.total);
            ASSERT_EQ(capped.amplicons.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(capped.amplicons[i].MatchEnd, set.amplicons[i].MatchEnd);
        }
    }
}

// The same input without the mark is the linear run it always was.
TEST(PcrSessionCircular, UnmarkedTargetIsLinear) {
    const std::string upper = toUpperAscii(LoadTarget(testdata::dataPath("pbad_like.gb")).sequence);
    PcrSessionInput input;
    input.upper = upper;
    input.rows = testdata::manyPrimers(upper.substr(upper.size() - 1200) + upper.substr(0, 1200), 40, 5);
    input.preset = StandardPresets().front();
    input.options.maxMatches = 0;
    input.limit = 1500;
    RunControl control;
    const PcrSessionResult r = RunPcrSession(input, control);
    EXPECT_EQ(r.circle, 0);
    EXPECT_FALSE(r.circularUpper);
    const PcrRunResult plain =
        RunPCR_Thread(upper, input.rows, input.preset, input.quality, control, input.options);
    ASSERT_EQ(r.matches().size(), MatchesOf(plain.queue).size());
    const auto expected = CreateAmplicons(MatchesOf(plain.queue), 1500, upper);
    ASSERT_EQ(r.amplicons.amplicons.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.amplicons.amplicons[i].MatchStart, expected[i].MatchStart);
        EXPECT_EQ(r.amplicons.amplicons[i].MatchEnd, expected[i].MatchEnd);
        EXPECT_LE(expected[i].MatchEnd - 1, static_cast<int>(upper.size()));
    }
}

// A product across the origin: last base on the circle, the joined product
// (letter case kept) and the table row; a linear product and a linear
// target read as before.
TEST(PcrSessionCircular, ProductTextsAcrossTheOrigin) {
    std::vector<PrimerMatchQueueElement> matches(2);
    matches[0].PrimerID = "F";
    matches[1].PrimerID = "R";
    const std::string target = "aaCGTACGtt"; // 10 bases
    struct Case {
        int start, end; // MatchStart, MatchEnd
        bool circular;
        long last;
        const char* product;
    } cases[] = {
        {8, 14, true, 3, "GttaaC"},    // 8..10 then 1..3
        {10, 12, true, 1, "ta"},       // the last base, then the first
        {3, 9, true, 8, "CGTACG"},     // before the origin
        {8, 14, false, 13, "Gtt"},     // linear: clipped at the end
        {3, 11, true, 10, "CGTACGtt"}, // ends on the last base
    };
    for (const Case& c : cases) {
        Amplicon a;
        a.PrimerB = 1;
        a.MatchStart = c.start;
        a.MatchEnd = c.end;
        SCOPED_TRACE(c.start);
        EXPECT_EQ(AmpliconLastBase(a, c.circular ? 10 : 0), c.last);
        EXPECT_EQ(AmpliconProduct(a, target, c.circular), c.product);
        EXPECT_EQ(AmpliconProductFasta(a, matches, target, c.circular),
                  ">F+R " + std::to_string(c.start) + ".." + std::to_string(c.last) + " " + a.caption() +
                      "\n" + c.product + "\n");
        const std::vector<Amplicon> rows{a};
        EXPECT_EQ(AmpliconTableText(rows, matches, '\t', c.circular ? 10 : 0),
                  "forward\treverse\tstart\tend\tsize\tGC\tTa\tscore\nF\tR\t" + std::to_string(c.start) +
                      "\t" + std::to_string(c.last) + "\t" + std::to_string(c.end - c.start) +
                      "\t0.0\t0\t0\n");
    }
}

} // namespace
} // namespace kelvora
