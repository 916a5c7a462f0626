// The best 3'-end dimer score of every ordered pair of a set of primers.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "core/scoring.h"

#include <string>
#include <vector>

namespace kelvora {

struct DimerMatrix {
    int size = 0;
    // Row-major: score(i, j) = EndPrimerDimerMatch(primer i first, primer j
    // second).score, 0-based i and j. A primer against itself (or against an
    // equal sequence) scores 0, as the search skips equal primers.
    std::vector<int> scores;
    bool complete = true; // false when the run was cancelled (missing cells are 0)

    int at(int i, int j) const {
        return scores[static_cast<std::size_t>(i) * static_cast<std::size_t>(size) +
                      static_cast<std::size_t>(j)];
    }
};

// Computes the matrix with up to threads workers (0 = the hardware's count),
// checking control (may be null) between rows and setting its progress.
DimerMatrix ComputeDimerMatrix(const std::vector<std::string>& sequences, const ScoringTables& tables,
                               const QualityParameters& quality, RunControl* control = nullptr,
                               int threads = 0);

// The same, one pair at a time in one thread: the reference the parallel
// computation is compared with.
DimerMatrix ComputeDimerMatrixSerial(const std::vector<std::string>& sequences, const ScoringTables& tables,
                                     const QualityParameters& quality);

// The matrix as tab-separated text: a header line (an empty cell, then the
// names), then one line per first primer: its name and its scores.
std::string DimerMatrixTSV(const DimerMatrix& matrix, const std::vector<std::string>& names);

} // namespace kelvora
