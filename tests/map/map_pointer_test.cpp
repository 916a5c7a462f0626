// Pointer sequences on the map with an injected clock, and the texts and
// product they give.
#include "map/model/map_pointer.h"

#include "map_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora::map {
namespace {

using namespace kelvora::map::testing;

std::vector<ActionLabel> Labels(const MapEffects& e) {
    std::vector<ActionLabel> out;
    for (const auto& a : e.delivered)
        out.push_back(a.label);
    return out;
}

// Target of 60 bases; forward primer ACGTACGTAC at 11, backward GGCCTTAAGG ending at 50.
class Pointer : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.setTarget(Target("ACGTACGTAC"
                               "ACGTACGTAC"
                               "aaaaaccccc"
                               "gggggttttt"
                               "ACGTACGTAC"
                               "ACGTACGTAC"));
        scene.setViewport(View(60, 600, 0.125, 1));
        scene.setHeight(200);
        MapRun run;
        run.generation = 1;
        run.matches = {Match("Fw", "u1", "F", 11, "ACGTACGTAC"), Match("Bw", "u2", "B", 41, "GGCCTTAAGG"),
                       Match("Fw", "u1", "F", 1, "ACGTACGTAC")};
        run.amplicons = {Amp(0, 1, 11, 51)};
        ASSERT_TRUE(scene.setRun(std::move(run)));
    }
    std::pair<double, double> centreOf(ItemRef item) const {
        const Box b = scene.boxOf(item);
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    MapScene scene;
    MapPointer pointer{scene};
};

TEST_F(Pointer, EnterShowsToolTipAndSummary) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    const MapEffects e = pointer.move(x, y, 1'000'000);
    EXPECT_EQ(Labels(e), (std::vector{ActionLabel::Entered}));
    EXPECT_EQ(e.toolTip, "Fw");
    EXPECT_EQ(e.summary, "Fw (11)");
    const auto [ax, ay] = centreOf({ItemKind::Amplicon, 0});
    const MapEffects a = pointer.move(ax, ay, 2'000'000);
    EXPECT_EQ(Labels(a), (std::vector{ActionLabel::Left, ActionLabel::Entered}));
    EXPECT_EQ(a.toolTip, "40 bp");
    EXPECT_EQ(a.summary, "Fw+Bw (40 nucl.53%GC)");
}

TEST_F(Pointer, MovesCloserThan50msAreIgnored) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    pointer.move(x, y, 1'000'000);
    const auto [bx, by] = centreOf({ItemKind::Match, 1});
    EXPECT_TRUE(pointer.move(bx, by, 1'040'000).delivered.empty());
    EXPECT_EQ(scene.hovered(), (ItemRef{ItemKind::Match, 0}));
    EXPECT_EQ(Labels(pointer.move(bx, by, 1'060'000)),
              (std::vector{ActionLabel::Left, ActionLabel::Entered}));
}

TEST_F(Pointer, TimerHoversWhatADroppedMoveReached) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    pointer.move(x, y, 1'000'000);
    const auto [bx, by] = centreOf({ItemKind::Match, 1});
    pointer.move(bx, by, 1'040'000); // dropped: the pointer rests on match 1
    EXPECT_EQ(Labels(pointer.timer(bx, by)), (std::vector{ActionLabel::Left, ActionLabel::Entered}));
    EXPECT_EQ(scene.hovered(), (ItemRef{ItemKind::Match, 1}));
    EXPECT_EQ(Labels(pointer.timer(bx, by)), (std::vector{ActionLabel::Resting}));
}

TEST_F(Pointer, LeavingAMatchForEmptySpaceKeepsItHovered) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    pointer.move(x, y, 1'000'000);
    const MapEffects e = pointer.move(590, 190, 2'000'000);
    EXPECT_TRUE(e.delivered.empty());
    EXPECT_EQ(scene.hovered(), (ItemRef{ItemKind::Match, 0}));
    EXPECT_EQ(pointer.timerState(), MapPointer::Timer::Once);
}

