/*
 * Paints a borrowed matrix of dimer free energies on HeatMapView's grid and adds tool tips and
 * click reports. setData keeps only pointers to the matrices and sets the grid size from the
 * free-energy matrix. The base view asks cellColour for each cell's fill, and cellAt finds the
 * cell under the mouse for the tool tip and the click signal.
 */
#include "app/dialogs/dimer_heat_map.h"

#include "core/thermo_primer.h"
#include "ui_support/keyed_texts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace kelvora::gui {

DimerHeatMap::DimerHeatMap(QWidget* parent) : HeatMapView(parent) {
    setObjectName(QStringLiteral("DimerHeatMap"));
    setMouseTracking(true);
}

void DimerHeatMap::setData(const DimerDGMatrix* dg, const DimerMatrix* scores, QStringList names) {
    dg_ = dg;
    scores_ = scores;
    names_ = std::move(names);
    // A null dg gives an empty grid, and the cell methods then return nothing.
    setGrid(dg_ ? dg_->size : 0, {});
}

QColor DimerHeatMap::colourOf(double dG) {
    if (dG >= kHairpinBorderlineDG) return {};
    // Darker as the dimer gets more stable, up to -15 kcal/mol.
    const int value = 255 - static_cast<int>(std::clamp((-dG - 3) / 12.0, 0.0, 1.0) * 110);
    const int saturation = 90 + static_cast<int>(std::clamp((-dG - 3) / 12.0, 0.0, 1.0) * 165);
    // Hue 0 is red, 30 orange and 215 blue, chosen by the two self-dimer class limits.
    const int hue = dG < kSelfDimerPoorDG ? 0 : dG < kSelfDimerBorderlineDG ? 30 : 215;
    return QColor::fromHsv(hue, saturation, value);
}

QColor DimerHeatMap::cellColour(int row, int column) const {
    return dg_ ? colourOf(dg_->at(row, column)) : QColor();
}

QString DimerHeatMap::cellText(int row, int column) const {
    if (!dg_ || row < 0 || column < 0 || row >= dg_->size || column >= dg_->size) return {};
    QString text = names_.value(row) + QStringLiteral(" / ") + names_.value(column) + QStringLiteral(": ") +
                   QString::number(dg_->at(row, column), 'f', 2) + QStringLiteral(" kcal/mol");
    // The end score is the larger of the two orders, since either primer's 3' end can prime on the
    // other.
    if (scores_ && row < scores_->size && column < scores_->size)
        text += QStringLiteral(", ") + Tx("LEndScore") + QStringLiteral(" ") +
                QString::number(std::max(scores_->at(row, column), scores_->at(column, row)));
    return text;
}

bool DimerHeatMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto cell = cellAt(help->pos());
        if (cell)
            QToolTip::showText(help->globalPos(), cellText(cell->first, cell->second), this);
        else
            QToolTip::hideText();
        // The event counts as handled either way, so the tip is hidden over empty space rather
        // than left to the base class.
        return true;
    }
    return HeatMapView::event(event);
}

void DimerHeatMap::mousePressEvent(QMouseEvent* event) {
    const auto cell = cellAt(event->position().toPoint());
    // Only a left click on a cell with data emits; the base class still receives every press.
    if (cell && dg_ && event->button() == Qt::LeftButton) emit cellClicked(cell->first, cell->second);
    HeatMapView::mousePressEvent(event);
}

} // namespace kelvora::gui
