// Reaction-condition Tm of 20-mers, the dimer free energy of two 25-mers, a
// hairpin of a 30-mer (under the default and the ntthal choice), and the free-energy matrix of 100 and 500
// primers on one and two threads.
#include "core/conditions.h"
#include "core/thermo_fold.h"
#include "core/thermo_tm.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace kelvora;

// Builds n random A/C/G/T strings from a fixed seed, so every run benchmarks the same primers.
// Each length is drawn in [minLength, maxLength] by a modulo: 18 to 25 adds rng() % 8 to 18.
std::vector<std::string> randomPrimers(int n, int minLength, int maxLength, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> out(static_cast<std::size_t>(n));
    for (auto& p : out) {
        p.resize(static_cast<std::size_t>(minLength + static_cast<int>(rng() % (maxLength - minLength + 1))));
        for (char& c : p)
            c = "ACGT"[rng() % 4];
    }
    return out;
}

// The lookup is dereferenced without a null check. It relies on that exact name being among the
// profiles BuiltInConditionProfiles builds. That vector is a function-local static, so the
// returned reference stays valid.
const ReactionConditions& taq() {
    return *FindConditionProfile(BuiltInConditionProfiles(), "Standard Taq buffer");
}

void BM_TmUnderConditions(benchmark::State& state) {
    const auto list = randomPrimers(1024, 20, 20, 3);
    const ConditionsTm model(taq());
    std::size_t k = 0;
    for (auto _ : state) {
        // k++ & 1023 cycles through the 1024 primers without a division, which works only because
        // the count is a power of two. DoNotOptimize keeps the otherwise unused Tm from being
        // dropped by the compiler.
        benchmark::DoNotOptimize(ThermoTm(list[k++ & 1023], model).tm);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TmUnderConditions);

void BM_HeterodimerDG(benchmark::State& state) {
    const auto list = randomPrimers(256, 25, 25, 5);
    const ThermoFolder folder(taq());
    std::size_t k = 0;
    for (auto _ : state) {
        // Pairs each primer with the next one, wrapping from 255 back to 0, so the same 256
        // heterodimers repeat in turn.
        benchmark::DoNotOptimize(folder.dimerDG(list[k & 255], list[(k + 1) & 255]));
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeterodimerDG);

void BM_HeterodimerWithStructure(benchmark::State& state) {
    const auto list = randomPrimers(256, 25, 25, 5);
    const ThermoFolder folder(taq());
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(folder.dimer(list[k & 255], list[(k + 1) & 255]).dG);
        ++k;
    }
}
BENCHMARK(BM_HeterodimerWithStructure);

void BM_Hairpin(benchmark::State& state) {
    const auto list = randomPrimers(256, 30, 30, 7);
    const ThermoFolder folder(taq());
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.hairpin(list[k++ & 255]).dG);
}
BENCHMARK(BM_Hairpin);

// The same two under the ntthal choice (its own search, with the exact skipping on, as the
// program runs it).
void BM_HeterodimerDGNtthal(benchmark::State& state) {
    const auto list = randomPrimers(256, 25, 25, 5);
    ThermoFolder folder(taq());
    // The folder is not const here, unlike the default benchmarks, so the choice can be set before
    // any timed call.
    folder.setChoice(StructureChoice::Ntthal);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(folder.dimerDG(list[k & 255], list[(k + 1) & 255]));
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeterodimerDGNtthal);

void BM_HairpinNtthal(benchmark::State& state) {
    const auto list = randomPrimers(256, 30, 30, 7);
    ThermoFolder folder(taq());
    folder.setChoice(StructureChoice::Ntthal);
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.hairpin(list[k++ & 255]).dG);
}
BENCHMARK(BM_HairpinNtthal);

void BM_DGMatrix(benchmark::State& state) {
    // range(0) is the number of primers and range(1) the thread count handed to
    // ComputeDimerDGMatrix. Lengths vary from 18 to 25.
    const auto list = randomPrimers(static_cast<int>(state.range(0)), 18, 25, 11);
    const ThermoFolder folder(taq());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ComputeDimerDGMatrix(list, folder, nullptr, static_cast<int>(state.range(1))).dg.data());
    // Counts every ordered pair, self pairs included: 500 primers give 250,000.
    state.counters["pairs"] = static_cast<double>(state.range(0) * state.range(0));
}
// Runs a single iteration, timed on the wall clock. With two threads, the main thread's CPU time
// would leave out the workers' time.
BENCHMARK(BM_DGMatrix)
    ->Args({100, 1})
    ->Args({100, 2})
    ->Args({500, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
