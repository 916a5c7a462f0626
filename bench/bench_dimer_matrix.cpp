// Dimer matrix of checked primers: every ordered pair of 100 or 500 primers
// (10 000 / 250 000 end-dimer searches), one or two threads; duplicate
// search on a 100 000-primer list.
#include "core/dimer_matrix.h"
#include "documents/duplicates.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace kelvora;

// n random primers of 18 to 25 bases, GC around 50 %, every tenth with a
// complementary 3' end to an earlier one (so real alignments are scored).
std::vector<std::string> primers(int n) {
    std::mt19937 rng(11);
    std::vector<std::string> out(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& p = out[i];
        p.resize(18 + rng() % 8);
        for (char& c : p)
            c = "ACGT"[rng() % 4];
        if (i % 10 == 9) {
            const std::string& other = out[i - 5];
            const std::string tail = complement(other.substr(other.size() - 8));
            p.replace(p.size() - 8, 8, tail);
        }
    }
    return out;
}

void BM_DimerMatrix(benchmark::State& state) {
    const auto list = primers(static_cast<int>(state.range(0)));
    const ScoringTables tables(16);
    const QualityParameters quality;
    for (auto _ : state) {
        DimerMatrix m = ComputeDimerMatrix(list, tables, quality, nullptr, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(m.scores.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_DimerMatrix)
    ->Args({100, 1})
    ->Args({500, 1})
    ->Args({500, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FindDuplicates100k(benchmark::State& state) {
    auto list = primers(100000);
    list[500] = list[90000];
    for (auto _ : state)
        benchmark::DoNotOptimize(FindDuplicatePrimers(list));
}
BENCHMARK(BM_FindDuplicates100k)->Unit(benchmark::kMillisecond);

} // namespace
