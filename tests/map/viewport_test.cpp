// Zoom, scroll and wheel arithmetic of the map's view.
#include "map/model/viewport.h"
#include "map_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora::map {
namespace {

using testing::View;

struct ZoomCase {
    const char* name;
    Viewport before;
    int mode;
    Selection selection;
    double scale;
    double origin;
};

class ZoomTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTable, GivesScaleAndOrigin) {
    const ZoomCase& c = GetParam();
    const Viewport v = Zoom(c.before, c.mode, c.selection);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_DOUBLE_EQ(v.origin, c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZoomTable,
    ::testing::Values(
        // Old centre 1 + 500 x 100 = 50001; new view 50000 wide from 25001: same centre.
        ZoomCase{"InKeepsCentre", View(100000, 1000, 100, 1), 1, {}, 50, 25001},
        // 400001 - 1000 x 200 / 2: the left edge moves left by half the new view.
        ZoomCase{"OutMovesLeftByHalfNewView", View(1000000, 1000, 100, 400001), -1, {}, 200, 300001},
        // Whole target in view: N - W s = 0 wins over max(1, o).
        ZoomCase{"OutToWholeGivesOriginZero", View(100000, 1000, 50, 25001), -1, {}, 100, 0},
        // c = trunc(5000 + 100 x 0.5) = 5050; o = trunc(5050 - 500 x 50).
        ZoomCase{"InCentresOnSelection", View(1000000, 1000, 100, 1), 1, {5000, 100}, 50, 1},
        ZoomCase{"InCentresOnSelectionFarRight", View(1000000, 1000, 100, 1), 1, {500000, 100}, 50, 475050},
        ZoomCase{"InStopsAtBaseScale", View(1000000, 1000, 0.2, 1001), 1, {}, 0.125, 1001 + 62},
        // The old view's centre (1 + 1000 x 100 x 0.5) goes to the left edge at the base scale.
        ZoomCase{"BasesPutsCentreAtLeftEdge", View(1000000, 1000, 100, 1), 2, {}, 0.125, 50001},
        ZoomCase{"BasesNearTheEnd", View(1000000, 1000, 100, 980001), 2, {}, 0.125, 1000000 - 125},
        // A target shorter than the view at the base scale: never a negative origin.
        ZoomCase{"BasesOnShortTarget", View(50, 1000, 0.05, 1), 2, {}, 0.125, 1},
        ZoomCase{"InOnShortTarget", View(50, 1000, 0.05, 1), 1, {}, 0.125, 0},
        ZoomCase{"Whole", View(1000000, 1000, 0.125, 5000), -2, {}, 1000, 1},
        ZoomCase{"RedrawOnly", View(1000000, 1000, 7, 33), 0, {}, 7, 33}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Zoom, NothingWithEmptyTargetOrZeroWidth) {
    for (const Viewport& v : {View(0, 1000, 1, 1), View(1000, 0, 1, 1)}) {
        for (int mode : {1, -1, 2, -2, 0})
            EXPECT_EQ(Zoom(v, mode), v) << mode;
        EXPECT_FALSE(v.canZoomIn());
        EXPECT_FALSE(v.canZoomOut());
        EXPECT_EQ(ZoomAbout(v, 1, 10), v);
    }
}

TEST(Zoom, ButtonsEnabling) {
    EXPECT_TRUE(View(100000, 1000, 50, 1).canZoomIn());
    EXPECT_TRUE(View(100000, 1000, 50, 1).canZoomOut());
    EXPECT_FALSE(View(100000, 1000, 0.125, 1).canZoomIn());
    EXPECT_FALSE(View(100000, 1000, 100, 1).canZoomOut());
}

TEST(Zoom, AboutThePointerKeepsThePositionUnderIt) {
    const Viewport v = View(1000000, 1000, 100, 200001);
    const long long before = v.positionAt(300);
    const Viewport in = ZoomAbout(v, 1, 300);
    EXPECT_DOUBLE_EQ(in.scale, 50);
    EXPECT_NEAR(static_cast<double>(in.positionAt(300)), static_cast<double>(before), 1);
    // Bounded by the base scale and the whole target, origin within the target.
    EXPECT_DOUBLE_EQ(ZoomAbout(v, 20, 300).scale, 0.125);
    const Viewport out = ZoomAbout(v, -20, 300);
    EXPECT_DOUBLE_EQ(out.scale, 1000);
    EXPECT_DOUBLE_EQ(out.origin, 0);
}

TEST(Viewport, PositionsAndVisibleRange) {
    const Viewport v = View(10000, 1000, 2, 1);
    EXPECT_EQ(v.visibleCount(), 2000);
    EXPECT_EQ(v.visibleEnd(), 2002);
    EXPECT_DOUBLE_EQ(v.xOf(101), 50);
    EXPECT_EQ(v.positionAt(40), 81);
}

TEST(Scroll, RangeClampAndWheel) {
    const Viewport v = View(10000, 1000, 2, 1);
    const ScrollRange r = ScrollRangeOf(v);
    EXPECT_EQ(r.maximum, 8000);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(r.pageStep, 2000);
    EXPECT_EQ(ScrollTo(v, 9000).origin, 8000);
    EXPECT_EQ(ScrollTo(v, -5).origin, 0);
    EXPECT_EQ(WheelScrollStep(3, 2), 18);
    EXPECT_EQ(WheelScrollStep(-3, 2), -18);
    EXPECT_EQ(WheelScrollStep(1, 0.125), 0);
    EXPECT_EQ(ScrollByKey(v, ScrollKey::End).origin, 8000);
    EXPECT_EQ(ScrollByKey(v, ScrollKey::PageRight).origin, 2001);
    EXPECT_EQ(ScrollByKey(v, ScrollKey::Right).origin, 201);
    EXPECT_EQ(ScrollByKey(v, ScrollKey::Home).origin, 0);
}

TEST(Viewport, ResizeKeepsScaleWithinBounds) {
    const Viewport v = View(10000, 1000, 10, 1);
    const Viewport wide = Resized(v, 2000); // whole target now at scale 5
    EXPECT_DOUBLE_EQ(wide.scale, 5);
    EXPECT_DOUBLE_EQ(Resized(View(10000, 1000, 2, 9000), 1000).origin, 8000);
}

TEST(Ruler, RoundSteps) {
    EXPECT_EQ(RulerStep(1), 100);
    EXPECT_EQ(RulerStep(0.125), 10);
    EXPECT_EQ(RulerStep(1000), 100000);
    EXPECT_EQ(RulerStep(3), 500);
}

} // namespace
} // namespace kelvora::map
