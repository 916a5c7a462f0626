/*
 * Presents an open primer list as a flat table whose columns are picked and titled by kShown.
 * setList swaps the whole list inside a model reset; data maps each view row to record table row +
 * 1 and each view column to a record cell.
 */
#include "app/primer_list_model.h"

#include <QColor>
#include <QFont>

namespace kelvora::gui {

namespace {

struct ShownColumn {
    int cell;
    const char* title;
};
// The columns shown, in order.
constexpr ShownColumn kShown[] = {
    {kColID, "ID"}, {kColName, "Name"}, {kColSequence, "Sequence"}, {kColLength, "L"},
    {kColNote, "Q"}, {kColTM, "TM"},   {kColOwner, "Owner"},
};

} // namespace

void PrimerListModel::setList(PrimerList list) {
    beginResetModel();
    list_ = std::move(list);
    endResetModel();
}

// A valid parent has no children, which keeps the model flat.
int PrimerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.count(); }

int PrimerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kShown));
}

QVariant PrimerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.count()) return {};
    // The + 1 skips record row 0: view row 0 reads record row 1.
    const auto& record = list_.PrimerArray[static_cast<std::size_t>(index.row()) + 1];
    // View column 3, for example, reads cell kColLength and is headed "L".
    const int cell = kShown[index.column()].cell;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(record[cell]);
    case Qt::FontRole:
        if (cell == kColSequence) return QFont(QStringLiteral("monospace"));
        return {};
    case Qt::TextAlignmentRole:
        // L, Q and TM are right aligned; others use the view default.
        if (cell == kColLength || cell == kColNote || cell == kColTM)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant PrimerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(std::size(kShown)))
        return {};
    return QString::fromLatin1(kShown[section].title);
}

} // namespace kelvora::gui
