#include "app/dialogs/column_chooser_dialog.h"

#include "documents/primer_exchange.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    for (const ExchangeColumn& c : ExchangeColumns()) {
        auto* item = new QListWidgetItem(toQ(c.caption), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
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
        QString shown = fileText.left(200000);
        shown.replace(QLatin1Char('\t'), QStringLiteral(" <TAB> "));
        text_->setPlainText(shown);
        layout->addWidget(text_, 1);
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
    ok_->setEnabled(!choice().columns.empty());
}

std::optional<ColumnChoice> ColumnChooserDialog::ask(Mode mode, const QString& fileText, QWidget* parent) {
    ColumnChooserDialog dialog(mode, fileText, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

} // namespace kelvora::gui