TEST_F(Pointer, RestingPulsesAndReordersRows) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    pointer.move(x, y, 1'000'000);
    EXPECT_EQ(pointer.timerState(), MapPointer::Timer::Repeating);
    const MapEffects t = pointer.timer(x, y);
    EXPECT_EQ(Labels(t), (std::vector{ActionLabel::Resting}));
    // ceil(sin(1 x 0.5) x 127 + 127) = 188.
    EXPECT_EQ(scene.glyphOf(0).pulse, 188);
    EXPECT_TRUE(t.rowsChanged);
    EXPECT_FALSE(pointer.timer(x, y).rowsChanged); // order set once per hovered match
    const auto [bx, by] = centreOf({ItemKind::Match, 1});
    pointer.move(bx, by, 2'000'000);
    EXPECT_EQ(scene.glyphOf(0).pulse, -1); // left: border back to black
}

TEST_F(Pointer, EveryRestingReportRaisesTheMatchsOwnCounter) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    pointer.move(x, y, 1'000'000);
    pointer.move(x + 1, y, 1'060'000);
    pointer.move(x, y, 1'120'000);
    // Two moves within the match, two resting reports in one delivery: counter 2.
    EXPECT_EQ(Labels(pointer.timer(x, y)), (std::vector{ActionLabel::Resting, ActionLabel::Resting}));
    EXPECT_EQ(scene.glyphOf(0).pulse, 234); // ceil(sin(2 x 0.5) x 127 + 127)
    // Hovering another match and coming back goes on from the match's own counter.
    const auto [bx, by] = centreOf({ItemKind::Match, 1});
    pointer.move(bx, by, 2'000'000);
    pointer.timer(bx, by);
    EXPECT_EQ(scene.glyphOf(1).pulse, 188); // its own counter starts at 1
    pointer.move(x, y, 3'000'000);
    pointer.timer(x, y);
    EXPECT_EQ(scene.glyphOf(0).pulse, 254); // counter 3: ceil(sin(1.5) x 127 + 127)
}

TEST_F(Pointer, AFailingActionEndsItsDeliveryAndIsReported) {
    const auto [x, y] = centreOf({ItemKind::Match, 2});
    pointer.move(x, y, 1'000'000);
    pointer.move(x + 1, y, 1'060'000); // a resting report for match 2 is pending
    // The run is replaced under the pending report: match 2 no longer exists.
    MapRun other;
    other.generation = 1;
    other.matches = {Match("Bw", "u2", "B", 41, "GGCCTTAAGG")};
    ASSERT_TRUE(scene.setRun(std::move(other)));
    const MapEffects e = pointer.timer(x, y);
    EXPECT_TRUE(e.failure);
    EXPECT_TRUE(e.delivered.empty());
}

TEST_F(Pointer, ClickOnAmpliconCopiesTheProduct) {
    const auto [x, y] = centreOf({ItemKind::Amplicon, 0});
    const MapEffects e = pointer.press(x, y, 1'000'000);
    EXPECT_EQ(Labels(e), (std::vector{ActionLabel::Entered, ActionLabel::Clicked}));
    ASSERT_TRUE(e.product);
    // Forward primer, target positions 21..40, reverse complement of the backward primer.
    EXPECT_EQ(e.product->text, "ACGTACGTAC"
                               "aaaaaccccc"
                               "gggggttttt"
                               "CCTTAAGGCC");
    EXPECT_EQ(e.product->emphasised, (std::vector<StyledText::Range>{{0, 10}, {30, 10}}));
    EXPECT_EQ(e.summary, "40 nucleotides copied into the clipboard.");
    EXPECT_EQ(e.targetSelection, (Selection{10, 40}));
    EXPECT_EQ(e.ampliconClicked, 0);
    ASSERT_TRUE(e.info);
    EXPECT_EQ(
        e.info->rfind("Amplified fragment size: 40 nucl.\nGC%: 53%\nSuggested annealing temperature: 58°C\n"
                      "Forward primer: Fw\nReverse primer: Bw\nFw info\n\nBw info\n\nAmplicon score: 50\n",
                      0),
        0U)
        << *e.info;
    EXPECT_EQ(scene.selectedItem(), (ItemRef{ItemKind::Amplicon, 0}));
}

