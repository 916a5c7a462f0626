/*
 * Builds the main window: the primer list and its tabs (primer, list, information) in a horizontal
 * splitter, set above the target panel. The constructor builds the widgets and menus, connects the
 * document, and publishes writeInfo and selectPrimer in the shared context for other commands.
 * Changes to the selection, the model and the focus drive showSelectedRow and enableMenuItems. An
 * application-wide event filter, removed in the destructor, routes editing shortcuts, tool tips
 * and focus changes. Closing goes through the quit handler, or through closing the list, and the
 * quitting_ flag lets the final close pass straight through.
 */
#include "app/main_window/main_window.h"

#include "app/main_window/info_panel.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/multi_sort_dialog.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "app/main_window/target_panel.h"
#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::gui {

using namespace menus;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context), doc_(*context.primers) {
    // The object name "Window1" matches the place names the commands report under.
    setObjectName(QStringLiteral("Window1"));
    setAccessibleName(QStringLiteral("Kelvora"));
    setAcceptDrops(true);
    setMinimumSize(640, 420);
    // Registered before anything is built, so parts created below can already find the window in
    // the context.
    context_.mainWindow = this;
    if (!context_.commands)
        throw CommandRegistryError("The main window needs the program's command registry.");
    // Order matters: the menus and the target panel's commands use widgets, tabs_ among them, that
    // buildCentralArea creates.
    buildCentralArea();
    buildMenus();
    targetPanel_->connectCommands(*context_.commands, tabs_);
    connectDocument();
    installProfileColumn();
    context_.writeInfo = [this](const QString& text, bool append) { writeInfo(text, append); };
    context_.selectPrimer = [this](const QString& uid) { selectPrimer(uid); };
    stateLabel_ = new QLabel(this);
    stateLabel_->setObjectName(QStringLiteral("ReadOnlyState"));
    statusBar()->addPermanentWidget(stateLabel_);
    // Installed on the whole application, so key, focus and tool-tip events of every widget pass
    // through eventFilter.
    qApp->installEventFilter(this);
    refreshFileState();
    showSelectedRow();
    enableMenuItems();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

void MainWindow::buildCentralArea() {
    auto* listArea = new QWidget;
    auto* listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(4, 4, 4, 0);
    auto* topRow = new QHBoxLayout;
    listName_ = new QToolButton;
    listName_->setObjectName(QStringLiteral("PrimerListNameButton"));
    listName_->setPopupMode(QToolButton::InstantPopup);
    listName_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    recentMenu_ = new QMenu(listName_);
    recentMenu_->setObjectName(QStringLiteral("RecentPrimerListsMenu"));
    listName_->setMenu(recentMenu_);
    // The recent-lists menu is rebuilt just before each time it is shown.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    defaultList_ = new QRadioButton(Tx("TPrimerListDefautFile"));
    defaultList_->setObjectName(QStringLiteral("DefaultPrimerListRadio"));
    defaultList_->setAccessibleName(Tx("TPrimerListDefautFile"));
    defaultList_->setToolTip(Tx("HDefautPrimerListButton"));
    // With auto-exclusivity off, this lone radio button can be unchecked by clicking it again.
    defaultList_->setAutoExclusive(false);
    connect(defaultList_, &QRadioButton::clicked, this, [this](bool on) {
        Guarded(QStringLiteral("Window1.DefaultPrimerListButton_Action"), [&] {
            // Does nothing while the list has no file. Turning the button off clears the default
            // list and marks the preferences as changed.
            if (!context_.preferences || !doc_.hasFile()) return;
            if (on) {
                SetDefaultPrimerList(*context_.preferences, toStd(doc_.filePath()), toStd(QDir::homePath()));
            } else {
                context_.preferences->DefaultPrimerListSaveInfo.clear();
                context_.preferences->DefaultPrimerListFolderItem.reset();
                context_.preferences->changed = true;
            }
        });
    });
    topRow->addWidget(listName_);
    topRow->addWidget(defaultList_);
    topRow->addStretch(1);
    buildFilterBox();
    topRow->addWidget(filterOptions_);
    topRow->addWidget(filter_, 2);
    listLayout->addLayout(topRow);

    model_ = new PrimerListModel(doc_, this);
    view_ = new PrimerListView;
    view_->setPrimerModel(model_);
    listLayout->addWidget(view_, 1);

    info_ = new InfoPanel(this);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("MainTabPanel"));
    tabs_->setMinimumWidth(250);
    tabs_->setUsesScrollButtons(false);
    tabs_->addTab(info_->qualityPage(), QStringLiteral("Primer"));
    listInfo_ = new QLabel;
    listInfo_->setObjectName(QStringLiteral("PrimerListInfo"));
    listInfo_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    listInfo_->setWordWrap(true);
    listInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    listInfo_->setMargin(8);
    tabs_->addTab(listInfo_, QStringLiteral("Primer list"));
    tabs_->addTab(info_->infoPage(), QStringLiteral("Information"));

    topSplitter_ = new QSplitter(Qt::Horizontal);
    topSplitter_->setObjectName(QStringLiteral("ListSplitter"));
    topSplitter_->addWidget(listArea);
    topSplitter_->addWidget(tabs_);
    topSplitter_->setStretchFactor(0, 3);
    topSplitter_->setStretchFactor(1, 1);

    targetPanel_ = new TargetPanel(context_);
    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName(QStringLiteral("MainSplitter"));
    splitter_->addWidget(topSplitter_);
    splitter_->addWidget(targetPanel_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    setCentralWidget(splitter_);
    // Switching tabs ends the information field's hold on typed keys.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { infoKeyGuard_ = false; });
    connect(targetPanel_, &TargetPanel::stateChanged, this, &MainWindow::enableMenuItems);
    if (context_.target)
        connect(context_.target, &TargetDocument::targetChanged, this, &MainWindow::enableMenuItems);

    connect(view_, &PrimerListView::deleteSelectedRequested, this, [this] { deleteRows(false); });
    connect(view_, &PrimerListView::contextMenuRequested, this, &MainWindow::showContextMenu);
    connect(view_, &PrimerListView::quickKey, this,
            [this](int key, bool* handled) { *handled = shortKeyActions(key); });
    connect(view_, &PrimerListView::swatchDoubleClicked, this, &MainWindow::familySwatchActivated);
    connect(view_, &PrimerListView::cellEdited, this, [this] { showSelectedRow(); });
    connect(view_, &PrimerListView::editingStateChanged, this, &MainWindow::enableMenuItems);
    connect(view_, &PrimerListView::cellEditFinished, this, &MainWindow::afterCellEdit);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        showSelectedRow();
        enableMenuItems();
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showSelectedRow(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Earlier row numbers are no longer valid after a reset, so the remembered hit is dropped.
        lastFound_ = -1;
        showSelectedRow();
        enableMenuItems();
    });
    connect(info_, &InfoPanel::commentEdited, this, [this](const QString& comment) {
        // recordRow maps the current view row to its record number. A result below 1 means no
        // record, and then nothing is written.
        const int row = model_->recordRow(view_->currentIndex().row());
        if (row >= 1) doc_.setComment(row, toStd(comment));
    });
}

