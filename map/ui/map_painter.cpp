/*
 * Draws a MapScene's display lists onto a QPainter and holds all of the map's colours, opacities
 * and fonts. PaintMapScene draws in layers: case runs and the selection bar on the target line,
 * then the composition tracks and their labels, then match triangles, then the base letters, then
 * amplicon bars. Match triangles come either from a process-wide cache of small pre-drawn images
 * or from direct polygons, depending on the paint device. PaintRuler, PaintScaleBar and
 * PaintLegend draw the widgets around the map and read only the viewport.
 */
#include "map/ui/map_painter.h"

#include "core/nucleotides.h"
#include "ui_support/keyed_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <unordered_map>

namespace kelvora::gui {

namespace {

const QColor kUpperRun(0x6E, 0xB0, 0xF0);
const QColor kLowerRun(0xFF, 0x45, 0x78);
const QColor kSelectionBar(0, 0, 60);
const QColor kTrackColors[3] = {QColor(100, 200, 110), QColor(240, 200, 0), QColor(210, 55, 55)};
const QColor kBarNormal(0x0D, 0x3C, 0xFE);
const QColor kBarHovered(0xFF, 0xFF, 0x90);
const QColor kBarSelected(0xD9, 0x4B, 0xFF);
const QColor kNoFamily(0x80, 0x80, 0x80);

// Sets the alpha from a percentage, so 50 gives an alpha of 0.5; the RGB channels are unchanged.
QColor withOpacity(QColor c, int percent) {
    c.setAlphaF(static_cast<float>(percent) / 100.0f);
    return c;
}

// Draws one horizontal band kRowThickness tall as a single flat-capped line through the band's
// middle. Empty or reversed spans draw nothing.
void strokeRow(QPainter& p, double top, double x0, double x1, const QColor& colour, int opacity) {
    if (x1 <= x0) return;
    QPen pen(withOpacity(colour, opacity), map::kRowThickness, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    // A pen is centred on its line, so the line sits half a thickness below top to fill exactly
    // top to top + kRowThickness.
    const double y = top + map::kRowThickness / 2.0;
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

void drawOutline(QPainter& p, const map::Box& b, const QColor& highlight) {
    p.setPen(QPen(highlight, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(b.left - 1, b.top - 1, b.right - b.left + 2, b.bottom - b.top + 2));
}

// Draws a match triangle with its group origin moved by (-dx, -dy).
void drawGlyph(QPainter& p, const map::MatchGlyph& g, RGB fillRgb, double dx, double dy) {
    QColor border = Qt::black;
    // A negative pulse keeps the black border; otherwise pulse indexes FireLUT for the border
    // colour.
    if (g.pulse >= 0) {
        const RGB c = FireLUT()[static_cast<std::size_t>(g.pulse)];
        border = QColor(c.r, c.g, c.b);
    }
    // Fill opacity in percent: selected strong 100, selected weak 20, unselected strong 70,
    // unselected weak 10.
    const int fillOpacity = g.selected ? (g.strong ? 100 : 20) : (g.strong ? 70 : 10);
    QPen pen(withOpacity(border, g.selected ? 100 : 80), g.selected ? 2 : 1);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(withOpacity(QColor(fillRgb.r, fillRgb.g, fillRgb.b), fillOpacity));
    const QPointF pts[3] = {
        {g.px[0] - dx, g.py[0] - dy}, {g.px[1] - dx, g.py[1] - dy}, {g.px[2] - dx, g.py[2] - dy}};
    p.drawPolygon(pts, 3);
}

constexpr int kSpriteMargin = 3;

// Returns a cached image of the glyph, drawn with its integer origin moved to kSpriteMargin. The
// returned reference is valid only until the next call, because a full cache is cleared before the
// new image is inserted.
const QImage& glyphSprite(const map::MatchGlyph& g, RGB fill) {
    static std::unordered_map<std::uint64_t, QImage> cache;
    // Everything that changes the glyph's pixels: direction, scale, strength,
    // selection, fill colour, border colour, and the fractional part of its origin.
    const auto frac = [](double v) {
        // Quantises the sub-pixel part to eighths in 4 bits: 12.3 gives 0.3 × 8 = 2.4, rounded to
        // 2; 12.95 gives 7.6, rounded to 8.
        return static_cast<std::uint64_t>(std::lround((v - std::floor(v)) * 8)) & 15;
    };
    // Bit layout: flags in bits 0–3, the fractional left in 4–7, the fractional top in 8–11, pulse
    // + 1 from bit 12 (so no pulse, -1, becomes 0), and the fill's red, green and blue at bits 24,
    // 32 and 40.
    const std::uint64_t key =
        (g.forward ? 1ULL : 0) | (g.hovered ? 2ULL : 0) | (g.strong ? 4ULL : 0) | (g.selected ? 8ULL : 0) |
        (frac(g.left) << 4) | (frac(g.top) << 8) | (static_cast<std::uint64_t>(g.pulse + 1) << 12) |
        (static_cast<std::uint64_t>(fill.r) << 24) | (static_cast<std::uint64_t>(fill.g) << 32) |
        (static_cast<std::uint64_t>(fill.b) << 40);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The cache is dropped whole rather than trimmed once it passes 4096 entries.
    if (cache.size() > 4096) cache.clear();
    QImage img(10 + 2 * kSpriteMargin + 2, 15 + 2 * kSpriteMargin + 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter sp(&img);
        sp.setRenderHint(QPainter::Antialiasing, true);
        // Subtracting floor(left) − margin keeps only the fraction: left 40.25 with margin 3 gives
        // dx 37, so x 40.25 lands at 3.25 inside the image. Drawing the image at 37 puts it back
        // at 40.25.
        drawGlyph(sp, g, fill, std::floor(g.left) - kSpriteMargin, std::floor(g.top) - kSpriteMargin);
    }
    return cache.emplace(key, std::move(img)).first->second;
}

} // namespace

QFont MapBaseFont() {
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(map::kBaseFontSize);
    return f;
}

// Average advance of eight base letters, measured once and cached for the process. If the metrics
// report zero, 7 pixels is used.
double MapBaseFontWidth() {
    static const double w = [] {
        const double v = QFontMetricsF(MapBaseFont()).horizontalAdvance(QStringLiteral("ACGTacgt")) / 8.0;
        return v > 0 ? v : 7.0;
    }();
    return w;
}

void PaintMapScene(QPainter& p, map::MapScene& scene, const MapPaintOptions& options) {
    const map::Viewport& view = scene.viewport();
    // Nothing is painted until the viewport reports itself drawable. The painter state is saved
    // here and restored at the end, so callers keep their own settings.
    if (!view.drawable()) return;
    p.save();
    // Rows and bars are drawn without antialiasing so that their edges stay on whole pixels. Only
    // the triangles turn it on.
    p.setRenderHint(QPainter::Antialiasing, false);

    // Target line: case runs, bases at the base scale, selection bar.
    const map::TargetLineList& line = scene.targetLine();
    for (const map::Segment& s : line.runs)
        strokeRow(p, map::kTargetTop, s.x0, s.x1, s.cls ? kUpperRun : kLowerRun, 50);
    if (line.selection)
        strokeRow(p, map::kTargetTop, line.selection->x0, line.selection->x1, kSelectionBar, 30);

    // Composition tracks.
    for (const map::Segment& s : scene.gcTrack())
        strokeRow(p, map::kGCTrackTop, s.x0, s.x1, kTrackColors[s.cls], 50);
    for (const map::Segment& s : scene.complexityTrack())
        strokeRow(p, map::kCXTrackTop, s.x0, s.x1, kTrackColors[s.cls], 50);
    // Labels are drawn only when at least one track has segments, and then both labels are drawn.
    if (!scene.gcTrack().empty() || !scene.complexityTrack().empty()) {
        // Each track names what it shows, at its left end.
        QFont f = p.font();
        f.setPixelSize(9);
        p.setFont(f);
        const QFontMetricsF fm(f);
        const std::pair<int, const char*> labels[] = {{map::kGCTrackTop, "TMapTrackGC"},
                                                      {map::kCXTrackTop, "TMapTrackComplexity"}};
        for (const auto& [top, key] : labels) {
            const QString label = Tx(key);
            // A translucent white box 6 pixels wider than the text, inset one pixel inside the
            // track row, keeps the label readable over the coloured band.
            const QRectF box(2, top + 1, fm.horizontalAdvance(label) + 6, map::kRowThickness - 2);
            p.fillRect(box, QColor(255, 255, 255, 200));
            p.setPen(QColor(50, 50, 50));
            p.drawText(box, Qt::AlignCenter, label);
        }
    }

    const map::ItemRef selected = scene.selectedItem();
    if (selected.isTargetRow()) drawOutline(p, scene.boxOf(selected), options.highlight);

    // Matches. On a plain raster device each look of a glyph is drawn once
    // into a small image and then copied: the pixels are the same (the glyph's
    // fractional offset within its pixel is the same for every copy).
    const auto& colors = scene.run().matchColors;
    // Sprites are used only when one logical pixel is one device pixel, the transform is at most a
    // translation, and the caller has not asked for vector output. Under scaling, rotation or SVG
    // and print output, copied images would not match the directly drawn shape.
    const bool sprites = p.device() && p.device()->devicePixelRatioF() == 1.0 &&
                         p.transform().type() <= QTransform::TxTranslate && !options.vectorOnly;
    for (const map::MatchGlyph& g : scene.visibleMatches()) {
        RGB fillRgb{0x80, 0x80, 0x80};
        // Matches without an entry in matchColors keep the neutral grey fill.
        if (g.match < static_cast<int>(colors.size())) fillRgb = colors[static_cast<std::size_t>(g.match)];
        if (sprites) {
            const QImage& sprite = glyphSprite(g, fillRgb);
            p.drawImage(QPointF(std::floor(g.left) - kSpriteMargin, std::floor(g.top) - kSpriteMargin),
                        sprite);
        } else {
            // Antialiasing is switched on just for the polygon and off again, so that the bars
            // drawn later keep crisp edges.
            p.setRenderHint(QPainter::Antialiasing, true);
            drawGlyph(p, g, fillRgb, 0, 0);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        if (g.selected) drawOutline(p, scene.boxOf({map::ItemKind::Match, g.match}), options.highlight);
    }

    // The bases at the base scale, drawn over the match glyphs that reach
    // into the target line, so that no letter is cut.
    if (!line.texts.empty()) {
        p.setFont(MapBaseFont());
        p.setPen(Qt::black);
        // Centres the pixel font vertically in the target row: the baseline sits half the spare
        // height above the row's bottom.
        const double baseline =
            map::kTargetTop + map::kRowThickness - (map::kRowThickness - map::kBaseFontSize) / 2.0;
        // Pixels per base. When this equals the font's character width, for example scale 1/7 with
        // a 7-pixel font, a whole run is drawn as one string. Otherwise each letter is placed at
        // its own cell.
        const double cell = 1.0 / view.scale;
        const std::string& text = scene.target().text;
        for (const map::BaseText& t : line.texts) {
            // t.first is 1-based, so the run starts at t.first − 1 in the text.
            const QString s = QString::fromLatin1(text.data() + t.first - 1, static_cast<qsizetype>(t.count));
            if (std::abs(cell - MapBaseFontWidth()) < 0.01) {
                p.drawText(QPointF(t.x, baseline), s);
            } else {
                for (qsizetype i = 0; i < s.size(); ++i)
                    p.drawText(QPointF(t.x + static_cast<double>(i) * cell, baseline), QString(s[i]));
            }
        }
    }

    // Amplicon bars.
    const auto bars = options.allRows ? scene.allAmplicons() : scene.visibleAmplicons();
    for (const map::AmpliconBar& b : bars) {
        const QColor c = b.selected ? kBarSelected : b.hovered ? kBarHovered : kBarNormal;
        p.setPen(QPen(c, b.lineWidth, Qt::SolidLine, Qt::FlatCap));
        const auto stroke = [&](double from, double to) {
            // Bars are clipped to 10 pixels beyond each edge of the view, which keeps very large
            // coordinates away from the painter. A bar that survives is at least one pixel long.
            const double x0 = std::max(from, -10.0);
            const double x1 = std::min(to, view.width + 10);
            if (x1 >= x0) p.drawLine(QPointF(x0, b.y), QPointF(std::max(x1, x0 + 1), b.y));
        };
        stroke(b.x0, b.x1);
        if (b.wraps) stroke(b.wrapX0, b.wrapX1); // across the origin of a circular target
        // Outlines are skipped for the all-rows export; a bar that wraps gets a second outline
        // around its wrapped piece.
        if (b.selected && !options.allRows) {
            const map::ItemRef item{map::ItemKind::Amplicon, b.amplicon};
            drawOutline(p, scene.boxOf(item), options.highlight);
            if (const auto wrap = scene.wrapBoxOf(item)) drawOutline(p, *wrap, options.highlight);
        }
    }
    p.restore();
}

void PaintRuler(QPainter& p, const map::Viewport& view, double height) {
    if (!view.drawable()) return;
    p.save();
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(90, 90, 90));
    // Minor ticks come every fifth of the major step, and never less than 1. The first tick is the
    // first multiple of minor strictly after origin: origin 123.4 with minor 20 gives (6 + 1) × 20
    // = 140.
    const long long step = map::RulerStep(view.scale);
    const long long minor = std::max(1LL, step / 5);
    const long long first = (static_cast<long long>(view.origin) / minor + 1) * minor;
    // Ticks stop at the visible end or at length + 1, whichever comes first.
    const long long end = std::min(view.visibleEnd(), view.length + 1);
    for (long long pos = first; pos <= end; pos += minor) {
        // Rounding and adding 0.5 centres the one-pixel line on a pixel, so that it is not blurred
        // across two.
        const double x = std::round(view.xOf(static_cast<double>(pos))) + 0.5;
        const bool major = pos % step == 0;
        p.drawLine(QPointF(x, height), QPointF(x, height - (major ? 6 : 3)));
        if (major) p.drawText(QPointF(x + 2, height - 6), QString::number(pos));
    }
    p.drawLine(QPointF(0, height - 0.5), QPointF(view.width, height - 0.5));
    p.restore();
}

void PaintScaleBar(QPainter& p, const map::Viewport& view, double x, double y) {
    if (!view.drawable()) return;
    const long long step = map::RulerStep(view.scale, 100);
    // Bar length in pixels is bases divided by bases per pixel: a step of 500 at scale 5 gives 100
    // pixels.
    const double w = static_cast<double>(step) / view.scale;
    p.save();
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x, y), QPointF(x + w, y));
    p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
    p.drawLine(QPointF(x + w, y - 4), QPointF(x + w, y + 4));
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QPointF(x + w + 6, y + 4), QString::number(step) + QStringLiteral(" bp"));
    p.restore();
}

// Lays out each key as a 10 × 8 swatch at half opacity, with its label 13 pixels to the right and
// a 10-pixel gap before the next key. The returned width includes that final gap.
double PaintLegend(QPainter& p, double x, double y) {
    struct Key {
        QColor colour;
        const char* label;
    };
    static const Key keys[] = {{kUpperRun, "TMapLegendUpper"},
                               {kLowerRun, "TMapLegendLower"},
                               {kTrackColors[0], "TMapLegendGood"},
                               {kTrackColors[1], "TMapLegendBorderline"},
                               {kTrackColors[2], "TMapLegendPoor"}};
    p.save();
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    const QFontMetricsF fm(f);
    double cx = x;
    for (const Key& k : keys) {
        p.fillRect(QRectF(cx, y - 8, 10, 8), withOpacity(k.colour, 50));
        p.setPen(QColor(60, 60, 60));
        const QString label = Tx(k.label);
        p.drawText(QPointF(cx + 13, y), label);
        cx += 13 + fm.horizontalAdvance(label) + 10;
    }
    p.restore();
    return cx - x;
}

} // namespace kelvora::gui
