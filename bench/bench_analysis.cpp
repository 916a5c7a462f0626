// Primer analysis on 20-24-mers: Tm, quality note and report, site score, end dimers.
#include "core/quality.h"
#include "core/scoring.h"
#include "core/tm.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace kelvora;

// 1024 random primers of 20 to 24 bases, GC around 50 %.
const std::vector<std::string>& primers() {
    // Built once on first use from the fixed seed 7, so every run and every benchmark gets the
    // same 1024 primers; rng() % 5 gives lengths 20 to 24.
    static const std::vector<std::string> list = [] {
        std::mt19937 rng(7);
        std::vector<std::string> out(1024);
        for (auto& p : out) {
            p.resize(20 + rng() % 5);
            for (char& c : p)
                c = "ACGT"[rng() % 4];
        }
        return out;
    }();
    return list;
}

void BM_TMmethodNN(benchmark::State& state) {
    const auto& list = primers();
    std::size_t i = 0;
    // Masking with 1023 cycles through the 1024 primers without a division, because 1024 is a
    // power of two.
    for (auto _ : state)
        benchmark::DoNotOptimize(TMmethodNN(list[i++ & 1023], false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TMmethodNN);

void BM_TMmethodNN_Degenerate16(benchmark::State& state) {
    // The list is copied, so the shared list stays as it is. N, R and Y give 4 × 2 × 2 variants,
    // and positions 4, 10 and 12 fit in every 20-mer.
    std::vector<std::string> list = primers();
    for (auto& p : list)
        p[4] = 'N', p[10] = 'R', p[12] = 'Y'; // 16 variants
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TMmethodNN(list[i++ & 1023], true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TMmethodNN_Degenerate16);

void BM_PassPrimerQuality(benchmark::State& state) {
    const auto& list = primers();
    std::vector<float> tms;
    // The Tm values are computed before timing starts, so only the quality check is measured.
    for (const auto& p : list)
        tms.push_back(TMmethodNN(p, false));
    const QualityParameters q;
    // The runs use a minimum note of 0 and of 70, set by the Arg calls below.
    const int minNote = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 1023;
        benchmark::DoNotOptimize(PassPrimerQuality(list[k], tms[k], minNote, q));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PassPrimerQuality)->Arg(0)->Arg(70);

void BM_NewPrimerQuality(benchmark::State& state) {
    const auto& list = primers();
    const QualityParameters q;
    std::string tmText;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(NewPrimerQuality(list[i++ & 1023], tmText, q));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewPrimerQuality);

// Pairs of different random primers: most find no seed, some score an offset.
void BM_EndPrimerDimerMatch(benchmark::State& state) {
    const auto& list = primers();
    const QualityParameters q;
    const ScoringTables tables(16);
    std::size_t i = 0;
    for (auto _ : state) {
        // b never equals a: that would need 6i ≡ −1 mod 1024, and 6i is even. For example, i = 200
        // gives a = 200 and b = 1401 & 1023 = 377.
        const std::size_t a = i & 1023, b = (i * 7 + 1) & 1023;
        ++i;
        benchmark::DoNotOptimize(EndPrimerDimerMatch(list[a], list[b], "A", "B", tables, q));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EndPrimerDimerMatch);

// A primer against its own reverse complement: every seed hits, one offset kept and drawn.
void BM_EndPrimerDimerMatch_Complementary(benchmark::State& state) {
    // The pair stays the same in every iteration, so each one repeats the full-hit case.
    const std::string a = "GTGATTGCTTGAGCTGGACA", b = "TGTCCAGCTCAAGCAATCAC";
    const QualityParameters q;
    const ScoringTables tables(16);
    for (auto _ : state)
        benchmark::DoNotOptimize(EndPrimerDimerMatch(a, b, "A", "B", tables, q));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EndPrimerDimerMatch_Complementary);

// Site scores: the window is the primer with one substitution at a varying distance.
void BM_matchQuality_v6(benchmark::State& state) {
    const auto& list = primers();
    std::vector<std::string> windows;
    std::size_t k = 0;
    for (const auto& p : list) {
        std::string w = p;
        // The substitution sits 0 to 11 bases from the 3' end; for a 20-mer with k = 5 it falls at
        // index 14.
        const std::size_t at = w.size() - 1 - (k++ % 12);
        // A becomes C and any other base becomes A, so the window always differs from the primer
        // at that one place.
        w[at] = w[at] == 'A' ? 'C' : 'A';
        windows.push_back(w);
    }
    const QualityParameters q;
    const ScoringTables tables(16);
    // The cut-offs 50 and 95 come from the Arg calls below.
    const int cutOff = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t j = i++ & 1023;
        benchmark::DoNotOptimize(matchQuality_v6(list[j], windows[j], 0, cutOff, tables, q));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_matchQuality_v6)->Arg(50)->Arg(95);

} // namespace
