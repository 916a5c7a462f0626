#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/scoring.h"
#include "core/tm.h"
#include "support/test_primers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace kelvora {
namespace {

const std::string kBar = "\xC7\x80"; // the symbol of a paired base

std::string bars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += kBar;
    return s;
}

std::string withBase(std::string s, std::size_t pos1, char base) {
    s[pos1 - 1] = base;
    return s;
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SiteScore, ScoresOfSingleSites) {
    const ScoringTables tables(16);
    const QualityParameters q;
    const std::string p20 = "TGACCTGAAGCTTGAGCAAC";  // ends in C
    const std::string p20a = "TGACCTGAAGCTTGAGCAAA"; // ends in A
    struct Row {
        const char* what;
        std::string primer, window;
        int primingLength, ans;
    } rows[] = {
        {"perfect 20-mer", p20, p20, 16, 100},
        {"perfect 14-mer, priming length 16: S = 1.6^2 - 1", p20.substr(6), p20.substr(6), 16, 84},
        {"class 1 (A against G) at the 3' base", p20a, withBase(p20a, 20, 'G'), 16, 90},
        // 0.8 stored as a float is 0.800000011920929: 100 - 8.00000011920929 truncates to 91.
        {"class 1 at distance 3", withBase(p20a, 18, 'A'), withBase(p20a, 18, 'G'), 16, 91},
        {"class 2 (C against A) at the 3' base", p20, withBase(p20, 20, 'A'), 16, 80},
        // 1 + 1 + DoublemismatchPenalityCoeff(1) x PenalityCoeff(1) = 5, + 16/16 for the second mismatch.
        {"class 1 at distances 1 and 2", withBase(p20a, 19, 'A'), withBase(withBase(p20a, 19, 'G'), 20, 'G'),
         16, 20},
        {"mismatch beyond the priming length weighs nothing", p20, withBase(p20, 2, 'A'), 16, 100},
        {"lower case pairs like upper case", "tgacctgaagcttgagcaac", p20, 16, 100},
        {"degenerate primer code against a base it holds", withBase(p20, 20, 'S'), p20, 16, 100},
    };
    for (const auto& r : rows) {
        const ScoreClass s = matchQuality_v6(r.primer, r.window, r.primingLength, 0, tables, q);
        EXPECT_EQ(s.ANS, r.ans) << r.what;
    }
}

TEST(SiteScore, RecordOfAnAcceptedSite) {
    const ScoringTables tables(16);
    const QualityParameters q;
    const std::string p20 = "TGACCTGAAGCTTGAGCAAC";
    ScoreClass s = matchQuality_v6(p20, p20, 16, 50, tables, q);
    EXPECT_EQ(s.identitySequence, "////" + bars(16));
    EXPECT_EQ(s.matchingTM, TMmethodNN(p20, false));
    EXPECT_EQ(s.matchingPrimerQualtity, PassPrimerQuality(p20, s.matchingTM, 0, q));

    // Mismatch symbols in the priming region: class 1 ":" at the 3' base; primer G against
    // template C (a G.G pair) is class 3 ".".
    s = matchQuality_v6(withBase(p20, 20, 'A'), withBase(p20, 20, 'G'), 16, 0, tables, q);
    EXPECT_EQ(s.identitySequence, "////" + bars(15) + ":");
    s = matchQuality_v6(p20, withBase(p20, 10, 'C'), 16, 0, tables, q);
    EXPECT_EQ(s.identitySequence, "////" + bars(5) + "." + bars(10));

    // Three mismatches among four neighbouring 5' positions cut the annealed part:
    // positions 2, 3 and 4 differ, the walk stops at 2 with "*", position 1 is blank.
    std::string window = p20;
    for (std::size_t i : {2, 3, 4})
        window[i - 1] = p20[i - 1] == 'A' ? 'C' : 'A';
    s = matchQuality_v6(p20, window, 16, 0, tables, q);
    EXPECT_EQ(s.ANS, 100);
    EXPECT_EQ(s.identitySequence, " *  " + bars(16));
    EXPECT_EQ(s.matchingTM, TMmethodNN(p20.substr(2), false)); // the last 18 bases
    EXPECT_EQ(s.matchingPrimerQualtity, PassPrimerQuality(p20.substr(2), s.matchingTM, 0, q));

    // An unpaired 5' position (a space) also cuts it.
    s = matchQuality_v6(p20, withBase(p20, 1, ' '), 16, 0, tables, q);
    EXPECT_EQ(s.identitySequence, "*///" + bars(16));
    EXPECT_EQ(s.matchingTM, TMmethodNN(p20.substr(1), false));
}

