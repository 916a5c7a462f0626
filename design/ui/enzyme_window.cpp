/*
 * Builds the restriction enzyme window around one EnzymeListDocument that it edits but does not
 * own. A table view reads the document through EnzymeTableModel behind a sorting proxy. A supplier
 * combo box with select/unselect radio buttons applies ticks in bulk, and a File menu opens, saves
 * and reinitialises the list. Every command runs inside Guarded under a place name. The supplier
 * list and the title are rebuilt when the document signals a catalogue reset or a change of its
 * changed flag. On close the document is asked to close if it has unsaved changes.
 */
#include "design/ui/enzyme_window.h"

#include "design/ui/enzyme_table_model.h"
#include "ui_support/dialogs_over.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora::gui {

EnzymeWindow::EnzymeWindow(EnzymeListDocument& document, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), document_(document), prompts_(prompts) {
    setObjectName(QStringLiteral("RestrictionEnzymesWindow"));
    // Closing hides the window instead of deleting it, so the same window, table and sort order
    // are shown again later.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    model_ = new EnzymeTableModel(document_, this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // Sorting reads the model's sort role, so tick columns sort as 1/0 and the hidden index column
    // as a number.
    proxy_->setSortRole(EnzymeTableModel::kSortRole);
    proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
    table_ = new QTableView(central);
    table_->setObjectName(QStringLiteral("wREList"));
    table_->setAccessibleName(Tx("TRestrictionEnzymes"));
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    // Sorting on the hidden index column makes the table start in catalogue order.
    table_->sortByColumn(EnzymeTableModel::Index, Qt::AscendingOrder);
    table_->setColumnHidden(EnzymeTableModel::Index, true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(EnzymeTableModel::UseIt, 60);
    table_->setColumnWidth(EnzymeTableModel::Name, 110);
    table_->setColumnWidth(EnzymeTableModel::Isoschizomers, 200);
    table_->setColumnWidth(EnzymeTableModel::Site, 150);
    table_->setColumnWidth(EnzymeTableModel::Suppliers, 90);
    table_->setColumnWidth(EnzymeTableModel::InStock, 70);
    layout->addWidget(table_, 1);

    auto* row = new QHBoxLayout;
    suppliers_ = new QComboBox(central);
    suppliers_->setObjectName(QStringLiteral("PopupMenu1"));
    suppliers_->setAccessibleName(Tx("TREAllSuppliers"));
    select_ = new QRadioButton(Tx("BRESelect"), central);
    select_->setObjectName(QStringLiteral("RadioButton1"));
    select_->setChecked(true);
    unselect_ = new QRadioButton(Tx("BREUnselect"), central);
    unselect_->setObjectName(QStringLiteral("RadioButton1_1"));
    auto* apply = new QPushButton(Tx("BREApply"), central);
    apply->setObjectName(QStringLiteral("PushButton1"));
    row->addWidget(suppliers_, 1);
    row->addWidget(select_);
    row->addWidget(unselect_);
    row->addWidget(apply);
    layout->addLayout(row);
    setCentralWidget(central);
    // Runs inside Guarded under this place name, as every command of this window does.
    connect(apply, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("RestrictionEnzymesWindow.PushButton1_Action"),
                [this] { applySupplierSelection(); });
    });

    QMenu* file = menuBar()->addMenu(Tx("MREFile"));
    file->setObjectName(QStringLiteral("REFileMenu"));
    // Adds a File action for a member function taking no arguments. name becomes both the object
    // name and the suffix of the Guarded place. It is captured as a pointer, so it must be a
    // string literal or otherwise outlive the action.
    auto add = [&](const char* name, const char* key, const QKeySequence& keys, auto fn) {
        QAction* a = file->addAction(Tx(key));
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, name, fn] {
            Guarded(QStringLiteral("RestrictionEnzymesWindow.") + QLatin1String(name),
                    [this, fn] { (this->*fn)(); });
        });
        return a;
    };
    add("OpenREListMenu", "MOpenREList", QKeySequence(Qt::CTRL | Qt::Key_O), &EnzymeWindow::openList);
    // Save and Save As pass a bool to saveList, so they are wired by hand instead of through add.
    QAction* save = file->addAction(Tx("MSaveREList"));
    save->setObjectName(QStringLiteral("SaveREListMenu"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] {
        Guarded(QStringLiteral("RestrictionEnzymesWindow.SaveREListMenu"), [this] { saveList(false); });
    });
    QAction* saveAs = file->addAction(Tx("MSaveREListAs"));
    saveAs->setObjectName(QStringLiteral("SaveREListAsMenu"));
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAs, &QAction::triggered, this, [this] {
        Guarded(QStringLiteral("RestrictionEnzymesWindow.SaveREListAsMenu"), [this] { saveList(true); });
    });
    add("ReinitREListMenu", "MReinitREList", QKeySequence(), &EnzymeWindow::reinitialiseList);
    file->addSeparator();
    QAction* quit = file->addAction(Tx("MREQuit"));
    quit->setObjectName(QStringLiteral("REQuitMenu"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Quit is only forwarded as a signal; the owner of the window decides what quitting does.
    connect(quit, &QAction::triggered, this, &EnzymeWindow::quitRequested);
    QMenu* window = menuBar()->addMenu(Tx("MREWindow"));
    window->setObjectName(QStringLiteral("REWindowMenu"));
    QAction* main = window->addAction(Tx("MREMainWindow"));
    main->setObjectName(QStringLiteral("REMainWindowMenu"));
    connect(main, &QAction::triggered, this, [this] {
        // Raises the top-level window that contains the parent; without a parent the item does
        // nothing.
        if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr) {
            w->raise();
            w->activateWindow();
        }
    });

    // A new catalogue may bring other suppliers and another file path, so both the combo box and
    // the title are rebuilt.
    connect(&document_, &EnzymeListDocument::catalogueReset, this, [this] {
        fillSuppliers();
        updateTitle();
    });
    connect(&document_, &EnzymeListDocument::changedFlagChanged, this, [this] { updateTitle(); });
    // Filled once here because the signals above cover only later changes.
    fillSuppliers();
    updateTitle();
    resize(900, 560);
}

