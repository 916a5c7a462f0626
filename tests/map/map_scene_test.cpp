// Display lists, composition tracks, anchors, rows and hit boxes of the map.
#include "map/model/map_scene.h"

#include "core/nucleotides.h"
#include "map_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace kelvora::map {
namespace {

using namespace kelvora::map::testing;

// Gives the same mix of upper- and lower-case bases and N for a given seed. rng() % 17 picks among
// the 17 letters of the table and never reaches its terminating null.
std::string RandomTarget(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, 'A');
    const char bases[] = "ACGTacgtAAAAGGGGN";
    for (char& c : s)
        c = bases[rng() % 17];
    return s;
}

// At scale 0.125 a pixel holds an eighth of a base, so each base is 8 pixels wide. The four
// upper-case bases span x 0..32 and the lower-case ones x 32..64. A BaseText holds an x, a first
// base and a count.
TEST(TargetLine, CaseRunsAndBasesAtTheBaseScale) {
    MapScene scene;
    scene.setTarget(Target("ACGTacgt"));
    scene.setViewport(View(8, 1000, 0.125, 1));
    const TargetLineList& line = scene.targetLine();
    ASSERT_EQ(line.runs.size(), 2U);
    EXPECT_EQ(line.runs[0], (Segment{0, 32, 1})); // upper case: the blue class
    EXPECT_EQ(line.runs[1], (Segment{32, 64, 0}));
    ASSERT_EQ(line.texts.size(), 2U);
    EXPECT_EQ(line.texts[0], (BaseText{0, 1, 4}));
    EXPECT_EQ(line.texts[1], (BaseText{32, 5, 4}));
    EXPECT_FALSE(line.selection);

    // The viewport is set again after the new target so that the target line is rebuilt for it.
    scene.setTarget(Target("acgtACGT"));
    scene.setViewport(View(8, 1000, 0.125, 1));
    EXPECT_EQ(scene.targetLine().runs.at(0).cls, 0); // starts with the lower-case class
}

// The origin, base 4, lies inside the upper-case run of ten bases. The first run must still start
// at x 0, and its text must begin at base 4 with the 7 bases from 4 to 10.
TEST(TargetLine, OriginInsideARunAndClippedText) {
    MapScene scene;
    scene.setTarget(Target(std::string(10, 'A') + std::string(100000, 'c')));
    scene.setViewport(View(100010, 100, 0.125, 4));
    const TargetLineList& line = scene.targetLine();
    ASSERT_EQ(line.texts.size(), 2U);
    EXPECT_EQ(line.runs[0].x0, 0);
    EXPECT_EQ(line.texts[0], (BaseText{0, 4, 7}));
    // Only the bases in view are written: the view ends at trunc(0.125 x 100 + 4 + 1) = 17.
    EXPECT_EQ(line.texts[1].first, 11);
    EXPECT_EQ(line.texts[1].count, 7);
    // The last run may end at most one pixel past the width of 100.
    EXPECT_LE(line.runs.back().x1, 101);
    // Above the base scale no bases.
    scene.setViewport(View(100010, 100, 2, 4));
    EXPECT_TRUE(scene.targetLine().texts.empty());
}

// At scale 400, the 40000 alternating single-base runs fall 400 to a pixel. They must fold into no
// more than one segment for each of the 100 pixels, and the last segment must end exactly at the
// width.
TEST(TargetLine, ManyRunsGiveAtMostOneSegmentAPixel) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Aa";
    MapScene scene;
    scene.setTarget(Target(text));
    scene.setViewport(View(40000, 100, 400, 1));
    EXPECT_LE(scene.targetLine().runs.size(), 101U);
    EXPECT_DOUBLE_EQ(scene.targetLine().runs.back().x1, 100);
}

// At scale 1 with origin 1, a selection starting at 2 with length 3 covers x 2 to 5. A selection
// of length zero draws no bar.
TEST(TargetLine, SelectionBarFollowsTheCurrentSelection) {
    MapScene scene;
    scene.setTarget(Target(std::string(1000, 'A')));
    scene.setViewport(View(1000, 500, 1, 1));
    scene.setSelection({2, 3});
    ASSERT_TRUE(scene.targetLine().selection);
    EXPECT_EQ(*scene.targetLine().selection, (Segment{2, 5, 0}));
    scene.setSelection({10, 0});
    EXPECT_FALSE(scene.targetLine().selection);
    // A selection past the end is clipped to the target.
    scene.setSelection({990, 50});
    EXPECT_EQ(scene.selection(), (Selection{990, 10}));
}