TEST_F(Pointer, ClickOnMatchWritesInfoAndSelects) {
    const auto [x, y] = centreOf({ItemKind::Match, 1});
    const MapEffects e = pointer.press(x, y, 1'000'000);
    EXPECT_EQ(e.info, "Bw info\n");
    EXPECT_EQ(e.targetSelection, (Selection{40, 10}));
    EXPECT_EQ(e.primerUID, "u2");
    EXPECT_EQ(e.matchClicked, 1);
    EXPECT_FALSE(e.product);
}

TEST_F(Pointer, PressOnEmptySpaceActsOnNothing) {
    const auto [x, y] = centreOf({ItemKind::Amplicon, 0});
    pointer.move(x, y, 1'000'000); // the amplicon stays hovered
    pointer.press(x, y, 1'100'000);
    const MapEffects e = pointer.press(590, 190, 2'000'000);
    EXPECT_TRUE(e.delivered.empty());
    EXPECT_FALSE(e.product);
    EXPECT_FALSE(e.info);
    EXPECT_FALSE(scene.selectedItem());
    EXPECT_TRUE(pointer.drag(300, 190).delivered.empty());
    EXPECT_FALSE(pointer.timer(300, 190).targetSelection);
}

TEST_F(Pointer, DoubleClickWithin30Ticks) {
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    EXPECT_EQ(Labels(pointer.press(x, y, 1'000'000)).back(), ActionLabel::Clicked);
    const MapEffects twice = pointer.press(x, y, 1'400'000);
    EXPECT_EQ(Labels(twice).back(), ActionLabel::DoubleClicked);
    // On a match a double click does nothing more than its first click.
    EXPECT_FALSE(twice.info || twice.targetSelection || twice.product || twice.matchClicked);
    EXPECT_EQ(Labels(pointer.press(x, y, 1'900'000)).back(), ActionLabel::Clicked); // 500 ms later
}

TEST_F(Pointer, DoubleClickOnTargetLineSelectsTheCaseRun) {
    // Position trunc(1 + 0.125 x 170) = 22, inside the lower-case run 21..40.
    pointer.press(170, 52, 1'000'000);
    const MapEffects e = pointer.press(170, 52, 1'200'000);
    EXPECT_EQ(e.targetSelection, (Selection{20, 20}));
    // Its first base selects that run too.
    pointer.press(161, 52, 3'000'000);
    EXPECT_EQ(pointer.press(161, 52, 3'100'000).targetSelection, (Selection{20, 20}));
}

TEST_F(Pointer, TrackToolTipAndContextMenu) {
    const std::string& upper = scene.target().upper;
    ASSERT_TRUE(
        scene.setComposition(CompositionTracks::Build(std::make_shared<const std::string>(upper), 1)));
    // Resting on the GC track at x = 80: position trunc(1 + 0.125 x 80) = 11.
    pointer.move(80, 10, 1'000'000);
    const MapEffects t = pointer.timer(80, 10);
    EXPECT_EQ(t.toolTip, "11 GC " + std::to_string(CompositionAt(upper, 11).gc) + "%");
    // A contextual click on a target row asks for the menu; on a match it does not.
    EXPECT_TRUE(pointer.press(80, 52, 2'000'000, true).contextMenu);
    const auto [x, y] = centreOf({ItemKind::Match, 0});
    EXPECT_FALSE(pointer.press(x, y, 3'000'000, true).contextMenu);
}

// Sites overhanging either end of the target select only their bases inside it.
TEST(PointerClick, OverhangingSitesSelectWithinTheTarget) {
    MapScene scene;
    scene.setTarget(Target(std::string(60, 'A')));
    scene.setViewport(View(60, 600, 0.125, 1));
    scene.setHeight(200);
    MapRun run;
    run.generation = 1;
    run.matches = {Match("Ov", "u1", "F", -2, "ACGTACGTAC"), Match("End", "u2", "B", 55, "ACGTACGTAC")};
    run.amplicons = {Amp(0, 1, -2, 65)};
    ASSERT_TRUE(scene.setRun(std::move(run)));
    MapPointer pointer(scene);
    const auto click = [&](ItemRef item, std::int64_t now) {
        const Box b = scene.boxOf(item);
        return pointer.press((b.left + b.right) / 2, (b.top + b.bottom) / 2, now);
    };
    EXPECT_EQ(click({ItemKind::Match, 0}, 1'000'000).targetSelection, (Selection{0, 7}));
    EXPECT_EQ(click({ItemKind::Match, 1}, 2'000'000).targetSelection, (Selection{54, 6}));
    EXPECT_EQ(click({ItemKind::Amplicon, 0}, 3'000'000).targetSelection, (Selection{0, 60}));
}

