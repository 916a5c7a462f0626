/*
 * Presents the amplicons of a genome run as a read-only table model with one row per amplicon. The
 * display role gives text, and Qt::UserRole gives sortable raw values. The accessible role returns
 * the same text as the display role. reset swaps in a whole run between the begin and end reset
 * calls.
 */
#include "app/genome/genome_amplicon_model.h"

#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

namespace kelvora::gui {

void GenomeAmpliconModel::reset(std::shared_ptr<const GenomeRun> run) {
    // The run is swapped between begin and end, so attached views and proxies drop every old row.
    beginResetModel();
    run_ = std::move(run);
    endResetModel();
}

int GenomeAmpliconModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !run_) return 0;
    return static_cast<int>(run_->result.amplicons.size());
}

int GenomeAmpliconModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GenomeAmpliconModel::data(const QModelIndex& index, int role) const {
    // Rows past the end, or a model with no run, give an empty value rather than an out-of-range
    // read.
    if (!run_ || !index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::AccessibleTextRole) return {};
    const GenomePcrResult& r = run_->result;
    const GenomeAmplicon& a = r.amplicons[static_cast<std::size_t>(index.row())];
    // Qt::UserRole returns raw values, so a proxy sorts numbers numerically and not as text.
    const bool sortValue = role == Qt::UserRole;
    switch (index.column()) {
    case Record:
        // Records sort in the genome's order, not by name.
        if (sortValue) return static_cast<qulonglong>(a.record);
        return toQ(r.records[a.record].name);
    case Start:
        return sortValue ? QVariant(a.start) : QVariant(QString::number(a.start));
    case End:
        // end is one past the product's last base: end 250 is shown and sorted as 249.
        return sortValue ? QVariant(a.end - 1) : QVariant(QString::number(a.end - 1));
    case Size:
        // Sorting uses the bare size; the text adds " bp".
        return sortValue ? QVariant(a.size()) : QVariant(QString::number(a.size()) + QStringLiteral(" bp"));
    case Forward:
        return toQ(r.primerIds[static_cast<std::size_t>(a.forward)]);
    case Reverse:
        return toQ(r.primerIds[static_cast<std::size_t>(a.reverse)]);
    default:
        return {};
    }
}

QVariant GenomeAmpliconModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The key order follows the Column enum, so section n gets the header of column n.
    static const char* const keys[] = {"TGenomeColRecord", "TGenomeColStart",   "TGenomeColEnd",
                                       "TGenomeColSize",   "TGenomeColForward", "TGenomeColReverse"};
    return section >= 0 && section < ColumnCount ? Tx(keys[section]) : QVariant();
}

} // namespace kelvora::gui