// Both an empty target and a zero-width view must give no runs and no hit, rather than failing.
TEST(TargetLine, NothingForAnEmptyTargetOrZeroWidth) {
    MapScene scene;
    scene.setTarget(Target(""));
    scene.setViewport(View(0, 500, 1, 1));
    EXPECT_TRUE(scene.targetLine().runs.empty());
    EXPECT_FALSE(scene.hitTest(10, 50));
    scene.setTarget(Target("ACGT"));
    scene.setViewport(View(4, 0, 1, 1));
    EXPECT_TRUE(scene.targetLine().runs.empty());
    EXPECT_FALSE(scene.hitTest(0, 50));
}

// One row of the class table. The same value is checked both as a GC percentage, against bounds 40
// and 60, and as a complexity.
struct ClassCase {
    int value;
    TrackClass gc; // GCmin 40, GCmax 60
    TrackClass complexity;
};
class TrackClassTable : public ::testing::TestWithParam<ClassCase> {};
TEST_P(TrackClassTable, Classes) {
    EXPECT_EQ(GCClass(GetParam().value, 40, 60), GetParam().gc) << GetParam().value;
    EXPECT_EQ(ComplexityClass(GetParam().value), GetParam().complexity) << GetParam().value;
}
// The cases pin the edges. GC is Good only strictly between 40 and 60. It is Borderline down to 35
// and up to 69, and Bad at 30 and at 70. Complexity is Bad up to 60, Borderline from 61 to 80, and
// Good at 81.
INSTANTIATE_TEST_SUITE_P(Bounds, TrackClassTable,
                         ::testing::Values(ClassCase{50, TrackClass::Good, TrackClass::Bad},
                                           ClassCase{40, TrackClass::Borderline,
                                                     TrackClass::Bad}, // the test is strict
                                           ClassCase{60, TrackClass::Borderline, TrackClass::Bad},
                                           ClassCase{35, TrackClass::Borderline, TrackClass::Bad},
                                           ClassCase{30, TrackClass::Bad, TrackClass::Bad},
                                           ClassCase{69, TrackClass::Borderline, TrackClass::Borderline},
                                           ClassCase{70, TrackClass::Bad, TrackClass::Borderline},
                                           ClassCase{61, TrackClass::Borderline, TrackClass::Borderline},
                                           ClassCase{80, TrackClass::Bad, TrackClass::Borderline},
                                           ClassCase{81, TrackClass::Bad, TrackClass::Good}));

// Random inclusive, one-based ranges are summed straight from the full arrays. The block sums of
// the built tracks and of the tracks made from those arrays must match them exactly.
TEST(CompositionTracks, BlockSumsEqualTheFullArrays) {
    const std::string text = RandomTarget(5000, 7);
    auto t = Target(text);
    auto upper = std::make_shared<const std::string>(t->upper);
    const CompositionArrays arrays = ComputeCompositionArrays(t->upper);
    const auto built = CompositionTracks::Build(upper, 1);
    const auto fromArrays = CompositionTracks::FromArrays(upper, 1, arrays);
    std::mt19937 rng(3);
    for (int k = 0; k < 300; ++k) {
        long long a = 1 + static_cast<long long>(rng() % 5000);
        long long b = 1 + static_cast<long long>(rng() % 5000);
        if (a > b) std::swap(a, b);
        long long gc = 0, cx = 0;
        for (long long i = a; i <= b; ++i) {
            gc += arrays.TargetGCcompositionArray[static_cast<std::size_t>(i)];
            cx += arrays.TargetComplexityArray[static_cast<std::size_t>(i)];
        }
        ASSERT_EQ(built->gcSum(a, b), gc) << a << ".." << b;
        ASSERT_EQ(built->complexitySum(a, b), cx) << a << ".." << b;
        ASSERT_EQ(fromArrays->gcSum(a, b), gc);
    }
    // Never past the arrays.
    EXPECT_EQ(built->gcSum(4990, 99999), built->gcSum(4990, 5000));
    EXPECT_EQ(built->gcSum(-10, 0), 0);
    // Far less than two integer arrays (8 bytes a position).
    EXPECT_LT(built->memoryBytes(), 5000U);
}

