// Export of the map as SVG and PNG, and printing: every amplicon row, a ruler
// on top and a scale bar with the legend below.
#include "map/ui/map_painter.h"
#include "map/ui/sequence_map_view.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace kelvora::gui {

namespace {

// Bands added above and below the map rows: the ruler on top, the scale bar and legend at the
// foot.
constexpr int kRulerHeight = 20;
constexpr int kFooterHeight = 34;

QSize exportSize(const SequenceMapView& view) {
    // Uses the on-screen width, scale and origin; the width is at least 1 pixel.
    const int w = std::max(1, static_cast<int>(view.viewport().width));
    return {w, kRulerHeight + view.fullHeight() + kFooterHeight};
}

void paintExport(QPainter& p, SequenceMapView& view, QSize size) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    PaintRuler(p, view.viewport(), kRulerHeight);
    p.save();
    // The map rows are shifted below the ruler and clipped to their own height; save and restore
    // undo this before the footer is painted.
    p.translate(0, kRulerHeight);
    p.setClipRect(QRect(0, 0, size.width(), view.fullHeight()));
    view.paintMap(p, size, true);
    p.restore();
    // Scale bar 12 pixels below the rows, legend 18 below the bar.
    const double y = kRulerHeight + view.fullHeight() + 12;
    PaintScaleBar(p, view.viewport(), 8, y);
    PaintLegend(p, 8, y + 18);
}

} // namespace

bool ExportMapSvg(SequenceMapView& view, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QSize size = exportSize(view);
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Kelvora sequence map"));
    {
        QPainter p;
        if (!p.begin(&svg)) {
            file.cancelWriting();
            return false;
        }
        paintExport(p, view, size);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit; a failure
    // leaves an existing file as it was.
    return file.commit();
}

bool ExportMapPng(SequenceMapView& view, const QString& path) {
    const QSize size = exportSize(view);
    // Twice the pixels at device pixel ratio 2, so painting in logical coordinates gives double
    // resolution.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    {
        QPainter p(&image);
        paintExport(p, view, size);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void PrintMap(SequenceMapView& view, QPrinter& printer) {
    QPainter p;
    if (!p.begin(&printer)) return;
    const QSize size = exportSize(view);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // One factor fits the whole export on the printable page and keeps its proportions: page 1000
    // x 1400 and size 800 x 400 give 1.25.
    const double k = std::min(page.width() / size.width(), page.height() / size.height());
    p.scale(k, k);
    paintExport(p, view, size);
}

} // namespace kelvora::gui
