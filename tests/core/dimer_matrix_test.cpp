/*
 * Checks ComputeDimerMatrix, the table of end-dimer scores of every ordered pair of a primer list.
 * On the sample primers the parallel run must equal ComputeDimerMatrixSerial for 1, 2 and 3
 * threads, each cell (i, j) must equal EndPrimerDimerMatch of primer i against primer j,
 * DimerMatrixTSV lays out the table with names, and a run cancelled before it starts comes back
 * zero-filled and marked incomplete.
 */
#include "core/dimer_matrix.h"
#include "support/test_primers.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Keeps only the sequences of the sample primers; their names are not needed.
std::vector<std::string> SampleSequences() {
    std::vector<std::string> seqs;
    for (const auto& p : testdata::realPrimers())
        seqs.push_back(p.sequence);
    return seqs;
}

TEST(DimerMatrix, ParallelEqualsPairByPairOnRealPrimers) {
    const auto seqs = SampleSequences();
    ASSERT_GE(seqs.size(), 50u);
    const ScoringTables tables(16);
    const QualityParameters quality;
    const DimerMatrix serial = ComputeDimerMatrixSerial(seqs, tables, quality);
    for (int threads : {1, 2, 3}) {
        // nullptr runs without a RunControl, so the run cannot be cancelled.
        const DimerMatrix parallel = ComputeDimerMatrix(seqs, tables, quality, nullptr, threads);
        EXPECT_EQ(parallel.scores, serial.scores) << threads;
        EXPECT_TRUE(parallel.complete);
    }
    // At least one nonzero score, so the equality above is not between zero tables.
    int nonZero = 0;
    for (int v : serial.scores)
        nonZero += v > 0;
    EXPECT_GT(nonZero, 0);
    // The diagonal, a primer against itself, is always 0.
    for (int i = 0; i < serial.size; ++i)
        EXPECT_EQ(serial.at(i, i), 0);
}

TEST(DimerMatrix, CellIsTheOrderedPairScore) {
    // Pr0018 / Pr0021 of the sample list are reverse complements: a strong dimer.
    const std::vector<std::string> seqs{"GTGATTGCTTGAGCTGGACA", "TGTCCAGCTCAAGCAATCAC"};
    const ScoringTables tables(16);
    const QualityParameters q;
    const DimerMatrix m = ComputeDimerMatrix(seqs, tables, q);
    // (0, 1) and (1, 0) are each checked against their own ordered call; the score is not assumed
    // symmetric.
    EXPECT_EQ(m.at(0, 1), EndPrimerDimerMatch(seqs[0], seqs[1], "a", "b", tables, q).score);
    EXPECT_EQ(m.at(1, 0), EndPrimerDimerMatch(seqs[1], seqs[0], "a", "b", tables, q).score);
    EXPECT_GT(m.at(0, 1), q.EndDimerScoreThreshold);
    // The header row starts with a tab, each row starts with its name, the diagonal is 0 and every
    // line ends with a newline.
    EXPECT_EQ(DimerMatrixTSV(m, {"P1", "P2"}), "\tP1\tP2\nP1\t0\t" + std::to_string(m.at(0, 1)) + "\nP2\t" +
                                                   std::to_string(m.at(1, 0)) + "\t0\n");
}

TEST(DimerMatrix, CancelledRunIsMarkedIncomplete) {
    RunControl control;
    // Cancel is set before the call, so no cell is computed: the two primers give four cells, all
    // 0.
    control.cancel = true;
    const DimerMatrix m = ComputeDimerMatrix({"ACGTACGTAAC", "GTTACGTACGT"}, ScoringTables(16),
                                             QualityParameters{}, &control, 1);
    EXPECT_FALSE(m.complete);
    EXPECT_EQ(m.scores, std::vector<int>(4, 0));
}

} // namespace
} // namespace kelvora