TEST(SiteScore, RejectionsAndUnpairedPositions) {
    const ScoringTables tables(16);
    const QualityParameters q;
    const std::string p20 = "TGACCTGAAGCTTGAGCAAC";
    // 3' base facing a space: 1.6^16 - 1 rejects the site even at cut-off 0.
    ScoreClass s = matchQuality_v6(p20, p20.substr(0, 19) + " ", 16, 0, tables, q);
    EXPECT_EQ(s.ANS, 0);
    EXPECT_TRUE(s.identitySequence.empty());
    // A degenerate window letter has no key either.
    EXPECT_EQ(matchQuality_v6(p20, withBase(p20, 20, 'N'), 16, 0, tables, q).ANS, 0);
    // Unpaired window position 8: m = 20 - 8 = 12, S = 1.6^4 - 1 = 5.5536.
    EXPECT_EQ(matchQuality_v6(p20, withBase(p20, 8, 'N'), 16, 0, tables, q).ANS, 44);
    // Unpaired window position 5 (m = 15): 1.6 - 1 = 0.6.
    EXPECT_EQ(matchQuality_v6(p20, withBase(p20, 5, 'N'), 16, 0, tables, q).ANS, 94);
    // A cut-off above the score rejects, with an empty record.
    s = matchQuality_v6(p20, withBase(p20, 20, 'A'), 16, 81, tables, q);
    EXPECT_EQ(s.ANS, 0);
    EXPECT_TRUE(s.identitySequence.empty());
    EXPECT_EQ(s.matchingTM, 0.0f);
    EXPECT_EQ(matchQuality_v6(p20, withBase(p20, 20, 'A'), 16, 80, tables, q).ANS, 80);
    // Odd inputs never crash.
    EXPECT_EQ(matchQuality_v6("", "", 16, 0, tables, q).ANS, 0);
    EXPECT_EQ(matchQuality_v6("ACGT", "ACGTACGT", 16, 0, tables, q).ANS, 0);
    EXPECT_GE(matchQuality_v6(p20 + p20 + p20, p20 + p20 + p20, 40, 0, tables, q).ANS, 0);
    // A negative priming length weights no position: the whole window is the 5' part,
    // read within its bounds.
    s = matchQuality_v6("ACGT", "ACGT", -3, 0, tables, q);
    EXPECT_EQ(s.ANS, 100);
    EXPECT_EQ(s.identitySequence, "////");
}

TEST(SiteScore, PrimingLengthZeroMeansThePresets) {
    const QualityParameters q;
    const std::string p16 = "ACCTGAAGCTTGAGCA";
    EXPECT_EQ(matchQuality_v6(p16, p16, 0, 0, ScoringTables(16), q).ANS, 100);
    // Priming length 20 against a 16-base window: S = 1.6^4 - 1 = 5.5536.
    EXPECT_EQ(matchQuality_v6(p16, p16, 0, 0, ScoringTables(20), q).ANS, 44);
    EXPECT_EQ(matchQuality_v6(p16, p16, 16, 0, ScoringTables(20), q).ANS, 100);
    // The weights come from the tables: with priming length 10, a mismatch at distance 11 weighs 0.
    const std::string w = withBase(p16, 6, p16[5] == 'A' ? 'G' : 'A');
    EXPECT_EQ(matchQuality_v6(p16, w, 16, 0, ScoringTables(10), q).ANS, 100);
    EXPECT_LT(matchQuality_v6(p16, w, 16, 0, ScoringTables(16), q).ANS, 100);
}

