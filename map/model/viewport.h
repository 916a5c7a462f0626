// The map's horizontal view: scale, origin and their bounds, the zoom modes
// and their buttons, the scroll bar, the wheel and the keyboard steps.
//
// Positions are 1-based target positions held in double (single precision
// loses whole bases on long targets); x is in pixels from the map's left edge.
// Position p lies at x = (p - origin) / scale.
#pragma once

#include <cstdint>

namespace kelvora::map {

// Layout of the map, pixels from its top.
inline constexpr int kRowThickness = 14; // target line, each track and every segment
inline constexpr int kGCTrackTop = 5;
inline constexpr int kCXTrackTop = 20;
inline constexpr int kForwardTop = 35;  // forward match glyphs
inline constexpr int kTargetTop = 45;   // target line
inline constexpr int kBackwardTop = 54; // backward match glyphs
inline constexpr int kAmpliconFirstTop = 69;
inline constexpr int kAmpliconSpacer = 10; // row n (from 1) lies at 69 + 10 n
inline constexpr int kBaseFontSize = 12;   // pixel size of the bases on the target line

// A target selection: 0-based start, length in bases (0 = none).
struct Selection {
    long long start = 0;
    long long length = 0;
    bool operator==(const Selection&) const = default;
};

struct Viewport {
    long long length = 0;  // N, target length
    double width = 0;      // map width in pixels
    double scale = 1;      // target positions per pixel
    double origin = 1;     // position drawn at the left edge (a whole number, 0 or more)
    double scaleMin = 0.1; // one base per character cell: 1 / character width

    // Nothing is zoomed or drawn for an empty target or a map without width.
    bool drawable() const noexcept { return length > 0 && width > 0 && scale > 0; }
    // The whole target in view: N / W (0 when not drawable).
    double scaleMax() const noexcept { return width > 0 ? static_cast<double>(length) / width : 0; }
    // trunc(W x s) positions in view.
    long long visibleCount() const noexcept;
    // The first position past the view: trunc(s x W + o + 1).
    long long visibleEnd() const noexcept;
    double xOf(double position) const noexcept { return (position - origin) / scale; }
    // trunc(o + s x x): the position under pixel x.
    long long positionAt(double x) const noexcept;
    bool atBaseScale() const noexcept { return scale <= scaleMin; }
    bool canZoomIn() const noexcept { return drawable() && scale > scaleMin; }
    bool canZoomOut() const noexcept { return drawable() && scale < scaleMax(); }
    bool operator==(const Viewport&) const = default;
};

// The zoom steps: 1 in, -1 out, 2 bases, -2 whole target, 0 redraw only.
// With a selection (length > 0) modes 1 and -1 centre the view on it.
// Returns the viewport unchanged when it is not drawable.
Viewport Zoom(const Viewport& view, int mode, Selection selection = {});
// The restore button: scale N / W, origin 1.
Viewport Restore(const Viewport& view);
// A new width (resize): the scale stays within the new bounds, the origin is clamped.
Viewport Resized(const Viewport& view, double width);
// A new target length: whole target in view.
Viewport ForTarget(const Viewport& view, long long length);
// Ctrl+wheel: zoom by 2^(-steps) (steps > 0 zooms in) keeping the position
// under pixel x in place; scale kept within its bounds, origin clamped.
Viewport ZoomAbout(const Viewport& view, double steps, double x);

// The horizontal scroll bar: range 0..maximum, value = origin, page = positions in view.
struct ScrollRange {
    long long maximum = 0;
    long long value = 0;
    long long pageStep = 1;
    long long singleStep = 1;
};
ScrollRange ScrollRangeOf(const Viewport& view);
// The origin set to a value clamped to 0..max(0, N - positions in view).
Viewport ScrollTo(const Viewport& view, long long origin);
// The horizontal wheel: trunc(d^2 x s) positions in the direction of d.
long long WheelScrollStep(double delta, double scale);

enum class ScrollKey { Left, Right, PageLeft, PageRight, Home, End };
// Arrows move a tenth of the view (at least one base), pages a whole view.
Viewport ScrollByKey(const Viewport& view, ScrollKey key);

// Round spacing in bases of ruler ticks or a scale bar at this scale: the
// smallest 1, 2 or 5 x 10^k that is at least minPixels wide.
long long RulerStep(double scale, double minPixels = 80);

} // namespace kelvora::map
