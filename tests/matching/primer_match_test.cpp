// The list search and the imposed-primer search on real and small targets.
#include "core/tm.h"
#include "matching/primer_match.h"
#include "matching/target.h"
#include "matching/virtual_pcr.h"
#include "support/matching_fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace kelvora {
namespace {

// std::getline drops the newline it stops at, so a trailing newline adds no element. The empty
// sixth line checked further down therefore means the description ends with a blank line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Builds a checked row with fixed extra fields. ElementFieldsAndDescription reads them back from
// the queue element: quality 90, TM 58 (from "58(66)"), UID "u1" and colour text "3".
CheckedPrimer row(std::string seq, std::string id = "P1") {
    return {std::move(seq), std::move(id), "90", "58(66)", "u1", "3"};
}

// A whole run with the seed index must equal the run with the plain scan:
// same elements, same order, same scores and descriptions.
TEST(ListSearch, IndexAndPlainScanGiveTheSameQueue) {
    // Both runs below get the same target and rows, so any difference in the queues comes from the
    // search path alone.
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta");
    const auto rows = testdata::manyPrimers(upper, 120, 7);
    for (const auto& preset : StandardPresets()) {
        RunControl c1, c2;
        PcrOptions fast, plain;
        // A cap of 0 lifts the limit, so both runs search every row and the whole queue is
        // compared.
        fast.maxMatches = plain.maxMatches = 0;
        plain.useSeedIndex = false;
        const auto a = RunPCR_Thread(upper, rows, preset, QualityParameters{}, c1, fast);
        const auto b = RunPCR_Thread(upper, rows, preset, QualityParameters{}, c2, plain);
        ASSERT_EQ(a.queue.size(), b.queue.size()) << preset.Name;
        // More than half as many elements as rows, so the element-by-element comparison cannot
        // pass on a nearly empty queue.
        EXPECT_GT(a.queue.size(), rows.size() / 2) << preset.Name;
        // Index 0 holds the queue's placeholder element, which every loop here skips.
        for (std::size_t i = 1; i < a.queue.size(); ++i) {
            SCOPED_TRACE(preset.Name + " element " + std::to_string(i));
            EXPECT_EQ(a.queue[i].PrimerID, b.queue[i].PrimerID);
            EXPECT_EQ(a.queue[i].direction, b.queue[i].direction);
            EXPECT_EQ(a.queue[i].targetStartMatch, b.queue[i].targetStartMatch);
            EXPECT_EQ(a.queue[i].matchScore.ANS, b.queue[i].matchScore.ANS);
            EXPECT_EQ(a.queue[i].PrimerGeneralInfo, b.queue[i].PrimerGeneralInfo);
            EXPECT_EQ(a.queue[i].brothers, b.queue[i].brothers);
        }
    }
}

TEST(ListSearch, OneElementPerSiteAndDirection) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    TargetMatcher m(upper, *StandardPreset("Smart"), QualityParameters{});
    MatchQueue q = EmptyMatchQueue();
    for (const auto& r : testdata::realPrimerRows())
        m.ListSearch(r, q);
    // insert(...).second is false when the triple was already seen, so the check fails on any
    // duplicate (primer, direction, start).
    std::set<std::tuple<std::string, std::string, int>> seen;
    for (std::size_t i = 1; i < q.size(); ++i)
        EXPECT_TRUE(seen.insert({q[i].PrimerID, q[i].direction, q[i].targetStartMatch}).second)
            << q[i].PrimerGeneralInfo;
    // Pr0001 lies once on the lac operon, at 533, found by all eight forward seeds.
    const auto pr1 =
        std::count_if(q.begin() + 1, q.end(), [](const auto& e) { return e.PrimerID == "Pr0001"; });
    EXPECT_EQ(pr1, 1);
}

