/*
 * Checks LayoutDcapsPicture, which turns one dCAPS result and its table row into positioned texts
 * and lines. The arguments after the row are the target length, the picture width and its height;
 * this is borne out by the scale bar at 200 - 25 and 600 - 100 - 10, and by the map scale. A stub
 * measure of ten pixels per character makes every x position predictable. The tests cover a CAPS
 * row on a short target, a dCAPS row with a primer on a longer target, and a target of length
 * zero.
 */
#include "design/dcaps_drawing.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// Every character 10 pixels wide, whatever the font.
double tenPerChar(std::string_view text, const DrawFont&) {
    return 10.0 * static_cast<double>(text.size());
}

// AsuHPI site at 299, with its marked base second in the site.
dCAPS_result capsResult() {
    dCAPS_result r;
    r.EnzName = "AsuHPI";
    r.EnzSite = "GGTGA";
    r.TargetSite = "GgTGA";
    r.deltaEditedNuclPos = 2;
    r.position = 299;
    return r;
}

// The row matching capsResult: an empty primer column, and the next site up 151 bases away.
DcapsRow capsRow() {
    return {"AsuHPI", "GGTGA", "GgTGA", "CAPS", "WT ", "Fwd", "", "151", "None", "0"};
}

// Returns the first text with both this content and this y, or nullptr.
const DrawText* findText(const DcapsPicture& p, const std::string& text, double y) {
    for (const auto& t : p.texts)
        if (t.text == text && t.y == y) return &t;
    return nullptr;
}

} // namespace