TEST(EndDimers, NothingToSearch) {
    const ScoringTables tables(16);
    const QualityParameters q;
    struct Row {
        const char* what;
        std::string a, b;
    } rows[] = {
        {"equal primers", "TGACCTGAAGCTTGAGCAAC", "TGACCTGAAGCTTGAGCAAC"},
        {"equal without regard to case", "TGACCTGAAGCTTGAGCAAC", "tgacctgaagcttgagcaac"},
        {"query shorter than a seed", "GTGATTGCTTGAGCTGGACA", "CAC"},
        {"no seed in the partner's reverse complement", "AAAAAAAAAAAAAAAAAAAA", "GGGGGGGGGGGGGGGGGGGG"},
        {"empty primers", "", "ACGT"},
        {"a character that is not a nucleotide code in a seed", "GTGATTGCTTGAGCTGGACA",
         "TGTCCAGCTCAAGCAAXCAC"},
    };
    for (const auto& r : rows) {
        const DimerResult d = EndPrimerDimerMatch(r.a, r.b, "A", "B", tables, q);
        EXPECT_EQ(d.report, "") << r.what;
        EXPECT_EQ(d.score, 0) << r.what;
    }
    // Too degenerate a query is not searched.
    QualityParameters strict = q;
    strict.DegAnalysisLimit = 15; // NN makes 16 variants
    EXPECT_EQ(
        EndPrimerDimerMatch("GTGATTGCTTGAGCTGGACA", "NNTCCAGCTCAAGCAATCAC", "A", "B", tables, strict).score,
        0);
    EXPECT_EQ(EndPrimerDimerMatch("GTGATTGCTTGAGCTGGACA", "NNTCCAGCTCAAGCAATCAC", "A", "B", tables, q).score,
              100);
    // A seed whose degenerate codes pass the limit before its non-code character is
    // reached still fails as a whole: the search gives nothing.
    QualityParameters one = q;
    one.DegAnalysisLimit = 1;
    const DimerResult bad =
        EndPrimerDimerMatch("GTGATTGCTTGAGCTGGACA", "XTGTCCAGCTCAAGCANNXC", "A", "B", tables, one);
    EXPECT_EQ(bad.report, "");
    EXPECT_EQ(bad.score, 0);
}

TEST(EndDimers, ReportOfTwoRealPrimersInBothOrders) {
    const ScoringTables tables(16);
    const QualityParameters q;
    const std::string pr47 = "GGTTACCTTGTTACGACTT", pr13 = "TCCCAAATGTAGATCGTAGCAA";
    // Pr0013's 3' end pairs with Pr0047 at offset -9: the target is pushed right by 10 spaces.
    const DimerResult d = EndPrimerDimerMatch(pr47, pr13, "Pr0047", "Pr0013", tables, q);
    EXPECT_EQ(d.score, 20);
    EXPECT_EQ(d.report, "End Primer Dimer : Pr0013 versus Pr0047\n"
                        "5'TCCCAAATGTAGATCGTAGCAA 3'\n"
                        "         *  " +
                            kBar + "::" + bars(5) + ":" + bars(3) +
                            "\n"
                            "3'          AAGTCGTAACAAGGTAACC 5'(complement)\n"
                            "\n");
    // Swapped: Pr0047's 3' end finds nothing above the threshold.
    const DimerResult swapped = EndPrimerDimerMatch(pr13, pr47, "Pr0013", "Pr0047", tables, q);
    EXPECT_EQ(swapped.report, "");
    EXPECT_EQ(swapped.score, 0);
}