TEST(ListSearch, ElementFieldsAndDescription) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    TargetMatcher m(upper, *StandardPreset("Smart"), QualityParameters{});
    MatchQueue q = EmptyMatchQueue();
    // Pr0001 (forward at 533) and Pr0002 (backward at 670) of the lac operon.
    m.ListSearch(row("ACCAGACACCCATCAACAG", "Pr0001"), q);
    m.ListSearch(row("TATTTATGCCAGCCAGCCAG", "Pr0002"), q);
    // The placeholder plus exactly one element for each primer.
    ASSERT_EQ(q.size(), 3u);
    const auto& f = q[1];
    EXPECT_EQ(f.direction, "F");
    EXPECT_EQ(f.targetStartMatch, 533);
    EXPECT_EQ(f.targetSequence, "ACCAGACACCCATCAACAG");
    // The TM field holds only the number before the parenthesis of the row's Tm text.
    EXPECT_FLOAT_EQ(f.TM, 58.0f); // numeric value of "58(66)"
    EXPECT_EQ(f.PrimerQuality, 90);
    EXPECT_EQ(f.MatchColorAsText, "3");
    EXPECT_EQ(f.PrimerUID, "u1");
    const auto fl = lines(f.PrimerGeneralInfo);
    ASSERT_EQ(fl.size(), 6u);
    EXPECT_EQ(fl[0], "Primer:    Pr0001 (1) 5' ACCAGACACCCATCAACAG 3' (19)");
    EXPECT_EQ(fl[2], "Cible :         (533) 5' ACCAGACACCCATCAACAG 3' (551)");
    // The score line shows ANS weighted by matchingPrimerQualtity and rounded, then the row's
    // quality. With ANS 100 and a matching quality of 90, it would read "Score: 90->90".
    EXPECT_EQ(fl[3], "Score: " +
                         std::to_string(static_cast<int>(
                             std::lround(f.matchScore.ANS * f.matchScore.matchingPrimerQualtity / 100.0))) +
                         "->90");
    EXPECT_EQ(fl[4], "TM: " + PrimerMatchQueueElement::GetTMasString(f.matchScore.matchingTM) + "->58.0");
    EXPECT_EQ(fl[5], "");
    // The symbol line's first non-space character sits under the first primer base.
    EXPECT_EQ(fl[1].find_first_not_of(' '), fl[0].find("ACCAG"));

    const auto& b = q[2];
    EXPECT_EQ(b.direction, "B");
    EXPECT_EQ(b.targetStartMatch, 670);
    // The stored target text is the reverse complement of the primer as typed.
    EXPECT_EQ(b.targetSequence, "CTGGCTGGCTGGCATAAATA"); // top strand, not complemented
    const auto bl = lines(b.PrimerGeneralInfo);
    // The backward primer is printed reversed, with its base numbers counting down from 20 to 1.
    EXPECT_EQ(bl[0], "Primer:    Pr0002[compl.] (20) 3' CTGGCTGGCTGGCATAAATA 5' (1)");
    // The target line is padded further than the forward one, so its sequence starts in the same
    // column as the longer primer line above it.
    EXPECT_EQ(bl[2], "Cible :                  (670) 5' CTGGCTGGCTGGCATAAATA 3' (689)");
    // The symbols read along the top strand: the primer's 3' end is on the left.
    EXPECT_EQ(bl[1].find_first_not_of(' '), bl[0].find("CTGGC"));
    EXPECT_EQ(b.matchScore.identitySequence.substr(0, 2), "\xC7\x80");
    EXPECT_EQ(b.matchScore.identitySequence.back(), '/');
}

TEST(ListSearch, ColumnsLineUpForEveryMatch) {
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta");
    TargetMatcher m(upper, *StandardPreset("Smart"), QualityParameters{});
    MatchQueue q = EmptyMatchQueue();
    for (const auto& r : testdata::manyPrimers(upper, 40, 3))
        m.ListSearch(r, q);
    ASSERT_GT(q.size(), 20u);
    for (std::size_t i = 1; i < q.size(); ++i) {
        const auto l = lines(q[i].PrimerGeneralInfo);
        // Adding 5 skips the ") 5' " or ") 3' " marker, giving the byte where the primer bases
        // start.
        const std::size_t seqCol = l[0].find(q[i].direction == "F" ? ") 5' " : ") 3' ") + 5;
        // The target line's bases must start at the same column as the primer's.
        EXPECT_EQ(l[2].find(") 5' ") + 5, seqCol) << q[i].PrimerGeneralInfo;
        EXPECT_GT(l[1].size(), seqCol) << q[i].PrimerGeneralInfo;
        // Nothing but spaces may come before that column on the symbol line.
        EXPECT_EQ(l[1].substr(0, seqCol).find_first_not_of(' '), std::string::npos) << q[i].PrimerGeneralInfo;
    }
}

