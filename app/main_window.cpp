#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace kelvora::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Kelvora"));
    buildMenus();
    auto* placeholder = new QLabel(tr("No primer list is open."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    statusBar()->showMessage(tr("Ready"));
    resize(900, 600);
}

void MainWindow::buildMenus() {
    auto* bar = menuBar();
    auto* file = bar->addMenu(tr("File"));
    auto addDisabled = [](QMenu* menu, const QString& text) {
        auto* a = menu->addAction(text);
        a->setEnabled(false);
        return a;
    };
    addDisabled(file, tr("New Primer List"));
    addDisabled(file, tr("Open Primer List..."));
    addDisabled(file, tr("Open Target..."));
    file->addSeparator();
    addDisabled(file, tr("Save"));
    addDisabled(file, tr("Save As..."));
    file->addSeparator();
    quitAction_ = file->addAction(tr("Quit Kelvora"));
    quitAction_->setObjectName(QStringLiteral("quitAction"));
    quitAction_->setShortcut(QKeySequence::Quit);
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

} // namespace kelvora::gui
