// Loading and saving primer lists of 1 000 to 100 000 primers, and loading a
// 5 Mb GenBank target. Primers come from /work/benchdata/tm_100k.txt when it
// exists (python3 /work/shared/bench/make_data.py /work/benchdata), otherwise
// random 20-mers; the 5 Mb sequence from synth_5M.fa likewise.
#include "core/file_io.h"
#include "core/quality.h"
#include "documents/primer_list.h"
#include "documents/target_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace kelvora;

// The same seed always gives the same n bases.
std::string randomSequence(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, 'A');
    for (char& c : s)
        c = "ACGT"[rng() % 4];
    return s;
}

std::vector<std::string> primerSequences() {
    std::vector<std::string> out;
    // A missing file yields no lines, and the list is then made only of random 20-mers.
    std::ifstream in("/work/benchdata/tm_100k.txt");
    for (std::string line; std::getline(in, line) && out.size() < 100'000;)
        if (!line.empty()) out.push_back(line);
    // This pads the list to exactly 100 000 entries, seeding each padding primer with its own
    // counter starting at 0.
    for (unsigned i = 0; out.size() < 100'000; ++i)
        out.push_back(randomSequence(20, i));
    return out;
}

// A list of n primers with real quality cells, names, owners and comments.
PrimerList makeList(int n) {
    // Both statics outlive the call, so the quality cells of the first 1000 sequences are computed
    // only once. Row i takes the cells of sequence i % 1000, which means rows from 1000 on carry
    // another sequence's cells.
    static const std::vector<std::string> sequences = primerSequences();
    static std::vector<QualityCells> cells;
    if (cells.empty()) {
        const QualityFunction quality = StandardQuality(QualityParameters{});
        for (int i = 0; i < 1000; ++i)
            cells.push_back(quality(sequences[static_cast<std::size_t>(i)]));
    }
    PrimerList list;
    list.FamillyColors.push_back({"255/0/0", "Cloning"});
    // Adds "alice" to the owner index before any row names her as owner.
    UpdateIndex(list.OwnerIndex, "alice");
    list.PrimerArray.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        // NewPrimer returns the row index of the new primer, and that row is then filled in place.
        const int row = NewPrimer(list);
        auto& r = list.PrimerArray[static_cast<std::size_t>(row)];
        const auto& c = cells[static_cast<std::size_t>(i % 1000)];
        r[kColSequence] = sequences[static_cast<std::size_t>(i)];
        r[kColName] = "primer number " + std::to_string(i);
        r[kColOwner] = "alice";
        r[kColLength] = std::to_string(r[kColSequence].size());
        r[kColTM] = c.tmText;
        r[kColNote] = "90";
        r[kColDetails] = c.report + "<COMMENT>checked on gel%LF%works</COMMENT>";
        // Every third row (i = 0, 3, 6, ...) gets family cell "1"; the others stay empty.
        r[kColFamily] = i % 3 == 0 ? "1" : "";
    }
    return list;
}

const std::string kParameters = "40/60/50/68";

void BM_LoadPrimerList(benchmark::State& state) {
    // The text is built once before timing, so each iteration measures only parsing into a fresh
    // list.
    const std::string text = PrimerListText(makeList(static_cast<int>(state.range(0))), kParameters);
    for (auto _ : state) {
        PrimerList list;
        const auto result = LoadPrimerList(text, "bench.kpl", kParameters, nullptr, list);
        benchmark::DoNotOptimize(result);
        // A wrong primer count marks the run as failed instead of reporting its time.
        if (list.count() != state.range(0)) state.SkipWithError("wrong primer count");
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadPrimerList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SavePrimerList(benchmark::State& state) {
    const PrimerList list = makeList(static_cast<int>(state.range(0)));
    // Each iteration writes the same temporary file, which is removed after the loop.
    const std::string path = (std::filesystem::temp_directory_path() / "kelvora_bench_save.kpl").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(SavePrimerList(list, path, kParameters));
    std::filesystem::remove(path);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SavePrimerList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

std::string genBankText(const std::string& seq) {
    // Lays out a GenBank flat file: the header, ORIGIN, then 60 bases per line in groups of ten,
    // ending with //.
    std::string out = "LOCUS       SYNTH5M  " + std::to_string(seq.size()) +
                      " bp    DNA     linear   SYN\n"
                      "DEFINITION  synthetic genome-like sequence.\nACCESSION   SYN000001\n"
                      "FEATURES             Location/Qualifiers\n     rep_origin      1..300\n"
                      "                     /note=\"DNA replication origin\"\nORIGIN      \n";
    // Each full line takes 76 bytes (9 for the number, 6 spaces, 60 bases and a newline), about
    // 1.27 per base, so twice the length is enough room.
    out.reserve(seq.size() * 2);
    for (std::size_t i = 0; i < seq.size(); i += 60) {
        std::string number = std::to_string(i + 1);
        // Right-aligns the 1-based start in nine columns, so the line for i = 60 begins with seven
        // spaces and 61; min keeps the pad count from wrapping.
        out += std::string(9 - std::min<std::size_t>(9, number.size()), ' ') + number;
        for (std::size_t j = i; j < std::min(seq.size(), i + 60); j += 10) {
            out += ' ';
            // OR-ing with 0x20 sets the lowercase bit of each ASCII letter.
            for (std::size_t k = j; k < std::min(seq.size(), j + 10); ++k)
                out += static_cast<char>(seq[k] | 0x20);
        }
        out += '\n';
    }
    out += "//\n";
    return out;
}

void BM_LoadGenBank5Mb(benchmark::State& state) {
    std::string seq;
    // Falls back to a random 5 Mb sequence when the FASTA file cannot be loaded.
    try {
        seq = LoadTarget("/work/benchdata/synth_5M.fa").sequence;
    } catch (const std::exception&) {
        seq = randomSequence(5'000'000, 7);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "kelvora_bench_5M.gb").string();
    // The GenBank text is written once, and each iteration loads it again and checks its length.
    writeFileAtomically(path, genBankText(seq));
    for (auto _ : state) {
        const TargetFile t = LoadTarget(path);
        if (t.sequence.size() != seq.size()) state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(t);
    }
    state.counters["bases"] = static_cast<double>(seq.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadGenBank5Mb)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void BM_PrimerListText(benchmark::State& state) {
    // Measures only building the list text, with no file access and no parsing.
    const PrimerList list = makeList(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PrimerListText(list, kParameters));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrimerListText)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
