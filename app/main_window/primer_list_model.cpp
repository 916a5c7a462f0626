/*
 * Presents the document's primer records as a table whose view order lives in rows_ (view row to
 * 1-based record row) and its inverse viewOf_, which every lookup goes through. The document's
 * signals drive the model: a list reset rebuilds the order and drops the sort, inserted records
 * are appended, removed ones are cut out with later record numbers shifted down, and changed ones
 * repaint their row. Filtering resets the model and reapplies the stored sort criteria, while
 * header and multi-criteria sorts reorder rows_ in place through reorderRows so that persistent
 * indexes follow their records. The profile Tm column is computed on each request from the shared
 * conditions model and is never stored.
 */
#include "app/main_window/primer_list_model.h"

#include "documents/list_editing.h"
#include "documents/list_guards.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QColor>

#include <cmath>
#include <limits>
#include <numeric>

namespace kelvora::gui {

PrimerListModel::PrimerListModel(PrimerListDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    // A new list drops the sort criteria, so it shows in table order and later filters apply no
    // sort.
    connect(&document_, &PrimerListDocument::listReset, this, [this] {
        beginResetModel();
        sort_.clear();
        rebuildAll();
        endResetModel();
    });
    connect(&document_, &PrimerListDocument::rowsInserted, this, &PrimerListModel::onRowsInserted);
    connect(&document_, &PrimerListDocument::rowsRemoved, this, &PrimerListModel::onRowsRemoved);
    connect(&document_, &PrimerListDocument::rowChanged, this, &PrimerListModel::onRowChanged);
    // A check change may touch any row, so the whole check column repaints; an empty view emits
    // nothing because index(-1, ...) would be invalid.
    connect(&document_, &PrimerListDocument::checkStateChanged, this, [this] {
        if (!rows_.empty())
            emit dataChanged(index(0, kColCheck), index(rowCount() - 1, kColCheck), {Qt::CheckStateRole});
    });
    connect(&document_, &PrimerListDocument::familiesChanged, this, [this] {
        if (!rows_.empty()) emit dataChanged(index(0, kColSwatch), index(rowCount() - 1, kColSwatch));
    });
    rebuildAll();
}

void PrimerListModel::rebuildAll() {
    const std::string text = toStd(filterText_);
    // With no filter text and no scope the view is every record in table order; otherwise
    // FilterPrimerList picks the record rows. Example: 4 records and no filter give rows_ =
    // {1,2,3,4}. No sort is applied here; callers that keep a sort apply it after.
    if (text.empty() && !scoped_) {
        rows_.resize(static_cast<std::size_t>(document_.count()));
        std::iota(rows_.begin(), rows_.end(), 1);
    } else {
        rows_ = FilterPrimerList(document_.list(), text, filterField_, scoped_ ? &scope_ : nullptr);
    }
    rebuildIndex();
}

void PrimerListModel::rebuildIndex() {
    // viewOf_ has count + 1 slots so record rows index it directly, slot 0 unused; records absent
    // from rows_ stay -1. Example: rows_ = {3,1} over 3 records gives viewOf_ = {-1,1,-1,0}.
    viewOf_.assign(static_cast<std::size_t>(document_.count()) + 1, -1);
    for (std::size_t v = 0; v < rows_.size(); ++v)
        if (rows_[v] >= 0 && rows_[v] < static_cast<int>(viewOf_.size()))
            viewOf_[static_cast<std::size_t>(rows_[v])] = static_cast<int>(v);
}

int PrimerListModel::recordRow(int viewRow) const {
    return viewRow >= 0 && viewRow < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(viewRow)]
                                                                    : -1;
}

int PrimerListModel::viewRow(int recordRow) const {
    return recordRow >= 0 && recordRow < static_cast<int>(viewOf_.size())
               ? viewOf_[static_cast<std::size_t>(recordRow)]
               : -1;
}

// Only the counts are compared, so a sorted view of every record still counts as showing all.
bool PrimerListModel::showsAll() const {
    return static_cast<int>(rows_.size()) == document_.count();
}

