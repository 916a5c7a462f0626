/*
 * Provides the text and geometry of a genome overview in which every record is drawn as a bar
 * scaled to the longest record. OverviewGeometry maps a 1-based position to a pixel x or a column
 * of the bar area and back, and converts a y coordinate to a record row. BinSpans uses column to
 * count the spans covering each column, DensityLevel turns such a count into a shade on a
 * logarithmic scale, and SpanNear uses xOf to find the span under the pointer. GenomeSizeText and
 * RegionAround give the sizes and region names shown beside it.
 */
#include "map/model/genome_overview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvora::map {

std::string GenomeSizeText(long long bases) {
    if (bases < 1000) return std::to_string(bases) + " bp";
    static const char* const units[] = {"kb", "Mb", "Gb", "Tb"};
    double value = static_cast<double>(bases) / 1000;
    int unit = 0;
    // Rounded as shown: 999 950 bases are "1 Mb", not "1000.0 kb".
    while (unit < 3 && std::round(value * 10) / 10 >= 1000) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    const double rounded = std::round(value * 10) / 10;
    // Whole rounded values print without a decimal: 2000 bases give "2 kb", 1500 give "1.5 kb".
    if (rounded == std::floor(rounded))
        std::snprintf(text, sizeof text, "%.0f %s", rounded, units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", rounded, units[unit]);
    return text;
}

GenomeRegion RegionAround(const std::string& record, long long recordLength, long long first, long long last,
                          long long margin) {
    GenomeRegion r;
    margin = std::max(0LL, margin);
    // The bounds are ordered first, and the upper clamp bound is at least 1 so an empty record
    // still gives a valid range.
    r.first = std::clamp(std::min(first, last) - margin, 1LL, std::max(1LL, recordLength));
    // Example: record "chr1" of 1000 bases, 900..950 with margin 100, gives 800..1000 and the name
    // "chr1:800-1000".
    r.last = std::clamp(std::max(first, last) + margin, r.first, std::max(1LL, recordLength));
    r.name = record + ":" + std::to_string(r.first) + "-" + std::to_string(r.last);
    return r;
}

int OverviewGeometry::barWidth() const noexcept {
    // At least 1, so the divisions below and the column clamp always have a usable width.
    return std::max(1, width - labelWidth - rightMargin);
}

double OverviewGeometry::xOf(long long position) const noexcept {
    // Scaling by the longest record, not this record's length, makes shorter records draw shorter
    // bars at the same scale.
    return barLeft() +
           static_cast<double>(position - 1) * barWidth() / static_cast<double>(std::max(1LL, longest));
}

int OverviewGeometry::column(long long position) const noexcept {
    const double c =
        static_cast<double>(position - 1) * barWidth() / static_cast<double>(std::max(1LL, longest));
    // Example: barWidth 1000 and longest 1 000 000 put position 500 001 in column 500; positions
    // past the end clamp to the last column.
    return std::clamp(static_cast<int>(c), 0, barWidth() - 1);
}

long long OverviewGeometry::positionAt(double x, long long length) const noexcept {
    // The inverse of xOf, floored and clamped to this record's own length rather than to the
    // longest.
    const double p = (x - barLeft()) * static_cast<double>(std::max(1LL, longest)) / barWidth() + 1;
    return std::clamp(static_cast<long long>(std::floor(p)), 1LL, std::max(1LL, length));
}

int OverviewGeometry::rowAt(int y, std::size_t records) const noexcept {
    // A zero row height would divide by zero, so it reports no row.
    if (y < top || rowHeight <= 0) return -1;
    const int row = (y - top) / rowHeight;
    return row < static_cast<int>(records) ? row : -1;
}

std::vector<std::uint32_t> BinSpans(std::span<const Span> spans, const OverviewGeometry& geometry) {
    // A difference array: each span adds 1 at its first column and takes it
    // back after its last, so the cost does not grow with the spans' widths.
    const int columns = geometry.barWidth();
    // One extra slot takes the decrement after a span ending in the last column.
    std::vector<std::int64_t> change(static_cast<std::size_t>(columns) + 1, 0);
    for (const auto& [first, last] : spans) {
        // Reversed pairs are ordered first; a span covering columns 2..4 adds 1 at change[2] and
        // removes it at change[5].
        const int a = geometry.column(std::min(first, last)), b = geometry.column(std::max(first, last));
        ++change[static_cast<std::size_t>(a)];
        --change[static_cast<std::size_t>(b) + 1];
    }
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(columns), 0);
    std::int64_t running = 0;
    for (int c = 0; c < columns; ++c) {
        running += change[static_cast<std::size_t>(c)];
        counts[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(running);
    }
    return counts;
}

int DensityLevel(std::uint32_t count, std::uint32_t largest, int levels) {
    if (count == 0 || levels < 1) return 0;
    // With largest at most 1 the log ratio would divide by log(1) = 0, so any nonzero count gets
    // level 1.
    if (largest <= 1) return 1;
    const double share = std::log(static_cast<double>(count)) / std::log(static_cast<double>(largest));
    // Example: largest 100, count 10, levels 5 give share 0.5 and level 1 + floor(2.5) = 3; count
    // 1 gives level 1 and count = largest gives levels.
    return std::clamp(1 + static_cast<int>(std::floor(share * (levels - 1) + 0.5)), 1, levels);
}

std::ptrdiff_t SpanNear(std::span<const Span> spans, double x, const OverviewGeometry& geometry,
                        double tolerance) {
    std::ptrdiff_t best = -1;
    double bestDistance = tolerance;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double x0 = geometry.xOf(std::min(spans[i].first, spans[i].second));
        // The right edge is the x of the base after the span's last, and the span is kept at least
        // one pixel wide.
        const double x1 = std::max(x0 + 1, geometry.xOf(std::max(spans[i].first, spans[i].second) + 1));
        const double distance = x < x0 ? x0 - x : x > x1 ? x - x1 : 0;
        // A strict comparison keeps the earliest of equally near spans, and the second test
        // accepts a first span lying exactly at the tolerance; with none within tolerance the
        // result stays -1.
        if (distance < bestDistance || (best < 0 && distance <= tolerance)) {
            best = static_cast<std::ptrdiff_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace kelvora::map
