// Virtual PCR on the benchmark inputs of make_data.py (default folder
// /work/benchdata, or KELVORA_BENCH_DATA): the seed index, the run over the
// primer pairs with the default preset and no cap, the amplicons with their
// annealing temperature and score, and the plain seed scan for comparison.
#include "core/quality.h"
#include "core/text.h"
#include "matching/match_preset.h"
#include "matching/seed_index.h"
#include "matching/target.h"
#include "matching/virtual_pcr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace kelvora;

// When KELVORA_BENCH_DATA is set, it replaces the default input folder.
std::string dataDir() {
    const char* env = std::getenv("KELVORA_BENCH_DATA");
    return env ? env : "/work/benchdata";
}

// Upper-cased sequence of a FASTA file (cached per file).
const std::string& targetUpper(const std::string& name) {
    // Each file is read once per process and kept in the static map. Lines starting with '>' and
    // empty lines are skipped, and the rest are concatenated. A missing file yields an empty
    // sequence, which is cached and which haveData then reports.
    static std::map<std::string, std::string> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::ifstream in(dataDir() + "/" + name);
    std::string line, seq;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '>') seq += line;
    // The returned reference stays valid later, because std::map does not move its elements when
    // new keys are inserted.
    return cache[name] = toUpperAscii(seq);
}

// Both primers of each pair of pairs_N[_mm2].tsv as checked rows with their quality.
const std::vector<CheckedPrimer>& pairRows(const std::string& name) {
    // Results are cached per file. The header line is skipped, and each later row is split on tabs
    // into ID, forward and reverse, giving two rows named ID_F and ID_R.
    static std::map<std::string, std::vector<CheckedPrimer>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::ifstream in(dataDir() + "/" + name);
    std::string line;
    std::getline(in, line); // header
    std::vector<CheckedPrimer> rows;
    const QualityParameters q;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, fw, rv;
        std::getline(f, id, '\t');
        std::getline(f, fw, '\t');
        std::getline(f, rv, '\t');
        for (const auto& [suffix, seq] : {std::pair{"_F", fw}, std::pair{"_R", rv}}) {
            CheckedPrimer r;
            r.ID = id + suffix;
            r.SEQ = seq;
            const std::string report = NewPrimerQuality(seq, r.TM, q);
            // Q is set to the report text between <GlobalNote> and </GlobalNote>; the 12 skips the
            // length of the opening tag.
            const auto a = report.find("<GlobalNote>") + 12;
            r.Q = report.substr(a, report.find("</GlobalNote>") - a);
            rows.push_back(std::move(r));
        }
    }
    return cache[name] = std::move(rows);
}

// The target file stands in for all the inputs. SkipWithError marks only this benchmark, and the
// others still run.
bool haveData(benchmark::State& state, const std::string& target) {
    if (targetUpper(target).empty()) {
        state.SkipWithError("benchmark inputs missing: run make_data.py");
        return false;
    }
    return true;
}

void BM_SeedIndexBuild(benchmark::State& state) {
    // A nonzero range(0) picks the 5 Mb target. range(1) goes to SeedIndex unchanged, so the three
    // Args give the 5 Mb target with 6 and 10 and the 300 kb target with 6.
    const std::string target = state.range(0) ? "synth_5M.fa" : "synth_300k.fa";
    if (!haveData(state, target)) return;
    const auto& upper = targetUpper(target);
    for (auto _ : state)
        benchmark::DoNotOptimize(SeedIndex(upper, static_cast<int>(state.range(1))));
    state.SetLabel(target);
}
BENCHMARK(BM_SeedIndexBuild)->Args({1, 6})->Args({1, 10})->Args({0, 6})->Unit(benchmark::kMillisecond);

// Search of every primer (RunPCR_Thread), default preset, no cap.
void runSearch(benchmark::State& state, const std::string& target, const std::string& pairs, bool index) {
    if (!haveData(state, target)) return;
    const auto& upper = targetUpper(target);
    const auto& rows = pairRows(pairs);
    PcrOptions options;
    options.maxMatches = 0;
    options.useSeedIndex = index;
    std::size_t matches = 0;
    for (auto _ : state) {
        // Each run gets a RunControl of its own, created in the loop.
        RunControl control;
        const auto run =
            RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, control, options);
        // Only the last iteration's match count is kept for the counter.
        matches = MatchesOf(run.queue).size();
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetLabel(target + " " + pairs + (index ? "" : " (plain scan)"));
}

void BM_Search(benchmark::State& state) {
    static const char* pairs[] = {"pairs_20.tsv",     "pairs_200.tsv",     "pairs_2000.tsv",
                                  "pairs_20_mm2.tsv", "pairs_200_mm2.tsv", "pairs_2000_mm2.tsv"};
    // range(0) picks the target and range(1) indexes the six pair files; ArgsProduct runs all 12
    // combinations.
    runSearch(state, state.range(0) ? "synth_5M.fa" : "synth_300k.fa", pairs[state.range(1)], true);
}
BENCHMARK(BM_Search)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_SearchPlainScan(benchmark::State& state) {
    // The same search with the seed index off, on the smaller target and one pair file, run once.
    runSearch(state, "synth_300k.fa", "pairs_20_mm2.tsv", false);
}
BENCHMARK(BM_SearchPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// Amplicons of a finished run (limit 3000) with their Ta and score.
void BM_AmpliconsWithScores(benchmark::State& state) {
    const std::string target = "synth_5M.fa";
    if (!haveData(state, target)) return;
    const auto& upper = targetUpper(target);
    PcrOptions options;
    options.maxMatches = 0;
    RunControl control;
    // The run is made once, outside the loop, so only amplicon creation, Ta and scoring are timed.
    // A nonzero range(0) picks the mm2 pair file.
    const auto run = RunPCR_Thread(upper, pairRows(state.range(0) ? "pairs_2000_mm2.tsv" : "pairs_2000.tsv"),
                                   *StandardPreset("Smart"), QualityParameters{}, control, options);
    const auto matches = MatchesOf(run.queue);
    const auto tables = PresetScoringTables(run.preset);
    std::size_t count = 0;
    for (auto _ : state) {
        auto amplicons = CreateAmplicons(matches, 3000, upper);
        // The composition source is built inside the loop, so its cost is counted in every
        // iteration.
        const CompositionSource composition(upper);
        for (auto& a : amplicons) {
            TAcalculation(a, matches, upper);
            AmpliconScore(a, matches, composition, tables, QualityParameters{});
        }
        // Only the last iteration's amplicon count reaches the counter.
        count = amplicons.size();
    }
    state.counters["amplicons"] = static_cast<double>(count);
}
BENCHMARK(BM_AmpliconsWithScores)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CompositionArrays(benchmark::State& state) {
    if (!haveData(state, "synth_5M.fa")) return;
    const auto& upper = targetUpper("synth_5M.fa");
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCompositionArrays(upper));
}
BENCHMARK(BM_CompositionArrays)->Unit(benchmark::kMillisecond);

} // namespace
