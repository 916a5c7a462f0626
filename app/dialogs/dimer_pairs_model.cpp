/*
 * Flattens a square 3'-end score matrix and a free-energy matrix into one row per unordered couple
 * of primers, the diagonal included, and serves those rows to Qt views. setData rebuilds the whole
 * list inside a model reset, so attached views and sort proxies read it again from scratch. The
 * data method gives display text, numeric sort keys under Qt::UserRole, right alignment for the
 * figures and warning tints. The couple, score and dG methods let a caller turn a source row, once
 * mapped back from a proxy, into matrix indexes and values.
 */
#include "app/dialogs/dimer_pairs_model.h"

#include "core/thermo_primer.h"
#include "ui_support/keyed_texts.h"

#include <QBrush>

#include <algorithm>

namespace kelvora::gui {

DimerPairsModel::DimerPairsModel(QObject* parent) : QAbstractTableModel(parent) {}

void DimerPairsModel::setData(const DimerMatrix& scores, std::vector<int> selfScores, const DimerDGMatrix& dg,
                              QStringList names, int threshold) {
    beginResetModel();
    rows_.clear();
    names_ = std::move(names);
    threshold_ = threshold;
    // The smaller of the two sizes is used, so primers present in only one matrix are dropped
    // instead of being read out of range; the list then holds n(n+1)/2 rows, e.g. 6 rows for n =
    // 3.
    const int n = std::min(scores.size, dg.size);
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b) {
            // A primer with itself takes its self-dimer score, or 0 when selfScores is too short;
            // a couple takes the worse of both orders, e.g. at(0,1) = 4 and at(1,0) = 7 give 7.
            const int score = a == b ? (static_cast<std::size_t>(a) < selfScores.size()
                                            ? selfScores[static_cast<std::size_t>(a)]
                                            : 0)
                                     : std::max(scores.at(a, b), scores.at(b, a));
            // The free energy is read once, with a <= b.
            rows_.push_back({a, b, score, dg.at(a, b)});
        }
    endResetModel();
}

std::pair<int, int> DimerPairsModel::couple(int row) const {
    // at() throws std::out_of_range for a bad row, whereas data() answers an empty variant.
    const Row& r = rows_.at(static_cast<std::size_t>(row));
    return {r.a, r.b};
}
int DimerPairsModel::score(int row) const {
    return rows_.at(static_cast<std::size_t>(row)).score;
}
double DimerPairsModel::dG(int row) const {
    return rows_.at(static_cast<std::size_t>(row)).dG;
}

int DimerPairsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int DimerPairsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DimerPairsModel::data(const QModelIndex& index, int role) const {
    // Rows past the end can be asked for while a view still holds indexes from before a reset.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (c == First) return names_.value(r.a);
        if (c == Second) return names_.value(r.b);
        if (c == Score) return QString::number(r.score);
        // Only the DG column remains here, shown with two decimals.
        return QString::number(r.dG, 'f', 2);
    case Qt::UserRole:
        if (c == First) return names_.value(r.a);
        if (c == Second) return names_.value(r.b);
        // Raw numbers rather than text, so sorting on this role orders 9 before 10.
        if (c == Score) return r.score;
        return r.dG;
    case Qt::TextAlignmentRole:
        if (c == Score || c == DG) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // Marked only when the score is strictly above the threshold.
        if (c == Score && r.score > threshold_) return QBrush(QColor(255, 150, 140));
        // Pale tints of the heat map's classes, so the figures stay readable.
        if (c == DG && r.dG < kSelfDimerPoorDG) return QBrush(QColor(255, 170, 160));
        // A value under kSelfDimerPoorDG takes the first tint even when it is also under
        // kSelfDimerBorderlineDG, because that test runs first.
        if (c == DG && r.dG < kSelfDimerBorderlineDG) return QBrush(QColor(255, 214, 160));
        return {};
    default:
        return {};
    }
}

QVariant DimerPairsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Captions and tips are keys for Tx; a null tip leaves the name columns without a tooltip.
    static const char* const captions[ColumnCount] = {"LPrimer1", "LPrimer2", "LEndScore", "LDimerDG"};
    static const char* const tips[ColumnCount] = {nullptr, nullptr, "HPairsEndScore", "HPairsDG"};
    // Checked before either static array is indexed.
    if (section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return Tx(captions[section]);
    if (role == Qt::ToolTipRole && tips[section]) return Tx(tips[section]);
    return {};
}

} // namespace kelvora::gui
