/*
 * Tests the primer quality measures. NewPrimerQuality builds a tagged text report with a value and
 * a class for each measure plus a global note. PassPrimerQuality gives the same note as a number,
 * or 0 once it falls below a required minimum. QualityDeviation and DeviationClass grade how far a
 * value lies outside a range. The helpers element, value and cls pull single fields out of the
 * report. Other tests cover which part of a mixed-case primer is analysed, the undetermined report
 * for degenerate primers, triplet complexity and the parameter string.
 */
#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/scoring.h"
#include "core/tm.h"
#include "support/test_primers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>

namespace kelvora {
namespace {

// Returns the text between the first <tag> and the first </tag>, or an empty string when either is
// missing. The start skips the tag and its two angle brackets: for TM in
// "<TM><Value>55</Value>...</TM>" it begins at "<Value>". Only first occurrences are read.
std::string element(const std::string& report, const std::string& tag) {
    const auto open = report.find("<" + tag + ">");
    const auto close = report.find("</" + tag + ">");
    if (open == std::string::npos || close == std::string::npos) return {};
    return report.substr(open + tag.size() + 2, close - open - tag.size() - 2);
}

// Nesting the lookups reads <Value> inside the measure's own element. A missing measure therefore
// gives an empty string, not another measure's value.
std::string value(const std::string& report, const std::string& tag) {
    return element(element(report, tag), "Value");
}
std::string cls(const std::string& report, const std::string& tag) {
    return element(element(report, tag), "Class");
}

TEST(PrimerQuality, FullReportOfAGoodPrimer) {
    std::string tmText;
    const std::string report = NewPrimerQuality("TGACCTGAAGCTTGAGCAAC", tmText, QualityParameters{});
    // GC 50 is the 10 G or C among 20 bases. Complexity 83 is 15 distinct triplets times 100 over
    // 18, with the fraction dropped; TGA repeats twice and AGC once.
    EXPECT_EQ(report, "<TM><Value>55</Value><Class>Good</Class></TM>"
                      "<GC><Value>50</Value><Class>Good</Class></GC>"
                      "<EndStability><Value>3</Value><Class>Good</Class></EndStability>"
                      "<Complexity><Value>83</Value><Class>Good</Class></Complexity>"
                      "<SelfEndDimer><Value>0</Value><Class>Good</Class></SelfEndDimer>"
                      "<GlobalNote>100</GlobalNote>");
    EXPECT_EQ(tmText, "55");
    EXPECT_NEAR(TMmethodNN("TGACCTGAAGCTTGAGCAAC", false), 55.1, 0.05);
}

TEST(PrimerQuality, LowComplexityCostsTwentyPoints) {
    std::string tmText;
    const std::string report = NewPrimerQuality("CAGTCAGTCAGTCAGTCAGT", tmText, QualityParameters{});
    EXPECT_EQ(value(report, "Complexity"), "22"); // 4 distinct triplets x 100 / 18
    EXPECT_EQ(cls(report, "Complexity"), "Very bad");
    // Every other measure stays Good, so the 20-point loss in the note comes from complexity
    // alone.
    for (const char* tag : {"TM", "GC", "EndStability", "SelfEndDimer"})
        EXPECT_EQ(cls(report, tag), "Good") << tag;
    EXPECT_EQ(element(report, "GlobalNote"), "80");
}

TEST(PrimerQuality, DeviationAndClasses) {
    // The deviation is the distance outside the range over half its width. 71.5 is 3.5 above 68,
    // and half of 50 to 68 is 9. A value inside the range scores 0.
    EXPECT_NEAR(QualityDeviation(71.5, 50, 68), 3.5 / 9, 1e-12);
    EXPECT_EQ(DeviationClass(QualityDeviation(71.5, 50, 68)), 1);
    EXPECT_EQ(QualityDeviation(60, 40, 60), 0);
    EXPECT_EQ(DeviationClass(QualityDeviation(61, 40, 60)), 1);
    EXPECT_EQ(DeviationClass(QualityDeviation(30, 40, 60)), 1); // one half-range below: still "Bad"
    // The class limit is inclusive. 30 lies exactly one half-range (10) below 40 and stays class
    // 1, while 29.9 lies 1.01 half-ranges away and is class 2.
    EXPECT_EQ(DeviationClass(QualityDeviation(29.9, 40, 60)), 2);
    // Equal bounds: 0 at the bound, class 2 anywhere else.
    EXPECT_EQ(QualityDeviation(55, 55, 55), 0);
    EXPECT_EQ(DeviationClass(QualityDeviation(55.01, 55, 55)), 2);
    EXPECT_EQ(DeviationClass(QualityDeviation(54, 55, 55)), 2);
    // The note after the Tm step: 100 - 11.67 with the fraction dropped.
    const QualityParameters q;
    // The third argument is a minimum note: a note of 88 is returned at minimum 88 and turns into
    // 0 at 89.
    EXPECT_EQ(PassPrimerQuality("TGACCTGAAGCTTGAGCAAC", 71.5f, 0, q), 88);
    EXPECT_EQ(PassPrimerQuality("TGACCTGAAGCTTGAGCAAC", 71.5f, 88, q), 88);
    EXPECT_EQ(PassPrimerQuality("TGACCTGAAGCTTGAGCAAC", 71.5f, 89, q), 0);
}

TEST(PrimerQuality, PassPrimerQualityStopsEarly) {
    const QualityParameters q;
    const std::string lowComplexity = "CAGTCAGTCAGTCAGTCAGT";
    const float tm = TMmethodNN(lowComplexity, false);
    EXPECT_EQ(PassPrimerQuality(lowComplexity, tm, 0, q), 80);
    EXPECT_EQ(PassPrimerQuality(lowComplexity, tm, 80, q), 80);
    EXPECT_EQ(PassPrimerQuality(lowComplexity, tm, 81, q), 0); // stopped at the complexity step
    // An AT-rich 3' end: no G or C in the last six, "Very bad", 20 points.
    const std::string atEnd = "GCGCAGCTCAGCGATATTTA";
    std::string tmText;
    const std::string report = NewPrimerQuality(atEnd, tmText, q);
    EXPECT_EQ(value(report, "EndStability"), "0");
    EXPECT_EQ(cls(report, "EndStability"), "Very bad");
    // With a Tm of 60, inside the 50 to 68 range, the note is again 80: 20 points are lost to end
    // stability, and a minimum of 81 gives 0.
    EXPECT_EQ(PassPrimerQuality(atEnd, 60.0f, 0, q), 80);
    EXPECT_EQ(PassPrimerQuality(atEnd, 60.0f, 81, q), 0);
}

TEST(PrimerQuality, PassPrimerQualityGivesTheReportNoteOnRealPrimers) {
    const QualityParameters q;
    int compared = 0;
    for (const auto& p : testdata::realPrimers()) {
        // Degenerate primers get the undetermined report, and mixed-case primers have Tm and GC
        // taken from only part of the sequence, while this call passes the whole sequence's Tm, so
        // both kinds are skipped.
        if (getdegeneracy(p.sequence, q.DegAnalysisLimit) != 1 || AnalysedPart(p.sequence) != p.sequence)
            continue;
        std::string tmText;
        const std::string report = NewPrimerQuality(p.sequence, tmText, q);
        const int note = PassPrimerQuality(p.sequence, TMmethodNN(p.sequence, false), 0, q);
        EXPECT_EQ(std::to_string(note), element(report, "GlobalNote")) << p.id << ' ' << p.sequence;
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

TEST(PrimerQuality, LowerCaseTailIsLeftOutOfTmAndGc) {
    // The case changes after 14 lower-case letters, and the 19 upper-case letters after it form
    // the analysed part.
    const std::string primer = "gattacagattacaGGATCCAGTCAGTCAGTCA";
    const std::string part = "GGATCCAGTCAGTCAGTCA";
    EXPECT_EQ(AnalysedPart(primer), part);
    std::string tmText;
    const std::string report = NewPrimerQuality(primer, tmText, QualityParameters{});
    const auto rounded = [](float t) { return std::to_string(static_cast<long>(std::round(t))); };
    EXPECT_EQ(value(report, "TM"), rounded(TMmethodNN(part, false)));
    EXPECT_EQ(value(report, "GC"), std::to_string(static_cast<int>(GCcomposition(part))));
    // tmText holds the analysed part's Tm, then in parentheses the whole primer's Tm computed with
    // the second argument true. GC, unlike Tm, is truncated rather than rounded.
    EXPECT_EQ(tmText, rounded(TMmethodNN(part, false)) + "(" + rounded(TMmethodNN(primer, true)) + ")");
    EXPECT_EQ(tmText, "53(61)");
    // End stability and complexity look at the whole primer.
    EXPECT_EQ(value(report, "Complexity"), std::to_string(SequenceComplexity(primer)));

    // A segment of 13 characters after the change of case is too short: the whole primer counts.
    EXPECT_EQ(AnalysedPart("ttttACGTACGTACGTA"), "ttttACGTACGTACGTA");
    // Fourteen characters after the change are enough, so this sequence, one letter longer than
    // the previous one, is cut to its upper-case part.
    EXPECT_EQ(AnalysedPart("ttttACGTACGTACGTAC"), "ACGTACGTACGTAC");
    // Only the first change of case counts, whichever way it goes.
    EXPECT_EQ(AnalysedPart("ACGTACGTacgtacgtacgtac"), "acgtacgtacgtac");
}

TEST(PrimerQuality, DegeneratePrimersGetTheUndeterminedReport) {
    // The undetermined report orders its measures differently from the normal report and adds
    // Triplet and SelfDimer. tmText is preset below to show that this report leaves it untouched.
    const std::string nd = "<Complexity><Value>ND</Value><Class>ND</Class></Complexity>"
                           "<GC><Value>ND</Value><Class>ND</Class></GC>"
                           "<EndStability><Value>ND</Value><Class>ND</Class></EndStability>"
                           "<TM><Value>ND</Value><Class>ND</Class></TM>"
                           "<Triplet><Value>ND</Value><Class>ND</Class></Triplet>"
                           "<SelfDimer><Value>ND</Value><Class>ND</Class></SelfDimer>"
                           "<SelfEndDimer><Value>ND</Value><Class>ND</Class></SelfEndDimer>";
    std::string tmText = "as passed";
    EXPECT_EQ(NewPrimerQuality("ACGTNACGTACGTACGTACG", tmText, QualityParameters{}),
              nd + "<GlobalNote>deg</GlobalNote>");
    EXPECT_EQ(tmText, "as passed");
    const std::string long36 = "ACGTNACGTACGTACGTACGACGTACGTACGTACGT";
    EXPECT_EQ(NewPrimerQuality(long36, tmText, QualityParameters{}), nd + "<GlobalNote>?</GlobalNote>");
    // Too degenerate to expand is still the degenerate report.
    EXPECT_EQ(NewPrimerQuality("NNNNNNNNNNACGT", tmText, QualityParameters{}),
              nd + "<GlobalNote>deg</GlobalNote>");
    // A degenerate tail outside the analysed part does not make the primer degenerate.
    const std::string report = NewPrimerQuality("nnnnACGTTGCAGGCTAAGC", tmText, QualityParameters{});
    // The nnnn tail comes before a 16-letter upper-case part, so only that part is analysed and
    // the Tm is an ordinary number.
    EXPECT_EQ(value(report, "TM"),
              std::to_string(static_cast<long>(std::round(TMmethodNN("ACGTTGCAGGCTAAGC", false)))));
}

TEST(PrimerQuality, OddSequencesDoNotBreakTheReport) {
    const QualityParameters q;
    for (const char* s : {"", "A", "AC", "ACGTXXACGTACGTACGT", "acgt-acgt acgtacgt", "UUUUUUUUUUUUUUUU"}) {
        std::string tmText;
        const std::string report = NewPrimerQuality(s, tmText, q);
        EXPECT_FALSE(element(report, "GlobalNote").empty()) << s;
        EXPECT_GE(PassPrimerQuality(s, TMmethodNN(s, false), 0, q), 0) << s;
    }
    std::string tmText;
    // With fewer than three bases there is no triplet, so complexity is 0.
    EXPECT_EQ(value(NewPrimerQuality("AC", tmText, q), "Complexity"), "0");
    EXPECT_EQ(cls(NewPrimerQuality("AC", tmText, q), "Complexity"), "Very bad");
}

TEST(PrimerQuality, ComplexityCountsDistinctTripletsWithoutRegardToCase) {
    auto reference = [](const std::string& s) {
        if (s.size() < 3) return 0;
        std::set<std::string> seen;
        for (std::size_t i = 0; i + 2 < s.size(); ++i) {
            std::string t = s.substr(i, 3);
            for (char& c : t)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            seen.insert(t);
        }
        return static_cast<int>(seen.size() * 100 / (s.size() - 2));
    };
    for (const auto& p : testdata::realPrimers())
        EXPECT_EQ(SequenceComplexity(p.sequence), reference(p.sequence)) << p.sequence;
    EXPECT_EQ(SequenceComplexity("ACGacg"), 75); // ACG, CGA, GAC, (acg = ACG)
    // N is counted like any other letter: ACN, CNA, NAC and acn give 3 distinct triplets out of 4.
    EXPECT_EQ(SequenceComplexity("ACNacn"), 75);
    // 300 Ns give one distinct triplet out of 298, which integer division turns into 0.
    EXPECT_EQ(SequenceComplexity(std::string(300, 'N')), 0);
}

TEST(PrimerQuality, ParametersAsText) {
    // Four numbers joined by slashes; setting GCmin changes the first and TMmax the last.
    EXPECT_EQ(QualityparametersAsString(QualityParameters{}), "40/60/50/68");
    QualityParameters q;
    q.GCmin = 35;
    q.TMmax = 72;
    EXPECT_EQ(QualityparametersAsString(q), "35/60/50/72");
}

} // namespace
} // namespace kelvora
