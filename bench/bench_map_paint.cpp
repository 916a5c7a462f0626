// Full repaints of the map into an offscreen QImage (1200 x 800) on a 5 Mb
// target with 5 000 matches and 10 000 amplicons, at the whole-target view, a
// middle zoom and the base scale; each iteration moves the view by one base so
// the display lists are rebuilt as on a scroll.
#include "bench_map_data.h"
#include "map/ui/map_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace kelvora;
using namespace kelvora::map;
using namespace kelvora::map::bench;

struct Fixture {
    std::shared_ptr<const TargetState> target = BenchTarget();
    MapScene scene;
    QImage image{1200, 800, QImage::Format_ARGB32_Premultiplied};
    Fixture() { SetUpBenchScene(scene, target); }
};

void BM_RepaintMap(benchmark::State& state) {
    static Fixture f;
    const long long n = f.target->length();
    Viewport v = state.range(0) == 0   ? BenchView(n, 1200, static_cast<double>(n) / 1200, 1)
                 : state.range(0) == 1 ? BenchView(n, 1200, 50, 2'000'001)
                                       : BenchView(n, 1200, 1.0 / gui::MapBaseFontWidth(), 2'500'001);
    v.scaleMin = 1.0 / gui::MapBaseFontWidth();
    bool flip = false;
    for (auto _ : state) {
        Viewport w = v;
        if ((flip = !flip)) w.origin += 1;
        f.scene.setViewport(w);
        QPainter p(&f.image);
        p.fillRect(f.image.rect(), Qt::white);
        gui::PaintMapScene(p, f.scene, {});
    }
}
BENCHMARK(BM_RepaintMap)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"zoom"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
