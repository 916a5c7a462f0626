/*
 * Tests the primer-pair design search: completing the forward and reverse windows and amplicon
 * limits, the candidate filters (length, Tm, quality, GC clamp, letter case), the pairing and its
 * ranking, cancellation, imposed primers and the per-primer limit. The helpers ecolac, inputFor
 * and run build a DesignInput from a slice of the ECOLAC target. They complete its windows against
 * that slice's length, use the first standard preset, and then call SearchPrimerPairs with a fresh
 * RunControl. Some tests call SearchPrimerCandidates directly to compute the expected pairs by
 * hand. Others run the plain and the shared-work (fast) paths on the same input and expect the
 * same ranking.
 */
#include "design/pair_design.h"

#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/text.h"
#include "core/tm.h"
#include "documents/target_file.h"
#include "matching/target.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace kelvora;

namespace {

std::string ecolac() {
    // The static local loads the file only on the first call; returning by value lets callers take
    // substrings without touching the cached copy.
    static const std::string seq = LoadTarget(testdata::dataPath("ECOLAC.gcg")).sequence;
    return seq;
}

DesignInput inputFor(std::string_view target, DesignParameters p) {
    // Windows must be completed against this target's length before the search, so parameters left
    // at zero get values such as those pinned in CompletionCases.
    CompleteDesignWindows(p, static_cast<int>(target.size()));
    DesignInput in;
    in.target = target;
    in.parameters = p;
    in.preset = StandardPresets()[0];
    return in;
}

DesignResult run(const DesignInput& in) {
    // A fresh control whose cancel flag is never set, so the search runs to the end.
    RunControl control;
    return SearchPrimerPairs(in, control);
}

} // namespace

// Each case sets only the six window fields on a 1000-base target and checks all six after
// completion, so a change to one completion rule shows up in the case named by its letter.
TEST(DesignWindows, CompletionCases) {
    struct Case {
        const char* name;
        DesignParameters given;
        std::array<int, 6> expected; // xFmin, xFmax, xBmin, xBmax, LAmpMin, LAmpMax
    };
    // Builds parameters with only the window and amplicon fields set; every other field keeps its
    // default, so the defaults take part in completion.
    auto P = [](int xFmin, int xFmax, int xBmin, int xBmax, int ampMin, int ampMax) {
        DesignParameters p;
        p.xFmin = xFmin;
        p.xFmax = xFmax;
        p.xBmin = xBmin;
        p.xBmax = xBmax;
        p.LAmpMin = ampMin;
        p.LAmpMax = ampMax;
        return p;
    };
    // Worked examples: in case A only 100..300 is given, so the forward window ends at 1000 - 100
    // + 1 = 901 and the reverse one starts at 100. In case B, 101 and 800 give an amplicon of at
    // most 800 - 101 + 1 = 700, the minimum defaults to 20, and so xFmax = 800 - 20 + 1 = 781 and
    // xBmin = 101 + 20 - 1 = 120. In the last case the minimum 50 is raised to 300 - 200 + 1 =
    // 101.
    const Case cases[] = {
        {"A: amplicon range only", P(0, 0, 0, 0, 100, 300), {1, 901, 100, 1000, 100, 300}},
        {"B: outer bounds", P(101, 0, 0, 800, 0, 0), {101, 781, 120, 800, 20, 700}},
        {"B: amplicon max capped", P(101, 0, 0, 800, 150, 900), {101, 651, 250, 800, 150, 700}},
        {"C: forward window", P(101, 200, 0, 0, 0, 0), {101, 200, 120, 999, 20, 900}},
        {"C: reverse end capped by L - 1", P(501, 600, 0, 0, 100, 800), {501, 600, 600, 999, 100, 800}},
        {"D: reverse window", P(0, 0, 500, 600, 0, 0), {1, 579, 500, 600, 20, 601}},
        {"E: forward start and reverse start", P(50, 0, 400, 0, 0, 0), {50, 1000, 400, 999, 20, 950}},
        {"E: everything given but a bad minimum",
         P(100, 200, 300, 400, 50, 250),
         {100, 200, 300, 400, 101, 250}},
    };
    for (const auto& c : cases) {
        DesignParameters p = c.given;
        CompleteDesignWindows(p, 1000);
        EXPECT_EQ((std::array<int, 6>{p.xFmin, p.xFmax, p.xBmin, p.xBmax, p.LAmpMin, p.LAmpMax}), c.expected)
            << c.name;
    }
}

