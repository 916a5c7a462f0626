// Main window: the menu bar (every action named after its menu item) and
// the enabling rules applied to it.
#include "app/main_window/main_window.h"

#include "app/main_window/info_panel.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/multi_sort_dialog.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "app/main_window/target_panel.h"
#include "app/widgets/undo_edit_field.h"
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
#include <QWindow>

namespace kelvora::gui {

using namespace menus;

// Creates the item with its keyed-text caption, registers it in context_.commands under name, and
// returns what the registry returns. A non-empty shortcut is made application-wide. Some callers
// narrow it back to WindowShortcut afterwards.
QAction* MainWindow::addAction(QMenu* menu, const char* name, const char* captionKey,
                               const QKeySequence& shortcut) {
    auto* a = context_.commands->add(name, menu->addAction(Tx(captionKey)));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    return a;
}

// Looks the action up by name in the command registry. enableMenuItems calls setEnabled on the
// result without a null check, so each name it uses must be registered in buildMenus.
QAction* MainWindow::action(const char* objectName) const {
    return context_.commands->command(objectName);
}

// Builds the menu bar. Items created directly with QMenu::addAction are registered with
// commands->add by hand. Handlers are attached through run. The method ends by hooking every
// menu's aboutToShow to enableMenuItems and setting menusBuilt_, which enableMenuItems waits for.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [bar](const char* name, const char* key) {
        QMenu* m = bar->addMenu(Tx(key));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // The place pointer and the std::function are copied into the connection's lambda. Every place
    // passed here is a string literal, so the pointer stays valid.
    auto run = [this](QAction* a, const char* place, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [place, f] { Guarded(QLatin1String(place), f); });
    };

    QMenu* file = menu(kFileMenu, "MFile");
    run(addAction(file, kNewPrimerList, "MNewPrimerList", QKeySequence(Qt::CTRL | Qt::Key_N)),
        "Window1._NewPrimerListMenu_Action", [this] {
            // newPrimerMethod runs only when doc_.newList() reports success.
            if (doc_.newList()) newPrimerMethod(kColSequence);
        });
    QMenu* open = file->addMenu(Tx("MOPen"));
    open->setObjectName(QLatin1String(kOpenMenu));
    run(addAction(open, kOpenPrimerList, "MOpenPrimerList", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
        "Window1._OpenPrimerMenu_Action", [this] {
            // The dialog starts in the current file's folder, or in no particular folder when the
            // list has no file. When chooseOpenFile yields no path, nothing is opened.
            OpenFileRequest request{Tx("MOpenPrimerList"),
                                    QStringLiteral("Kelvora primer list (*.kpl);;All files (*)"),
                                    doc_.hasFile() ? QFileInfo(doc_.filePath()).absolutePath() : QString()};
            if (auto path = context_.prompts->chooseOpenFile(request)) doc_.open(*path);
        });
    addAction(open, kOpenTarget, "MOpenTarget", QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    run(addAction(file, kSavePrimers, "MSavePrimers", QKeySequence(Qt::CTRL | Qt::Key_S)),
        "Window1._FileSavePrimers_Action", [this] { doc_.save(false); });
    run(addAction(file, kSaveAs, "MSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
        "Window1._MFileMSaveAs_Action", [this] { doc_.save(true); });
    // Falls back to a built-in English caption when the keyed text is missing. The item has no
    // shortcut.
    QAction* saveTarget =
        file->addAction(HasKeyedText("MSaveTargetSequence") ? Tx("MSaveTargetSequence")
                                                            : QStringLiteral("Save the target sequence..."));
    context_.commands->add(kSaveTarget, saveTarget);
    file->addSeparator();
    addAction(file, kImportPrimers, "MImportPrimer");
    addAction(file, kExportGraphic, "MExportGraphic");
    file->addSeparator();
    addAction(file, kPageSetup, "MPageSetup");
    addAction(file, kPrint, "MPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
    addAction(file, kPrintMap, "MPrintMap");
    file->addSeparator();
    // Quit closes this window. On macOS, QuitRole lets Qt move the item into the application menu.
    QAction* quit = addAction(file, kQuit, "MQuitter", QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menu(kEditMenu, "Medit");
    run(addAction(edit, kUndo, "MUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)), "Window1._MeditUndo_Action",
        [this] { undoCommand(); });
    edit->addSeparator();
    // editItems and editKeys are parallel arrays, so entry i of each describes the same item.
    // Their order must match, and the loop bound of 6 is their length. Clear's empty key sequence
    // makes addAction skip the shortcut.
    const std::pair<const char*, const char*> editItems[] = {
        {kCut, "MCouper"},    {kCopy, "MCopier"},
        {kPaste, "MColler"},  {kPasteComplement, "MCollerComplement"},
        {kClear, "MEffacer"}, {kSelectAll, "MSelectAll"}};
    const QKeySequence editKeys[] = {QKeySequence(Qt::CTRL | Qt::Key_X),
                                     QKeySequence(Qt::CTRL | Qt::Key_C),
                                     QKeySequence(Qt::CTRL | Qt::Key_V),
                                     QKeySequence(Qt::CTRL | Qt::Key_U),
                                     QKeySequence(),
                                     QKeySequence(Qt::CTRL | Qt::Key_A)};
    for (int i = 0; i < 6; ++i) {
        const char* name = editItems[i].first;
        QAction* a = addAction(edit, name, editItems[i].second, editKeys[i]);
        // Cut/Copy/Select All stay with the focused widget's own shortcut.
        if (name == kCut || name == kCopy || name == kSelectAll) a->setShortcutContext(Qt::WindowShortcut);
        run(a, "Window1._Edit_Action", [this, name] { editCommand(name); });
    }
    edit->addSeparator();
    addAction(edit, kFind, "MFind", QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(edit, kFindNext, "MFindNext", QKeySequence(Qt::CTRL | Qt::Key_G));
    edit->addSeparator();
    // name = name is an init-capture, because a structured binding cannot be captured directly by
    // a lambda before C++20.
    for (auto [name, key] : {std::pair{kLowerCase, "MLowerCase"}, std::pair{kUpperCase, "MUpperCase"},
                             std::pair{kInvertCase, "MinvertCase"}})
        run(addAction(edit, name, key), "Window1._EditCase_Action",
            [this, name = name] { editCommand(name); });
    edit->addSeparator();
    QAction* prefs = addAction(edit, kPreferences, "MPreferences", QKeySequence(Qt::CTRL | Qt::Key_Comma));
    prefs->setMenuRole(QAction::PreferencesRole);

    QMenu* primers = menu(kPrimersMenu, "MPrimer");
    run(addAction(primers, kAddPrimer, "MAddAPrimer", QKeySequence(Qt::CTRL | Qt::Key_L)),
        "Window1._AddPrimerMenu_Action", [this] { addPrimerCommand(); });
    primers->addSeparator();
    run(addAction(primers, kCheckAll, "MCheckAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)),
        "Window1._CheckAllMenu_Action", [this] {
            // viewRows() yields record rows (the Check Non-Deg handler passes them to
            // doc_.record), so this checks exactly the records the model lists.
            std::vector<int> rows(model_->viewRows());
            doc_.setCheckedRows(rows);
        });
    // Ctrl+Left is narrowed to this window after addAction made it application-wide.
    QAction* nonDeg = addAction(primers, kCheckNonDeg, "MCheckNonDeg", QKeySequence(Qt::CTRL | Qt::Key_Left));
    nonDeg->setShortcutContext(Qt::WindowShortcut);
    run(nonDeg, "Window1._CheckNonDegMenu_Action", [this] {
        std::vector<int> rows;
        // A row is taken when CompareColonnesChaines finds its note different from "deg" (nonzero
        // result). Rows whose note compares equal are left out.
        for (int r : model_->viewRows())
            if (CompareColonnesChaines(doc_.record(r)[kColNote], "deg") != 0) rows.push_back(r);
        doc_.setCheckedRows(rows);
    });
    run(addAction(primers, kUncheckAll, "MUncheckAll"), "Window1._UncheckAllMenu_Action",
        [this] { doc_.checkAll(false); });
    run(addAction(primers, kCheckFound, "MCheckSelectedPrimers"), "Window1._CheckSelectedPrimers_Action",
        [this] {
            std::vector<int> rows;
            // Selected view rows are turned into record rows, because setCheckedRows receives
            // record rows here as in the other check handlers.
            for (int v : view_->selectedViewRows())
                rows.push_back(model_->recordRow(v));
            doc_.setCheckedRows(rows);
        });
    primers->addSeparator();
    run(addAction(primers, kDeleteChecked, "MSupressCheckedPrimers"),
        "Window1.DeleteAllCheckedOrSelectedPrimerRows", [this] { deleteRows(true); });
    addAction(primers, kExportChecked, "MExportCheckedPrimers");
    addAction(primers, kExportOrderSheet, "MExportOrderSheet");
    primers->addSeparator();
    addAction(primers, kLoadFamily, "MLoadFamilly");
    // Sorts only when the modal dialog is accepted. The dialog lives on the stack for the duration
    // of exec.
    run(addAction(primers, kMultiSort, "MTriMultiCritere"), "Window1._MultiCriteriaSortMenu_Action", [this] {
        MultiSortDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted) multiCriteriaSort(dialog.criteria());
    });
    run(addAction(primers, kHardSort, "MHardSort"), "Window1.PrimerListHardSort",
        [this] { hardSortCommand(); });
    primers->addSeparator();
    // These items are created directly on the menu and registered afterwards, with no shortcut.
    QAction* duplicates = primers->addAction(Tx("MFindDuplicates"));
    context_.commands->add(kFindDuplicates, duplicates);
    primers->addSeparator();
    addAction(primers, kDesignPrimers, "MDesignPrimers");

    QMenu* pcr = menu(kPCRMenu, "MPCRMenu");
    // Shows the Run PCR hint that enableMenuItems sets as the item's tooltip.
    pcr->setToolTipsVisible(true);
    addAction(pcr, kRunPCR, "MRunPCR", QKeySequence(Qt::CTRL | Qt::Key_R));
    run(addAction(pcr, kCheckDimers, "MCheckDimers"), "Window1.CheckDimerMain", [this] { checkDimers(); });
    QAction* matrix = pcr->addAction(Tx("MDimerMatrix"));
    context_.commands->add(kDimerMatrix, matrix);
    QAction* pools = pcr->addAction(Tx("MMultiplexPools"));
    context_.commands->add(kMultiplexPools, pools);
    pcr->addSeparator();
    for (auto [name, key] :
         {std::pair{kIndexGenome, "MIndexGenome"}, std::pair{kUseGenome, "MUseGenome"},
          std::pair{kUseTarget, "MUseTarget"}, std::pair{kGenomeOverview, "MGenomeOverview"}})
        context_.commands->add(name, pcr->addAction(Tx(key)));

    QMenu* extra = menu(kExtraMenu, "MExtraMenu");
    addAction(extra, kDCAPS, "MdCAPSMenu");
    addAction(extra, kRestrictionEnzymes, "MRestrictionEnzymesMenu");

    QMenu* window = menu(kWindowMenu, "MWindow");
    // One item per open window, captioned as its title bar shows it, the
    // active one checked; kept current as windows are activated, not only
    // when the menu opens.
    auto fillWindowMenu = [window] {
        // Nothing is rebuilt while the menu is open. aboutToShow fires before the menu is visible,
        // so opening it still refreshes the list. Items that are not windows, hidden or untitled,
        // and menu popups, are skipped. "[*]" becomes "*" for a modified window and is otherwise
        // removed. Each item's connection has w as context, so Qt drops it if w is destroyed.
        if (window->isVisible()) return;
        window->clear();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isWindow() || !w->isVisible() || w->windowTitle().isEmpty() || qobject_cast<QMenu*>(w))
                continue;
            QString title = w->windowTitle();
            title.replace(QStringLiteral("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
            QAction* a = window->addAction(title);
            a->setCheckable(true);
            a->setChecked(w->isActiveWindow());
            connect(a, &QAction::triggered, w, [w] {
                w->raise();
                w->activateWindow();
            });
        }
    };
    connect(window, &QMenu::aboutToShow, this, fillWindowMenu);
    // Queued: an item's own activation changes the focus while it is triggered.
    connect(qApp, &QApplication::focusChanged, window, fillWindowMenu, Qt::QueuedConnection);
    // Changes of the focused window are followed as well, queued for the same reason.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, window, fillWindowMenu, Qt::QueuedConnection);

    QMenu* help = menu(kHelpMenu, "MHelp");
    addAction(help, kHelp, "MKelvoraHelp");
    QAction* tags = addAction(help, kHelpTags, "MActivateHelpTags");
    tags->setCheckable(true);
    // The check mark starts from the preference. Toggling it writes back and marks the preferences
    // changed; with no preferences, only the mark changes.
    if (context_.preferences) tags->setChecked(context_.preferences->HelpTagIsActive);
    connect(tags, &QAction::toggled, this, [this](bool on) {
        if (!context_.preferences) return;
        context_.preferences->HelpTagIsActive = on;
        context_.preferences->changed = true;
    });
    QAction* about = addAction(help, kAbout, "MApropos");
    about->setMenuRole(QAction::AboutRole);

    // findChildren searches recursively, so submenus such as Open also re-run the enabling rules
    // when shown.
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &MainWindow::enableMenuItems);
    menusBuilt_ = true;
}

// Collects the counts and focus facts that EnableMenuItems decides from. The branches are tested
// in order: open cell editor, target field (only with a panel), then line, plain and rich text
// edits by type, and last the list box, which reports only undo. focusReadOnly keeps its default
// except for the three text-edit types.
WindowState MainWindow::windowState() const {
    WindowState s;
    s.rowCount = model_->rowCount();
    s.recordCount = doc_.count();
    s.checkedCount = doc_.checkedCount();
    s.selectedCount = static_cast<int>(view_->selectedViewRows().size());
    s.lastFound = lastFound_;
    s.targetLoaded = context_.target && !context_.target->state().text.empty();
    s.unsavedChanges = doc_.isChanged();
    s.anyFamily = doc_.anyFamily();
    s.focus = focusControl();
    QWidget* f = QApplication::focusWidget();
    if (s.focus == FocusControl::ListCell) {
        // focusControl returns ListCell only when activeEditor() is non-null, so the editor can be
        // dereferenced here.
        s.editedColumn = view_->activeEditor()->column();
        s.focusHasSelection = view_->activeEditor()->hasSelectedText();
        s.focusHasText = !view_->activeEditor()->text().isEmpty();
        s.undoAvailable = view_->undoAvailable();
    } else if (s.focus == FocusControl::TargetField && targetPanel_) {
        // The target field is the panel's own sequence view.
        s.focusHasSelection = targetPanel_->targetHasSelection();
        s.focusHasText = targetPanel_->hasTarget();
        s.undoAvailable = targetPanel_->targetCanUndo();
    } else if (auto* line = qobject_cast<QLineEdit*>(f)) {
        s.focusHasSelection = line->hasSelectedText();
        s.focusHasText = !line->text().isEmpty();
        s.focusReadOnly = line->isReadOnly();
        s.undoAvailable = line->isUndoAvailable();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(f)) {
        s.focusHasSelection = plain->textCursor().hasSelection();
        s.focusHasText = !plain->document()->isEmpty();
        s.focusReadOnly = plain->isReadOnly();
        // An UndoEditField reports its own undo availability instead of the document's.
        auto* field = qobject_cast<UndoEditField*>(plain);
        s.undoAvailable = field ? field->undoAvailable() : plain->document()->isUndoAvailable();
    } else if (auto* rich = qobject_cast<QTextEdit*>(f)) {
        s.focusHasSelection = rich->textCursor().hasSelection();
        s.focusHasText = !rich->document()->isEmpty();
        s.focusReadOnly = rich->isReadOnly();
        // A rich text edit reports undo only when it is editable.
        s.undoAvailable = !rich->isReadOnly() && rich->document()->isUndoAvailable();
    } else if (s.focus == FocusControl::ListBox) {
        s.undoAvailable = view_->undoAvailable();
    }
    return s;
}

void MainWindow::enableMenuItems() {
    if (!menusBuilt_) return; // a state change while the window is being built
    const WindowState state = windowState();
    const MenuEnabling e = EnableMenuItems(state);
    // Some flags drive several items: caseCommands drives three, exportChecked two, and testDimers
    // two.
    auto set = [this](const char* name, bool on) { action(name)->setEnabled(on); };
    set(kUndo, e.undo);
    set(kCut, e.cut);
    set(kCopy, e.copy);
    set(kPaste, e.paste);
    set(kPasteComplement, e.pasteComplement);
    set(kClear, e.clear);
    set(kSelectAll, e.selectAll);
    set(kLowerCase, e.caseCommands);
    set(kUpperCase, e.caseCommands);
    set(kInvertCase, e.caseCommands);
    set(kFind, e.find);
    set(kFindNext, e.findNext);
    set(kCheckFound, e.checkFound);
    set(kSavePrimers, e.save);
    set(kSaveAs, e.saveAs);
    set(kCheckAll, e.checkAll);
    set(kCheckNonDeg, e.checkNonDeg);
    set(kUncheckAll, e.uncheckAll);
    set(kDeleteChecked, e.deleteChecked);
    set(kExportChecked, e.exportChecked);
    set(kExportOrderSheet, e.exportChecked);
    set(kCheckDimers, e.testDimers);
    set(kDimerMatrix, e.testDimers);
    // Run PCR searches the genome in use without any target sequence.
    set(kRunPCR, e.runPCR || (targetPanel_ && targetPanel_->genomeInUse() && state.checkedCount > 0));
    set(kDesignPrimers, e.designPrimers);
    set(kSaveTarget, e.designPrimers); // both need a loaded target
    set(kLoadFamily, e.loadFamily);
    set(kHardSort, e.hardSort);
    set(kMultiSort, e.multiSort);
    set(kFindDuplicates, e.checkAll);
    // The delete caption switches between the singular and plural keyed texts.
    action(kDeleteChecked)
        ->setText(Tx(e.deleteCheckedSingular ? "MSupressTheCheckedPrimer" : "MSupressCheckedPrimers"));
    {
        // A greyed-out Run PCR says what it waits for.
        QAction* a = action(kRunPCR);
        // With no target and no genome in use, the hint asks for a target. Otherwise, with nothing
        // checked, it asks for checked primers. Otherwise it is the normal hint. The same text
        // becomes both status tip and tooltip.
        const bool target = state.targetLoaded || (targetPanel_ && targetPanel_->genomeInUse());
        const QString hint = !target                   ? Tx("HRunPCRNeedsTarget")
                             : state.checkedCount == 0 ? Tx("HRunPCRNeedsCheckedPrimers")
                                                       : Tx("HRunPCR");
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
}

// An open cell editor wins over the focus widget. The other controls are matched by identity, then
// "TargetField" by object name. Any remaining line, plain or rich text edit is classed as
// CommentField.
FocusControl MainWindow::focusControl() const {
    QWidget* f = QApplication::focusWidget();
    // An open cell editor is the edited control (it closes when the focus leaves).
    if (view_->activeEditor()) return FocusControl::ListCell;
    if (!f) return FocusControl::Other;
    if (f == view_) return FocusControl::ListBox;
    if (f == filter_) return FocusControl::FilterBox;
    if (f == info_->commentField()) return FocusControl::CommentField;
    if (f == info_->infoField()) return FocusControl::InfoField;
    if (f->objectName() == QLatin1String("TargetField")) return FocusControl::TargetField;
    if (qobject_cast<QLineEdit*>(f) || qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QTextEdit*>(f))
        return FocusControl::CommentField; // any other text field follows the text-field rules
    return FocusControl::Other;
}

} // namespace kelvora::gui
