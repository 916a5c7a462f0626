/*
 * Draws one row per record of a genome run and maps pointer positions back to amplicons. setRun
 * turns the run's matches and amplicons into inclusive per-record spans and sizes the widget.
 * rebin runs after setRun and on every resize. It counts marks per pixel column for records with
 * more marks than the one-by-one threshold, and keeps the largest count over all records so a
 * count shades the same in every row. paintEvent draws those shaded bins or individual translucent
 * spans, then a frame around the current amplicon. ampliconAt, toolTipAt and the mouse handlers
 * read the same spans and geometry, so hit tests follow what was drawn.
 */
#include "app/genome/genome_overview_view.h"

#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace kelvora::gui {

namespace {

// Within a row: the amplicons, the bar, then the matches.
constexpr int kAmpliconOffset = 3, kMarkHeight = 8, kBarOffset = 12, kBarHeight = 4, kMatchOffset = 17;

// Interpolates each RGB channel linearly from light to dark: level 1 gives light, level `levels`
// gives dark, and level 4 of 8 lies 3/7 of the way (t = 3/7). With a single level the result is
// dark. Alpha is not carried over, so the colour is opaque.
QColor shade(QColor light, QColor dark, int level, int levels = 8) {
    const double t = levels > 1 ? static_cast<double>(level - 1) / (levels - 1) : 1;
    return QColor::fromRgbF(static_cast<float>(light.redF() + (dark.redF() - light.redF()) * t),
                            static_cast<float>(light.greenF() + (dark.greenF() - light.greenF()) * t),
                            static_cast<float>(light.blueF() + (dark.blueF() - light.blueF()) * t));
}

// Endpoints of the density shading for amplicons and for matches; the dark colour is also the
// solid colour of marks drawn one by one.
const QColor kAmpliconLight(0xf6, 0xc8, 0x8f), kAmpliconDark(0xb3, 0x3c, 0x00);
const QColor kMatchLight(0xa9, 0xc8, 0xee), kMatchDark(0x0b, 0x3d, 0x91);

} // namespace

// Mouse tracking delivers move events without a pressed button, so the cursor can change over
// amplicons. The Base role with auto fill paints the background before paintEvent runs.
GenomeOverviewView::GenomeOverviewView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GenomeOverviewView"));
    setAccessibleName(Tx("TGenomeOverviewName"));
    setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// Rebuilds every per-record mark list from scratch and clears the highlight, since amplicon
// indexes from an earlier run no longer apply. Spans are inclusive: a match at start 100 with
// length 20 becomes {100, 119}, and an amplicon with start 100 and end 250 (one past its last
// base) becomes {100, 249}.
void GenomeOverviewView::setRun(std::shared_ptr<const GenomeRun> run) {
    run_ = std::move(run);
    current_ = -1;
    records_.clear();
    // The longest record sets the horizontal scale; starting at 1 keeps it non-zero with no run or
    // only empty records.
    geometry_.longest = 1;
    if (run_) {
        const GenomePcrResult& r = run_->result;
        records_.resize(r.records.size());
        for (std::size_t i = 0; i < r.records.size(); ++i) {
            geometry_.longest = std::max(geometry_.longest, r.records[i].length);
            for (const auto& m : r.records[i].matches)
                records_[i].matchSpans.push_back({m.start, m.start + m.length - 1});
        }
        for (std::size_t a = 0; a < r.amplicons.size(); ++a) {
            // Amplicons are grouped under their record, and the run-wide index kept beside each
            // span lets ampliconAt turn a span found in a row back into that index.
            RecordMarks& marks = records_[r.amplicons[a].record];
            marks.amplicons.push_back(a);
            marks.ampliconSpans.push_back({r.amplicons[a].start, r.amplicons[a].end - 1});
        }
    }
    // The minimum height fits every row, so the enclosing scroll area scrolls instead of squeezing
    // rows; updateGeometry tells the layout that the size hint changed.
    setMinimumHeight(geometry_.height(records_.size()));
    updateGeometry();
    // Must follow the span rebuild, because binning reads the new spans.
    rebin();
    update();
}

void GenomeOverviewView::setCurrentAmplicon(std::ptrdiff_t amplicon) {
    current_ = amplicon;
    update();
}

// Amplicons and matches are judged separately, so one record can draw its amplicons as spans and
// its matches as bins.
bool GenomeOverviewView::ampliconsAsDensity(std::size_t record) const {
    return records_[record].ampliconSpans.size() > map::kMarksDrawnOneByOne;
}
bool GenomeOverviewView::matchesAsDensity(std::size_t record) const {
    return records_[record].matchSpans.size() > map::kMarksDrawnOneByOne;
}

