// The genome overview's arithmetic: size texts, regions around a product,
// the bar scale, the per-column counts of marks and the hit tests.
#include "map/model/genome_overview.h"

#include <gtest/gtest.h>

namespace kelvora::map {
namespace {

TEST(GenomeOverview, SizeTexts) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0 bp"},         {950, "950 bp"},        {1000, "1 kb"},
        {48502, "48.5 kb"},  {999949, "999.9 kb"},   {999950, "1 Mb"},
        {4641652, "4.6 Mb"}, {3100000000, "3.1 Gb"}, {25000000000, "25 Gb"},
    };
    for (const auto& [bases, text] : cases)
        EXPECT_EQ(GenomeSizeText(bases), text) << bases;
}

TEST(GenomeOverview, RegionAroundAProductIsClippedToTheRecord) {
    struct Case {
        const char* name;
        long long length, first, last, margin;
        long long wantFirst, wantLast;
        const char* wantName;
    };
    const Case cases[] = {
        {"Inside", 20000, 5001, 5200, 1000, 4001, 6200, "chr1:4001-6200"},
        {"ClippedAtStart", 20000, 301, 500, 1000, 1, 1500, "chr1:1-1500"},
        {"ClippedAtEnd", 20000, 19501, 19900, 1000, 18501, 20000, "chr1:18501-20000"},
        {"NoMargin", 20000, 10, 20, 0, 10, 20, "chr1:10-20"},
        {"NegativeMarginIsNone", 20000, 10, 20, -5, 10, 20, "chr1:10-20"},
        // A forward site may overhang the record's start (position 0 or below).
        {"ProductOverhangingTheStart", 800, -3, 120, 100, 1, 220, "chr1:1-220"},
    };
    for (const Case& c : cases) {
        const GenomeRegion r = RegionAround("chr1", c.length, c.first, c.last, c.margin);
        EXPECT_EQ(r.first, c.wantFirst) << c.name;
        EXPECT_EQ(r.last, c.wantLast) << c.name;
        EXPECT_EQ(r.name, c.wantName) << c.name;
    }
}

TEST(GenomeOverview, BarsAreScaledToTheLongestRecord) {
    OverviewGeometry g;
    g.width = 1200;     // bars 1200 - 200 - 12 = 988 pixels wide
    g.longest = 988000; // 1000 bases a pixel
    EXPECT_EQ(g.barWidth(), 988);
    EXPECT_DOUBLE_EQ(g.xOf(1), 200);
    EXPECT_DOUBLE_EQ(g.xOf(1001), 201);
    EXPECT_EQ(g.column(1000), 0);
    EXPECT_EQ(g.column(1001), 1);
    EXPECT_EQ(g.column(988000), 987);
    EXPECT_EQ(g.column(5000000), 987); // past the end: the last column
    EXPECT_EQ(g.positionAt(201.5, 988000), 1501);
    EXPECT_EQ(g.positionAt(150, 988000), 1);       // left of the bar
    EXPECT_EQ(g.positionAt(1100, 494000), 494000); // right of a shorter record's end
    // Rows: 6 pixels above the first, 26 a row.
    EXPECT_EQ(g.rowAt(5, 3), -1);
    EXPECT_EQ(g.rowAt(6, 3), 0);
    EXPECT_EQ(g.rowAt(6 + 26, 3), 1);
    EXPECT_EQ(g.rowAt(6 + 3 * 26 - 1, 3), 2);
    EXPECT_EQ(g.rowAt(6 + 3 * 26, 3), -1);
}

TEST(GenomeOverview, BinsCountTheSpansTouchingEachColumn) {
    OverviewGeometry g;
    g.width = 200 + 10 + 12; // 10 columns
    g.longest = 1000;        // 100 bases a column
    const std::vector<Span> spans = {
        {1, 100},    // column 0
        {50, 250},   // columns 0..2
        {101, 101},  // column 1
        {999, 1000}, // column 9
        {450, 350},  // given backwards: columns 3..4
    };
    const std::vector<std::uint32_t> want = {2, 2, 1, 1, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(BinSpans(spans, g), want);
    EXPECT_EQ(BinSpans({}, g), std::vector<std::uint32_t>(10, 0));
}

TEST(GenomeOverview, DensityLevelsGrowWithTheLogarithmOfTheCount) {
    const std::tuple<std::uint32_t, std::uint32_t, int> cases[] = {
        // 31 of 1000: 1 + round(7 x ln 31 / ln 1000) = 1 + round(3.48) = 4.
        {0, 100, 0}, {1, 1, 1}, {1, 1000, 1}, {1000, 1000, 8}, {31, 1000, 4}, {5, 5, 8},
    };
    for (const auto& [count, largest, level] : cases)
        EXPECT_EQ(DensityLevel(count, largest), level) << count << " of " << largest;
}

TEST(GenomeOverview, TheSpanNearAPointerIsTheClosestWithinTolerance) {
    OverviewGeometry g;
    g.width = 200 + 100 + 12; // 100 columns
    g.longest = 10000;        // 100 bases a pixel
    const std::vector<Span> spans = {{1001, 1100}, {5001, 6000}, {5501, 5600}};
    EXPECT_EQ(SpanNear(spans, 210.5, g), 0); // on the first (x 210..211)
    EXPECT_EQ(SpanNear(spans, 213.5, g), 0); // 2.5 pixels right of it
    EXPECT_EQ(SpanNear(spans, 215, g), -1);  // 4 pixels away
    EXPECT_EQ(SpanNear(spans, 255.5, g), 1); // inside both: the first found
    EXPECT_EQ(SpanNear(spans, 262, g), 1);   // 2 pixels right of the long one
    EXPECT_EQ(SpanNear({}, 210, g), -1);
}

} // namespace
} // namespace kelvora::map