// A build that sees the cancel flag set returns no tracks at all, not partial ones.
TEST(CompositionTracks, CancelledBuildGivesNothing) {
    RunControl control;
    control.cancel = true;
    EXPECT_EQ(
        CompositionTracks::Build(std::make_shared<const std::string>(std::string(100000, 'A')), 1, &control),
        nullptr);
}

// The walk of the tracks as written for full arrays, with q kept within the arrays.
std::vector<Segment> ReferenceWalk(const std::vector<int>& a, const Viewport& v, bool complexity, int gcMin,
                                   int gcMax) {
    std::vector<Segment> out;
    // The walk stops at the target's last array index or at the view's end, whichever comes first.
    const double m = std::min(static_cast<double>(a.size() - 1), static_cast<double>(v.visibleEnd()));
    double p = v.origin, x0 = 0;
    while (p < m) {
        // Each step takes at least one whole base. At scale 25 with origin 1, q is 26 and x1 is
        // trunc(25 / 25) = 1. At scale 0.125 with origin 19950, q is 19951 and x1 is 8: one base,
        // 8 pixels.
        const double q = std::trunc(std::max(1.0, v.scale) + p);
        const double x1 = std::trunc((q - v.origin) / v.scale);
        const int qi = static_cast<int>(std::min(q, static_cast<double>(a.size() - 1)));
        // The class comes from the value avg gives over the bases from p to qi.
        const int value = static_cast<int>(avg(a, static_cast<int>(p), qi));
        const auto cls =
            static_cast<std::uint8_t>(complexity ? ComplexityClass(value) : GCClass(value, gcMin, gcMax));
        // A step is merged into the previous segment only when it has the same class and starts
        // where that segment ends.
        if (!out.empty() && out.back().cls == cls && out.back().x1 == x0)
            out.back().x1 = x1;
        else
            out.push_back({x0, x1, cls});
        x0 = x1;
        p = q;
    }
    return out;
}

// The viewports include origin 0, a fractional scale, origins near the target's end and a narrower
// width. The scene's tracks must equal the reference walk in each case.
TEST(CompositionTracks, WalkGivesTheExactClassesAtEveryZoom) {
    const std::string text = RandomTarget(20000, 11);
    auto t = Target(text);
    const CompositionArrays arrays = ComputeCompositionArrays(t->upper);
    MapScene scene;
    scene.setTarget(t);
    ASSERT_TRUE(
        scene.setComposition(CompositionTracks::Build(std::make_shared<const std::string>(t->upper), 1)));
    for (const Viewport& v :
         {View(20000, 800, 25, 1), View(20000, 800, 25, 0), View(20000, 800, 3.7, 5001),
          View(20000, 800, 0.125, 19950), View(20000, 800, 1, 19500), View(20000, 700, 0.5, 123)}) {
        scene.setViewport(v);
        EXPECT_EQ(scene.gcTrack(), ReferenceWalk(arrays.TargetGCcompositionArray, v, false, 40, 60))
            << v.scale << " " << v.origin;
        EXPECT_EQ(scene.complexityTrack(), ReferenceWalk(arrays.TargetComplexityArray, v, true, 40, 60))
            << v.scale;
    }
}

// The target is generation 2, so tracks built for generation 1 are refused. The GC track stays
// empty both before any composition is set and after the stale one is refused.
TEST(CompositionTracks, StaleOrMissingDrawsNothing) {
    MapScene scene;
    scene.setTarget(Target(RandomTarget(500, 1), 2));
    scene.setViewport(View(500, 500, 1, 1));
    EXPECT_TRUE(scene.gcTrack().empty());
    const auto stale =
        CompositionTracks::Build(std::make_shared<const std::string>(std::string(500, 'A')), 1);
    EXPECT_FALSE(scene.setComposition(stale));
    EXPECT_TRUE(scene.gcTrack().empty());
}

