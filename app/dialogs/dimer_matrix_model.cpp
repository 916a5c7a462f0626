/*
 * Presents a DimerMatrix as a flat table model with primer names as both row and column headers.
 * setMatrix replaces everything inside a model reset. data returns the raw int score for display
 * and sorting, shades cells by threshold, and builds tool tips that add the free energy from the
 * separately set matrix when it covers the cell.
 */
#include "app/dialogs/dimer_matrix_model.h"

#include <QBrush>
#include <QColor>

namespace kelvora::gui {

DimerMatrixModel::DimerMatrixModel(QObject* parent) : QAbstractTableModel(parent) {}

void DimerMatrixModel::setMatrix(DimerMatrix matrix, QStringList names, int threshold) {
    // The reset tells attached views and proxies that row and column counts may have changed.
    beginResetModel();
    matrix_ = std::move(matrix);
    names_ = std::move(names);
    threshold_ = threshold;
    endResetModel();
}

int DimerMatrixModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : matrix_.size;
}
int DimerMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : matrix_.size;
}

QVariant DimerMatrixModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= matrix_.size || index.column() >= matrix_.size) return {};
    const int score = matrix_.at(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::UserRole:
        return score;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Tiers: above the threshold red, any positive score pale orange, a zero-or-lower diagonal
    // cell grey, anything else unfilled.
    case Qt::BackgroundRole:
        if (score > threshold_) return QBrush(QColor(255, 150, 140));
        if (score > 0) return QBrush(QColor(255, 236, 200));
        if (index.row() == index.column()) return QBrush(QColor(235, 235, 235)); // a primer against itself
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        QString text = names_.value(index.row()) + QStringLiteral(" / ") + names_.value(index.column()) +
                       QStringLiteral(": ") + QString::number(score);
        if (dg_ && index.row() < dg_->size && index.column() < dg_->size)
            text += QStringLiteral(" (\u0394G ") +
                    QString::number(dg_->at(index.row(), index.column()), 'f', 2) +
                    QStringLiteral(" kcal/mol)");
        return text;
    }
    default:
        return {};
    }
}

// Both orientations return the same names, because rows and columns are the same primers.
QVariant DimerMatrixModel::headerData(int section, Qt::Orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0 || section >= names_.size()) return {};
    return names_.at(section);
}

} // namespace kelvora::gui
