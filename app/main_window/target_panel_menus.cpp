// The menus of the target panel: the target field's context menu, the main
// window's menu items that act on the target, and the Edit commands on the
// field.
#include "app/main_window/target_panel.h"

#include "app/main_window/main_window.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/welcome_page.h"
#include "documents/preferences.h"
#include "map/ui/sequence_map_view.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/sequence_view.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora::gui {

// Builds a new menu on each call, parented to parent. The enabling of each item is read from the
// field at this moment (undo available, selection, any text), so a menu kept and shown again later
// would show stale enabling.
QMenu* TargetPanel::buildTargetContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("TargetFieldContextMenu"));
    // Adds a keyed item that calls slot on this panel and gives it an object name for lookups.
    // Items are enabled unless the caller passes a state.
    auto add = [&](const char* key, const char* name, auto slot, bool enabled = true) {
        QAction* a = menu->addAction(Tx(key), this, slot);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };
    const bool sel = field_->hasSelection();
    const bool any = field_->length() > 0;
    add(
        "MTargetUndo", "TargetUndo", [this] { field_->undo(); }, field_->canUndo());
    menu->addSeparator();
    add("MOpenTargetContext", "TargetOpen", [this] { openTargetDialog(); });
    add(
        "MSaveTargetSequence", "TargetSave", [this] { saveTargetDialog(); }, any);
    menu->addSeparator();
    add(
        "MTargetCut", "TargetCut", [this] { field_->cut(); }, sel);
    add(
        "MTargetCopy", "TargetCopy", [this] { field_->copy(); }, sel);
    add("MTargetPaste", "TargetPaste", [this] { pasteIntoTarget(false); });
    add("MTargetPasteComplement", "TargetPasteComplement", [this] { pasteIntoTarget(true); });
    add(
        "MTargetClear", "TargetClear", [this] { field_->clear(); }, sel);
    add(
        "MTargetSelectAll", "TargetSelectAll", [this] { field_->selectAll(); }, any);
    // Find and Find next belong to the main window's Edit menu: offered as they are there.
    if (commands_) {
        // The registry's own Find actions are added, so their shortcuts and enabling are those of
        // the Edit menu. Before connectCommands has run, commands_ is null and they are left out.
        menu->addSeparator();
        menu->addAction(commands_->command(menus::kFind));
        menu->addAction(commands_->command(menus::kFindNext));
    }
    menu->addSeparator();
    add(
        "MTargetUpperCase", "TargetUpperCase", [this] { changeSelectionCase(0); }, sel);
    add(
        "MTargetLowerCase", "TargetLowerCase", [this] { changeSelectionCase(1); }, sel);
    add(
        "MTargetInvertCase", "TargetInvertCase", [this] { changeSelectionCase(2); }, sel);
    menu->addSeparator();
    // The label depends on whether text is selected, but the item is enabled whenever the field
    // holds any text.
    add(
        sel ? "LSetOriginSelect" : "TRedefinirOrigineAuPointInsertion", "TargetSetOrigin",
        [this] { setOriginAtSelection(); }, any);
    menu->addSeparator();
    // Runs through Guarded under the same place name as the menu command, so a failure is reported
    // alike from either route.
    add("MTargetRunPCR", "TargetRunPCR",
        [this] { Guarded(QStringLiteral("Window1.RunPCR_StartMethod"), [this] { runPcr(); }); });
    menu->addSeparator();
    add("MIncreaseFontSize", "TargetIncreaseFont", [this] { changeFontSize(1); });
    add("MDecreaseFontSize", "TargetDecreaseFont", [this] { changeFontSize(-1); });
    return menu;
}

