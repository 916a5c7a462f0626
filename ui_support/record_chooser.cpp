/*
 * Builds the record-choosing dialog. A table model shows the request's names and lengths as three
 * columns. A filter proxy narrows the rows to the search text. The dialog wires the search field,
 * the table and the OK button together. Typing in the field refilters and then reselects the top
 * shown row, so Enter has a row to take. chosen() maps the selected proxy row back to the source
 * model, which gives the record's index in the request whatever the sort or filter. OK's enabled
 * state is recomputed from shownCount() whenever the proxy reports rows inserted or removed.
 */
#include "ui_support/record_chooser.h"

#include "ui_support/keyed_texts.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {

class RecordModel : public QAbstractTableModel {
  public:
    // Lengths are padded with 0 or cut to the number of names, so data() can index both vectors by
    // the same row; 3 names with 2 lengths give the third record a length of 0.
    RecordModel(std::vector<QString> names, std::vector<long long> lengths, QObject* parent)
        : QAbstractTableModel(parent), names_(std::move(names)), lengths_(std::move(lengths)) {
        lengths_.resize(names_.size(), 0);
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has rows or columns.
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        const auto row = static_cast<std::size_t>(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            switch (index.column()) {
            case 0:
                // Record numbers display 1-based; source row 0 shows as 1.
                return index.row() + 1;
            case 1:
                return names_[row];
            default:
                // Lengths display with the locale's digit grouping, for example 1234567 as
                // 1,234,567 in an English locale.
                return QLocale().toString(lengths_[row]);
            }
        }
        // Sort keys are raw values (row index, name, numeric length), so the length column sorts
        // by number rather than by its grouped text; the constructor sets the proxy's sort role to
        // this role.
        if (role == Qt::UserRole) // sort keys
            return index.column() == 0   ? QVariant(index.row())
                   : index.column() == 1 ? QVariant(names_[row])
                                         : QVariant(lengths_[row]);
        // The number and length columns align right; names keep the default alignment.
        if (role == Qt::TextAlignmentRole && index.column() != 1)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // Sections 0 to 2 of the horizontal header map to these three keys.
        static const char* keys[] = {"TRecordNumberColumn", "TRecordNameColumn", "TRecordLengthColumn"};
        return Tx(keys[section]);
    }

  private:
    std::vector<QString> names_;
    std::vector<long long> lengths_;
};

// Matches a part of the name, or the record number typed whole.
class RecordFilter : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Keeps a record number only when the whole trimmed text parses as an int; otherwise number_
    // is -1, which no 1-based row matches. invalidateFilter() makes the proxy run filterAcceptsRow
    // again on the rows.
    void setText(const QString& text) {
        text_ = text.trimmed();
        bool isNumber = false;
        number_ = text_.toInt(&isNumber);
        if (!isNumber) number_ = -1;
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // Empty text shows every row; typing 12 shows source row 11 plus any record whose name
        // contains "12".
        if (text_.isEmpty() || row + 1 == number_) return true;
        // Otherwise the name column (column 1) is searched case-insensitively for the trimmed
        // text.
        return sourceModel()->index(row, 1, parent).data().toString().contains(text_, Qt::CaseInsensitive);
    }

  private:
    QString text_;
    int number_ = -1;
};

} // namespace

RecordChooser::RecordChooser(const RecordChoiceRequest& request, QWidget* parent) : QDialog(parent) {
    // The dialog's object name falls back to ChooseRecord when the request gives none.
    setObjectName(request.objectName.isEmpty() ? QStringLiteral("ChooseRecord") : request.objectName);
    setWindowTitle(QStringLiteral("Kelvora"));
    setAccessibleName(request.message);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(request.message, this);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    layout->addWidget(message);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("RecordSearch"));
    search_->setAccessibleName(Tx("TRecordSearch"));
    search_->setPlaceholderText(Tx("TRecordSearch"));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);

    // The model receives copies of the request's vectors. The model and the filter are children of
    // the dialog, so they live as long as it does.
    auto* model = new RecordModel(request.names, request.lengths, this);
    auto* filter = new RecordFilter(this);
    proxy_ = filter;
    proxy_->setSourceModel(model);
    // Sorting uses the model's Qt::UserRole keys, not the displayed text.
    proxy_->setSortRole(Qt::UserRole);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("RecordList"));
    list_->setAccessibleName(request.message);
    list_->setModel(proxy_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    // Fixed row heights and column widths: the view never measures 100 000 rows.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    const QFontMetrics fm = fontMetrics();
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setStretchLastSection(false);
    // Column widths come from sample digit strings, so up to seven-digit numbers and lengths up to
    // 000,000,000 fit without measuring cells; the name column takes the remaining width.
    list_->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("0000000")) + 16);
    list_->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("000,000,000")) + 16);
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(list_, 1);
    auto* remark = new QLabel(Tx("TChooseTargetRecordRemark"), this);
    remark->setObjectName(QStringLiteral("Remark"));
    remark->setWordWrap(true);
    layout->addWidget(remark);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button0"));
    buttons->button(QDialogButtonBox::Ok)->setText(Tx("BOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button1"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tx("BCancel"));
    layout->addWidget(buttons);
    // OK accepts only while a row is selected; with nothing chosen the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (chosen()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] {
        if (chosen()) accept();
    });
    // Each edit refilters and then selects the top visible row; when no rows are left, the
    // selection is cleared.
    connect(search_, &QLineEdit::textChanged, this, [this, filter](const QString& text) {
        filter->setText(text);
        selectFirst();
    });
    connect(proxy_, &QAbstractItemModel::rowsInserted, buttons,
            [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(shownCount() > 0); });
    connect(proxy_, &QAbstractItemModel::rowsRemoved, buttons,
            [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(shownCount() > 0); });
    // The dialog watches the field's key presses so it can forward navigation keys to the list.
    search_->installEventFilter(this);
    selectFirst();
    search_->setFocus();
    resize(520, 460);
}

int RecordChooser::shownCount() const {
    return proxy_->rowCount();
}

std::optional<int> RecordChooser::chosen() const {
    const QModelIndex current = list_->currentIndex();
    // Needs both a current index and its row selected; a current index left after clearSelection
    // does not count.
    if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row(), {})) return std::nullopt;
    // Maps through the proxy, so the result indexes the request's vectors regardless of sort and
    // filter.
    return proxy_->mapToSource(current).row();
}

void RecordChooser::selectFirst() {
    if (proxy_->rowCount() == 0) {
        list_->selectionModel()->clearSelection();
        return;
    }
    // Sets the current index on the top row's name cell before selecting the row, so chosen()
    // finds both set.
    list_->setCurrentIndex(proxy_->index(0, 1));
    list_->selectRow(0);
}

bool RecordChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The arrows move in the list while the typing stays in the field.
            QCoreApplication::sendEvent(list_, event);
            // Returning true keeps the field from also handling the key.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kelvora::gui
