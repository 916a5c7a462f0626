// The enzyme catalogue as a table of eight columns (index, "Use it!", name,
// isoschizomers, site, suppliers, "In stock", "dCAOS validated"). A row is
// the enzyme of that catalogue index, so a sorted view (through a proxy)
// still ticks the enzyme of the row the user clicked.
#pragma once

#include <QAbstractTableModel>

namespace kelvora::gui {

class EnzymeListDocument;

class EnzymeTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Index, UseIt, Name, Isoschizomers, Site, Suppliers, InStock, Validated, ColumnCount };
    static constexpr int kSortRole = Qt::UserRole + 1;

    explicit EnzymeTableModel(EnzymeListDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    EnzymeListDocument& document_;
};

} // namespace kelvora::gui