// At scale 2 and width 1000, the whole 2000-base target is in view, two bases to a pixel. The
// second match's UID differs from the first's only in case.
class SceneWithRun : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.setTarget(Target(std::string(2000, 'A')));
        scene.setViewport(View(2000, 1000, 2, 1));
        scene.setHeight(200);
        MapRun run;
        run.generation = 1;
        run.matches = {
            Match("F1", "u1", "F", 101, "ACGTACGTAC", 90), Match("F1", "U1", "F", 301, "ACGTACGTAC", 60),
            Match("B1", "u2", "B", 391, "GGCCTTAAGG", 85), Match("B2", "u3", "B", 891, "GGCCTTAAGG", 85),
            Match("B3", "u4", "B", 1191, "GGCCTTAAGG", 85)};
        // Two products of F1 at 101 ending at 900 and 400, one of F1 at 301.
        run.amplicons = {Amp(0, 3, 101, 901, 81), Amp(0, 2, 101, 401, 80), Amp(1, 4, 301, 1201)};
        // Match scores at or above this cut-off count as strong, so ANS 90 is strong and ANS 60 is
        // not.
        run.strongCutOff = 80;
        ASSERT_TRUE(scene.setRun(std::move(run)));
    }
    MapScene scene;
};

TEST_F(SceneWithRun, MatchAnchorsAndStrength) {
    const MatchGlyph f = scene.glyphOf(0);
    // Left = round((101 - 1) / 2 + 1) = 51; points (2, 15), (2, 5), (10, 10) at scale 0.8.
    EXPECT_DOUBLE_EQ(f.px[0], 51 + 1.6);
    EXPECT_DOUBLE_EQ(f.px[2], 51 + 8);
    EXPECT_DOUBLE_EQ(f.py[1], kForwardTop + 4);
    EXPECT_TRUE(f.strong);
    // ANS 60 is below the cut-off of 80.
    EXPECT_FALSE(scene.glyphOf(1).strong);
    // Backward: ends at its anchor min(391 + 10, N): Left = round(400 / 2) - 8.
    const MatchGlyph b = scene.glyphOf(2);
    EXPECT_FALSE(b.forward);
    EXPECT_DOUBLE_EQ(b.px[2], 192 + 1.6);
    EXPECT_DOUBLE_EQ(b.py[0], kBackwardTop + 12);
}

// Hovering match 0 also grows match 1, which shares its UID. Match 1's left is round((301 - 1) / 2
// + 1) = 151, and its third point is drawn at full size, +10, instead of +8 at scale 0.8.
TEST_F(SceneWithRun, AllSitesOfOnePrimerGrowTogether) {
    scene.setHovered({ItemKind::Match, 0});
    EXPECT_TRUE(scene.glyphOf(0).hovered);
    EXPECT_TRUE(scene.glyphOf(1).hovered); // same UID without regard to case
    EXPECT_FALSE(scene.glyphOf(2).hovered);
    EXPECT_DOUBLE_EQ(scene.glyphOf(1).px[2], 151 + 10);
}

// A score of 81 draws width 3 and a score of 80 draws width 2. The first bar starts at pixel 51
// for base 101 and spans 800 bases / 2 = 400 pixels. It lies half a pixel below row top 79.
TEST_F(SceneWithRun, BarWidthByScore) {
    const auto bars = scene.visibleAmplicons();
    ASSERT_EQ(bars.size(), 3U);
    EXPECT_EQ(bars[0].lineWidth, 3); // 81
    EXPECT_EQ(bars[1].lineWidth, 2); // 80
    EXPECT_DOUBLE_EQ(bars[0].x0, 51);
    EXPECT_DOUBLE_EQ(bars[0].x1, 51 + 400);
    EXPECT_DOUBLE_EQ(bars[0].y, 79.5);
}