TEST(PointerDrag, DragOnTargetLineSelectsAndIsClamped) {
    MapScene scene;
    scene.setTarget(Target(std::string(2000, 'A')));
    scene.setViewport(View(2000, 1000, 2, 1));
    MapPointer pointer(scene);
    pointer.press(100, 50, 1'000'000);
    pointer.drag(40, 50);
    const MapEffects e = pointer.timer(40, 50);
    EXPECT_EQ(Labels(e), (std::vector{ActionLabel::Dragged}));
    EXPECT_EQ(e.targetSelection, (Selection{81, 120}));
    // Past the right edge: clamped to the map, never past the target.
    pointer.drag(5000, 50);
    const MapEffects r = pointer.release();
    ASSERT_TRUE(r.targetSelection);
    EXPECT_EQ(r.targetSelection->start, 201);
    EXPECT_LE(r.targetSelection->start + r.targetSelection->length, 2000);
}

TEST(Texts, FormatsAndNames) {
    EXPECT_EQ(FormatHash(52.5), "53");
    EXPECT_EQ(FormatHash(52.4), "52");
    EXPECT_EQ(FormatHash(0.2), "");
    const std::vector<PrimerMatchQueueElement> m = {Match("Pr0001", "a", "F", 5, "ACGT"),
                                                    Match("Pr0002", "b", "B", 150, "ACGT")};
    const Amplicon a = Amp(0, 1, 5, 162);
    EXPECT_EQ(AmpliconAccessibleName(a, m), "Pr0001+Pr0002 157 bp");
    EXPECT_EQ(MatchAccessibleName(m[0]), "Pr0001 (5)");
    EXPECT_EQ(ProductFasta(a, m, std::string(200, 'a')).substr(0, 22), ">Pr0001+Pr0002 157 bp\n");
}

TEST(Product, NeverANegativeLengthNorOutsideTheTarget) {
    const std::vector<PrimerMatchQueueElement> m = {Match("F", "a", "F", 1, "ACGTACGTAC"),
                                                    Match("B", "b", "B", 5, "GGCCTTAAGG")};
    // A product shorter than its two primers: the primers only.
    EXPECT_EQ(ProductOf(Amp(0, 1, 1, 15), m, std::string(30, 'a')).text, "ACGTACGTAC"
                                                                         "CCTTAAGGCC");
    // Overhanging the start: read from position 1; past the end: stop there.
    EXPECT_EQ(ProductOf(Amp(0, 1, -15, 40), m, std::string(30, 't')).text,
              "ACGTACGTAC" + std::string(29, 't') + "CCTTAAGGCC");
    EXPECT_EQ(ProductOf(Amp(0, 1, 1, 100), m, std::string(30, 't')).text,
              "ACGTACGTAC" + std::string(20, 't') + "CCTTAAGGCC");
}

// On a circular target a product across the origin reads the end of the
// target, then its start; a linear reading of the same amplicon stops at the end.
TEST(Product, AcrossTheOriginOfACircle) {
    const std::vector<PrimerMatchQueueElement> m = {Match("F", "a", "F", 21, "ACGTA"),
                                                    Match("B", "b", "B", 4, "GGCCT")};
    const std::string target = "ttttttttttttttttttttACGTAcccg"; // 29 bases
    EXPECT_EQ(ProductOf(Amp(0, 1, 21, 38), m, target, 29).text, "ACGTAcccgtttAGGCC");
    EXPECT_EQ(ProductOf(Amp(0, 1, 21, 38), m, target).text, "ACGTAcccgAGGCC");
    EXPECT_EQ(ProductFasta(Amp(0, 1, 21, 38), m, target, 29), ">F+B 17 bp\nACGTAcccgtttAGGCC\n");
}

} // namespace
} // namespace kelvora::map
