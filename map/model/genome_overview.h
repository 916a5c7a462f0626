// The genome overview's arithmetic: one row a record (its name and length at
// the left, its bar scaled to the longest record), the marks of matches and
// amplicons counted per pixel column when there are too many to draw one by
// one, hit tests, the region opened around an amplicon and the size texts.
//
// Positions are 1-based; a span is its first and last base, inclusive. x and
// y are pixels from the overview's top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kelvora::map {

// A genome size as a biologist writes it: "950 bp", "48.5 kb", "3.1 Mb",
// "3.1 Gb" (one decimal above 1000 bases, dropped when it is 0: "5 kb").
std::string GenomeSizeText(long long bases);

// A record's region around a product: its first and last base widened by
// margin bases on each side and clipped to 1..length, named
// "RECORD:FIRST-LAST".
struct GenomeRegion {
    long long first = 1, last = 0;
    std::string name;
    long long length() const noexcept { return last - first + 1; }
};
GenomeRegion RegionAround(const std::string& record, long long recordLength, long long first, long long last,
                          long long margin);

using Span = std::pair<long long, long long>; // first and last base

// Records with more marks than this on their row are drawn as a density.
inline constexpr std::size_t kMarksDrawnOneByOne = 300;

struct OverviewGeometry {
    int width = 800;      // the drawing area
    int labelWidth = 200; // names and lengths, left of the bars
    int rightMargin = 12;
    int top = 6; // above the first row
    int rowHeight = 26;
    long long longest = 1; // bases of the longest record

    int barLeft() const noexcept { return labelWidth; }
    int barWidth() const noexcept;
    // The left edge of base position's place on a bar.
    double xOf(long long position) const noexcept;
    // The pixel column (0 .. barWidth - 1) that holds position.
    int column(long long position) const noexcept;
    // The position under x on a record of length bases, clipped to 1..length.
    long long positionAt(double x, long long length) const noexcept;
    int rowTop(std::size_t record) const noexcept { return top + static_cast<int>(record) * rowHeight; }
    // The record whose row holds y, or -1.
    int rowAt(int y, std::size_t records) const noexcept;
    int height(std::size_t records) const noexcept { return top * 2 + static_cast<int>(records) * rowHeight; }
};

// How many spans touch each pixel column of a record's bar (barWidth
// columns; columns past the record's end stay 0).
std::vector<std::uint32_t> BinSpans(std::span<const Span> spans, const OverviewGeometry& geometry);

// The shade of a density column: 0 for no mark, else 1..levels, growing with
// the logarithm of count against the largest count of the overview.
int DensityLevel(std::uint32_t count, std::uint32_t largest, int levels = 8);

// The index of the span drawn nearest to x, within tolerance pixels of its
// drawn extent (a span is drawn at least one pixel wide), or -1.
std::ptrdiff_t SpanNear(std::span<const Span> spans, double x, const OverviewGeometry& geometry,
                        double tolerance = 3);

} // namespace kelvora::map
