// Primer pair design on the benchmark targets of make_data.py (folder from
// KELVORA_BENCH_DATA, default /work/benchdata), and dCAPS on a 3 000-base
// target with the whole built-in enzyme catalogue.
#include "design/dcaps.h"
#include "design/pair_design.h"
#include "documents/target_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace kelvora;

std::string benchFile(const char* name) {
    // KELVORA_BENCH_DATA, when set, replaces the default folder, and the file name is joined with
    // a plain '/'.
    const char* dir = std::getenv("KELVORA_BENCH_DATA");
    return std::string(dir ? dir : "/work/benchdata") + "/" + name;
}

const std::string& target(const char* name) {
    // Each sequence is read on the first call and then kept; any name other than synth_10k.fa uses
    // the second slot. An empty load leaves the slot empty, so the next call reads the file again.
    static std::string t10k, t300k;
    std::string& t = std::string(name) == "synth_10k.fa" ? t10k : t300k;
    if (t.empty()) t = LoadTarget(benchFile(name)).sequence;
    return t;
}

// Product 100-1000, 100 pairs, the default primer and quality settings.
void runDesign(benchmark::State& state, const std::string& seq, DesignParameters p, bool fast) {
    // The design windows are filled from the sequence length once, before timing. Each iteration
    // gets a fresh RunControl, and the counters report the last iteration's result.
    CompleteDesignWindows(p, static_cast<int>(seq.size()));
    DesignInput in;
    in.target = seq;
    in.parameters = p;
    in.preset = StandardPresets()[0];
    in.fast = fast;
    DesignResult last;
    for (auto _ : state) {
        RunControl control;
        last = SearchPrimerPairs(in, control);
        benchmark::DoNotOptimize(last.pairs.data());
    }
    state.counters["forward"] = static_cast<double>(last.forwardCandidates);
    state.counters["reverse"] = static_cast<double>(last.reverseCandidates);
    state.counters["in_size_range"] = static_cast<double>(last.pairsInSizeRange);
    state.counters["scored"] = static_cast<double>(last.pairsScored);
}

DesignParameters products100to1000() {
    DesignParameters p;
    p.LAmpMin = 100;
    p.LAmpMax = 1000;
    return p;
}

DesignParameters window300k() {
    DesignParameters p = products100to1000();
    // Together with xBmax this gives the 1000-base window 150001..151000 in 1-based positions.
    p.xFmin = 150001; // Primer3's included region 150000,1000 (0-based start)
    p.xBmax = 151000;
    return p;
}

void BM_Design10k(benchmark::State& state) {
    runDesign(state, target("synth_10k.fa"), products100to1000(), true);
}
BENCHMARK(BM_Design10k)->Unit(benchmark::kMillisecond);

void BM_Design300kWindow1k(benchmark::State& state) {
    runDesign(state, target("synth_300k.fa"), window300k(), true);
}
BENCHMARK(BM_Design300kWindow1k)->Unit(benchmark::kMillisecond);

// The plain search (every valid pair scored in full) on the same 1 kb window.
void BM_Design300kWindow1kPlain(benchmark::State& state) {
    runDesign(state, target("synth_300k.fa"), window300k(), false);
}
BENCHMARK(BM_Design300kWindow1kPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Dcaps3000(benchmark::State& state) {
    // This takes bases 4001 to 7000 of the 10 kb target; index 1499 is the 1500th of the 3000.
    std::string seq = target("synth_10k.fa").substr(4000, 3000);
    // Shifting by 'a' - 'A' lowercases an uppercase base. The substitution is 'g' for an 'a' and
    // 'a' for anything else, so it always differs from that base.
    seq[1499] = static_cast<char>(seq[1499] - 'A' + 'a');
    const char subst = seq[1499] == 'a' ? 'g' : 'a';
    // The catalogue is built once, outside timing; the counters report the rows of the last
    // iteration and the number of enzymes.
    const EnzymeCatalogue catalogue = BuiltInCatalogue();
    std::size_t rows = 0;
    for (auto _ : state) {
        const DcapsAnalysis res =
            dCAPSAnalyse(seq, std::string(1, subst), catalogue, StandardPresets()[0], QualityParameters{});
        rows = res.rows.size();
        benchmark::DoNotOptimize(res.rows.data());
    }
    state.counters["results"] = static_cast<double>(rows);
    state.counters["enzymes"] = static_cast<double>(catalogue.REArray.size());
}
BENCHMARK(BM_Dcaps3000)->Unit(benchmark::kMillisecond);

} // namespace
