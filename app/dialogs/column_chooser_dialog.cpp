/*
 * Dialog that lets the user pick and order the primer exchange columns: each column is a checkable
 * list item that can be dragged into place, and choice() returns the ticked columns in their
 * displayed order together with one option checkbox. In import mode it also shows the file's text
 * and applies a first guess from GuessImportColumns, which reads only the first line as either
 * titles or data. ask() runs the dialog modally and can take a check that may refuse OK, keeping
 * the dialog open.
 */
#include "app/dialogs/column_chooser_dialog.h"

#include "documents/primer_exchange.h"
#include "documents/primer_list.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace kelvora::gui {

ColumnChooserDialog::ColumnChooserDialog(Mode mode, const QString& fileText, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ExportOptionsDialog"));
    const bool import = mode == Mode::Import;
    setWindowTitle(import ? Tx("TImporTitle") : Tx("TexportTitle"));
    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(Tx("Hreorderlines"), this);
    help->setWordWrap(true);
    layout->addWidget(help);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ColumnList"));
    list_->setAccessibleName(windowTitle());
    // Internal moves let the user reorder the items, and the list order becomes the column order
    // returned by choice().
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    for (const ExchangeColumn& c : ExchangeColumns()) {
        auto* item = new QListWidgetItem(toQ(c.caption), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        // The items accept no drops onto themselves, so a drag can only move an item between rows.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
        // UserRole holds the column index, which choice() returns; the caption is only what is
        // shown.
        item->setData(Qt::UserRole, c.column);
    }
    layout->addWidget(list_);

    option_ = new QCheckBox(import ? Tx("LColumnSelectorImportation") : Tx("LChooseColumnToExport"), this);
    option_->setObjectName(import ? QStringLiteral("SkipFirstLineCheckBox")
                                  : QStringLiteral("AddHeadersCheckBox"));
    option_->setAccessibleName(option_->text());
    layout->addWidget(option_);

    if (import) {
        text_ = new QPlainTextEdit(this);
        text_->setObjectName(QStringLiteral("ImportFileText"));
        text_->setAccessibleName(Tx("TImporTitle"));
        text_->setReadOnly(true);
        text_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Only the first 200000 characters are shown, while applyGuess still receives the full
        // text.
        QString shown = fileText.left(200000);
        shown.replace(QLatin1Char('\t'), QStringLiteral(" <TAB> "));
        text_->setPlainText(shown);
        layout->addWidget(text_, 1);
        applyGuess(fileText);
    }

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(Tx("BOK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->setAccessibleName(ok_->text());
    auto* cancel = buttons->addButton(Tx("BCancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAccessibleName(cancel->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(list_, &QListWidget::itemChanged, this, &ColumnChooserDialog::updateOk);
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, &ColumnChooserDialog::updateOk);
    updateOk();
    resize(import ? 640 : 320, import ? 520 : 360);
}

ColumnChoice ColumnChooserDialog::choice() const {
    ColumnChoice c;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            c.columns.push_back(list_->item(i)->data(Qt::UserRole).toInt());
    c.option = option_->isChecked();
    return c;
}

void ColumnChooserDialog::updateOk() {
    // Also runs on tick changes and row moves (see the connections above), so OK is enabled only
    // while at least one column is ticked.
    ok_->setEnabled(!choice().columns.empty());
}

void ColumnChooserDialog::accept() {
    // A check that returns false keeps the dialog open and leaves the choice unchanged.
    if (check_ && !check_(choice())) return;
    QDialog::accept();
}

void ColumnChooserDialog::applyGuess(const QString& fileText) {
    const std::optional<ColumnChoice> guess = GuessImportColumns(fileText);
    if (!guess) return;
    // The guessed columns first, ticked, in their order; the others after them.
    int at = 0;
    for (int column : guess->columns) {
        for (int i = at; i < list_->count(); ++i) {
            if (list_->item(i)->data(Qt::UserRole).toInt() != column) continue;
            QListWidgetItem* item = list_->takeItem(i);
            list_->insertItem(at++, item);
            break;
        }
    }
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(i < at ? Qt::Checked : Qt::Unchecked);
    option_->setChecked(guess->option);
}

std::optional<ColumnChoice> GuessImportColumns(const QString& fileText) {
    const QString first = fileText.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.isEmpty()) return std::nullopt;
    // A tab anywhere in the first line makes tab the separator; otherwise the fields are split on
    // semicolons.
    const QChar separator = first.contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(';');
    const QStringList fields = first.split(separator);
    // Titles: each field names a column.
    static const std::pair<const char*, int> titles[] = {
        {"seq", kColSequence}, {"id", kColID},          {"name", kColName},  {"owner", kColOwner},
        {"tm", kColTM},        {"qual", kColNote},      {"len", kColLength}, {"famil", kColFamily},
        {"categ", kColFamily}, {"comment", kColDetails}};
    ColumnChoice named;
    // A first line read as titles is a header line, so the option is set.
    named.option = true;
    for (const QString& field : fields) {
        const QString f = field.trimmed().toLower();
        int found = -1;
        // There is no break, so the last matching word wins. "sequence id" matches "seq" by its
        // start, then " id" by its end, and ends up as the ID column.
        for (const auto& [word, column] : titles)
            if (f.startsWith(QLatin1String(word)) || f.endsWith(QLatin1Char(' ') + QLatin1String(word)) ||
                (std::string_view(word).size() > 3 && f.contains(QLatin1String(word))))
                found = column;
        // One unknown or repeated title rejects the whole title reading, and the first line is
        // then tested as data.
        if (found < 0 ||
            std::find(named.columns.begin(), named.columns.end(), found) != named.columns.end()) {
            named.columns.clear();
            break;
        }
        named.columns.push_back(found);
    }
    // A title reading counts only if one of its titles is the sequence column.
    if (!named.columns.empty() && std::find(named.columns.begin(), named.columns.end(),
                                            static_cast<int>(kColSequence)) != named.columns.end())
        return named;
    // Data: the sequence is the field made of nucleotide codes; the other one
    // of a two-field line is the ID.
    auto isSequence = [](const QString& f) {
        // A sequence is at least 8 nucleotide codes, in either case, with nothing else in the
        // field.
        static const QRegularExpression codes(QStringLiteral("^[ACGTUMRWSYKVHDBNIacgtumrwsykvhdbni]{8,}$"));
        return codes.match(f.trimmed()).hasMatch();
    };
    // For example, "P1<tab>ACGTACGTAC" gives the ID then the sequence, with the option off because
    // the first line is data.
    if (fields.size() >= 2 && !isSequence(fields[0]) && isSequence(fields[1]))
        return ColumnChoice{{kColID, kColSequence}, false};
    return std::nullopt;
}

std::optional<ColumnChoice> ColumnChooserDialog::ask(Mode mode, const QString& fileText, QWidget* parent,
                                                     std::function<bool(const ColumnChoice&)> check) {
    ColumnChooserDialog dialog(mode, fileText, parent);
    dialog.setAcceptCheck(std::move(check));
    // choice() is read before the dialog object goes out of scope; cancelling gives no value.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

} // namespace kelvora::gui
