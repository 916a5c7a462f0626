/*
 * Presents an EnzymeListDocument as a flat Qt table in which each row reads the enzyme at the same
 * catalogue index. The three tick columns map through flagOfColumn to document flags: data reads
 * them and setData writes them back. The model holds no copy of the enzymes, so the document must
 * outlive it. The document's catalogueReset signal resets every row, and enzymeChanged repaints
 * one row. A separate sort role gives numbers for the tick and index columns, so a sorting proxy
 * orders them numerically.
 */
#include "design/ui/enzyme_table_model.h"

#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <optional>

namespace kelvora::gui {

namespace {
// data, setData and flags use this to tell checkbox columns from text columns: a text column gives
// nullopt.
std::optional<EnzymeListDocument::Flag> flagOfColumn(int column) {
    switch (column) {
    case EnzymeTableModel::UseIt:
        return EnzymeListDocument::Flag::UseIt;
    case EnzymeTableModel::InStock:
        return EnzymeListDocument::Flag::InStock;
    case EnzymeTableModel::Validated:
        return EnzymeListDocument::Flag::Validated;
    default:
        return std::nullopt;
    }
}
} // namespace

EnzymeTableModel::EnzymeTableModel(EnzymeListDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    // A new catalogue may change the row count, so the whole model is reset rather than rows being
    // signalled.
    connect(&document_, &EnzymeListDocument::catalogueReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Repaints every column of the row, 0 through ColumnCount - 1, because one signal covers flag
    // and text changes alike.
    connect(&document_, &EnzymeListDocument::enzymeChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
}

int EnzymeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : document_.count();
}
int EnzymeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EnzymeTableModel::data(const QModelIndex& index, int role) const {
    // Rejects rows past the document's current count, as a view may ask before a reset arrives.
    if (!index.isValid() || index.row() >= document_.count()) return {};
    const RestrictionEnzyme& e = document_.enzyme(index.row());
    const auto flag = flagOfColumn(index.column());
    if (flag) {
        const bool on = EnzymeListDocument::flagOf(e, *flag);
        // Tick columns answer three roles: a check state, 1 or 0 for sorting so ticked rows group
        // together, and yes/no text for screen readers. They show no display text.
        if (role == Qt::CheckStateRole) return on ? Qt::Checked : Qt::Unchecked;
        if (role == kSortRole) return on ? 1 : 0;
        if (role == Qt::AccessibleTextRole) return on ? Tx("TYes") : Tx("TNo");
        return {};
    }
    // The tooltip lists each supplier as "code=name" on its own line, while the cell shows only
    // the codes.
    if (role == Qt::ToolTipRole && index.column() == Suppliers) {
        QStringList lines;
        for (const auto& [code, name] : e.Suppliers)
            lines << toQ(code) + QLatin1Char('=') + toQ(name);
        return lines.join(QLatin1Char('\n'));
    }
    if (role != Qt::DisplayRole && role != kSortRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
    case Index:
        // Sorting on the integer row puts row 10 after row 9, not after row 1 as text would.
        return role == kSortRole ? QVariant(index.row()) : QVariant(QString::number(index.row()));
    case Name:
        return toQ(e.Name);
    case Isoschizomers:
        return toQ(e.Isoschizomers);
    case Site:
        return toQ(e.recognition_sequence);
    case Suppliers:
        return toQ(e.supplierCodes());
    default:
        return {};
    }
}

// The model emits no dataChanged here; repainting relies on the document signals connected in the
// constructor.
bool EnzymeTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const auto flag = flagOfColumn(index.column());
    if (!index.isValid() || !flag || role != Qt::CheckStateRole) return false;
    document_.setFlag(index.row(), *flag, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags EnzymeTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (flagOfColumn(index.column())) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant EnzymeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Indexed by column number; the blank first entry stands for the hidden index column.
    static const char* keys[] = {"",
                                 "wREHeadUseIt",
                                 "wREHeadName",
                                 "wREHeadIso",
                                 "wREHeadSite",
                                 "wREHeadSuppliers",
                                 "wREHeadStock",
                                 "wREHeadValidated"};
    if (section <= 0 || section >= ColumnCount) return QString();
    return Tx(keys[section]);
}

} // namespace kelvora::gui
