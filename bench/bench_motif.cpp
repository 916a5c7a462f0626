// Motif search over a 5 Mb sequence with a 6-letter degenerate motif.
#include "tools/motifsearch/lib/motif_search.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The seed is fixed at 42, so every call returns the same 5 000 000 bases.
std::string randomSequence(std::size_t n) {
    std::mt19937 rng(42);
    std::string s(n, 'A');
    for (char& c : s)
        c = "ACGT"[rng() % 4];
    return s;
}

void BM_MotifSearch5Mb(benchmark::State& state) {
    const auto search = kelvora::MotifSearch::fromText(randomSequence(5'000'000), "G^RCGYC");
    for (auto _ : state)
        benchmark::DoNotOptimize(search.MatchPositions());
    // Each iteration counts 5 000 000 bytes, the sequence length, so the report also shows a
    // throughput.
    state.SetBytesProcessed(state.iterations() * 5'000'000);
}
BENCHMARK(BM_MotifSearch5Mb)->Unit(benchmark::kMillisecond);

} // namespace
