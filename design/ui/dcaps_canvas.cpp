/*
 * Qt widgets for the dCAPS result. DcapsCanvas keeps the result, row and target length given by
 * setResult. picture() lays them out at the widget's current size through LayoutDcapsPicture,
 * using measure so the layout widths match the fonts that paintOn draws with. render draws at the
 * widget size, while drawingBounds and renderWhole widen the image to hold anything laid out past
 * the edges. Copy and save use the whole drawing. GelView draws three lanes of bands on a log
 * scale.
 */
#include "design/ui/dcaps_canvas.h"

#include "core/errors.h"
#include "ui_support/fixed_font.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>

namespace kelvora::gui {

namespace {
// Looked up again on every layout, so the labels follow the current language.
DcapsPictureTexts pictureTexts() {
    DcapsPictureTexts t;
    t.recognitionSite = toStd(Tx("TREsite"));
    t.targetSite = toStd(Tx("TTargetSite"));
    t.wtVersion = toStd(Tx("TWTversion"));
    t.mutVersion = toStd(Tx("TMUTversion"));
    t.fwdStrand = toStd(Tx("TFWDstrand"));
    t.revStrand = toStd(Tx("TREVstrand"));
    t.suggestedPrimer = toStd(Tx("TSuggesteddCAPSprimer"));
    return t;
}
QColor colourOf(std::uint32_t rgb) {
    // The low three bytes of 0xRRGGBB; the top byte is ignored. Example: 0x00FF00 is green.
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
} // namespace

DcapsCanvas::DcapsCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InfoCanvas"));
    setAccessibleName(Tx("TdCAPSDrawing"));
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(420, 160);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QFont DcapsCanvas::fontOf(const DrawFont& f) {
    // The style hint lets the system pick a sans-serif face when Arial is missing.
    QFont font = f.family == DrawFont::Courier ? FixedPitchFont() : QFont(QStringLiteral("Arial"));
    if (f.family == DrawFont::Arial) font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(f.pixelSize);
    font.setBold(f.bold);
    return font;
}

double DcapsCanvas::measure(std::string_view text, const DrawFont& font) {
    // Static so it can be passed as a plain function pointer. It uses the same fontOf as painting,
    // so measured and drawn widths agree.
    return QFontMetricsF(fontOf(font)).horizontalAdvance(toQ(text));
}

void DcapsCanvas::setResult(std::optional<dCAPS_result> result, const DcapsRow& row, int targetLength) {
    result_ = std::move(result);
    row_ = row;
    targetLength_ = targetLength;
    // Only schedules a repaint; the layout is recomputed then.
    update();
}

DcapsPicture DcapsCanvas::picture() const {
    if (!result_) return {};
    // Recomputed on each call from width() and height(), so the layout follows resizes.
    return LayoutDcapsPicture(*result_, row_, targetLength_, width(), height(), &DcapsCanvas::measure,
                              pictureTexts());
}

void DcapsCanvas::paintOn(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const DcapsPicture pic = picture();
    // Lines first, then texts, so labels sit on top of the lines.
    for (const auto& l : pic.lines) {
        painter.setPen(QPen(colourOf(l.rgb), 1));
        painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    for (const auto& t : pic.texts) {
        painter.setFont(fontOf(t.font));
        painter.setPen(colourOf(t.rgb));
        painter.drawText(QPointF(t.x, t.y), toQ(t.text));
    }
}

QRectF DcapsCanvas::drawingBounds() const {
    // The widget's area and whatever the drawing puts outside it (a long
    // suggested primer runs past a narrow canvas).
    QRectF box(QPointF(0, 0), QSizeF(size()));
    const DcapsPicture pic = picture();
    for (const auto& l : pic.lines)
        box |= QRectF(QPointF(std::min(l.x1, l.x2), std::min(l.y1, l.y2)),
                      QPointF(std::max(l.x1, l.x2), std::max(l.y1, l.y2)))
                   .adjusted(-2, -2, 2, 2);
    for (const auto& t : pic.texts) {
        const QFontMetricsF fm(fontOf(t.font));
        // boundingRect is relative to the baseline origin, so it is moved to the text's anchor
        // point.
        box |= fm.boundingRect(toQ(t.text)).translated(t.x, t.y).adjusted(-4, -4, 4, 4);
    }
    return box.toAlignedRect();
}

QImage DcapsCanvas::render() const {
    // expandedTo keeps a zero-size widget from producing a null image.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintOn(painter);
    return image;
}

QImage DcapsCanvas::renderWhole() const {
    const QRect box = drawingBounds().toAlignedRect();
    QImage image(box.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Shifts whatever lies at negative coordinates into the image. Example: bounds starting at x =
    // -30 move the drawing 30 px right.
    painter.translate(-box.topLeft());
    paintOn(painter);
    return image;
}

void DcapsCanvas::paintEvent(QPaintEvent*) {
    // Kept so myPicture returns the last drawing at the shown size.
    picture_ = render();
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void DcapsCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void DcapsCanvas::copyPicture() const {
    QApplication::clipboard()->setImage(renderWhole());
}

void DcapsCanvas::savePicture(const QString& path) const {
    // QSaveFile writes aside and replaces path only on commit, so a throw before commit leaves an
    // existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw FileError("Can't write " + toStd(path));
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QBuffer buffer;
        QSvgGenerator svg;
        const QRect box = drawingBounds().toAlignedRect();
        svg.setOutputDevice(&buffer);
        svg.setSize(box.size());
        svg.setViewBox(QRect(QPoint(0, 0), box.size()));
        svg.setTitle(QStringLiteral("dCAPS"));
        {
            QPainter painter(&svg);
            painter.fillRect(QRect(QPoint(0, 0), box.size()), Qt::white);
            painter.translate(-box.topLeft());
            paintOn(painter);
        }
        file.write(buffer.data());
    } else {
        renderWhole().save(&file, "PNG");
    }
    if (!file.commit()) throw FileError("Can't write " + toStd(path));
}

void DcapsCanvas::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(Tx("MdCAPSCopy"));
    copy->setObjectName(QStringLiteral("CanvasCopyMenu"));
    QAction* save = menu.addAction(Tx("MdCAPSSavePicture"));
    save->setObjectName(QStringLiteral("CanvasSaveMenu"));
    // Blocks until the menu closes; chosen is null when nothing is picked.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) copyPicture();
    // The receiver chooses the path and calls savePicture.
    if (chosen == save) emit saveRequested();
}

GelView::GelView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GelCanvas"));
    setAccessibleName(Tx("TdCAPSGel"));
    setMinimumSize(170, 160);
}

void GelView::setBands(std::optional<GenotypeBands> bands) {
    bands_ = std::move(bands);
    update();
}

double GelView::bandY(int size, double h) {
    // 20 (bottom) to 1000 bases (top), on a log scale between 28 and h - 10.
    const double lo = std::log10(20.0), hi = std::log10(1000.0);
    // max(size, 1) keeps log10 defined for zero or negative sizes. Sizes outside 20 to 1000 pin to
    // the bottom or the top. Example: size 100, h 210: v = 2, bottom 200, top 28, (2 - 1.301) /
    // 1.699 × 172 ≈ 70.8, so y ≈ 129.2.
    const double v = std::clamp(std::log10(std::max(size, 1)), lo, hi);
    const double top = 28, bottom = h - 10;
    return bottom - (v - lo) / (hi - lo) * (bottom - top);
}

void GelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x28));
    // The dark background is always drawn; lanes only appear for a designed result.
    if (!bands_ || !bands_->designed) return;
    const QString names[] = {QStringLiteral("WT"), QStringLiteral("MUT"), QStringLiteral("HET")};
    const std::vector<int>* lanes[] = {&bands_->WT, &bands_->MUT, &bands_->HET};
    // 40 px on the left hold the scale labels and 10 px stay free on the right. Example: width 170
    // gives lanes 40 px wide at x = 40, 80 and 120.
    const double laneW = (width() - 50.0) / 3.0;
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    for (int k = 0; k < 3; ++k) {
        const double x = 40 + k * laneW;
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x, 4, laneW, 16), Qt::AlignCenter, names[k]);
        for (int s : *lanes[k]) {
            const double y = bandY(s, height());
            // A 3 px band centred on y, inset 6 px on each side of the lane.
            painter.fillRect(QRectF(x + 6, y - 1.5, laneW - 12, 3), QColor(0xF0, 0xF0, 0x90));
        }
    }
    painter.setPen(QColor(0xB0, 0xB0, 0xB0));
    for (int s : {1000, 500, 300, 200, 100, 50}) {
        const double y = bandY(s, height());
        // The baseline sits 4 px below the level, roughly centring the 10 px digits on it.
        painter.drawText(QPointF(2, y + 4), QString::number(s));
    }
}

} // namespace kelvora::gui