bool MainWindow::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Ctrl+Z, Ctrl+V and Ctrl+U typed into the filter box or the target
        // field reach the Edit commands instead of the field's own handling.
        auto* key = static_cast<QKeyEvent*>(event);
        const QString name = object->objectName();
        if ((object == filter_ || name == QLatin1String("TargetField")) &&
            key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_Z || key->key() == Qt::Key_V || key->key() == Qt::Key_U)) {
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // A click inside the information text makes plain keys reach that field instead of the
        // quick-key actions.
        if (object == info_->infoField()->viewport()) infoKeyGuard_ = true;
        break;
    case QEvent::Leave:
        if (object == tabs_) infoKeyGuard_ = false;
        break;
    case QEvent::ToolTip:
        // "Activate contextual help" off: no help tags.
        if (context_.preferences && !context_.preferences->HelpTagIsActive) return true;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Focus moves change what the Edit items may do; their shortcuts
        // must follow at once (the new focus widget is already set).
        if (object->isWidgetType() && static_cast<QWidget*>(object)->window() == this) enableMenuItems();
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        // A key or mouse release can change what the Edit items may do, so the menu state is
        // refreshed for widgets of this window only.
        if (object->isWidgetType() && static_cast<QWidget*>(object)->window() == this) enableMenuItems();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(object, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The second close, the one closeForQuit makes, is accepted without asking again.
    if (quitting_) {
        event->accept();
        return;
    }
    // A request to close the window is the application's quit, which may
    // cancel it (a close() inside this handler would be ignored by Qt, so the
    // event itself is accepted).
    const bool cancelled = quitHandler_ ? quitHandler_() : !doc_.closeList();
    if (cancelled) {
        event->ignore();
        return;
    }
    // Stores the window geometry and marks the window as quitting before the event is accepted.
    if (!quitting_) closeForQuit();
    event->accept();
}

void MainWindow::closeForQuit() {
    quitting_ = true;
    if (context_.preferences) storeGeometry(*context_.preferences);
    close();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Once the information field holds the keys, typing goes to the default handling and no quick
    // key fires.
    if (infoKeyGuard_ && QApplication::focusWidget() == info_->infoField()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
        // Only unmodified or shifted keys are tried, uppercased: 'a' reaches shortKeyActions as
        // 'A' (65).
        if (!event->text().isEmpty() && shortKeyActions(event->text().at(0).toUpper().unicode())) return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    for (const QUrl& url : urls)
        if (url.isLocalFile() && openDocument_) openDocument_(url.toLocalFile());
    event->acceptProposedAction();
}

} // namespace kelvora::gui
