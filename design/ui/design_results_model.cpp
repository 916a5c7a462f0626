/*
 * Presents a DesignRun as a flat table and filters it down to specific pairs. setRun replaces the
 * whole run inside a model reset. data turns each pair and its product count into display text or,
 * under kSortRole, into numbers. SpecificPairsFilter reads the source model's run to decide each
 * row.
 */
#include "design/ui/design_results_model.h"

#include "design/design_fields.h"
#include "ui_support/qt_convert.h"

namespace kelvora::gui {

void DesignResultsModel::setRun(DesignRun run) {
    beginResetModel();
    run_ = std::move(run);
    endResetModel();
}

int DesignResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(run_.pairs.size());
}
int DesignResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant DesignResultsModel::data(const QModelIndex& index, int role) const {
    // Rows past the pair count yield nothing.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const DesignPair& p = run_.pairs[row];
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 4 ? QVariant()
                                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole && role != Qt::AccessibleTextRole) return {};
    const bool sort = role == kSortRole;
    // The sort role gets the int itself, so 9 sorts before 10; the display and accessible roles
    // get the string.
    auto number = [&](int v) { return sort ? QVariant(v) : QVariant(QString::number(v)); };
    switch (index.column()) {
    case 0:
        return toQ(p.forward.seq);
    case 1:
        return number(p.forward.pos);
    case 2:
        return number(p.forward.TM);
    case 3:
        return number(p.forward.Quality);
    case 4:
        return toQ(p.reverse.seq);
    case 5:
        return number(p.reverse.pos);
    case 6:
        return number(p.reverse.TM);
    case 7:
        return number(p.reverse.Quality);
    case 8:
        return number(p.size);
    case 9:
        return number(p.score);
    case 10:
        // An unchecked or uncounted pair shows an empty cell but sorts as -1, below every count.
        if (row >= run_.products.size() || run_.products[row] < 0)
            return sort ? QVariant(-1) : QVariant(QString());
        return number(run_.products[row]);
    default:
        return {};
    }
}

QVariant DesignResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const auto h = DesignTableHeadings(true);
    return section >= 0 && section < static_cast<int>(h.size()) ? toQ(h[static_cast<std::size_t>(section)])
                                                                : QVariant();
}

void SpecificPairsFilter::setOnlySpecific(bool on) {
    // Setting the same value again does not re-filter.
    if (on == onlySpecific_) return;
    onlySpecific_ = on;
    invalidateFilter();
}

bool SpecificPairsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (!onlySpecific_) return true;
    const auto* m = qobject_cast<const DesignResultsModel*>(sourceModel());
    if (!m) return true;
    const auto& products = m->run().products;
    if (products.empty()) return true; // not checked: nothing to filter on
    // Rows beyond the product list are dropped, and only a count of exactly 1 passes. Example:
    // counts {1, 2, 0} keep only the first row.
    return static_cast<std::size_t>(sourceRow) < products.size() &&
           products[static_cast<std::size_t>(sourceRow)] == 1;
}

} // namespace kelvora::gui
