// Loading a 5 Mb FASTA target (the file kelvora-cli pcr reads first): the
// sequence of /work/benchdata/synth_5M.fa when it exists (python3
// /work/shared/bench/make_data.py /work/benchdata), otherwise a random one,
// written as 60-column lines with LF and with CR LF line ends.
#include "core/file_io.h"
#include "documents/target_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

using namespace kelvora;

std::string sequence5Mb() {
    try {
        std::string s = LoadTarget("/work/benchdata/synth_5M.fa").sequence;
        if (!s.empty()) return s;
    } catch (const std::exception&) {
    }
    std::mt19937 rng(11);
    std::string s(5'000'000, 'A');
    for (char& c : s)
        c = "ACGT"[rng() % 4];
    return s;
}

void BM_LoadFasta5Mb(benchmark::State& state) {
    const std::string seq = sequence5Mb();
    const std::string lineEnd = state.range(0) ? "\r\n" : "\n";
    std::string text = ">synthetic target" + lineEnd;
    for (std::size_t i = 0; i < seq.size(); i += 60)
        text += seq.substr(i, 60) + lineEnd;
    const std::string path = (std::filesystem::temp_directory_path() / "kelvora_bench_5M.fa").string();
    writeFileAtomically(path, text);
    for (auto _ : state) {
        const TargetFile t = LoadTarget(path);
        if (t.sequence.size() != seq.size()) state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFasta5Mb)->ArgName("crlf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
