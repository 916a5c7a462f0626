// The map model on a 5 Mb target with 5 000 matches and 10 000 amplicons:
// display lists at three zooms, hit tests, hover feedback (enter + the first
// timer tick, which reorders the rows) and the composition tracks.
#include "bench_map_data.h"
#include "map/model/map_pointer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelvora;
using namespace kelvora::map;
using namespace kelvora::map::bench;

// target is declared before scene, so it is already built when the constructor body passes it to
// SetUpBenchScene.
struct Fixture {
    std::shared_ptr<const TargetState> target = BenchTarget();
    MapScene scene;
    Fixture() { SetUpBenchScene(scene, target); }
};

// All benchmarks in the file share one scene, built on first use. Each benchmark therefore sets
// its own viewport before measuring.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// With width 1200, zoom 0 uses scale n / 1200 from origin 1, which spans the whole target. Zoom 1
// uses scale 50 from origin 2 000 001, and any other value uses 0.125 from origin 2 500 001.
Viewport zoomOf(int which, long long n) {
    switch (which) {
    case 0:
        return BenchView(n, 1200, static_cast<double>(n) / 1200, 1);
    case 1:
        return BenchView(n, 1200, 50, 2'000'001);
    default:
        return BenchView(n, 1200, 0.125, 2'500'001);
    }
}

void BM_DisplayLists(benchmark::State& state) {
    Fixture& f = fixture();
    const Viewport a = zoomOf(static_cast<int>(state.range(0)), f.target->length());
    // The two viewports differ only by one base of origin and are alternated, so no iteration sets
    // the same viewport twice in a row.
    Viewport b = a;
    b.origin += 1;
    bool flip = false;
    for (auto _ : state) {
        f.scene.setViewport((flip = !flip) ? a : b);
        // Each list is read, so the work of none of the five can be dropped by the optimiser.
        benchmark::DoNotOptimize(f.scene.targetLine().runs.size());
        benchmark::DoNotOptimize(f.scene.gcTrack().size());
        benchmark::DoNotOptimize(f.scene.complexityTrack().size());
        benchmark::DoNotOptimize(f.scene.visibleMatches().size());
        benchmark::DoNotOptimize(f.scene.visibleAmplicons().size());
    }
}
BENCHMARK(BM_DisplayLists)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"zoom"})->Unit(benchmark::kMillisecond);

void BM_HoverFeedback(benchmark::State& state) {
    Fixture& f = fixture();
    f.scene.setViewport(zoomOf(1, f.target->length()));
    // The glyph list is copied once at zoom 1. The loop then cycles through it with k %
    // glyphs.size().
    const auto glyphs = f.scene.visibleMatches();
    MapPointer pointer(f.scene);
    std::int64_t now = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const MatchGlyph& g = glyphs[k++ % glyphs.size()];
        // The timestamp grows by 1 000 000 per iteration, so every move comes later than the one
        // before.
        now += 1'000'000;
        // Enter (tool tip, summary) and the first timer tick (pulse, rows reordered).
        auto e = pointer.move(g.px[2] - 2, (g.py[0] + g.py[1]) / 2, now);
        // The move and the timer tick get the same point: 2 pixels left of px[2], halfway between
        // py[0] and py[1].
        auto t = pointer.timer(g.px[2] - 2, (g.py[0] + g.py[1]) / 2);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_HoverFeedback)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    Fixture& f = fixture();
    f.scene.setViewport(zoomOf(0, f.target->length()));
    double x = 0;
    for (auto _ : state) {
        // x climbs in steps of 7.3 and returns to 0 once it passes 1190, sweeping the 1200-pixel
        // width. Each x is probed at y 40 and at y 300.
        x = x > 1190 ? 0 : x + 7.3;
        benchmark::DoNotOptimize(f.scene.hitTest(x, 40));
        benchmark::DoNotOptimize(f.scene.hitTest(x, 300));
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_CompositionTracks5Mb(benchmark::State& state) {
    Fixture& f = fixture();
    // The shared copy of the upper-case text is made outside the loop, so only Build is timed.
    auto upper = std::make_shared<const std::string>(f.target->upper);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto t = CompositionTracks::Build(upper, 1);
        bytes = t->memoryBytes();
        benchmark::DoNotOptimize(t);
    }
    state.counters["trackMB"] = static_cast<double>(bytes) / 1e6;
    // This counter is the measured 5 Mb size multiplied by 10, a linear estimate for a 50 Mb
    // target.
    state.counters["trackMB_at_50Mb"] = static_cast<double>(bytes) / 1e6 * 10;
}
BENCHMARK(BM_CompositionTracks5Mb)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
