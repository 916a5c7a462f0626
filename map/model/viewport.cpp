/*
 * Computes the map's horizontal view as plain values: each function takes a Viewport and returns a
 * changed copy. Zoom, Restore, Resized, ForTarget and ZoomAbout change scale and origin and keep
 * them within their bounds. ScrollRangeOf, ScrollTo and ScrollByKey map the origin onto a scroll
 * range of 0 to N minus the positions in view. RulerStep picks a round tick spacing for the
 * current scale.
 */
#include "map/model/viewport.h"

#include <algorithm>
#include <cmath>

namespace kelvora::map {

namespace {

double trunc(double v) {
    return std::trunc(v);
}

// The largest useful origin: the last positions fill the view.
double maxOrigin(const Viewport& v) {
    // Example: N 1000, width 200 and scale 2 give 1000 - 400 = 600; when the view holds more than
    // N positions the result is 0.
    return std::max(0.0, trunc(static_cast<double>(v.length) - v.width * v.scale));
}

Viewport clampOrigin(Viewport v) {
    // The origin is truncated first and then clamped to 0..maxOrigin.
    v.origin = std::clamp(trunc(v.origin), 0.0, maxOrigin(v));
    return v;
}

} // namespace

long long Viewport::visibleCount() const noexcept {
    // A map without width reports 0, so the scroll range then covers the whole target. The cast
    // truncates: 200 px at scale 2.5 gives 500.
    return width > 0 ? static_cast<long long>(width * scale) : 0;
}

long long Viewport::visibleEnd() const noexcept {
    // Example: origin 1, scale 2 and width 200 give 402.
    return static_cast<long long>(scale * width + origin + 1);
}

long long Viewport::positionAt(double x) const noexcept {
    return static_cast<long long>(origin + scale * x);
}

Viewport Zoom(const Viewport& view, int mode, Selection selection) {
    if (!view.drawable()) return view;
    Viewport v = view;
    const double n = static_cast<double>(v.length);
    const double w = v.width;
    // Centre of the selection: its 0-based start plus half its length, truncated, so start 100 and
    // length 51 give 125.
    const double c =
        trunc(static_cast<double>(selection.start) + static_cast<double>(selection.length) * 0.5);
    const bool selected = selection.length > 0;
    switch (mode) {
    case 1:
    case -1:
        if (mode == 1) {
            // Without a selection the centre is kept while the scale is not held at scaleMin:
            // origin 101, width 200 and scale 2 become scale 1 and origin 201, and the centre
            // stays at 301.
            v.scale = std::max(v.scale * 0.5, v.scaleMin);
            v.origin = selected ? trunc(c - w / 2 * v.scale) : trunc(v.origin + w * v.scale / 2);
        } else {
            v.scale = std::min(v.scaleMax(), v.scale * 2);
            v.origin = selected ? trunc(c - w / 2 * v.scale) : trunc(v.origin - w * v.scale / 2);
        }
        // The origin is raised to 1 and then capped so the view ends at N; the cap is applied
        // last, so it wins when the two conflict.
        v.origin = trunc(std::max(1.0, v.origin));
        v.origin = trunc(std::min(n - w * v.scale, v.origin));
        // A short target at the base scale is narrower than the view: start it at the left edge.
        v.origin = std::max(0.0, v.origin);
        break;
    case 2: {
        const double o =
            trunc(std::min(trunc(n - v.scaleMin * w), std::max(1.0, v.origin + w * v.scale * 0.5)));
        v.origin = std::max(1.0, o);
        v.scale = v.scaleMin;
        break;
    }
    case -2:
        // Same result as Restore: the whole target in view from position 1.
        v.scale = n / w;
        v.origin = 1;
        break;
    default:
        break;
    }
    return v;
}

Viewport Restore(const Viewport& view) {
    if (view.length <= 0 || view.width <= 0) return view;
    Viewport v = view;
    v.scale = static_cast<double>(v.length) / v.width;
    v.origin = 1;
    return v;
}

Viewport Resized(const Viewport& view, double width) {
    Viewport v = view;
    v.width = width;
    if (!(v.length > 0 && v.width > 0)) return v;
    // A scale that was never set starts with the whole target in view.
    if (v.scale <= 0) v.scale = v.scaleMax();
    // Only an upper bound is applied; it is at least scaleMin, so a target shorter than the view
    // keeps scaleMin.
    v.scale = std::min(v.scale, std::max(v.scaleMax(), v.scaleMin));
    if (v.origin > maxOrigin(v)) v.origin = maxOrigin(v);
    return v;
}

Viewport ForTarget(const Viewport& view, long long length) {
    Viewport v = view;
    v.length = length;
    v.origin = 1;
    v.scale = (length > 0 && v.width > 0) ? static_cast<double>(length) / v.width : 1;
    return v;
}

Viewport ZoomAbout(const Viewport& view, double steps, double x) {
    if (!view.drawable()) return view;
    Viewport v = view;
    // The position under pixel x, kept fixed: origin 1, scale 4 and x 100 give 401; one step
    // halves the scale to 2 and moves the origin to 201.
    const double anchor = v.origin + v.scale * x;
    // scaleMax falls below scaleMin on short targets, so the bounds are put in order; std::clamp
    // requires lo <= hi.
    const double lo = std::min(v.scaleMin, v.scaleMax());
    v.scale = std::clamp(v.scale * std::pow(2.0, -steps), lo, std::max(v.scaleMin, v.scaleMax()));
    v.origin = anchor - v.scale * x;
    return clampOrigin(v);
}

ScrollRange ScrollRangeOf(const Viewport& view) {
    ScrollRange r;
    const long long visible = view.visibleCount();
    r.maximum = std::max(0LL, view.length - visible);
    r.value = std::clamp(static_cast<long long>(view.origin), 0LL, r.maximum);
    r.pageStep = std::max(1LL, visible);
    // Arrow steps are a tenth of the view and at least one base: 500 positions in view give 50.
    r.singleStep = std::max(1LL, visible / 10);
    return r;
}

Viewport ScrollTo(const Viewport& view, long long origin) {
    Viewport v = view;
    const long long maximum = std::max(0LL, view.length - view.visibleCount());
    v.origin = static_cast<double>(std::clamp(origin, 0LL, maximum));
    return v;
}

long long WheelScrollStep(double delta, double scale) {
    // Squaring drops the sign, so it is put back: delta -3 at scale 2 gives -18. Small deltas
    // truncate to 0.
    const auto step = static_cast<long long>(delta * delta * scale);
    return delta < 0 ? -step : step;
}

Viewport ScrollByKey(const Viewport& view, ScrollKey key) {
    const ScrollRange r = ScrollRangeOf(view);
    const auto o = static_cast<long long>(view.origin);
    switch (key) {
    case ScrollKey::Left:
        return ScrollTo(view, o - r.singleStep);
    case ScrollKey::Right:
        return ScrollTo(view, o + r.singleStep);
    case ScrollKey::PageLeft:
        return ScrollTo(view, o - r.pageStep);
    case ScrollKey::PageRight:
        return ScrollTo(view, o + r.pageStep);
    case ScrollKey::Home:
        return ScrollTo(view, 0);
    case ScrollKey::End:
        return ScrollTo(view, r.maximum);
    }
    // Reached only by a value outside the listed keys.
    return view;
}

long long RulerStep(double scale, double minPixels) {
    // Spacing in bases that covers minPixels pixels: scale 3 and 80 pixels need 240, and the
    // search 1, 2, 5, 10, 20, 50, 100, 200, 500 returns 500.
    const double need = std::max(1.0, scale * minPixels);
    long long step = 1;
    for (;;) {
        for (long long m : {1LL, 2LL, 5LL})
            if (static_cast<double>(step * m) >= need) return step * m;
        // Ends the search for very large needs: once 10^12 is passed, 10^13 is returned.
        if (step > 1'000'000'000'000LL) return step;
        step *= 10;
    }
}

} // namespace kelvora::map