TEST(DesignCandidates, ClampAndCaseHelpers) {
    // Exact return values are pinned, with zero meaning the 3' clamp is missing; lower-case bases
    // at the 3' end still count toward the clamp.
    EXPECT_EQ(GCclampIsOK("ACGTGA", 2), 0);
    EXPECT_EQ(GCclampIsOK("ACGTcG", 2), 2);
    EXPECT_EQ(GCclampIsOK("ACGTcc", 2), 4);
    EXPECT_EQ(GCclampIsOK("ACGTAA", 0), 1);
    EXPECT_EQ(GCclampIsOK("AAAG", 1), 1);
    EXPECT_TRUE(SeqContainsLowerCase("ACgT"));
    EXPECT_FALSE(SeqContainsLowerCase("ACGT"));
    // "acg-" counts as holding upper case, so any character that is not a lower-case letter
    // counts, the dash included.
    EXPECT_TRUE(SeqContainsUpperCase("acg-"));
    EXPECT_FALSE(SeqContainsUpperCase("acgt"));
}

TEST(DesignCandidates, EveryPairObeysTheWindowsAndTests) {
    // A 1500-base slice, enough for 300 pairs within amplicons of 200 to 600 bases.
    const std::string target = ecolac().substr(0, 1500);
    DesignParameters p;
    p.LAmpMin = 200;
    p.LAmpMax = 600;
    p.GCclamp = 1;
    p.Npairs = 300;
    const DesignInput in = inputFor(target, p);
    const DesignResult res = run(in);
    ASSERT_FALSE(res.pairs.empty());
    const QualityParameters q;
    for (const auto& pair : res.pairs) {
        const auto& f = pair.forward;
        const auto& r = pair.reverse;
        // A forward pos is the 1-based first base. A reverse pos is the 1-based rightmost base, so
        // pos 500 with 20 bases covers substr(480, 20), bases 481..500.
        EXPECT_EQ(f.seq, target.substr(static_cast<std::size_t>(f.pos - 1), f.seq.size()));
        EXPECT_EQ(r.seq,
                  complement(target.substr(static_cast<std::size_t>(r.pos) - r.seq.size(), r.seq.size())));
        for (const auto* c : {&f, &r}) {
            // With no length set, 19..24 are the lengths this test accepts from the defaults.
            EXPECT_GE(static_cast<int>(c->seq.size()), 19);
            EXPECT_LE(static_cast<int>(c->seq.size()), 24);
            // The stored Tm is the nearest-neighbour Tm truncated to an int, and that value is the
            // one checked against the quality bounds.
            EXPECT_EQ(c->TM, static_cast<int>(TMmethodNN(c->seq, false)));
            EXPECT_GE(c->TM, q.TMmin);
            EXPECT_LE(c->TM, q.TMmax);
            EXPECT_GT(c->Quality, 90);
            // The clamp of 1 set above must hold for both primers, reverse included.
            EXPECT_GE(GCclampIsOK(c->seq, 1), 1);
        }
        // The size counts both ends, so f.pos 10 and r.pos 209 give 200.
        EXPECT_EQ(pair.size, r.pos - f.pos + 1);
        EXPECT_GE(pair.size, 200);
        EXPECT_LE(pair.size, 600);
        // With the default parameters, the Tm of the two primers of a pair differ by less than 3
        // degrees.
        EXPECT_LT(std::abs(f.TM - r.TM), 3);
        EXPECT_GE(pair.score, 0);
    }
    // Best first; of equal scores, the pair met later in the search (forward
    // candidates in order, then reverse candidates in order) comes first.
    auto visit = [](const DesignPair& d) {
        return std::make_tuple(d.forward.pos, d.forward.seq.size(), d.reverse.pos, d.reverse.seq.size());
    };
    // Scores never increase down the list; ties are ordered by the visit tuple in descending
    // order.
    for (std::size_t i = 1; i < res.pairs.size(); ++i) {
        EXPECT_GE(res.pairs[i - 1].score, res.pairs[i].score);
        if (res.pairs[i - 1].score == res.pairs[i].score) {
            EXPECT_GT(visit(res.pairs[i - 1]), visit(res.pairs[i])) << i;
        }
    }
    // Exactly three info lines; the double spaces in the second and third lines are part of the
    // expected text.
    EXPECT_EQ(res.info.size(), 3u);
    EXPECT_EQ(res.info[0], "Found " + std::to_string(res.forwardCandidates) + " Forward primer");
    EXPECT_EQ(res.info[1], "Found " + std::to_string(res.reverseCandidates) + "  Reverse primer");
    EXPECT_EQ(res.info[2], "Found 300  primer pairs");
}