// Stores the current width in the geometry before binning, because bins are per pixel column and
// their number depends on it. Records under the threshold get empty bin vectors.
void GenomeOverviewView::rebin() {
    geometry_.width = width();
    // Reset because counts taken at an earlier width no longer apply.
    largestAmpliconBin_ = largestMatchBin_ = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        RecordMarks& m = records_[i];
        m.ampliconBins =
            ampliconsAsDensity(i) ? map::BinSpans(m.ampliconSpans, geometry_) : std::vector<std::uint32_t>();
        m.matchBins =
            matchesAsDensity(i) ? map::BinSpans(m.matchSpans, geometry_) : std::vector<std::uint32_t>();
        for (auto c : m.ampliconBins)
            largestAmpliconBin_ = std::max(largestAmpliconBin_, c);
        for (auto c : m.matchBins)
            largestMatchBin_ = std::max(largestMatchBin_, c);
    }
}

int GenomeOverviewView::ampliconTop(std::size_t record) const {
    return geometry_.rowTop(record) + kAmpliconOffset;
}
int GenomeOverviewView::matchTop(std::size_t record) const {
    return geometry_.rowTop(record) + kMatchOffset;
}

// The preferred width is a fixed 900 pixels; the height grows with the record count.
QSize GenomeOverviewView::sizeHint() const {
    return {900, geometry_.height(records_.size())};
}

// A new width moves marks into different columns, so the bins are recomputed on every resize.
void GenomeOverviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebin();
}

// Without a run, shows only a placeholder message. Otherwise each row gets an elided label and a
// grey bar, then amplicons above and matches below. The current amplicon's frame is drawn last, on
// top of everything.
void GenomeOverviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!run_) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   Tx("TGenomeOverviewNoRun"));
        return;
    }
    const GenomePcrResult& r = run_->result;
    const QFontMetrics fm = fontMetrics();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const int top = geometry_.rowTop(i);
        // Middle elision keeps both the start of the name and the size text at the end visible in
        // a narrow label column.
        const QString label =
            toQ(r.records[i].name) + QStringLiteral("  ") + toQ(map::GenomeSizeText(r.records[i].length));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(4, top, geometry_.labelWidth - 10, geometry_.rowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(label, Qt::ElideMiddle, geometry_.labelWidth - 10));
        const double x0 = geometry_.barLeft();
        // Ends the bar at xOf(length + 1), the same end-plus-one convention the spans use with
        // xOf(last + 1); the max keeps it at least one pixel wide.
        const double x1 = std::max(x0 + 1, geometry_.xOf(r.records[i].length + 1));
        p.fillRect(QRectF(x0, top + kBarOffset, x1 - x0, kBarHeight), QColor(0x9a, 0x9a, 0x9a));

        const RecordMarks& m = records_[i];
        // Each non-empty bin fills a one-pixel column at barLeft plus its index. Its shade comes
        // from its count against the largest bin of the same kind over all records. Empty bins are
        // left unpainted.
        auto drawBins = [&](const std::vector<std::uint32_t>& bins, std::uint32_t largest, int y,
                            QColor light, QColor dark) {
            for (std::size_t c = 0; c < bins.size(); ++c)
                if (bins[c] > 0)
                    p.fillRect(QRect(geometry_.barLeft() + static_cast<int>(c), y, 1, kMarkHeight),
                               shade(light, dark, map::DensityLevel(bins[c], largest)));
        };
        // Marks drawn one by one are translucent with solid ends, so that
        // overlapping amplicons stay apart and darken where they pile up.
        auto drawSpans = [&](const std::vector<map::Span>& spans, int y, QColor colour) {
            QColor fill = colour;
            // Fill alpha of 70 out of 255, so roughly four overlapping marks approach the solid
            // colour.
            fill.setAlpha(70);
            for (const auto& [first, last] : spans) {
                const double a = geometry_.xOf(first);
                // A span is at least 2 pixels wide, so even a single base shows its two solid
                // 1.5-pixel ends.
                const double b = std::max(a + 2, geometry_.xOf(last + 1));
                p.fillRect(QRectF(a, y, b - a, kMarkHeight), fill);
                p.fillRect(QRectF(a, y, 1.5, kMarkHeight), colour);
                p.fillRect(QRectF(b - 1.5, y, 1.5, kMarkHeight), colour);
            }
        };
        // Density or one by one is chosen per record and per kind, matching the bins rebin built.
        if (ampliconsAsDensity(i))
            drawBins(m.ampliconBins, largestAmpliconBin_, ampliconTop(i), kAmpliconLight, kAmpliconDark);
        else
            drawSpans(m.ampliconSpans, ampliconTop(i), kAmpliconDark);
        if (matchesAsDensity(i))
            drawBins(m.matchBins, largestMatchBin_, matchTop(i), kMatchLight, kMatchDark);
        else
            drawSpans(m.matchSpans, matchTop(i), kMatchDark);
    }
    // A frame is drawn only for an index inside this run's amplicons. It sits 2 pixels outside the
    // mark on every side and is at least 3 pixels wide, so a tiny amplicon stays visible.
    if (current_ >= 0 && static_cast<std::size_t>(current_) < r.amplicons.size()) {
        const GenomeAmplicon& a = r.amplicons[static_cast<std::size_t>(current_)];
        const double x = geometry_.xOf(a.start);
        const double w = std::max(3.0, geometry_.xOf(a.end) - x);
        p.setPen(QPen(QColor(0xd0, 0x00, 0x20), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x - 2, ampliconTop(a.record) - 2, w + 4, kMarkHeight + 4));
    }
}

