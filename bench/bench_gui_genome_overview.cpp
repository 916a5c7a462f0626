// The genome overview of a genome-scale run: 25 records of 50 to 250 Mb with a
// million amplicons and two million matches (made up, spread evenly), shown in
// a view as wide as a laptop screen. Measures showing a new run (the marks
// per record and their per-column counts), a resize (counts again) and one
// paint, against a run of a few hundred marks.
#include "app/genome/genome_overview_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <random>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

std::shared_ptr<GenomeRun> madeUpRun(std::size_t amplicons, std::size_t matches) {
    auto run = std::make_shared<GenomeRun>();
    GenomePcrResult& r = run->result;
    r.primerIds = {"F", "R"};
    for (int i = 0; i < 25; ++i) {
        GenomeRecordResult record;
        record.name = "chr" + std::to_string(i + 1);
        record.length = 250000000LL - 8000000LL * i;
        r.records.push_back(std::move(record));
    }
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i < matches; ++i) {
        auto& record = r.records[i % 25];
        const int start = static_cast<int>(random() % static_cast<std::uint64_t>(record.length - 30)) + 1;
        record.matches.push_back({start, 20, static_cast<int>(i % 2), i % 2 == 0});
    }
    for (std::size_t i = 0; i < amplicons; ++i) {
        const auto record = static_cast<std::uint32_t>(i % 25);
        const int start =
            static_cast<int>(random() % static_cast<std::uint64_t>(r.records[record].length - 5000)) + 1;
        r.amplicons.push_back({record, start, start + 100 + static_cast<int>(random() % 3000), 0, 1});
    }
    return run;
}

void showRun(benchmark::State& state, std::size_t amplicons, std::size_t matches) {
    const auto run = madeUpRun(amplicons, matches);
    GenomeOverviewView view;
    view.resize(1300, 700);
    for (auto _ : state) {
        view.setRun(run);
        benchmark::DoNotOptimize(view.ampliconsAsDensity(0));
    }
}

void paint(benchmark::State& state, std::size_t amplicons, std::size_t matches) {
    const auto run = madeUpRun(amplicons, matches);
    GenomeOverviewView view;
    view.resize(1300, 700);
    view.setRun(run);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_ShowGenomeScaleRun(benchmark::State& state) {
    showRun(state, 1000000, 2000000);
}
BENCHMARK(BM_ShowGenomeScaleRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintGenomeScaleRun(benchmark::State& state) {
    paint(state, 1000000, 2000000);
}
BENCHMARK(BM_PaintGenomeScaleRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintSmallRun(benchmark::State& state) {
    paint(state, 200, 400);
}
BENCHMARK(BM_PaintSmallRun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