TEST(DesignCandidates, TmBoundsQualityBoundAndLengthening) {
    // A 600-base slice with a forward window over bases 1..570 and lengths of 17..30.
    const std::string target = ecolac().substr(500, 600);
    DesignParameters p;
    p.xFmin = 1;
    p.xFmax = 570;
    p.Lmin = 17;
    p.Lmax = 30;
    p.Qmin = 50;
    QualityParameters q;
    // A low Tm ceiling, so lengthening a candidate soon runs into it.
    q.TMmax = 60;
    RunControl control;
    // false searches the forward strand; the reverse search passes true, as in
    // PairsOfExactlyTheSmallestSizeAreAllFound.
    const auto cands = SearchPrimerCandidates(target, p, q, false, control);
    ASSERT_FALSE(cands.empty());
    bool atTmMax = false;
    for (const auto& c : cands) {
        atTmMax |= c.TM == q.TMmax;
        EXPECT_GT(c.Quality, p.Qmin);
        // The stored quality is what PassPrimerQuality returns for the sequence and its truncated
        // Tm.
        EXPECT_EQ(c.Quality, PassPrimerQuality(c.seq, static_cast<float>(c.TM), p.Qmin, q));
        // No candidate is longer than the first length whose Tm passed TMmax.
        for (std::size_t len = 17; len < c.seq.size(); ++len)
            EXPECT_LE(
                static_cast<int>(TMmethodNN(target.substr(static_cast<std::size_t>(c.pos - 1), len), false)),
                q.TMmax)
                << c.pos << " " << c.seq;
    }
    EXPECT_TRUE(atTmMax); // a truncated Tm equal to TMmax is kept
    // Raising Qmin to a candidate's quality rejects it: the quality must be above Qmin.
    DesignParameters strict = p;
    // The first candidate's own quality becomes the bound, so it must not come back from the
    // stricter search.
    strict.Qmin = cands.front().Quality;
    for (const auto& c : SearchPrimerCandidates(target, strict, q, false, control))
        EXPECT_GT(c.Quality, strict.Qmin);
    // A cancelled control makes the candidate search return an empty list instead of a partial
    // one.
    control.cancel = true;
    EXPECT_TRUE(SearchPrimerCandidates(target, p, q, false, control).empty());
}

