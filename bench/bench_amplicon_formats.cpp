// Writing 1 000 000 amplicons of a 10 Mb record as BED, BED12, GFF3, FASTA
// (products of 300 to 800 bases) and primer.bed into a discarding stream. The
// writer holds at most about 1 MB of text whatever the count (flat memory);
// the counter "MB" is the text written.
#include "documents/amplicon_formats.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <random>
#include <streambuf>

namespace {

using namespace kelvora;

class CountingBuffer : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type ch) override {
        ++bytes;
        return traits_type::not_eof(ch);
    }
};

struct Run {
    std::string sequence;
    std::vector<PrimerMatchQueueElement> matches;
    std::vector<Amplicon> amplicons;
};

// 2000 forward and 2000 backward matches of 20-mers; every forward match
// pairs 500 times with the backward match 300 bases on (products of 320
// to 819 bases).
const Run& sampleRun() {
    static const Run run = [] {
        Run r;
        std::mt19937 rng(7);
        r.sequence.resize(10'000'000);
        for (char& c : r.sequence)
            c = "ACGT"[rng() % 4];
        for (int i = 0; i < 4000; ++i) {
            PrimerMatchQueueElement m;
            m.PrimerID = std::string("Primer").append(std::to_string(i / 2));
            m.direction = std::string(1, i % 2 ? 'B' : 'F');
            m.targetStartMatch = 1000 + (i / 2) * 4000 + (i % 2 ? 300 : 0);
            m.sequence = r.sequence.substr(static_cast<std::size_t>(m.targetStartMatch - 1), 20);
            m.matchScore.ANS = 90;
            r.matches.push_back(std::move(m));
        }
        for (int f = 0; f < 4000; f += 2)
            for (int k = 0; k < 500; ++k) {
                Amplicon a;
                a.PrimerF = f;
                a.PrimerB = f + 1;
                a.MatchStart = r.matches[static_cast<std::size_t>(f)].targetStartMatch;
                a.MatchEnd = r.matches[static_cast<std::size_t>(f + 1)].targetStartMatch + 20 + k;
                a.AmpliconScore = 80;
                r.amplicons.push_back(a);
            }
        return r;
    }();
    return run;
}

void BM_WriteAmplicons(benchmark::State& state) {
    const auto format = static_cast<AmpliconFormat>(state.range(0));
    const Run& run = sampleRun();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingBuffer sink;
        std::ostream out(&sink);
        AmpliconWriter writer(format, out);
        AmpliconRecord record;
        record.chrom = "chr1";
        record.sequence = run.sequence;
        writer.beginRecord(record, run.matches);
        // In blocks, as the command line computes and writes them.
        for (std::size_t from = 0; from < run.amplicons.size(); from += 65536)
            writer.amplicons(std::span<const Amplicon>(run.amplicons)
                                 .subspan(from, std::min<std::size_t>(65536, run.amplicons.size() - from)));
        writer.endRecord();
        writer.flush();
        bytes = sink.bytes;
    }
    state.SetLabel(std::string(AmpliconFormatName(format)));
    state.counters["amplicons"] = static_cast<double>(run.amplicons.size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteAmplicons)
    ->Arg(static_cast<int>(AmpliconFormat::Bed))
    ->Arg(static_cast<int>(AmpliconFormat::Bed12))
    ->Arg(static_cast<int>(AmpliconFormat::Gff3))
    ->Arg(static_cast<int>(AmpliconFormat::Fasta))
    ->Arg(static_cast<int>(AmpliconFormat::PrimerBed))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
