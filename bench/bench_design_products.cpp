// Specificity check of designed pairs: 100 pairs designed on a 10 kb stretch
// of the 5 Mb benchmark target (make_data.py's synth_5M.fa, folder from
// KELVORA_BENCH_DATA, default /work/benchdata), then counted on the whole
// target with one seed index (CountPairProducts, what the design window and
// `kelvora-cli design --check-products` run), against one virtual PCR run per
// pair.
#include "core/text.h"
#include "design/pair_design.h"
#include "design/product_check.h"
#include "documents/target_file.h"
#include "matching/target.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace kelvora;

struct Data {
    std::string upper;
    std::vector<DesignPair> pairs;
};

const Data& data() {
    static const Data d = [] {
        const char* dir = std::getenv("KELVORA_BENCH_DATA");
        Data out;
        out.upper =
            toUpperAscii(LoadTarget(std::string(dir ? dir : "/work/benchdata") + "/synth_5M.fa").sequence);
        const std::string region = out.upper.substr(1000000, 10000);
        DesignInput in;
        in.target = region;
        in.parameters.LAmpMin = 100;
        in.parameters.LAmpMax = 1000;
        in.parameters.Npairs = 100;
        CompleteDesignWindows(in.parameters, static_cast<int>(region.size()));
        in.preset = StandardPresets()[0];
        RunControl control;
        out.pairs = SearchPrimerPairs(in, control).pairs;
        return out;
    }();
    return d;
}

void BM_CheckProducts100Pairs5Mb(benchmark::State& state) {
    const Data& d = data();
    std::vector<int> counts;
    for (auto _ : state) {
        counts = CountPairProducts(d.upper, d.pairs, 1000, StandardPresets()[0], QualityParameters{});
        benchmark::DoNotOptimize(counts.data());
    }
    long specific = 0;
    for (int c : counts)
        specific += c == 1;
    state.counters["pairs"] = static_cast<double>(d.pairs.size());
    state.counters["specific"] = static_cast<double>(specific);
}
BENCHMARK(BM_CheckProducts100Pairs5Mb)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same count, one virtual PCR run (and one index) per pair, for 10 pairs.
void BM_VirtualPcrPerPair10Pairs5Mb(benchmark::State& state) {
    const Data& d = data();
    for (auto _ : state)
        for (std::size_t i = 0; i < 10 && i < d.pairs.size(); ++i)
            benchmark::DoNotOptimize(CountProductsByVirtualPcr(d.upper, d.pairs[i].forward.seq,
                                                               d.pairs[i].reverse.seq, 1000,
                                                               StandardPresets()[0], QualityParameters{}));
}
BENCHMARK(BM_VirtualPcrPerPair10Pairs5Mb)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