void EnzymeWindow::fillSuppliers() {
    const QString current = suppliers_->currentData().toString();
    suppliers_->clear();
    // The first entry carries "*" as its data, labelled as all suppliers; the later entries carry
    // supplier codes.
    suppliers_->addItem(Tx("TREAllSuppliers"), QStringLiteral("*"));
    for (const auto& [code, name] : document_.catalogue().RestrictionEnzymesSuppliers)
        suppliers_->addItem(toQ(name), toQ(code));
    // Each refill returns the choice to the first entry.
    suppliers_->setCurrentIndex(0);
    Q_UNUSED(current);
}

void EnzymeWindow::updateTitle() {
    const QString path = document_.filePath();
    QString title = Tx("TRestrictionEnzymes");
    if (!path.isEmpty()) title += QStringLiteral(" - ") + QFileInfo(path).fileName();
    // "[*]" is Qt's placeholder that shows the modified mark when setWindowModified is true.
    setWindowTitle(title + QStringLiteral("[*]"));
    setWindowModified(document_.isChanged());
}

void EnzymeWindow::applySupplierSelection() {
    // Passes the code stored as the entry's data, not its shown name; the Select radio button
    // being checked means select, otherwise unselect.
    document_.selectBySupplier(suppliers_->currentData().toString(), select_->isChecked());
}

void EnzymeWindow::openList() {
    const DialogsOver over(prompts_, this);
    OpenFileRequest request;
    request.title = Tx("TOpenREListTitle");
    request.filter = QStringLiteral("Kelvora Restriction Enzymes list (*.krl)");
    const auto path = prompts_.chooseOpenFile(request);
    // Cancelling the file dialog leaves the current list untouched.
    if (!path) return;
    document_.openFile(*path);
}

void EnzymeWindow::saveList(bool saveAs) {
    document_.save(saveAs);
}

void EnzymeWindow::closeEvent(QCloseEvent* event) {
    const DialogsOver over(prompts_, this);
    // Only a changed document is asked to close; if close returns false the event is ignored and
    // the window stays open.
    if (document_.isChanged() && !document_.close()) {
        event->ignore();
        return;
    }
    event->accept();
}

void EnzymeWindow::reinitialiseList() {
    document_.reinitialise();
}

} // namespace kelvora::gui