TEST(EndDimers, ShiftedQueryAndOffsetsScoredOnce) {
    const ScoringTables tables(16);
    const QualityParameters q;
    // The partner is the reverse complement of the query with ten bases beyond its 5' end:
    // every seed hits at offset 11, scored and drawn once, the query shifted ten spaces.
    const std::string query = "TGTCCAGCTCAAGCAATCAC";
    const DimerResult d = EndPrimerDimerMatch("GTGATTGCTTGAGCTGGACAGGGGGGGGGG", query, "P1", "P2", tables, q);
    EXPECT_EQ(d.score, 100);
    EXPECT_EQ(d.report, "End Primer Dimer : P2 versus P1\n"
                        "5'          TGTCCAGCTCAAGCAATCAC 3'\n"
                        "            //////" +
                            bars(14) +
                            "\n"
                            "3'CCCCCCCCCCTGTCCAGCTCAAGCAATCAC 5'(complement)\n"
                            "\n");
    // The query keeps its case in the drawing, the target is upper case.
    const DimerResult lower =
        EndPrimerDimerMatch("gtgattgcttgagctggaca", "tgtccagctcaagcaatcac", "P1", "P2", tables, q);
    EXPECT_EQ(lower.score, 100);
    EXPECT_EQ(countOf(lower.report, "5'(complement)"), 1u);
    EXPECT_NE(lower.report.find("5'tgtccagctcaagcaatcac 3'\n"), std::string::npos);
    EXPECT_NE(lower.report.find("3'TGTCCAGCTCAAGCAATCAC 5'"), std::string::npos);
}

TEST(EndDimers, DegenerateSeedsAndTargetLetters) {
    const ScoringTables tables(16);
    const QualityParameters q;
    // Query ending in ACGN: the variant ACGT finds the partner's reverse complement.
    const std::string query = "GGCTTCAGGTACGN";
    const std::string partnerRc = "GGCTTCAGGTACGT";
    const std::string partner = complement(partnerRc);
    const DimerResult d = EndPrimerDimerMatch(partner, query, "P", "Q", tables, q);
    EXPECT_GT(d.score, 0);
    EXPECT_EQ(countOf(d.report, "5'(complement)"), 1u);
    // A degenerate letter in the partner matches nothing byte for byte.
    EXPECT_EQ(EndPrimerDimerMatch(complement("GGCTTCAGGTNNNN"), "GGCTTCAGGTACGT", "P", "Q", tables, q).score,
              0);
}

// The end-dimer search written plainly: every seed expanded, every occurrence
// found with std::string::find, offsets kept in a list.
DimerResult plainEndDimer(const std::string& a, const std::string& b, const std::string& n1,
                          const std::string& n2, const ScoringTables& tables, const QualityParameters& q) {
    auto upper = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    if (upper(a) == upper(b)) return {};
    const long L = static_cast<long>(b.size());
    if (getdegeneracy(b, q.DegAnalysisLimit) > q.DegAnalysisLimit) return {};
    const std::string target = upper(complement(a));
    std::vector<long> seen;
    std::string text;
    int best = 0;
    for (long i = std::max(1L, L - 8); i <= L - 3; ++i) {
        std::vector<std::string> variants;
        try {
            variants = ResolveDegeneratePrimer(b.substr(i - 1, 4), q.DegAnalysisLimit);
        } catch (const InputError&) {
            return {};
        }
        for (std::size_t k = 1; k < variants.size(); ++k)
            for (auto pos = target.find(variants[k]); pos != std::string::npos;
                 pos = target.find(variants[k], pos + 1)) {
                const long offset = static_cast<long>(pos) + 1 - i + 1;
                if (std::find(seen.begin(), seen.end(), offset) != seen.end()) continue;
                seen.push_back(offset);
                std::string aligned;
                for (long k2 = 1; k2 <= L; ++k2) {
                    const long t = k2 + offset - 1;
                    aligned += (t >= 1 && t <= static_cast<long>(target.size())) ? target[t - 1] : ' ';
                }
                const ScoreClass r = matchQuality_v6(b, aligned, 14, q.EndDimerScoreThreshold, tables, q);
                if (r.ANS <= 0) continue;
                best = std::max(best, r.ANS);
                const std::string s1 = offset >= 2 ? std::string(std::min(offset - 1, 254L), ' ') : "";
                const std::string s3 = offset < 1 ? std::string(std::min(1 - offset, 254L), ' ') : "";
                text.append("5'").append(s1).append(b).append(" 3'\n");
                text.append("  ").append(s1).append(r.identitySequence).append("\n");
                text.append("3'").append(s3).append(target).append(" 5'(complement)\n\n");
            }
    }
    if (best == 0) return {};
    std::string report = "End Primer Dimer : ";
    report.append(n2).append(" versus ").append(n1).append("\n").append(text);
    return {report, best};
}

