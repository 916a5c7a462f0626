#include "core/end_dimer_score.h"

#include "core/file_io.h"
#include "core/scoring.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelvora;

namespace {

std::vector<std::string> sequencesOf(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(readTextFile(testdata::dataPath(file)));
    std::string line;
    while (std::getline(in, line)) {
        const auto a = line.find('\t');
        if (a == std::string::npos) continue;
        out.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
    }
    return out;
}

} // namespace

// Every ordered couple of the real primer list, with and without a lower-case
// tail, under the priming lengths of the standard presets and a short one:
// the score-only search gives the report search's best score.
TEST(EndDimerScore, EqualsTheReportSearchOnEveryCoupleOfRealPrimers) {
    std::vector<std::string> primers = sequencesOf("primers.tsv");
    ASSERT_GE(primers.size(), 50u);
    for (std::size_t i = 0; i < 8; ++i) // lower-case 5' tails
        primers.push_back("ttgac" + primers[i]);
    for (std::size_t i = 10; i < 30; ++i) { // partners of 3' ends, whole and with a mismatch
        const std::string& p = primers[i];
        std::string partner = "GATC" + complement(p.substr(p.size() - 12 - i % 5));
        primers.push_back(partner);
        partner[4 + i % 7] = partner[4 + i % 7] == 'A' ? 'C' : 'A';
        primers.push_back(partner);
    }
    primers.push_back("acgtRYNacgtGGCCAATNN");
    primers.push_back("ACGTACGTACGTACGTNNNN");
    primers.push_back("GATTACA");
    primers.push_back("AC");
    const QualityParameters quality;
    long nonZero = 0;
    for (const int priming : {16, 12, 20}) {
        const ScoringTables tables(priming);
        std::vector<PreparedDimerPrimer> prepared;
        for (const auto& p : primers)
            prepared.push_back(PrepareDimerPrimer(p, quality));
        for (std::size_t i = 0; i < primers.size(); ++i)
            for (std::size_t j = 0; j < primers.size(); ++j) {
                const int expected =
                    EndPrimerDimerMatch(primers[i], primers[j], "", "", tables, quality).score;
                ASSERT_EQ(EndDimerScore(prepared[i], prepared[j], tables, quality), expected)
                    << primers[i] << " / " << primers[j] << " priming " << priming;
                nonZero += expected > 0;
            }
    }
    EXPECT_GT(nonZero, 150); // the comparison saw real dimers, not only zeros
}

// Couples the search refuses or cuts short: the score-only path refuses them
// the same way.
TEST(EndDimerScore, RefusalsMatchTheReportSearch) {
    const QualityParameters quality;
    const ScoringTables tables;
    struct Case {
        const char* name;
        std::string first, second;
    } cases[] = {
        {"equal without regard to case", "ACGTTGCAGGCCAAGCT", "acgttgcaggccaagct"},
        {"second too degenerate", "AGCTTGGCCTGCAACGT", "ACGTTGCAGNNNNNNNN"},
        {"a non-code letter in a seed", "AGCTTGGCCTGCAACGT", "ACGTTGCAGGCCAAGXT"},
        {"perfect complement", "AGCTTGGCCTGCAACGT", "ACGTTGCAGGCCAAGCT"},
        {"second shorter than a seed", "AGCTTGGCCTGCAACGT", "AGC"},
    };
    for (const auto& c : cases) {
        const int expected = EndPrimerDimerMatch(c.first, c.second, "", "", tables, quality).score;
        EXPECT_EQ(EndDimerScore(PrepareDimerPrimer(c.first, quality), PrepareDimerPrimer(c.second, quality),
                                tables, quality),
                  expected)
            << c.name;
    }
}
