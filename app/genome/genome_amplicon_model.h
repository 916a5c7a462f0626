// The amplicons of the last run on a genome as a table: record, start, end
// (the product's first and last base), size, forward and reverse primer; one
// row per amplicon in the run's order. Sort through a proxy on Qt::UserRole,
// which gives numbers for the numeric columns.
#pragma once

#include "ui_support/documents/genome_document.h"

#include <QAbstractTableModel>

#include <memory>

namespace kelvora::gui {

class GenomeAmpliconModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Record, Start, End, Size, Forward, Reverse, ColumnCount };

    explicit GenomeAmpliconModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void reset(std::shared_ptr<const GenomeRun> run);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::shared_ptr<const GenomeRun> run_;
};

} // namespace kelvora::gui
