/*
 * Edits the family palette of the open primer list: a table shows each family's colour swatch and
 * label, and buttons and cell edits change it. Table row r always shows entry r + 1 of the family
 * table, because entry 0 is never shown. In normal mode each edit is written into the document at
 * once through setFamilyTable. In load mode the edits go to a palette read from another list, held
 * in loaded_, and only OK writes it. When the window is opened for a primer, recordRow_ and uid_
 * remember that primer so that OK can give it the selected family.
 */
#include "app/dialogs/colour_codes_window.h"

#include "core/file_io.h"
#include "documents/list_guards.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// Makes a push button whose accessible name is its visible text and whose object name is the fixed
// name given.
QPushButton* button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(text);
    return b;
}
} // namespace

ColourCodesWindow::ColourCodesWindow(PrimerListDocument& document, Prompts& prompts, QWidget* parent)
    : QDialog(parent), document_(document), prompts_(prompts) {
    setObjectName(QStringLiteral("FamillyWindow"));
    setWindowTitle(Tx("TFamillyWindow"));
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, 2, this);
    table_->setObjectName(QStringLiteral("FamillyList"));
    table_->setAccessibleName(Tx("TFamillyWindow"));
    table_->setHorizontalHeaderLabels({Tx("TColor"), Tx("TLabel")});
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->setIconSize(QSize(40, 14));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(table_);

    auto* row = new QHBoxLayout;
    newCategory_ = button(this, Tx("LNewCategory"), "NewCategoryButton");
    newCategory_->setToolTip(Tx("HAddNewColor"));
    load_ = button(this, Tx("LLoad"), "LoadFamillyButton");
    cancel_ = button(this, Tx("BCancel"), "CancelButton");
    ok_ = button(this, Tx("BOK"), "OKButton");
    ok_->setDefault(true);
    row->addWidget(newCategory_);
    row->addWidget(load_);
    row->addStretch();
    row->addWidget(cancel_);
    row->addWidget(ok_);
    layout->addLayout(row);

    connect(newCategory_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("FamillyWindow.AddColor"), [this] { addCategory(); }); });
    connect(load_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("FamillyWindow.LoadFamilly"), [this] { loadPalette(); }); });
    connect(ok_, &QPushButton::clicked, this, &ColourCodesWindow::accept);
    connect(cancel_, &QPushButton::clicked, this, &ColourCodesWindow::reject);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        // Only the swatch column opens the colour picker; the table row is turned into a family
        // number by adding 1.
        if (c == 0) Guarded(QStringLiteral("FamillyWindow.EditColor"), [&] { editColour(r + 1); });
    });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // filling_ ignores the itemChanged signals that fill() causes as it builds the items; only
        // label edits are passed on.
        if (filling_ || item->column() != 1) return;
        Guarded(QStringLiteral("FamillyWindow.EditLabel"), [&] { setLabel(item->row() + 1, item->text()); });
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &ColourCodesWindow::updateButtons);
    resize(380, 360);
}

// Outside load mode the document's table is copied into loaded_ on every call, so callers always
// see the list's current palette. In load mode loaded_ is returned as it is.
std::vector<FamilyRow>& ColourCodesWindow::families() {
    if (!loadMode_) loaded_ = document_.list().FamillyColors;
    return loaded_;
}

void ColourCodesWindow::setMode(bool loadMode) {
    loadMode_ = loadMode;
    // The button texts depend on the mode and on whether a primer is being given a family
    // (recordRow_ > 0).
    ok_->setText(loadMode ? Tx("HOKLoadFamilly") : (recordRow_ > 0 ? Tx("HOKChangeFamilly") : Tx("BOK")));
    cancel_->setText(loadMode ? Tx("HCancelLoadFamilly")
                              : (recordRow_ > 0 ? Tx("HCancelCHangeFamilly") : Tx("BCancel")));
    ok_->setAccessibleName(ok_->text());
    cancel_->setAccessibleName(cancel_->text());
    updateButtons();
}

void ColourCodesWindow::showFor(int recordRow) {
    // Any row outside 1..count(), such as 0 or count() + 1, becomes 0, and the window then only
    // shows the palette.
    recordRow_ = recordRow >= 1 && recordRow <= document_.count() ? recordRow : 0;
    uid_ = recordRow_ > 0 ? document_.record(recordRow_)[kColUID] : std::string();
    setMode(false);
    fill();
    if (recordRow_ > 0) {
        bool ok = false;
        // A family field that is not a number selects family 0, which clears the selection.
        const int family = toQ(document_.record(recordRow_)[kColFamily]).toInt(&ok);
        selectFamily(ok ? family : 0);
    }
    show();
    raise();
    activateWindow();
}

void ColourCodesWindow::fill() {
    filling_ = true;
    const std::vector<FamilyRow>& f = families();
    // Entry 0 is skipped. A table of 4 entries fills rows 0..2 with families 1..3. An empty table
    // gives n = -1, which is clamped to zero rows.
    const int n = static_cast<int>(f.size()) - 1;
    table_->setRowCount(std::max(n, 0));
    for (int i = 1; i <= n; ++i) {
        auto* swatch = new QTableWidgetItem;
        swatch->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const RGBColor c = Text2RGB(f[static_cast<std::size_t>(i)][0]);
        // An icon rather than a background, so that the selection does not hide it.
        QPixmap pixmap(40, 14);
        pixmap.fill(QColor(c.r, c.g, c.b));
        swatch->setIcon(QIcon(pixmap));
        swatch->setData(Qt::AccessibleTextRole, toQ(f[static_cast<std::size_t>(i)][0]));
        swatch->setToolTip(toQ(f[static_cast<std::size_t>(i)][0]));
        table_->setItem(i - 1, 0, swatch);
        table_->setItem(i - 1, 1, new QTableWidgetItem(toQ(f[static_cast<std::size_t>(i)][1])));
    }
    filling_ = false;
    updateButtons();
}

