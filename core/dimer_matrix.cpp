/*
 * Fills a row-major n by n matrix of 3'-end dimer scores, one cell per ordered pair, each from
 * EndPrimerDimerMatch with primer i first and j second. The serial version loops over every cell
 * in one thread. The parallel version hands whole rows to ForEachIndex; each row is written by a
 * single call, so workers touch disjoint memory and need no lock. An atomic row counter drives the
 * progress report, and a cancel callback lets the run stop between rows, leaving unvisited cells
 * at 0. DimerMatrixTSV prints the result with a header row of names.
 */
#include "core/dimer_matrix.h"
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace kelvora {

namespace {
// Only the score of the match is kept; the two braced arguments are passed empty.
int pairScore(const std::vector<std::string>& s, int i, int j, const ScoringTables& tables,
              const QualityParameters& quality) {
    return EndPrimerDimerMatch(s[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(j)], {}, {}, tables,
                               quality)
        .score;
}
} // namespace

DimerMatrix ComputeDimerMatrixSerial(const std::vector<std::string>& sequences, const ScoringTables& tables,
                                     const QualityParameters& quality) {
    DimerMatrix m;
    m.size = static_cast<int>(sequences.size());
    m.scores.assign(static_cast<std::size_t>(m.size) * static_cast<std::size_t>(m.size), 0);
    for (int i = 0; i < m.size; ++i)
        for (int j = 0; j < m.size; ++j)
            m.scores[static_cast<std::size_t>(i) * static_cast<std::size_t>(m.size) +
                     static_cast<std::size_t>(j)] = pairScore(sequences, i, j, tables, quality);
    return m;
}

DimerMatrix ComputeDimerMatrix(const std::vector<std::string>& sequences, const ScoringTables& tables,
                               const QualityParameters& quality, RunControl* control, int threads) {
    DimerMatrix m;
    m.size = static_cast<int>(sequences.size());
    const auto n = static_cast<std::size_t>(m.size);
    m.scores.assign(n * n, 0);
    // An empty set returns an empty matrix at once, before any worker count is worked out.
    if (m.size == 0) return m;
    // A thread count of 0 or less means the hardware's count; max guards against
    // hardware_concurrency reporting 0. The count is then capped at the number of rows: 8 threads
    // for 3 primers run 3 workers.
    int workers = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min(workers, m.size);

    // Rows are handed out one at a time, so uneven rows balance themselves.
    std::atomic<int> doneRows{0};
    // complete takes ForEachIndex's result; rows it never ran keep the 0 written by assign.
    m.complete = ForEachIndex(
        m.size, workers,
        [&](int i) {
            int* row = m.scores.data() + static_cast<std::size_t>(i) * n;
            for (int j = 0; j < m.size; ++j)
                row[j] = pairScore(sequences, i, j, tables, quality);
            // fetch_add returns the previous value, so adding 1 gives the rows finished so far.
            // The product is taken in 64 bits, so 37 of 500 rows gives 3700 / 500 = 7 percent.
            const int done = doneRows.fetch_add(1) + 1;
            if (control) control->setProgress(static_cast<int>(100LL * done / m.size));
        },
        [&] { return control && control->cancelled(); });
    return m;
}

// names is indexed without a check, so it must hold at least matrix.size entries.
std::string DimerMatrixTSV(const DimerMatrix& matrix, const std::vector<std::string>& names) {
    std::string out;
    for (int j = 0; j < matrix.size; ++j) {
        out += '\t';
        out += names[static_cast<std::size_t>(j)];
    }
    out += '\n';
    for (int i = 0; i < matrix.size; ++i) {
        out += names[static_cast<std::size_t>(i)];
        for (int j = 0; j < matrix.size; ++j) {
            out += '\t';
            out += std::to_string(matrix.at(i, j));
        }
        out += '\n';
    }
    return out;
}

} // namespace kelvora
