/*
 * Draws a square grid of n by n cells, fitted into the widget's smaller side with a one-pixel
 * margin. Subclasses call setGrid and supply each cell's colour through cellColour. cellAt inverts
 * the same geometry to map a mouse point to a cell.
 */
#include "app/dialogs/heat_map_view.h"

#include <QPainter>

#include <algorithm>

namespace kelvora::gui {

HeatMapView::HeatMapView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
}

void HeatMapView::setGrid(int n, std::vector<int> boundaries) {
    n_ = n;
    boundaries_ = std::move(boundaries);
    update();
}

double HeatMapView::step() const {
    // E.g. a 302 by 400 widget with n = 10 gives (302 - 2) / 10 = 30 pixels a cell; n = 0 gives 0,
    // which cellAt treats as no cell.
    return n_ > 0 ? (std::min(width(), height()) - 2.0) / n_ : 0;
}

std::optional<std::pair<int, int>> HeatMapView::cellAt(const QPoint& point) const {
    const double s = step();
    if (s <= 0) return std::nullopt;
    // With s = 30 the point (31, 61) falls in column 1, row 2. Points left of or above the margin
    // are refused separately, because truncation turns a small negative fraction into 0.
    const int column = static_cast<int>((point.x() - 1) / s), row = static_cast<int>((point.y() - 1) / s);
    if (point.x() < 1 || point.y() < 1 || row >= n_ || column >= n_) return std::nullopt;
    return std::make_pair(row, column);
}

void HeatMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (n_ == 0) return;
    const double side = std::min(width(), height()) - 2.0;
    const double s = step();
    for (int y = 0; y < n_; ++y)
        for (int x = 0; x < n_; ++x) {
            const QColor colour = cellColour(y, x);
            if (!colour.isValid()) continue;
            // Each cell is at least one pixel, so a grid of many cells in a small widget still
            // shows.
            painter.fillRect(QRectF(1 + x * s, 1 + y * s, std::max(s, 1.0), std::max(s, 1.0)), colour);
        }
    painter.setPen(QPen(palette().text().color(), 1));
    for (int at : boundaries_) {
        // A boundary at position 3 draws its lines at 1 + 3s, after the third cell; a boundary
        // equal to n falls on the frame.
        const double p = 1 + at * s;
        painter.drawLine(QPointF(1, p), QPointF(1 + side, p));
        painter.drawLine(QPointF(p, 1), QPointF(p, 1 + side));
    }
    painter.drawRect(QRectF(1, 1, side, side));
}

} // namespace kelvora::gui
