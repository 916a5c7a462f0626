// Multiplex pools: scoring the interactions of a large set of primers, and the
// partition of 1000 tiling pairs, with the first-fit baseline's conflicts for
// comparison. Primers are random 20-22-mers of a fixed generator; pair i
// amplifies 500 i + 1 .. 500 i + 600, so each product overlaps its
// neighbours (a two-pool tiling scheme).
#include "core/conditions.h"
#include "core/scoring.h"
#include "core/thermo_fold.h"
#include "design/pools.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace kelvora;

namespace {

std::vector<PoolPair> tiling(int count) {
    unsigned x = 12345;
    auto bases = [&](std::size_t n) {
        std::string s;
        while (s.size() < n) {
            x = x * 1103515245u + 12345u;
            s += "ACGT"[(x >> 16) & 3];
        }
        return s;
    };
    std::vector<PoolPair> pairs;
    for (int i = 0; i < count; ++i) {
        PoolPair p;
        p.name = "amp" + std::to_string(i + 1);
        p.forward.push_back({p.name + "_LEFT", bases(20 + static_cast<std::size_t>(i % 3))});
        p.reverse.push_back({p.name + "_RIGHT", bases(20 + static_cast<std::size_t>((i + 1) % 3))});
        p.products.push_back({"chr", 500LL * i + 1, 500LL * i + 601});
        p.placed = true;
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// Arg: number of primers (two per pair).
void BM_PoolInteractions(benchmark::State& state) {
    const auto pairs = tiling(static_cast<int>(state.range(0) / 2));
    const ScoringTables tables;
    const QualityParameters quality;
    std::size_t stored = 0;
    for (auto _ : state) {
        const PoolInteractions in = ComputePoolInteractions(pairs, tables, quality, nullptr, 2);
        stored = in.couples.size();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["pair_couples_stored"] = static_cast<double>(stored);
}
BENCHMARK(BM_PoolInteractions)->Arg(2000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

// The whole job for 1000 pairs as kelvora-cli pools runs it: interactions,
// the partition into the smallest count free of conflicts, then the free
// energy of the reported couples (standard conditions, 37 C); the counters
// give the conflicts left by the optimiser and by first-fit with the same
// count.
void BM_Pools1000Pairs(benchmark::State& state) {
    const auto pairs = tiling(1000);
    const ScoringTables tables;
    const QualityParameters quality;
    PoolResult r;
    PoolInteractions in;
    PoolOptions options;
    options.pools = static_cast<int>(state.range(0));
    options.cutoff = static_cast<int>(state.range(1));
    const ThermoFolder folder(BuiltInConditionProfiles().front(), 37);
    std::size_t energies = 0;
    for (auto _ : state) {
        in = ComputePoolInteractions(pairs, tables, quality, nullptr, 2);
        r = PartitionPools(pairs, in, options);
        auto worst = PoolWorstInteractions(in, r.poolOf, r.poolCount);
        auto conflicts = r.conflicts;
        AddPoolDimerEnergies(in, folder, worst, conflicts);
        energies = worst.size() + conflicts.size();
        benchmark::DoNotOptimize(r.poolOf.data());
    }
    state.counters["couples_with_dg"] = static_cast<double>(energies);
    state.counters["pools"] = r.poolCount;
    state.counters["conflicts"] = static_cast<double>(r.conflicts.size());
    state.counters["badness"] = static_cast<double>(r.badness);
    const auto firstFit = FirstFitPools(1000, in, r.poolCount, options.cutoff);
    state.counters["firstfit_conflicts"] =
        static_cast<double>(PoolConflicts(in, firstFit, options.cutoff).size());
    state.counters["firstfit_badness"] = static_cast<double>(PoolBadness(in, firstFit, options.cutoff));
}
BENCHMARK(BM_Pools1000Pairs)
    ->Args({0, kPoolCutoffDefault})
    ->Args({2, kPoolCutoffDefault})
    ->Args({4, 30})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