TEST(DesignCandidates, LowerCaseOptions) {
    // The target with its middle third in lower case.
    std::string target = ecolac().substr(2000, 900);
    // Bases 300..599 of the 900-base slice are lowered; the rest stay upper case.
    std::transform(target.begin() + 300, target.begin() + 600, target.begin() + 300,
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    DesignParameters p;
    p.LAmpMin = 100;
    p.LAmpMax = 900;
    p.Npairs = 999;
    p.Qmin = 60;

    DesignParameters none = p;
    // With noLowerCaseOption no primer of any pair may hold a lower-case base.
    none.noLowerCaseOption = true;
    for (const auto& pair : run(inputFor(target, none)).pairs) {
        EXPECT_FALSE(SeqContainsLowerCase(pair.forward.seq));
        EXPECT_FALSE(SeqContainsLowerCase(pair.reverse.seq));
    }

    DesignParameters end = p;
    end.OnlyLowercaseAttheEndOption = true;
    // With the end option and a value of 3, the last three bases of every listed primer hold no
    // upper-case letter.
    end.LowerCaseAtEndXvalue = 3;
    const DesignResult res = run(inputFor(target, end));
    ASSERT_FALSE(res.pairs.empty());
    for (const auto& pair : res.pairs) {
        for (const auto* s : {&pair.forward.seq, &pair.reverse.seq}) {
            EXPECT_FALSE(SeqContainsUpperCase(s->substr(s->size() - 3))) << *s;
        }
    }
}

TEST(DesignSearch, NoForwardCandidateMeansNoReverseSearch) {
    // A poly-A target has no forward candidate, so the info lists no reverse line and no reverse
    // search runs.
    const std::string target(600, 'A'); // Tm far below TMmin everywhere
    DesignParameters p;
    p.LAmpMin = 100;
    p.LAmpMax = 600;
    const DesignResult res = run(inputFor(target, p));
    EXPECT_TRUE(res.pairs.empty());
    EXPECT_EQ(res.info, (std::vector<std::string>{"Found 0 Forward primer", "Found 0  primer pairs"}));
}

TEST(DesignSearch, WindowsRunningPastTheEndsTakeOnlyWholeCandidates) {
    const std::string target = ecolac().substr(3000, 700);
    DesignParameters p;
    // Both windows run past the 700-base slice: the forward one starts at -30 and the reverse one
    // ends at 760.
    p.xFmin = -30;
    p.xFmax = 400;
    p.xBmin = 300;
    p.xBmax = 760;
    p.LAmpMin = 100;
    p.LAmpMax = 900;
    p.Npairs = 999;
    const DesignResult res = run(inputFor(target, p));
    ASSERT_FALSE(res.pairs.empty());
    for (const auto& pair : res.pairs) {
        EXPECT_GE(pair.forward.pos, 1);
        EXPECT_LE(pair.reverse.pos, 700);
        // The reverse primer's first base, pos - length + 1, must also lie inside the target.
        EXPECT_GE(pair.reverse.pos - static_cast<int>(pair.reverse.seq.size()) + 1, 1);
    }
}

TEST(DesignSearch, CancelledSearchReturnsNothingAndNamesTheStage) {
    const std::string target = ecolac().substr(0, 1200);
    DesignParameters p;
    p.LAmpMin = 100;
    p.LAmpMax = 800;
    DesignInput in = inputFor(target, p);
    RunControl control;
    // Cancelled before starting, so the run stops in its first stage and reports that stage by
    // name, with no info lines.
    control.cancel = true;
    DesignResult res = SearchPrimerPairs(in, control);
    EXPECT_TRUE(res.cancelled);
    EXPECT_TRUE(res.pairs.empty());
    EXPECT_TRUE(res.info.empty());
    EXPECT_EQ(res.cancelText, "Searching forward primers cancelled by the user");

    // With both primers imposed the search goes straight to the pairing.
    const PrimerClass f{"ACCAGACACCCATCAACAG", 10, 95, 55}, r{"TATTTATGCCAGCCAGCCAG", 400, 95, 55};
    // With both primers imposed no candidate search runs, so the first stage to see the cancel
    // flag is the pairing.
    in.imposedForward = &f;
    in.imposedReverse = &r;
    res = SearchPrimerPairs(in, control);
    EXPECT_EQ(res.cancelText, "Searching primer pairs cancelled by the user");
    EXPECT_TRUE(res.pairs.empty());
}

TEST(DesignSearch, CancellingWhilePairingStopsTheRun) {
    const std::string target = ecolac().substr(0, 4000);
    DesignParameters p;
    p.LAmpMin = 100;
    p.LAmpMax = 2000;
    DesignInput in = inputFor(target, p);
    // The plain path keeps the pairing stage running long enough for the test to cancel it
    // mid-way.
    in.fast = false; // the plain pairing of this window runs for many seconds
    std::atomic<int> stage{0};
    // The search writes its stage number here; 2 is the value the test waits for before cancelling
    // during the pairing.
    in.stage = &stage;
    RunControl control;
    DesignResult res;
    // The search runs on a worker thread while this thread polls the stage every millisecond and
    // then sets the cancel flag.
    std::thread worker([&] { res = SearchPrimerPairs(in, control); });
    while (stage.load() != 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    control.cancel = true;
    worker.join();
    EXPECT_TRUE(res.cancelled);
    EXPECT_EQ(res.cancelText, "Searching primer pairs cancelled by the user");
    EXPECT_TRUE(res.pairs.empty());
}

TEST(DesignImposed, CheckAndUseAsTheOnlyCandidateOfItsStrand) {
    const std::string target = ecolac();
    // Imposed primers are matched against the upper-case target.
    const std::string upper = toUpperAscii(target);
    const MATCH_preset preset = StandardPresets()[0];
    const QualityParameters quality;

    const ImposedPrimerCheck fwd = TestImposedPrimer("ACCAGACACCCATCAACAG", true, upper, 90, preset, quality);
    ASSERT_TRUE(fwd.accepted) << fwd.message;
    EXPECT_EQ(upper.substr(static_cast<std::size_t>(fwd.candidate.pos - 1), 19), "ACCAGACACCCATCAACAG");
    // The candidate's Tm is computed the same way as for searched candidates.
    EXPECT_EQ(fwd.candidate.TM, static_cast<int>(TMmethodNN("ACCAGACACCCATCAACAG", false)));

    const ImposedPrimerCheck rev =
        TestImposedPrimer("TATTTATGCCAGCCAGCCAG", false, upper, 90, preset, quality);
    ASSERT_TRUE(rev.accepted) << rev.message;
    // Placed by its rightmost base, as searched reverse candidates are.
    EXPECT_EQ(complement(upper.substr(static_cast<std::size_t>(rev.candidate.pos) - 20, 20)),
              "TATTTATGCCAGCCAGCCAG");

    // A forward sequence checked as a reverse primer is refused as being on the wrong strand.
    EXPECT_EQ(TestImposedPrimer("ACCAGACACCCATCAACAG", false, upper, 90, preset, quality).message,
              kImposedWrongStrand);
    EXPECT_EQ(TestImposedPrimer("GGGGGGGGGGCCCCCCCCCC", true, upper, 90, preset, quality).message,
              kImposedNoMatch);
    // The first 200 bases appear twice, so the 20-mer from base 51 matches at two places.
    const std::string repeated = upper.substr(0, 800) + upper.substr(0, 200);
    const ImposedPrimerCheck twice =
        TestImposedPrimer(upper.substr(50, 20), true, repeated, 90, preset, quality);
    EXPECT_EQ(twice.refusal, ImposedRefusal::MultipleMatches);
    EXPECT_EQ(twice.message, kImposedMultipleMatches);
    EXPECT_EQ(TestImposedPrimer("ACCAGACACCCATCAACAG", false, upper, 90, preset, quality).refusal,
              ImposedRefusal::WrongStrand);
    // Score 100 is not below a cut-off of 100: no caution; a Tm outside the bounds is one.
    QualityParameters narrow;
    // A Tm floor of 60 puts this primer's Tm outside the bounds, which gives a caution but not a
    // refusal.
    narrow.TMmin = 60;
    const ImposedPrimerCheck cautious =
        TestImposedPrimer("ACCAGACACCCATCAACAG", true, upper, 100, preset, narrow);
    EXPECT_TRUE(cautious.accepted);
    EXPECT_EQ(cautious.cautions, (std::vector<std::string>{std::string(kImposedTmCaution)}));

    DesignParameters p;
    // The forward window is pinned to the imposed primer's position.
    p.xFmin = p.xFmax = fwd.candidate.pos;
    p.LAmpMin = 100;
    p.LAmpMax = 1000;
    DesignInput in = inputFor(target, p);
    in.imposedForward = &fwd.candidate;
    const DesignResult res = run(in);
    ASSERT_FALSE(res.pairs.empty());
    for (const auto& pair : res.pairs)
        EXPECT_TRUE(SamePrimerClass(pair.forward, fwd.candidate));
    EXPECT_EQ(res.info.front().substr(0, 6), "Found ");
    // The first info line reports reverse primers because no forward search ran.
    EXPECT_NE(res.info.front().find("Reverse primer"), std::string::npos); // no forward line
}

TEST(DesignSearch, SharedWorkGivesTheSameRankingAsThePlainSearch) {
    const std::string lambda = LoadTarget(testdata::dataPath("lambda_virus.fasta")).sequence;
    const std::string hsa = LoadTarget(testdata::dataPath("HSA1280_raw.txt")).sequence;
    struct Case {
        const char* name;
        std::string target;
        DesignParameters p;
        // Each case may lower GCmax; 60 is the value the other cases pass.
        int GCmax = 60;
    };
    std::vector<Case> cases;
    {
        DesignParameters p;
        p.LAmpMin = 100;
        p.LAmpMax = 500;
        p.Lmin = 20;
        p.Lmax = 22;
        cases.push_back({"ECOLAC 1 kb, defaults", ecolac().substr(1000, 1000), p});
        // The cases share p, so each later case keeps the changes made for the earlier ones, such
        // as Qmin 60 and dTM 6 in the third.
        p.Qmin = 60;
        p.dTM = 6;
        p.Npairs = 37;
        cases.push_back({"lambda 900 b, low quality bound, GC penalty", lambda.substr(20000, 900), p, 45});
        p.GCclamp = 2;
        p.Npairs = 999;
        p.Lmin = 17;
        p.Lmax = 30;
        cases.push_back({"lambda 700 b, clamp 2, all pairs", lambda.substr(30000, 700), p});
        DesignParameters q;
        q.Qmin = 50;
        q.dTM = 10;
        q.Npairs = 5;
        q.xFmin = 201;
        q.xBmax = 1100;
        q.LAmpMin = 60;
        q.LAmpMax = 400;
        cases.push_back({"HSA1280 lower case, 5 pairs", hsa.substr(0, 1200), q});
    }
    for (const auto& c : cases) {
        DesignInput in = inputFor(c.target, c.p);
        // GCmax lives in the input's quality parameters, not in DesignParameters.
        in.quality.GCmax = c.GCmax;
        in.fast = false;
        const DesignResult plain = run(in);
        in.fast = true;
        const DesignResult fast = run(in);
        ASSERT_FALSE(plain.pairs.empty()) << c.name;
        EXPECT_EQ(fast.pairs, plain.pairs) << c.name;
        EXPECT_EQ(fast.info, plain.info) << c.name;
        EXPECT_EQ(fast.pairsInSizeRange, plain.pairsInSizeRange) << c.name;
        // Both paths must list the same pairs and counts, while the fast one scores fewer pairs.
        EXPECT_LT(fast.pairsScored, plain.pairsScored) << c.name;
    }
}

TEST(DesignSearch, PairsOfExactlyTheSmallestSizeAreAllFound) {
    // A single amplicon size: every valid pair has reverse pos = forward pos +
    // LAmpMin - 1, and several reverse candidates (of different lengths) share
    // each position, so a scan starting at the last of them would miss pairs.
    const std::string target = ecolac().substr(1000, 400);
    DesignParameters p;
    p.LAmpMin = p.LAmpMax = 250;
    p.Npairs = 999;
    const DesignInput base = inputFor(target, p);
    const QualityParameters quality;
    RunControl control;
    // The forward and reverse candidate lists are built directly to count by hand the pairs the
    // search must find.
    const auto F = SearchPrimerCandidates(target, base.parameters, quality, false, control);
    const auto B = SearchPrimerCandidates(target, base.parameters, quality, true, control);
    std::size_t inRange = 0, valid = 0;
    for (const auto& f : F)
        for (const auto& r : B)
            if (r.pos - f.pos + 1 == 250) {
                ++inRange;
                // A pair is valid only when the Tm of its primers differ by less than 3.
                valid += std::abs(f.TM - r.TM) < 3;
            }
    // At least 21 valid pairs make the check meaningful; fewer than 999 means none is cut off by
    // Npairs.
    ASSERT_GT(valid, 20u);
    ASSERT_LT(valid, 999u);
    for (const bool fast : {false, true}) {
        DesignInput in = base;
        in.fast = fast;
        const DesignResult res = run(in);
        // Both paths must count every candidate couple of exactly 250 bases.
        EXPECT_EQ(res.pairsInSizeRange, inRange) << fast;
        std::size_t kept = 0;
        for (const auto& pair : res.pairs)
            kept += pair.size == 250;
        // Candidate qualities are above 90, so no correction here makes a score negative.
        EXPECT_EQ(kept, valid) << fast;
    }
}

TEST(DesignSearch, ResultRow) {
    // A forward primer at 5 and a reverse at 300 give size 300 - 5 + 1 = 296.
    DesignPair pair{{"ACGTACGTACGTACGTACGT", 5, 98, 55}, {"TTTTGGGGCCCCAAAATTTT", 300, 96, 54}, 296, 97};
    // Tab-separated, and for each primer the two numbers after its position appear in the reverse
    // order of the initialiser.
    EXPECT_EQ(DesignResultRow(pair),
              "ACGTACGTACGTACGTACGT\t5\t55\t98\tTTTTGGGGCCCCAAAATTTT\t300\t54\t96\t296\t97");
}

// A limit per primer lists the first pairs of a longer ranking (4 times the
// pairs asked, at least 400) that respect it; without a limit the list is the
// plain ranking.
TEST(DesignSearch, LimitPerPrimerWalksALongerRanking) {
    const std::string target = ecolac();
    DesignParameters p;
    p.Npairs = 30;
    p.xFmin = 1001;
    p.xBmax = 1400;
    p.LAmpMin = 200;
    p.LAmpMax = 350;
    // The walk over a ranking of `length` pairs.
    auto walk = [&](int length, int limit) {
        DesignParameters longer = p;
        longer.Npairs = length;
        std::vector<DesignPair> listed;
        // Counts uses per primer, keyed by sequence and position, so the same sequence at two
        // places counts apart.
        std::map<std::pair<std::string, int>, int> usedF, usedR;
        for (const auto& pair : run(inputFor(target, longer)).pairs) {
            // The walk stops once it has as many pairs as asked.
            if (static_cast<int>(listed.size()) == p.Npairs) break;
            int& f = usedF[{pair.forward.seq, pair.forward.pos}];
            int& r = usedR[{pair.reverse.seq, pair.reverse.pos}];
            if (f >= limit || r >= limit) continue;
            ++f;
            ++r;
            listed.push_back(pair);
        }
        return listed;
    };
    // With one pair per primer, a 400-pair ranking holds fewer than 30 usable pairs.
    EXPECT_LT(walk(400, 1).size(), 30u); // one primer each: 400 pairs are not enough here
    // Limit 1 is checked against a 1600-pair ranking and limit 3 against a 400-pair one; both
    // walks must give the full 30.
    for (const auto& [limit, length] : {std::pair{1, 1600}, std::pair{3, 400}}) {
        SCOPED_TRACE(limit);
        DesignParameters limited = p;
        limited.MaxPerPrimer = limit;
        const auto expected = walk(length, limit);
        ASSERT_EQ(expected.size(), 30u);
        EXPECT_EQ(run(inputFor(target, limited)).pairs, expected);
    }
    const DesignResult plain = run(inputFor(target, p));
    std::set<std::string> forwards;
    for (const auto& pair : plain.pairs)
        forwards.insert(pair.forward.seq);
    // Without a limit, some forward sequence appears in more than one pair.
    EXPECT_LT(forwards.size(), plain.pairs.size());
}
