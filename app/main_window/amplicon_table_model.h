// The amplicons of the last virtual PCR as a table: forward, reverse, start,
// end, size, GC, Ta, score (one row per amplicon, in creation order). Ta and
// score are computed when a row first shows them (through valuesOf), like the
// map computes them for the amplicons it draws. Sort through a proxy on
// Qt::UserRole, which gives numbers for the numeric columns.
#pragma once

#include "matching/pcr_session.h"

#include <QAbstractTableModel>

#include <functional>
#include <span>
#include <vector>

namespace kelvora::gui {

class AmpliconTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Forward, Reverse, Start, End, Size, GC, Ta, Score, ColumnCount };

    explicit AmpliconTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The rows to show; valuesOf fills an amplicon's TA and score on demand.
    // circle: the length of a circular target (0: linear), on which a product
    // across the origin ends at its last base on the circle.
    void reset(std::vector<Amplicon>* amplicons, std::span<const PrimerMatchQueueElement> matches,
               std::function<void(Amplicon&)> valuesOf, long circle = 0);
    void clear() { reset(nullptr, {}, {}); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::vector<Amplicon>* amplicons_ = nullptr;
    std::span<const PrimerMatchQueueElement> matches_;
    std::function<void(Amplicon&)> valuesOf_;
    long circle_ = 0;
};

} // namespace kelvora::gui