// Columns are counted in characters: an identifier with accented letters
// (several bytes each) must not shift the primer against the target.
TEST(ListSearch, ColumnsLineUpWithAccentedIdentifiers) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    TargetMatcher m(upper, *StandardPreset("Smart"), QualityParameters{});
    MatchQueue q = EmptyMatchQueue();
    // The literal is split before "1" because a hex escape takes every following hex digit, so
    // \xA9 followed by 1 would be read as one escape.
    m.ListSearch(row("ACCAGACACCCATCAACAG", "Amorc\xC3\xA9-\xC3\xA9"
                                            "1"),
                 q);                                                       // forward at 533
    m.ListSearch(row("TATTTATGCCAGCCAGCCAG", "R\xC3\xA9v\xC3\xA9rse"), q); // backward at 670
    ASSERT_EQ(q.size(), 3u);
    // Counts the characters before a byte offset by skipping UTF-8 continuation bytes (10xxxxxx).
    // A 2-byte character before the offset counts once, so 7 bytes of "Amorc" plus one such
    // character give 6 characters.
    auto column = [](const std::string& line, std::size_t byte) {
        std::size_t chars = 0;
        for (std::size_t i = 0; i < byte && i < line.size(); ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++chars;
        return chars;
    };
    for (std::size_t i = 1; i < q.size(); ++i) {
        const auto l = lines(q[i].PrimerGeneralInfo);
        const std::size_t seqByte = l[0].find(q[i].direction == "F" ? ") 5' " : ") 3' ") + 5;
        // Byte columns may differ between lines with multi-byte identifiers; only the character
        // columns must agree.
        EXPECT_EQ(column(l[2], l[2].find(") 5' ") + 5), column(l[0], seqByte)) << q[i].PrimerGeneralInfo;
        EXPECT_EQ(column(l[1], l[1].find_first_not_of(' ')), column(l[0], seqByte)) << q[i].PrimerGeneralInfo;
    }
}

TEST(ListSearch, PalindromicSiteMatchesOnBothStrands) {
    const std::string site = "GAATTCACGTACGTGAATTC"; // its own reverse complement
    // complement returns the reverse complement, so equality means the site reads the same on both
    // strands.
    ASSERT_EQ(complement(site), site);
    // The 20 leading T bases put the site at position 21 (1-based).
    const std::string upper = "TTTTTTTTTTTTTTTTTTTT" + site + "AAAAAAAAAAAAAAAAAAAA";
    TargetMatcher m(upper, *StandardPreset("Classic"), QualityParameters{});
    MatchQueue q = EmptyMatchQueue();
    m.ListSearch(row(site), q);
    // One forward and one backward element at the same start.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[1].direction, "F");
    EXPECT_EQ(q[2].direction, "B");
    EXPECT_EQ(q[1].targetStartMatch, 21);
    EXPECT_EQ(q[2].targetStartMatch, 21);
}

TEST(ListSearch, PrimersOverhangingTheTargetEnds) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    // Keeps the length as a signed int so the overhang positions below, such as n - 15, can be
    // computed without unsigned wrap.
    const int n = static_cast<int>(upper.size());
    TargetMatcher m(upper, *StandardPreset("Smart"), QualityParameters{});
    MatchQueue q = EmptyMatchQueue();
    // Forward primer whose 4 first bases lie before position 1.
    m.ListSearch(row("GGGG" + upper.substr(0, 16), "start"), q);
    // Backward primer whose 5' end runs 4 bases past the end of the target.
    m.ListSearch(row("CCCC" + complement(upper.substr(static_cast<std::size_t>(n - 16))), "end"), q);
    std::map<std::string, const PrimerMatchQueueElement*> by;
    for (std::size_t i = 1; i < q.size(); ++i)
        by[q[i].PrimerID + q[i].direction] = &q[i];
    ASSERT_TRUE(by.count("startF"));
    // Four bases before position 1 occupy -3, -2, -1 and 0, so the first primer base is at -3.
    EXPECT_EQ(by["startF"]->targetStartMatch, -3);
    EXPECT_EQ(by["startF"]->targetSequence, "    " + upper.substr(0, 16));
    // The four bases outside the target leave the score at 100.
    EXPECT_EQ(by["startF"]->matchScore.ANS, 100);
    EXPECT_NE(by["startF"]->PrimerGeneralInfo.find("(-3) 5'     " + upper.substr(0, 16) + " 3' (16)"),
              std::string::npos);
    ASSERT_TRUE(by.count("endB"));
    // The 16 target bases cover n - 15 to n; the four overhanging 5' bases show as trailing
    // spaces.
    EXPECT_EQ(by["endB"]->targetStartMatch, n - 15);
    EXPECT_EQ(by["endB"]->targetSequence, upper.substr(static_cast<std::size_t>(n - 16)) + "    ");
    // A primer whose 3' end runs past the target is rejected.
    MatchQueue q2 = EmptyMatchQueue();
    // A forward primer whose last four bases lie beyond position n.
    m.ListSearch(row(upper.substr(static_cast<std::size_t>(n - 16)) + "ACGT", "past"), q2);
    for (std::size_t i = 1; i < q2.size(); ++i)
        EXPECT_NE(q2[i].targetStartMatch, n - 15);
}