void PrimerListModel::setFilter(const QString& text, SearchField field,
                                const std::vector<std::string>* scopeUIDs) {
    beginResetModel();
    filterText_ = text;
    filterField_ = field;
    // scoped_ records whether a scope was given at all, because rebuildAll passes nullptr rather
    // than an empty list when it was not. The scope is copied, so the caller's vector need not
    // outlive the call.
    scoped_ = scopeUIDs != nullptr;
    scope_ = scopeUIDs ? *scopeUIDs : std::vector<std::string>();
    rebuildAll();
    if (!sort_.empty()) {
        // The filtered rows keep the column sort the user chose.
        SortView(document_.list(), rows_, sort_);
        rebuildIndex();
    }
    endResetModel();
    document_.checkAll(false);
}

void PrimerListModel::reorderRows(const std::function<void()>& reorder) {
    // Persistent indexes (selection, current cell) follow their records.
    emit layoutAboutToBeChanged();
    // Record rows of all persistent indexes are read before reorder runs, since recordRow reads
    // rows_; afterwards each maps back through the new viewOf_, and a record no longer shown maps
    // to view row -1, which gives an invalid index.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    for (const QModelIndex& i : before)
        records.push_back(recordRow(i.row()));
    reorder();
    rebuildIndex();
    QModelIndexList after;
    for (std::size_t k = 0; k < records.size(); ++k)
        after << index(viewRow(records[k]), before[static_cast<int>(k)].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void PrimerListModel::sortByCriteria(const std::vector<SortCriterion>& criteria) {
    // The criteria are kept so that a later setFilter sorts the filtered rows the same way.
    reorderRows([&] {
        sort_ = criteria;
        SortView(document_.list(), rows_, criteria);
    });
}

void PrimerListModel::sort(int column, Qt::SortOrder order) {
    if (column == kColProfileTm) {
        // A display sort of the computed column (no record column to keep in
        // the criteria); rows without a value go last.
        reorderRows([&] {
            // NaN stands for a row with no Tm. The comparator puts every number before NaN and
            // treats two NaNs as equal, so, with the stable sort, rows without a value keep their
            // order at the end in either direction. Example ascending with 60, none, 55: 55, 60,
            // none.
            std::vector<std::pair<double, int>> keyed;
            for (int r : rows_) {
                const auto tm = profileTm(r);
                keyed.push_back({tm ? tm->tm : std::numeric_limits<double>::quiet_NaN(), r});
            }
            const bool up = order == Qt::AscendingOrder;
            std::stable_sort(keyed.begin(), keyed.end(), [up](const auto& a, const auto& b) {
                if (std::isnan(a.first) || std::isnan(b.first))
                    return !std::isnan(a.first) && std::isnan(b.first);
                return up ? a.first < b.first : a.first > b.first;
            });
            for (std::size_t v = 0; v < keyed.size(); ++v)
                rows_[v] = keyed[v].second;
            // This order has no record column to reapply, so the criteria are cleared and a later
            // filter shows its rows in table order.
            sort_.clear();
        });
        return;
    }
    // Only record columns 0 to kPrimerColumnCount - 2 sort by criteria; the last record column and
    // anything past it are ignored.
    if (column < 0 || column >= kPrimerColumnCount - 1) return;
    // A header sort replaces any criteria with a single one: the column, with 1 for ascending and
    // -1 for descending.
    sortByCriteria({{column, order == Qt::AscendingOrder ? 1 : -1}});
}

void PrimerListModel::setListFont(const QFont& font) {
    font_ = font;
    // The range ends at kColProfileTm, the last column, so every cell repaints with the new font.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColProfileTm), {Qt::FontRole});
}

void PrimerListModel::setProfileConditions(const ReactionConditions& conditions, long degAnalysisLimit) {
    // The conditions model is built once here and shared by every profileTm call; the name feeds
    // the column's header tooltip, hence the header change signal.
    profileModel_ = std::make_shared<const ConditionsTm>(conditions);
    profileName_ = toQ(conditions.name);
    degLimit_ = degAnalysisLimit;
    if (!rows_.empty()) emit dataChanged(index(0, kColProfileTm), index(rowCount() - 1, kColProfileTm));
    emit headerDataChanged(Qt::Horizontal, kColProfileTm, kColProfileTm);
}

// Out-of-range rows and any exception from ThermoTm give no value, so a sequence that cannot be
// computed leaves an empty cell. Nothing is cached: each display, tooltip or sort of the column
// recomputes.
std::optional<ThermoTmResult> PrimerListModel::profileTm(int recordRow) const {
    if (!profileModel_ || recordRow < 1 || recordRow > document_.count()) return std::nullopt;
    const std::string& sequence = document_.record(recordRow)[kColSequence];
    try {
        return ThermoTm(sequence, *profileModel_, degLimit_);
    } catch (const std::exception&) {
        return std::nullopt; // empty, too short, not IUPAC or too degenerate
    }
}

void PrimerListModel::onRowsInserted(int first, int last) {
    // New records are appended to the table; they show at the end of the view.
    const int at = rowCount();
    beginInsertRows({}, at, at + (last - first));
    for (int r = first; r <= last; ++r)
        rows_.push_back(r);
    rebuildIndex();
    endInsertRows();
}

void PrimerListModel::onRowsRemoved(int first, int last) {
    const int shift = last - first + 1;
    // The view is walked from the end so that erasing view row v leaves the rows still to visit in
    // place; each hit is announced as its own one-row removal. Then record numbers above the
    // removed range drop by its length. Example: removing records 2..3 from rows_ {4,2,1,3} leaves
    // {4,1}, then {2,1}.
    for (int v = static_cast<int>(rows_.size()) - 1; v >= 0; --v) {
        const int r = rows_[static_cast<std::size_t>(v)];
        if (r >= first && r <= last) {
            beginRemoveRows({}, v, v);
            rows_.erase(rows_.begin() + v);
            endRemoveRows();
        }
    }
    for (int& r : rows_)
        if (r > last) r -= shift;
    rebuildIndex();
}

void PrimerListModel::onRowChanged(int row) {
    const int v = viewRow(row);
    // A hidden record has view row -1 and repaints nothing.
    if (v >= 0) emit dataChanged(index(v, 0), index(v, kColProfileTm));
}

int PrimerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PrimerListModel::columnCount(const QModelIndex& parent) const {
    // One column past the record columns, for the profile Tm.
    return parent.isValid() ? 0 : kPrimerColumnCount + 1;
}

QVariant PrimerListModel::data(const QModelIndex& index, int role) const {
    const int r = recordRow(index.row());
    // A view row with no record, or a record row past the document's count, gives an empty value
    // for every role.
    if (r < 1 || r > document_.count()) return {};
    const int c = index.column();
    if (c == kColProfileTm) return profileTmData(r, role);
    const PrimerRecord& rec = document_.record(r);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // These columns show no text; their content comes from the check-state and background
        // roles.
        if (c == kColCheck || c == kColSwatch || c == kColSpare) return {};
        return toQ(rec[static_cast<std::size_t>(c)]);
    case Qt::AccessibleTextRole:
        if (c == kColCheck)
            return document_.isChecked(r) ? QStringLiteral("checked") : QStringLiteral("unchecked");
        if (c == kColSwatch) return toQ(rec[kColFamily]);
        return toQ(rec[static_cast<std::size_t>(c)]);
    case Qt::CheckStateRole:
        if (c == kColCheck) return document_.isChecked(r) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        if (c == kColSwatch) {
            // A family the file does not define draws no swatch.
            if (const auto c = FamilyColourOf(document_.list(), rec[kColFamily]))
                return QColor(c->r, c->g, c->b);
        }
        return {};
    case Qt::ToolTipRole:
        // The family cell holds a number that indexes FamillyColors; a non-number, 0 or an index
        // past the table gets no tooltip, and the tooltip is field [1] of the entry.
        if (c == kColSwatch) {
            bool ok = false;
            const int f = toQ(rec[kColFamily]).toInt(&ok);
            if (ok && f >= 1 && f < static_cast<int>(document_.list().FamillyColors.size()))
                return toQ(document_.list().FamillyColors[static_cast<std::size_t>(f)][1]);
        }
        return {};
    case Qt::FontRole:
        return font_;
    case Qt::TextAlignmentRole:
        if (c == kColLength || c == kColNote || c == kColTM) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// UserRole gives the bare mean Tm as a number; the text roles give it with one decimal and, when
// there is more than one variant, the min and max in brackets, so 58.3 with variants from 56.1 to
// 60.4 reads 58.3 (56.1–60.4).
QVariant PrimerListModel::profileTmData(int recordRow, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::UserRole: {
        const auto tm = profileTm(recordRow);
        // No value gives an empty string to the text roles but an invalid variant to UserRole.
        if (!tm) return role == Qt::UserRole ? QVariant() : QVariant(QString());
        if (role == Qt::UserRole) return tm->tm;
        QString text = QString::number(tm->tm, 'f', 1);
        if (tm->variants > 1)
            text += QStringLiteral(" (") + QString::number(tm->min, 'f', 1) + QStringLiteral("\u2013") +
                    QString::number(tm->max, 'f', 1) + QLatin1Char(')');
        return text;
    }
    case Qt::FontRole:
        return font_;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool PrimerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int r = recordRow(index.row());
    if (r < 1) return false;
    const int c = index.column();
    // A check toggle goes straight to the document and always succeeds.
    if (c == kColCheck && role == Qt::CheckStateRole) {
        document_.setChecked(r, value.toInt() == Qt::Checked);
        return true;
    }
    // Text edits are accepted only in columns kColSequence to kColOwner, the same range flags()
    // marks editable; sequence text is first passed through CleanTypedSequence.
    if (role != Qt::EditRole || c < kColSequence || c > kColOwner) return false;
    std::string text = toStd(value.toString());
    if (c == kColSequence) text = CleanTypedSequence(text, 0).text;
    // An unchanged value returns true without calling setCell, so the document is not touched.
    if (text == document_.record(r)[static_cast<std::size_t>(c)]) return true;
    document_.setCell(r, c, text);
    return true;
}

Qt::ItemFlags PrimerListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    if (c == kColCheck) f |= Qt::ItemIsUserCheckable;
    if (c >= kColSequence && c <= kColOwner) f |= Qt::ItemIsEditable;
    return f;
}

QVariant PrimerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The profile column is handled first because its section index is past the end of both tables
    // below.
    if (orientation == Qt::Horizontal && section == kColProfileTm) {
        if (role == Qt::ToolTipRole) return Tx("HProfileTmColumn", {{QStringLiteral("\\1\\"), profileName_}});
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return Tx("LProfileTm");
        return {};
    }
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        // Columns with a nullptr entry get no header tooltip.
        static const char* const tags[kPrimerColumnCount] = {"HPrimerListColumnCheckBox",
                                                             "HPrimerListColumn_Color",
                                                             "HPrimerListColumn_SEQ",
                                                             "HPrimerListColumn_ID",
                                                             "HPrimerListColumn_NAME",
                                                             nullptr,
                                                             "HPrimerListColumn_L",
                                                             "HPrimerListColumn_Q",
                                                             "HPrimerListColumn_TM",
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr};
        if (section >= 0 && section < kPrimerColumnCount && tags[section]) return Tx(tags[section]);
        return {};
    }
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    static const char* const headers[kPrimerColumnCount] = {
        "\u2713", "\u2756", "Sequence", "ID", "Descriptive name", "Owner", "L",
        "Q",      "TM",     "Comments", "",   "Familly/Category", ""};
    if (section < 0 || section >= kPrimerColumnCount) return {};
    return QString::fromUtf8(headers[section]);
}

} // namespace kelvora::gui