// Rows are 10 pixels apart from top 79. Asking again for the match already ordered returns false
// and leaves the rows as they are.
TEST_F(SceneWithRun, HoverReorderOfRows) {
    // Forward match: its products by ascending end (400 first), then the others.
    EXPECT_TRUE(scene.orderRowsFor(0));
    EXPECT_EQ(scene.rowTop(scene.rowOfAmplicon(1)), 79);
    EXPECT_EQ(scene.rowTop(scene.rowOfAmplicon(0)), 89);
    EXPECT_EQ(scene.rowTop(scene.rowOfAmplicon(2)), 99);
    EXPECT_FALSE(scene.orderRowsFor(0)); // same match: order kept
}

// For a backward match, its products are ordered by descending start, so the product starting at
// 500 takes row 0.
TEST(Rows, BackwardMatchTakesDescendingStarts) {
    MapScene scene;
    scene.setTarget(Target(std::string(1000, 'A')));
    MapRun run;
    run.generation = 1;
    run.matches = {Match("F1", "a", "F", 200, "ACGTACGTAC"), Match("F2", "b", "F", 500, "ACGTACGTAC"),
                   Match("B", "c", "B", 800, "ACGTACGTAC")};
    run.amplicons = {Amp(0, 2, 200, 810), Amp(1, 2, 500, 810)};
    ASSERT_TRUE(scene.setRun(std::move(run)));
    scene.orderRowsFor(2);
    EXPECT_EQ(scene.ampliconInRow(0), 1);
    EXPECT_EQ(scene.ampliconInRow(1), 0);
}

TEST_F(SceneWithRun, ScrollOffsetHidesAndShowsTheFirstRowAndResetsOnReorder) {
    scene.setHeight(95);
    // 3 rows x 10 + 69 + 30 - 95.
    EXPECT_EQ(scene.maxRowOffset(), 34);
    scene.setHeight(500);
    EXPECT_EQ(scene.maxRowOffset(), 0);
    scene.setHeight(95);
    scene.setRowOffset(10);
    auto bars = scene.visibleAmplicons();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front().amplicon, 1); // row 1 hidden above the first row's place
    EXPECT_EQ(scene.hitTest(60, 79.5), (ItemRef{ItemKind::Amplicon, 1}));
    // Row 0 is scrolled above the place of the first row, so a hit where it would be finds
    // nothing.
    EXPECT_FALSE(scene.hitTest(60, 69.5)); // the hidden row is not hit
    scene.setRowOffset(0);
    EXPECT_EQ(scene.visibleAmplicons().front().amplicon, 0);
    scene.setRowOffset(10);
    // Reordering the rows puts the scroll offset back to zero.
    scene.orderRowsFor(2);
    EXPECT_EQ(scene.rowOffset(), 0);
}

TEST_F(SceneWithRun, HitBoxesCoverWhatIsDrawn) {
    // Inside the target line's 14-pixel band, not only on its top edge.
    EXPECT_EQ(scene.hitTest(700, 52).kind, ItemKind::TargetLine);
    // At y 10 the GC track is hit, and at y 25 the complexity track.
    EXPECT_EQ(scene.hitTest(700, 10).kind, ItemKind::GCTrack);
    EXPECT_EQ(scene.hitTest(700, 25).kind, ItemKind::CXTrack);
    // Anywhere on the triangle of a match.
    const MatchGlyph g = scene.glyphOf(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scene.hitTest(g.px[i], g.py[i]), (ItemRef{ItemKind::Match, 0}));
    // On the bar of an amplicon, and a pixel above or below its line.
    for (double y : {78.0, 79.5, 81.0})
        EXPECT_EQ(scene.hitTest(300, y), (ItemRef{ItemKind::Amplicon, 0})) << y;
    EXPECT_EQ(scene.hitTest(150, 89.5), (ItemRef{ItemKind::Amplicon, 1}));
    // Empty space.
    EXPECT_FALSE(scene.hitTest(20, 130));
    // x 990 lies past the end of every bar; the longest reaches pixel 601.
    EXPECT_FALSE(scene.hitTest(990, 79.5));
}