TEST(EndDimers, SameAsPlainSearchOnRealPrimers) {
    const ScoringTables tables(16);
    const QualityParameters q;
    auto primers = testdata::realPrimers();
    // Lower-case copies and 3'-end variants give more hits, overhangs and degenerate seeds.
    const std::size_t n = primers.size();
    for (std::size_t i = 0; i < n; i += 5) {
        auto p = primers[i];
        for (char& c : p.sequence)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        primers.push_back(p);
        auto r = primers[i];
        r.sequence = complement(primers[(i + 1) % n].sequence).substr(0, 12) + "N" +
                     primers[i].sequence.substr(primers[i].sequence.size() - 4);
        primers.push_back(r);
    }
    int withReport = 0;
    for (const auto& a : primers)
        for (const auto& b : primers) {
            const DimerResult fast = EndPrimerDimerMatch(a.sequence, b.sequence, a.id, b.id, tables, q);
            const DimerResult plain = plainEndDimer(a.sequence, b.sequence, a.id, b.id, tables, q);
            ASSERT_EQ(fast.report, plain.report) << a.sequence << " / " << b.sequence;
            ASSERT_EQ(fast.score, plain.score) << a.sequence << " / " << b.sequence;
            withReport += fast.score > 0;
        }
    EXPECT_GT(withReport, 20);
}

TEST(EndDimers, CheckOfAllOrderedPairs) {
    const ScoringTables tables(16);
    const QualityParameters q;
    std::vector<NamedPrimer> primers;
    for (const auto& p : testdata::realPrimers())
        if (p.id == "Pr0013" || p.id == "Pr0018" || p.id == "Pr0021" || p.id == "Pr0047")
            primers.push_back({p.id, p.sequence});
    ASSERT_EQ(primers.size(), 4u);
    std::string expected;
    int best = 0;
    for (const auto& a : primers)
        for (const auto& b : primers) {
            const DimerResult r = EndPrimerDimerMatch(a.sequence, b.sequence, a.name, b.name, tables, q);
            expected += r.report;
            best = std::max(best, r.score);
        }
    const DimerResult all = CheckDimers(primers, tables, q);
    EXPECT_EQ(all.report, expected);
    EXPECT_EQ(all.score, best);
    EXPECT_EQ(countOf(all.report, "End Primer Dimer : "), 3u); // 18 vs 21, 21 vs 18, 13 vs 47
    EXPECT_NE(all.report.find("End Primer Dimer : Pr0018 versus Pr0021\n"), std::string::npos);
    EXPECT_NE(all.report.find("End Primer Dimer : Pr0021 versus Pr0018\n"), std::string::npos);

    // Every real primer, first primers checked on 2, 4 and 8 threads: the same report.
    std::vector<NamedPrimer> every;
    for (const auto& p : testdata::realPrimers())
        every.push_back({p.id, p.sequence});
    const DimerResult one = CheckDimers(every, tables, q);
    ASSERT_GT(countOf(one.report, "End Primer Dimer : "), 5u);
    for (int threads : {2, 4, 8}) {
        const DimerResult many = CheckDimers(every, tables, q, nullptr, threads);
        EXPECT_EQ(many.report, one.report) << threads;
        EXPECT_EQ(many.score, one.score) << threads;
    }
}

} // namespace
} // namespace kelvora