TEST(DcapsDrawing, CapsRowLayout) {
    // With a 600-base target on a 600-pixel width, one base takes one pixel, so a site at 299 is
    // drawn at x = 299.
    const DcapsPicture p = LayoutDcapsPicture(capsResult(), capsRow(), 600, 600, 200, tenPerChar);
    struct Want {
        std::string text;
        double x, y;
        DrawFont font;
        std::uint32_t rgb;
    } want[] = {
        {"AsuHPI", 5, 20, {DrawFont::Arial, 16, true}, 0x1F6ED3},
        {"CAPS", 60 + 15, 20, {DrawFont::Arial, 14, true}, 0xBB1FD3},
        {"Recognition site: ", 20, 42, {DrawFont::Arial, 12, false}, 0},
        {"G", 200, 42, {DrawFont::Courier, 14, false}, 0},
        {"G", 210, 42, {DrawFont::Courier, 14, false}, 0x2AD31F}, // the marked base
        {"TGA", 220, 42, {DrawFont::Courier, 14, false}, 0},
        // 20 + |180 - 130|: both sequences start at x = 200
        {"Target site: ", 70, 56, {DrawFont::Arial, 12, false}, 0},
        {"G", 200, 56, {DrawFont::Courier, 14, false}, 0},
        {"g", 210, 56, {DrawFont::Courier, 14, false}, 0x2AD31F},
        {"TGA", 220, 56, {DrawFont::Courier, 14, false}, 0},
        {"WT version fwd(+) strand", 260, 56, {DrawFont::Arial, 12, false}, 0},
        // no primer: the map follows the target line (y = 76); names centred on their tick
        {"AsuHPI", 299 - 30, 88, {DrawFont::Arial, 9, false}, 0x1F6ED3},
        {"AsuHPI", 148 - 30, 88, {DrawFont::Arial, 9, false}, 0}, // next site up, 151 bases
        // scale bar at H - 25, x = 600 - 100 - 10
        {"100 nucl.", 490 + 50 - 45, 190, {DrawFont::Arial, 9, false}, 0},
    };
    // The texts are compared in the order they were emitted, so the layout's drawing order is part
    // of what is checked.
    ASSERT_EQ(p.texts.size(), std::size(want));
    for (std::size_t i = 0; i < p.texts.size(); ++i) {
        EXPECT_EQ(p.texts[i].text, want[i].text) << i;
        EXPECT_DOUBLE_EQ(p.texts[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(p.texts[i].y, want[i].y) << i;
        EXPECT_EQ(p.texts[i].font, want[i].font) << i;
        EXPECT_EQ(p.texts[i].rgb, want[i].rgb) << i;
    }
    ASSERT_EQ(p.lines.size(), 4u); // map, site tick, upstream tick, scale
    EXPECT_DOUBLE_EQ(p.lines[0].y1, 76);
    EXPECT_DOUBLE_EQ(p.lines[0].x2, 600);
    EXPECT_DOUBLE_EQ(p.lines[1].x1, 299);
    EXPECT_DOUBLE_EQ(p.lines[1].y2, 80);
    // 299 - 151: the upstream neighbour lies 151 bases before the site.
    EXPECT_DOUBLE_EQ(p.lines[2].x1, 148);
    EXPECT_DOUBLE_EQ(p.lines[3].x1, 490);
    EXPECT_DOUBLE_EQ(p.lines[3].x2, 590);
    // 200 - 25: the scale bar sits 25 pixels above the picture's bottom.
    EXPECT_DOUBLE_EQ(p.lines[3].y1, 175);
}

TEST(DcapsDrawing, DcapsRowWithPrimerOnALongTarget) {
    dCAPS_result r;
    r.EnzName = "BsaJI";
    r.EnzSite = "CCNNGG";
    r.TargetSite = "ACTGGg";
    r.deltaEditedNuclPos = 6;
    r.deltaUnmatchingPos = {2, 1}; // found from the 3' side
    r.position = 295;
    r.Score = 2;
    // A 35-base primer, the length that fixes the start of the primer line at 295 - 35.
    const std::string primer(35, 'A');
    const DcapsRow row = {"BsaJI", "CCNNGG", "ACTGGg", "dCAPS", "WT ", "Fwd", primer, "NR", "44", "3"};
    const DcapsPicture p = LayoutDcapsPicture(r, row, 2500, 600, 200, tenPerChar);

    // Mismatches drawn left to right in F10930, then the rest, then the mark.
    const std::vector<std::pair<std::string, std::uint32_t>> target = {
        {"A", 0xF10930}, {"C", 0xF10930}, {"TGG", 0}, {"g", 0x2AD31F}};
    // Walks only the Courier texts on the target line; each one must start where the previous one
    // ended, at ten pixels per character from x = 200.
    std::size_t k = 0;
    double x = 200;
    for (const auto& t : p.texts) {
        if (t.y != 56 || t.font.family != DrawFont::Courier) continue;
        ASSERT_LT(k, target.size());
        EXPECT_EQ(t.text, target[k].first);
        EXPECT_EQ(t.rgb, target[k].second);
        EXPECT_DOUBLE_EQ(t.x, x);
        x += 10 * static_cast<double>(t.text.size());
        ++k;
    }
    EXPECT_EQ(k, target.size());
    EXPECT_EQ(findText(p, "dCAPS", 20)->rgb, 0xD31FD3u);
    ASSERT_NE(findText(p, "Suggested dCAPS primer: ", 76), nullptr);
    // "Suggested dCAPS primer: " has 24 characters, 240 pixels under the stub, after a left margin
    // of 40.
    EXPECT_DOUBLE_EQ(findText(p, primer, 76)->x, 40 + 240);

    // Map at y = 96 over the first 1000 bases: 0.6 pixel per base.
    const double s = static_cast<double>(0.6f);
    ASSERT_GE(p.lines.size(), 5u);
    EXPECT_NEAR(p.lines[0].x2, 1000 * s, 1e-3);
    EXPECT_NEAR(p.lines[1].x1, s * (295 - 35), 1e-3); // primer, 5 px above the map
    EXPECT_NEAR(p.lines[1].x2, s * 295, 1e-3);
    // 96 - 5: the primer line is drawn five pixels above the map.
    EXPECT_DOUBLE_EQ(p.lines[1].y1, 91);
    EXPECT_EQ(p.lines[1].rgb, 0x2E9C08u);
    EXPECT_NEAR(p.lines[2].x2, s * 295 - 4, 1e-3); // the arrow's stroke
    EXPECT_DOUBLE_EQ(p.lines[2].y2, 87);
    // Site ticks are truncated to whole pixels, unlike the primer line's ends.
    EXPECT_DOUBLE_EQ(p.lines[3].x1, 177); // trunc(0.6 x 295)
    EXPECT_DOUBLE_EQ(p.lines[4].x1, 203); // trunc(177 + 0.6 x 44): next site down
}

TEST(DcapsDrawing, EmptiedTargetDrawsNoMapAndNoScale) {
    const DcapsPicture p = LayoutDcapsPicture(capsResult(), capsRow(), 0, 600, 200, tenPerChar);
    EXPECT_TRUE(p.lines.empty());
    EXPECT_EQ(findText(p, "100 nucl.", 190), nullptr);
    EXPECT_NE(findText(p, "AsuHPI", 20), nullptr);
}