// Wiring happens here because the registry's actions exist only once the window's menus do. Each
// call adds further connections and another welcome page, so it must run once. Until it runs,
// welcome_ is null, updateWelcome does nothing, and the split stays visible.
void TargetPanel::connectCommands(const CommandRegistry& commands, QTabWidget* tabs) {
    using namespace menus;
    commands_ = &commands;
    tabs_ = tabs;
    if (tabs_) {
        // Changing tab resets the key guard to -1, as the pointer leaving the tab widget does in
        // eventFilter.
        connect(tabs_, &QTabWidget::currentChanged, this, [this] { keyGuard_ = -1; });
        tabs_->installEventFilter(this);
    }
    auto hook = [&](const char* id, auto slot) {
        connect(commands.command(id), &QAction::triggered, this, slot);
    };
    // Quick keys P M N O typed in the primer list zoom the map too.
    if (auto* window = qobject_cast<MainWindow*>(context_.mainWindow))
        window->setZoomHandler([this](int steps) { emit zoomRequested(steps); });
    hook(kOpenTarget, [this] { openTargetDialog(); });
    hook(kRunPCR, [this] { Guarded(QStringLiteral("Window1.RunPCR_StartMethod"), [this] { runPcr(); }); });
    hook(kSaveTarget, [this] { saveTargetDialog(); });
    hook(kExportGraphic, [this] { exportGraphicDialog(); });
    hook(kPrintMap, [this] { printMapDialog(); });
    // The Edit menu acts on the focused control; for the target field, here.
    auto onField = [this](void (TargetPanel::*command)(int), int argument) {
        return [this, command, argument] {
            if (field_->hasFocus())
                Guarded(QStringLiteral("Window1.TargetField_Edit"), [&] { (this->*command)(argument); });
        };
    };
    hook(kUndo, onField(&TargetPanel::fieldCommand, 0));
    hook(kCut, onField(&TargetPanel::fieldCommand, 1));
    hook(kCopy, onField(&TargetPanel::fieldCommand, 2));
    hook(kPaste, onField(&TargetPanel::fieldCommand, 3));
    hook(kPasteComplement, onField(&TargetPanel::fieldCommand, 4));
    hook(kClear, onField(&TargetPanel::fieldCommand, 5));
    hook(kSelectAll, onField(&TargetPanel::fieldCommand, 6));
    hook(kUpperCase, onField(&TargetPanel::changeSelectionCase, 0));
    hook(kLowerCase, onField(&TargetPanel::changeSelectionCase, 1));
    hook(kInvertCase, onField(&TargetPanel::changeSelectionCase, 2));

    // The welcome page joins the panel's layout, which is assumed to be a QVBoxLayout, with
    // stretch 1 next to the split it replaces.
    welcome_ = new WelcomePage(commands, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(welcome_, 1);
    connect(welcome_, &WelcomePage::openListRequested, this, [this](const QString& path) {
        Guarded(QStringLiteral("Window1.PrimerListNameButton_Action"), [&] {
            if (context_.primers) context_.primers->open(path);
        });
    });
    if (context_.primers)
        // The list's file joins the recent lists once the window has recorded it.
        connect(context_.primers, &PrimerListDocument::listReset, this,
                [this] { QTimer::singleShot(0, this, [this] { updateWelcome(); }); });
    // The first call here decides whether the split or the welcome page shows at startup.
    updateWelcome();
}

// Shows either the split (field, map and table) or the welcome page, depending on whether the
// target state is empty. The recent primer lists are refilled only while the page is shown and
// preferences exist. An entry without a display name uses the path's file name; for example,
// lists/primers.txt shows as primers.txt.
void TargetPanel::updateWelcome() {
    if (!welcome_) return;
    const bool none = target_.state().empty();
    split_->setVisible(!none);
    welcome_->setVisible(none);
    if (!none || !context_.preferences) return;
    std::vector<std::pair<QString, QString>> lists;
    for (const RecentFile& recent : context_.preferences->RecentPrimerList) {
        const QString path = toQ(recent.path);
        lists.emplace_back(recent.displayName.empty() ? QFileInfo(path).fileName() : toQ(recent.displayName),
                           path);
    }
    welcome_->setRecentLists(lists);
}

// Numbers follow the header's list. An unknown number does nothing, but stateChanged is still
// emitted, so the enabling rules are read again after every call.
void TargetPanel::fieldCommand(int command) {
    switch (command) {
    case 0:
        field_->undo();
        break;
    case 1:
        field_->cut();
        break;
    case 2:
        field_->copy();
        break;
    case 3:
        pasteIntoTarget(false);
        break;
    case 4:
        pasteIntoTarget(true);
        break;
    case 5:
        field_->clear();
        break;
    case 6:
        field_->selectAll();
        break;
    default:
        break;
    }
    emit stateChanged();
}

// The format follows the chosen file's ending. Only .png (in any case) writes PNG; every other
// name writes SVG. The suggested name is the target's name plus .svg, and a writer that returns
// false gets a message.
void TargetPanel::exportGraphicDialog() {
    Guarded(QStringLiteral("Window1.ExportGraphic"), [&] {
        SaveFileRequest request;
        request.title = Tx("TExportMapTitle");
        request.filter = QStringLiteral("SVG (*.svg);;PNG (*.png)");
        request.suggestedPath = nameField_->text() + QStringLiteral(".svg");
        const auto path = context_.prompts->chooseSaveFile(request);
        if (!path) return;
        const bool png = path->endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
        if (!(png ? ExportMapPng(*map_, *path) : ExportMapSvg(*map_, *path)))
            context_.prompts->message(Tx("TMapNotSaved"));
    });
}

// Opens a modal landscape print preview at high resolution. The map is painted anew each time the
// preview asks for pages, for example after a page setup change. Printer and dialog live only for
// this call.
void TargetPanel::printMapDialog() {
    Guarded(QStringLiteral("Window1.PrintMap"), [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewDialog preview(&printer, this);
        preview.setObjectName(QStringLiteral("MapPrintPreview"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { PrintMap(*map_, *p); });
        preview.exec();
    });
}

} // namespace kelvora::gui