// A circular target of 2000 bases: a product from 1801 across the origin to
// 200 is drawn in two pieces, from its start to the target's end and from
// position 1 to its last base; both are hit, and the bar shows while either
// piece is in view.
TEST(CircularRun, ProductAcrossTheOriginWrapsAround) {
    // run.circle gives the circle's length. With it, an amplicon whose MatchEnd is past the target
    // is drawn as two pieces, and wraps is set only for that amplicon.
    MapScene scene;
    scene.setTarget(Target(std::string(2000, 'A')));
    scene.setHeight(200);
    MapRun run;
    run.generation = 1;
    run.circle = 2000;
    run.matches = {Match("F", "f", "F", 1801, "ACGTACGTAC"), Match("B", "b", "B", 191, "GGCCTTAAGG"),
                   Match("B2", "c", "B", 1891, "GGCCTTAAGG")};
    // Across the origin (MatchEnd 2201: last base 200), then one before it.
    run.amplicons = {Amp(0, 1, 1801, 2201), Amp(0, 2, 1801, 1901)};
    ASSERT_TRUE(scene.setRun(std::move(run)));
    struct Case {
        double scale, origin;
        std::size_t bars;      // in view
        double x0, x1, w0, w1; // of the first bar
    } cases[] = {
        {2, 1, 2, 901, 901 + 100, 1, 1 + 100},       // whole target: 1801..2000 and 1..200
        {1, 1, 1, 1801, 1801 + 200, 1, 1 + 200},     // only the start in view: the second piece
        {1, 1001, 2, 801, 801 + 200, -999, -799},    // only the end in view: the first piece
        {0.5, 501, 0, 2601, 2601 + 400, -999, -599}, // neither piece in view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        scene.setViewport(View(2000, 1000, c.scale, c.origin));
        const auto bars = scene.visibleAmplicons();
        ASSERT_EQ(bars.size(), c.bars);
        const auto all = scene.allAmplicons();
        ASSERT_EQ(all.size(), 2U);
        EXPECT_TRUE(all[0].wraps);
        EXPECT_DOUBLE_EQ(all[0].x0, c.x0);
        EXPECT_DOUBLE_EQ(all[0].x1, c.x1);
        EXPECT_DOUBLE_EQ(all[0].wrapX0, c.w0);
        EXPECT_DOUBLE_EQ(all[0].wrapX1, c.w1);
        EXPECT_FALSE(all[1].wraps);
        EXPECT_FALSE(scene.wrapBoxOf({ItemKind::Amplicon, 1}));
    }
    scene.setViewport(View(2000, 1000, 2, 1));
    const ItemRef across{ItemKind::Amplicon, 0};
    // At scale 2 the first piece spans x 901..1001 and the second x 1..101, so x 500 lies between
    // the pieces.
    EXPECT_EQ(scene.hitTest(950, 79.5), across); // the piece before the end
    EXPECT_EQ(scene.hitTest(50, 79.5), across);  // the piece after the origin
    EXPECT_FALSE(scene.hitTest(500, 79.5));      // between them
    ASSERT_TRUE(scene.wrapBoxOf(across));
    // The box of the wrapped piece begins at the map's left edge.
    EXPECT_DOUBLE_EQ(scene.wrapBoxOf(across)->left, 0);
}

TEST_F(SceneWithRun, StaleRunIgnoredAndClearedRunEmpty) {
    MapRun stale;
    stale.generation = 7;
    stale.matches = {Match("X", "x", "F", 5, "ACGT")};
    // A run of generation 7 does not match the target's generation 1. It is refused and the five
    // earlier matches stay.
    EXPECT_FALSE(scene.setRun(stale));
    EXPECT_EQ(scene.matches().size(), 5U);
    scene.clearRun();
    EXPECT_TRUE(scene.matches().empty());
    EXPECT_EQ(scene.rowCount(), 0);
    EXPECT_FALSE(scene.hitTest(300, 79.5));
}

// Tab order follows the target position. -1 starts at the first match, and moving forward from the
// last match (4) wraps to 0. Moving backward from 0 wraps to 4.
TEST_F(SceneWithRun, TabOrderByPosition) {
    EXPECT_EQ(scene.nextMatchByPosition(-1, true), 0);
    EXPECT_EQ(scene.nextMatchByPosition(0, true), 1);
    EXPECT_EQ(scene.nextMatchByPosition(4, true), 0);
    EXPECT_EQ(scene.nextMatchByPosition(0, false), 4);
}

} // namespace
} // namespace kelvora::map