TEST(ListSearch, InputsThatFindNothing) {
    const QualityParameters quality;
    const std::string lac = testdata::loadTargetUpper("ECOLAC.gcg");
    struct Case {
        const char* name;
        std::string target, primer;
    };
    // Each case must add nothing, both with and without the seed index.
    const Case cases[] = {
        {"empty target", "", "ACCAGACACCCATCAACAG"},
        {"target of N", std::string(5000, 'N'), "ACCAGACACCCATCAACAG"},
        {"primer shorter than the seed", lac, "CCAGA"},
        {"empty primer", lac, ""},
        {"too degenerate", lac, "NNNNNACCAGACACCCATCAACAG"}, // 1024 variants > 256
    };
    for (const auto& c : cases) {
        for (bool index : {true, false}) {
            // The fourth argument switches the seed index on or off.
            TargetMatcher m(c.target, *StandardPreset("Smart"), quality, index);
            MatchQueue q = EmptyMatchQueue();
            // ListSearch returns the number of elements it added; the queue keeps only its
            // placeholder.
            EXPECT_EQ(m.ListSearch(row(c.primer), q), 0) << c.name;
            EXPECT_EQ(q.size(), 1u) << c.name;
        }
    }
    // The same degenerate primer is searched under a higher limit.
    QualityParameters high = quality;
    // 1024 variants fit under 2000, so the same primer is now expanded and found.
    high.DegAnalysisLimit = 2000;
    TargetMatcher m(lac, *StandardPreset("Smart"), high);
    MatchQueue q = EmptyMatchQueue();
    EXPECT_GT(m.ListSearch(row("NNNNNACCAGACACCCATCAACAG"), q), 0);
}

TEST(ImposedSearch, LightElementsWithAllBrothers) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    TargetMatcher m(upper, *StandardPreset("Smart"), QualityParameters{});
    // The imposed search builds its own queue (placeholder first) rather than appending to one.
    const auto q = m.FindThisPrimerMatch("ACCAGACACCCATCAACAG");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].PrimerID, "ImposedForwardPrimer");
    EXPECT_EQ(q[1].direction, "F");
    EXPECT_EQ(q[1].targetStartMatch, 533);
    // The TM is computed from the sequence itself, since no row text is given.
    EXPECT_FLOAT_EQ(q[1].TM, TMmethodNN("ACCAGACACCCATCAACAG", false));
    // Imposed elements carry no description text.
    EXPECT_TRUE(q[1].PrimerGeneralInfo.empty());
    // The only match lists just its own index.
    EXPECT_EQ(q[1].brothers.list(), std::vector<int>{1});
    // A palindrome appears on both strands; both list each other.
    const std::string site = "GAATTCACGTACGTGAATTC";
    const std::string small = "TTTTTTTTTT" + site + "AAAAAAAAAA";
    TargetMatcher p(small, *StandardPreset("Classic"), QualityParameters{});
    const auto both = p.FindThisPrimerMatch(site);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[2].direction, "B");
    EXPECT_EQ(both[1].brothers.list(), (std::vector<int>{1, 2}));
    EXPECT_EQ(both[2].brothers.list(), (std::vector<int>{1, 2}));
}

TEST(QueueElement, TmTextsAndNumericValues) {
    struct Case {
        float v;
        const char* text;
    };
    // Rounding is to one decimal with halves away from zero: 52.25 gives 52.3 and -3.25 gives
    // -3.3. Values below 1 lose the leading zero, so 0.25 gives ".3".
    const Case cases[] = {{55.0f, "55.0"}, {54.96f, "55.0"}, {52.25f, "52.3"}, {0.0f, ".0"},
                          {0.25f, ".3"},   {-3.25f, "-3.3"}, {100.0f, "100.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(PrimerMatchQueueElement::GetTMasString(c.v), c.text) << c.v;
    // NumericValue reads a leading number after any spaces and stops at the first other character.
    // Text with no number gives 0.
    EXPECT_DOUBLE_EQ(NumericValue("58(66)"), 58);
    EXPECT_DOUBLE_EQ(NumericValue(" 55.5x"), 55.5);
    EXPECT_DOUBLE_EQ(NumericValue("-7"), -7);
    EXPECT_DOUBLE_EQ(NumericValue("deg"), 0);
    EXPECT_DOUBLE_EQ(NumericValue(""), 0);
}

} // namespace
} // namespace kelvora
