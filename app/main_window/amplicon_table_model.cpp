/*
 * Presents amplicons held elsewhere as table rows, looking up primer IDs in the match list by the
 * amplicon's primer indexes. Each cell reads its amplicon in place. Ta and score are filled lazily
 * through valuesOf the first time either column is asked for while missing, which writes into the
 * caller's vector. The display role returns formatted text, and UserRole returns the raw numbers.
 */
#include "app/main_window/amplicon_table_model.h"

#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

namespace kelvora::gui {

// Inside a model reset, so attached views drop rows from the old vector. Both the pointer and the
// span are only kept, so the vector and the matches must outlive the model or be replaced by a
// later reset.
void AmpliconTableModel::reset(std::vector<Amplicon>* amplicons,
                               std::span<const PrimerMatchQueueElement> matches,
                               std::function<void(Amplicon&)> valuesOf, long circle) {
    beginResetModel();
    circle_ = circle;
    amplicons_ = amplicons;
    matches_ = matches;
    valuesOf_ = std::move(valuesOf);
    endResetModel();
}

int AmpliconTableModel::rowCount(const QModelIndex& parent) const {
    // A null vector reads as zero rows.
    return parent.isValid() || !amplicons_ ? 0 : static_cast<int>(amplicons_->size());
}

int AmpliconTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AmpliconTableModel::data(const QModelIndex& index, int role) const {
    if (!amplicons_ || !index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::TextAlignmentRole &&
        role != Qt::AccessibleTextRole)
        return {};
    // A non-const reference, because valuesOf may fill Ta and score in place.
    Amplicon& a = (*amplicons_)[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column <= Reverse ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                 : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // A Ta of zero or less, or an absent score, counts as not yet computed. Only a request for
    // those two columns triggers the work.
    if ((column == Ta || column == Score) && valuesOf_ && (a.TA <= 0 || !a.AmpliconScore)) valuesOf_(a);
    const bool display = role != Qt::UserRole;
    switch (column) {
    case Forward:
        return toQ(matches_[static_cast<std::size_t>(a.PrimerF)].PrimerID);
    case Reverse:
        return toQ(matches_[static_cast<std::size_t>(a.PrimerB)].PrimerID);
    case Start:
        return a.MatchStart;
    case End:
        // The product's last base (MatchEnd is one past it), on the circle for a circular target.
        return static_cast<qlonglong>(AmpliconLastBase(a, circle_));
    case Size:
        return display ? QVariant(toQ(a.caption())) : QVariant(a.size());
    case GC:
        return display ? QVariant(QString::number(static_cast<double>(a.GCpercent), 'f', 1))
                       : QVariant(a.GCpercent);
    case Ta:
        return static_cast<int>(a.TA);
    case Score:
        // An absent score shows as 0.
        return a.AmpliconScore.value_or(0);
    default:
        return {};
    }
}

QVariant AmpliconTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Header keys in column order; sections out of range get no header.
    static const char* keys[] = {"HAmpliconForward", "HAmpliconReverse", "HAmpliconStart", "HAmpliconEnd",
                                 "HAmpliconSize",    "HAmpliconGC",      "HAmpliconTa",    "HAmpliconScore"};
    return section >= 0 && section < ColumnCount ? Tx(keys[section]) : QVariant();
}

} // namespace kelvora::gui
