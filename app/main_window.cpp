/*
 * Builds the main window's menus and a central area with the primer table above a read-only target
 * text, and loads files into them. openFile picks the loader by suffix. Each loader parses first
 * and replaces the shown list or target only on success, so a failure leaves the earlier content.
 * Failures go through reportError, which stores the message, emits it and opens a warning that
 * does not block. Most menu entries are created disabled; only opening a primer list, opening a
 * target and quitting are wired.
 */
#include "app/main_window.h"

#include "app/primer_list_model.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "documents/target_file.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Kelvora"));
    buildMenus();
    buildCentralArea();
    statusBar()->showMessage(tr("Ready"));
    resize(1000, 700);
}

void MainWindow::buildCentralArea() {
    // The model is parented to the window; the views become owned by the splitter once added to
    // it.
    primerModel_ = new PrimerListModel(this);
    primerView_ = new QTableView;
    primerView_->setObjectName(QStringLiteral("PrimerListBox"));
    primerView_->setModel(primerModel_);
    primerView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    primerView_->setAlternatingRowColors(true);
    primerView_->verticalHeader()->hide();
    primerView_->horizontalHeader()->setStretchLastSection(true);

    auto* targetPanel = new QWidget;
    auto* layout = new QVBoxLayout(targetPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    targetTitle_ = new QLabel(tr("No target sequence"));
    targetView_ = new QPlainTextEdit;
    targetView_->setObjectName(QStringLiteral("TargetField"));
    targetView_->setReadOnly(true);
    // A monospace family gives every base the same width.
    targetView_->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(targetTitle_);
    layout->addWidget(targetView_);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(primerView_);
    splitter->addWidget(targetPanel);
    // The primer table gets three parts of extra height for every two given to the target.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
}

void MainWindow::buildMenus() {
    auto* bar = menuBar();
    // Adds a placeholder entry that cannot be triggered yet and returns its action.
    auto addDisabled = [](QMenu* menu, const QString& text) {
        auto* a = menu->addAction(text);
        a->setEnabled(false);
        return a;
    };

    auto* file = bar->addMenu(tr("File"));
    addDisabled(file, tr("New Primer List"));
    auto* openList = file->addAction(tr("Open Primer List..."));
    openList->setShortcut(QKeySequence::Open);
    connect(openList, &QAction::triggered, this, [this] {
        // An empty path means the dialog was cancelled, and nothing is loaded.
        const auto path = QFileDialog::getOpenFileName(this, tr("Open Primer List"), {},
                                                       tr("Kelvora primer lists (*.kpl);;All files (*)"));
        if (!path.isEmpty()) openPrimerList(path);
    });
    auto* openTargetAction = file->addAction(tr("Open Target..."));
    connect(openTargetAction, &QAction::triggered, this, [this] {
        const auto path = QFileDialog::getOpenFileName(this, tr("Open Target"));
        if (!path.isEmpty()) openTarget(path);
    });
    file->addSeparator();
    addDisabled(file, tr("Save"));
    addDisabled(file, tr("Save As..."));
    file->addSeparator();
    quitAction_ = file->addAction(tr("Quit Kelvora"));
    quitAction_->setObjectName(QStringLiteral("quitAction"));
    quitAction_->setShortcut(QKeySequence::Quit);
    // QuitRole lets platforms with an application menu move the entry there. Triggering it closes
    // this window rather than calling quit.
    quitAction_->setMenuRole(QAction::QuitRole);
    connect(quitAction_, &QAction::triggered, this, &QWidget::close);

    auto* edit = bar->addMenu(tr("Edit"));
    addDisabled(edit, tr("Undo"));
    edit->addSeparator();
    addDisabled(edit, tr("Cut"));
    addDisabled(edit, tr("Copy"));
    addDisabled(edit, tr("Paste"));

    auto* primers = bar->addMenu(tr("Primers"));
    addDisabled(primers, tr("New Primer"));
    addDisabled(primers, tr("Test for dimers"));

    auto* pcr = bar->addMenu(tr("PCR"));
    addDisabled(pcr, tr("Run PCR"));

    auto* extra = bar->addMenu(tr("Extra"));
    addDisabled(extra, tr("Primer Pair Design..."));
    addDisabled(extra, tr("dCAPS Design..."));
    addDisabled(extra, tr("Restriction Enzymes..."));

    auto* window = bar->addMenu(tr("Window"));
    addDisabled(window, tr("Main Window"));

    auto* help = bar->addMenu(tr("Help"));
    addDisabled(help, tr("Kelvora Help"));
}

bool MainWindow::openFile(const QString& path) {
    // Compares the text after the last dot without regard to case, so "a.tar.KPL" is a primer
    // list. Anything else, including a name with no suffix, is opened as a target.
    if (QFileInfo(path).suffix().compare(QStringLiteral("kpl"), Qt::CaseInsensitive) == 0)
        return openPrimerList(path);
    return openTarget(path);
}

bool MainWindow::openPrimerList(const QString& path) {
    // Parses into a local list and passes it to the model only when the status is Loaded.
    // Otherwise the first message, or a generic text when there is none, is reported and the
    // current list stays. Exceptions from reading or parsing are reported the same way.
    try {
        const std::string content = readWholeFile(path.toStdString());
        PrimerList list;
        const auto result =
            LoadPrimerList(content, QFileInfo(path).fileName().toStdString(), quality_, list);
        if (result.status != PrimerListLoadStatus::Loaded) {
            const QString why = result.messages.empty() ? tr("The primer list could not be read.")
                                                        : QString::fromStdString(result.messages.front().text);
            reportError(why);
            return false;
        }
        primerModel_->setList(std::move(list));
        primerView_->resizeColumnsToContents();
        setWindowTitle(QStringLiteral("Kelvora - ") + QFileInfo(path).fileName());
        // The row count replaces %n and lets a translation pick the plural form.
        statusBar()->showMessage(tr("%n primer(s) loaded", nullptr, primerModel_->rowCount()));
        return true;
    } catch (const std::exception& e) {
        reportError(QString::fromStdString(e.what()));
        return false;
    }
}

// LoadTarget runs before any member changes, so an exception leaves the previous target in place.
bool MainWindow::openTarget(const QString& path) {
    try {
        const TargetFile target = LoadTarget(path.toStdString());
        targetSequence_ = QString::fromStdString(target.sequence);
        targetName_ = QString::fromStdString(target.name);
        showTarget();
        statusBar()->showMessage(QString::fromStdString(TargetImportMessage(target)));
        return true;
    } catch (const std::exception& e) {
        reportError(QString::fromStdString(e.what()));
        return false;
    }
}

void MainWindow::showTarget() {
    // Shows the name and the sequence length in characters, e.g. "chr1 (1200 bp)".
    targetTitle_->setText(tr("%1 (%2 bp)").arg(targetName_).arg(targetSequence_.size()));
    targetView_->setPlainText(targetSequence_);
}

// Stores the message before emitting, so a receiver calling lastError sees it. open() shows the
// box window-modal and returns at once, and the box deletes itself when closed.
void MainWindow::reportError(const QString& message) {
    lastError_ = message;
    emit errorReported(message);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kelvora"), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace kelvora::gui