// Returns -1 outside the rows or over the label column. SpanNear gives an index into the row's own
// span list, which is mapped through amplicons to the run-wide index.
std::ptrdiff_t GenomeOverviewView::ampliconAt(const QPoint& point) const {
    const int row = geometry_.rowAt(point.y(), records_.size());
    if (row < 0 || point.x() < geometry_.barLeft()) return -1;
    const RecordMarks& m = records_[static_cast<std::size_t>(row)];
    const std::ptrdiff_t near =
        map::SpanNear(m.ampliconSpans, point.x() + 0.5, geometry_); // the pixel's centre
    return near < 0 ? -1 : static_cast<std::ptrdiff_t>(m.amplicons[static_cast<std::size_t>(near)]);
}

// Expects a run and an index inside its amplicons. Returns the middle of the mark's extent, at
// least one pixel wide, at half the mark height; x0 = 100.0 and x1 = 104.0 give x = 102.
QPoint GenomeOverviewView::ampliconPoint(std::size_t amplicon) const {
    const GenomeAmplicon& a = run_->result.amplicons[amplicon];
    const double x0 = geometry_.xOf(a.start), x1 = std::max(x0 + 1, geometry_.xOf(a.end));
    return {static_cast<int>((x0 + x1) / 2), ampliconTop(a.record) + kMarkHeight / 2};
}

// Builds the tip in stages. It returns nothing without a run or off the rows, and only the record
// line over the label area. Over the bar it adds the base position, the amplicon and match counts
// in the pixel column, and the primers and coordinates of a nearby amplicon.
QString GenomeOverviewView::toolTipAt(const QPoint& point) const {
    if (!run_) return {};
    const int row = geometry_.rowAt(point.y(), records_.size());
    if (row < 0) return {};
    const GenomePcrResult& r = run_->result;
    const GenomeRecordResult& record = r.records[static_cast<std::size_t>(row)];
    QString tip =
        Tx("TGenomeTipRecord", {{QStringLiteral("\\1\\"), toQ(record.name)},
                                {QStringLiteral("\\2\\"), toQ(map::GenomeSizeText(record.length))}});
    if (point.x() < geometry_.barLeft()) return tip;
    const long long position = geometry_.positionAt(point.x(), record.length);
    tip += QStringLiteral("\n") +
           Tx("TGenomeTipPosition", {{QStringLiteral("\\1\\"), QString::number(position)}});
    // Counts of the pixel column under the pointer.
    const RecordMarks& m = records_[static_cast<std::size_t>(row)];
    // Clamps into the bar so that a pointer right of its end counts the last column.
    const int column = std::clamp(point.x() - geometry_.barLeft(), 0, geometry_.barWidth() - 1);
    // Scans the spans themselves, so counts are the same whether the row is drawn as spans or as
    // bins, at a cost linear in the row's marks.
    auto countAt = [&](const std::vector<map::Span>& spans) {
        long long n = 0;
        for (const auto& [first, last] : spans)
            if (geometry_.column(first) <= column && column <= geometry_.column(last)) ++n;
        return n;
    };
    tip += QStringLiteral("\n") +
           Tx("TGenomeTipCounts", {{QStringLiteral("\\1\\"), QString::number(countAt(m.ampliconSpans))},
                                   {QStringLiteral("\\2\\"), QString::number(countAt(m.matchSpans))}});
    const std::ptrdiff_t a = ampliconAt(point);
    if (a >= 0) {
        const GenomeAmplicon& amp = r.amplicons[static_cast<std::size_t>(a)];
        tip += QStringLiteral("\n") +
               Tx("TGenomeTipAmplicon",
                  {{QStringLiteral("\\1\\"), toQ(r.primerIds[static_cast<std::size_t>(amp.forward)])},
                   {QStringLiteral("\\2\\"), toQ(r.primerIds[static_cast<std::size_t>(amp.reverse)])},
                   {QStringLiteral("\\3\\"), QString::number(amp.start)},
                   {QStringLiteral("\\4\\"), QString::number(amp.end - 1)},
                   {QStringLiteral("\\5\\"), QString::number(amp.size())}});
    }
    return tip;
}

void GenomeOverviewView::mouseMoveEvent(QMouseEvent* event) {
    // The cursor shows whether a left click here would pick an amplicon; the base handler still
    // runs.
    setCursor(ampliconAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void GenomeOverviewView::mousePressEvent(QMouseEvent* event) {
    // Only left presses on an amplicon select. The highlight is set before the signal, so
    // receivers see the view already showing it.
    const std::ptrdiff_t a = event->button() == Qt::LeftButton ? ampliconAt(event->position().toPoint()) : -1;
    if (a >= 0) {
        setCurrentAmplicon(a);
        emit ampliconClicked(static_cast<std::size_t>(a));
    }
    QWidget::mousePressEvent(event);
}

// The tip text depends on the pointer position, so it is built for each ToolTip event. An empty
// text hides any visible tip, and the event counts as handled either way.
bool GenomeOverviewView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace kelvora::gui
