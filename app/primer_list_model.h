// Table model over the rows of an open primer list (rows 1..N of the record table).
#pragma once

#include "documents/primer_list.h"

#include <QAbstractTableModel>

namespace kelvora::gui {

class PrimerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PrimerListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setList(PrimerList list);
    const PrimerList& list() const { return list_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    PrimerList list_;
};

} // namespace kelvora::gui