void ColourCodesWindow::updateButtons() {
    const bool canLoad = !loadMode_ && CanLoadPalette(document_.list());
    load_->setEnabled(canLoad);
    load_->setToolTip(canLoad ? Tx("HLoadFamilly") : Tx("HLoadFamillydisabled"));
    // OK is disabled in only one case: a primer is waiting for a family and no row is selected.
    ok_->setEnabled(loadMode_ || recordRow_ == 0 || selectedFamily() > 0);
}

void ColourCodesWindow::addCategory() {
    std::vector<FamilyRow> f = families();
    // A new family starts black, with the default caption as its label.
    f.push_back({"0/0/0", toStd(Tx("LNewCategory"))});
    if (loadMode_)
        loaded_ = f;
    else
        document_.setFamilyTable(f);
    fill();
    // After the push, the new family has index size - 1 and so sits on table row size - 2. For
    // example, 3 entries become 4, and the new family 3 is on row 2.
    const int row = static_cast<int>(f.size()) - 2;
    table_->selectRow(row);
    // Opens the new label for typing straight away.
    table_->editItem(table_->item(row, 1));
}

bool ColourCodesWindow::editColour(int family) {
    std::vector<FamilyRow> f = families();
    if (family < 1 || family >= static_cast<int>(f.size())) return false;
    const RGBColor c = Text2RGB(f[static_cast<std::size_t>(family)][0]);
    const auto chosen = prompts_.chooseColor(QColor(c.r, c.g, c.b), Tx("TChooseColor"));
    if (!chosen) return false;
    // The chosen colour is stored back in the table's text form.
    f[static_cast<std::size_t>(family)][0] = RGB2text({chosen->red(), chosen->green(), chosen->blue()});
    if (loadMode_)
        loaded_ = f;
    else
        document_.setFamilyTable(f);
    fill();
    selectFamily(family);
    return true;
}

void ColourCodesWindow::setLabel(int family, const QString& label) {
    std::vector<FamilyRow> f = families();
    // An unchanged label returns early, so confirming the same text does not rewrite the family
    // table.
    if (family < 1 || family >= static_cast<int>(f.size()) ||
        f[static_cast<std::size_t>(family)][1] == toStd(label))
        return;
    f[static_cast<std::size_t>(family)][1] = toStd(label);
    if (loadMode_)
        loaded_ = f;
    else
        document_.setFamilyTable(f);
    // The stored label may differ ("<" is refused); the table is refilled
    // after the edit that is still under way has ended.
    if (!loadMode_ && toQ(document_.list().FamillyColors[static_cast<std::size_t>(family)][1]) != label)
        QTimer::singleShot(0, this, [this] { fill(); });
}

void ColourCodesWindow::selectFamily(int family) {
    // Family numbers map to table rows minus one; any number out of range clears the selection
    // instead.
    if (family >= 1 && family <= table_->rowCount())
        table_->selectRow(family - 1);
    else
        table_->clearSelection();
    updateButtons();
}

int ColourCodesWindow::selectedFamily() const {
    const auto rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.front().row() + 1;
}

bool ColourCodesWindow::loadPalette() {
    // Checked again here, because loadPalette can also be called directly and not only from the
    // button.
    if (!CanLoadPalette(document_.list())) {
        prompts_.message(Tx("HLoadFamillydisabled"));
        return false;
    }
    const auto path = prompts_.chooseOpenFile(
        {Tx("TSelectPaletteFile"), QStringLiteral("Kelvora primer list (*.kpl);;All files (*)"), QString()});
    if (!path) return false;
    try {
        // If reading or parsing fails, the message is shown and the mode and table stay as they
        // were.
        loaded_ = ReadPalette(readWholeFile(toStd(*path)), toStd(QFileInfo(*path).fileName()));
    } catch (const std::exception& e) {
        prompts_.message(toQ(e.what()));
        return false;
    }
    // recordRow_ is reset so that OK in load mode replaces the palette and assigns no primer.
    recordRow_ = 0;
    setMode(true);
    fill();
    show();
    raise();
    activateWindow();
    return true;
}

void ColourCodesWindow::accept() {
    Guarded(QStringLiteral("FamillyWindow.OK"), [this] {
        if (loadMode_)
            document_.setFamilyTable(loaded_);
        else if (recordRow_ > 0 && selectedFamily() > 0) {
            // The row is looked up again by UID; a result below 1 means the primer was not found,
            // and nothing is assigned.
            const int row = document_.rowOfUID(uid_);
            if (row >= 1) document_.setFamily(row, selectedFamily());
        }
    });
    // Resetting the mode and the primer means the next showFor or loadPalette starts from a clean
    // state.
    loadMode_ = false;
    recordRow_ = 0;
    QDialog::accept();
}

void ColourCodesWindow::reject() {
    // Load mode: the loaded palette is dropped, the list keeps its own.
    loadMode_ = false;
    loaded_.clear();
    recordRow_ = 0;
    QDialog::reject();
}

} // namespace kelvora::gui
