/*
 * Wires the main window's dialog and window commands to the command registry, creating each dialog
 * on first use and keeping it under a QPointer, so a dialog that gets destroyed is built again the
 * next time it is asked for. InstallDialogCommands creates one DialogCommands parented to the
 * window, and its install registers every command with a place name and then applies the custom
 * shortcuts from the preferences. MenuCommandsOf walks the menu bar into a MenuNode tree and
 * flattens it for the shortcut editor. ApplyCustomShortcuts keeps each action's own shortcuts in a
 * dynamic property before the first override, so later calls can restore them. Primer rows are
 * 1-based record numbers, taken in the list view's order.
 */
#include "app/main_window/dialog_commands.h"

#include "app/dialogs/about_dialog.h"
#include "app/dialogs/colour_codes_window.h"
#include "app/dialogs/dimer_matrix_window.h"
#include "app/dialogs/duplicates_command.h"
#include "app/dialogs/find_dialog.h"
#include "app/dialogs/help_window.h"
#include "app/dialogs/pools_window.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/dialogs/primer_exchange_commands.h"
#include "app/dialogs/primer_list_printer.h"
#include "app/main_window/main_window.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "app/main_window/target_panel.h"
#include "documents/condition_profiles.h"
#include "documents/preferences.h"
#include "map/ui/sequence_map_view.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/sequence_view.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>

namespace kelvora::gui {

namespace {

// The shortcuts an action had before a custom one replaced them.
constexpr const char* kOwnShortcuts = "kelvoraOwnShortcuts";

// The shortcut to show as a command's own: the first saved shortcut once a custom one has replaced
// them, otherwise the current one. A saved empty list gives an empty sequence, so the editor never
// mistakes a custom shortcut for the default.
QKeySequence ownShortcut(const QAction* action) {
    const QVariant own = action->property(kOwnShortcuts);
    if (!own.isValid()) return action->shortcut();
    const auto list = own.value<QList<QKeySequence>>();
    return list.isEmpty() ? QKeySequence() : list.front();
}

// Builds the node for one action and, recursively, for its submenu. Separators get the caption
// "-", and mnemonic ampersands are dropped, so "&File" becomes "File".
MenuNode nodeOf(QAction* action) {
    MenuNode node;
    node.caption = action->isSeparator() ? std::string("-") : toStd(action->text().remove(QLatin1Char('&')));
    // A menu's own action carries no name; the menu does.
    node.name = toStd(action->menu() && action->objectName().isEmpty() ? action->menu()->objectName()
                                                                       : action->objectName());
    // PortableText keeps the stored string the same on every platform, for example "Ctrl+S".
    node.shortcut = toStd(ownShortcut(action).toString(QKeySequence::PortableText));
    if (QMenu* sub = action->menu())
        for (QAction* a : sub->actions())
            node.children.push_back(nodeOf(a));
    return node;
}

} // namespace

// A null window, or a window without a menu bar, gives the flattening of an empty tree. Otherwise
// each top-level menu and everything below it is included.
std::vector<MenuCommand> MenuCommandsOf(QMainWindow* window) {
    std::vector<MenuNode> bar;
    if (window && window->menuBar())
        for (QAction* a : window->menuBar()->actions())
            bar.push_back(nodeOf(a));
    return GetMenuBarAsList1(bar);
}

// Two passes, and their order matters. All overridden commands are first restored from the saved
// property, and only then are the current custom shortcuts set. Example: Print with Ctrl+P is
// customised to Ctrl+Shift+P, so [Ctrl+P] is saved. When that custom entry is later removed, the
// first loop gives Print its Ctrl+P back.
void ApplyCustomShortcuts(const CommandRegistry& commands, const std::vector<CustomShortcut>& shortcuts) {
    // A command whose custom shortcut went gets its own back.
    for (QAction* a : commands.commands())
        if (const QVariant own = a->property(kOwnShortcuts); own.isValid())
            a->setShortcuts(own.value<QList<QKeySequence>>());
    for (const CustomShortcut& s : shortcuts) {
        // The preference file may name a command this version does not have.
        QAction* a = commands.find(s.menuName);
        if (!a) continue;
        // Saved only the first time. Saving again would store the custom shortcut as the command's
        // own, and the original would be lost.
        if (!a->property(kOwnShortcuts).isValid())
            a->setProperty(kOwnShortcuts, QVariant::fromValue(a->shortcuts()));
        // setShortcut replaces every shortcut the action had with this single sequence.
        a->setShortcut(
            QKeySequence(toQ(SetMenuShortCutString(s.key, s.mod1, s.mod2)), QKeySequence::PortableText));
    }
}

namespace {

// The dialogs of one main window, created when first asked for.
class DialogCommands : public QObject {
  public:
    // The window is the QObject parent, so this object lives as long as the window. main_ is null
    // when the window is not a MainWindow, and each use of main_ checks for that.
    DialogCommands(AppContext& ctx, QMainWindow* window) : QObject(window), ctx_(ctx), window_(window) {
        main_ = qobject_cast<MainWindow*>(window);
    }

    void install() {
        // Each command is registered with a place name of the form "Window.Handler", given to the
        // registry together with the handler.
        on(menus::kPreferences, "PrefWindow.Show", [this] { preferences()->openWindow(); });
        on(menus::kImportPrimers, "Window1.ImportPrimerList", [this] { exchange()->importList(); });
        on(menus::kExportChecked, "Window1.exportcheckedPrimers", [this] { exchange()->exportChecked(); });
        on(menus::kExportOrderSheet, "Window1.exportOrderSheet", [this] { exchange()->exportOrderSheet(); });
        on(menus::kFind, "Window1.EditChercher", [this] { find()->openWindow(searchPlace()); });
        // Find next with nothing left to continue from opens the find window instead.
        on(menus::kFindNext, "Window1.EditChercherEncore", [this] {
            if (find()->canFindNext())
                find()->findNext();
            else
                find()->openWindow(searchPlace());
        });
        on(menus::kLoadFamily, "Window1.LoadFamilly", [this] { colours()->loadPalette(); });
        on(menus::kPageSetup, "Window1.PageSetup", [this] { printer()->pageSetup(); });
        on(menus::kPrint, "Window1.Print", [this] { printer()->print(); });
        on(menus::kHelp, "Window1.KelvoraHelp", [this] {
            if (!help_) help_ = new HelpWindow(window_);
            help_->show();
            help_->raise();
        });
        on(menus::kAbout, "Window1.About", [this] {
            AboutDialog about(window_);
            about.exec();
        });
        on(menus::kFindDuplicates, "Window1.FindDuplicates", [this] { findDuplicates(); });
        on(menus::kDimerMatrix, "Window1.DimerMatrix", [this] { dimerMatrix(); });
        on(menus::kMultiplexPools, "Window1.MultiplexPools", [this] { multiplexPools(); });
        // Double-clicking a family swatch opens the colour codes window for that row.
        if (main_)
            connect(main_, &MainWindow::familySwatchActivated, this, [this](int row) {
                Guarded(QStringLiteral("Window1.PrimerListBox_DoubleClick"),
                        [&] { colours()->showFor(row); });
            });
        // Applied after every command is registered, so a custom shortcut can reach any of them.
        if (ctx_.preferences) ApplyCustomShortcuts(*ctx_.commands, ctx_.preferences->CustomMenuShortCuts);
    }

  private:
    template <class F> void on(const char* name, const char* place, F f) {
        ctx_.commands->onTriggered(name, this, QString::fromLatin1(place), f);
    }

    // The rows in the view's order, which reflects its sorting and filtering, when a list model
    // exists. Otherwise every record from 1 to count, in file order.
    std::vector<int> viewRows() const {
        if (main_ && main_->listModel()) return main_->listModel()->viewRows();
        std::vector<int> rows;
        for (int r = 1; r <= ctx_.primers->count(); ++r)
            rows.push_back(r);
        return rows;
    }
    // Keeps the view order, so exports, the dimer matrix and the pools list the primers as the
    // user sees them.
    std::vector<int> checkedInViewOrder() const {
        std::vector<int> rows;
        for (int r : viewRows())
            if (ctx_.primers->isChecked(r)) rows.push_back(r);
        return rows;
    }
    void refreshWindow() {
        if (main_) main_->enableMenuItems();
    }

    // The static empty context stands in when the application gave none. The menu commands are
    // handed over again on every call, so the shortcut editor always lists the current actions.
    PreferencesDialog* preferences() {
        if (!prefs_) {
            static const PreferencesContext fallback{};
            prefs_ = new PreferencesDialog(*ctx_.preferences,
                                           ctx_.preferencesContext ? *ctx_.preferencesContext : fallback,
                                           *ctx_.prompts, window_);
            // Applying recomputes list quality, re-applies shortcuts and tells the window that
            // conditions changed, in that order, before the menus are refreshed.
            connect(prefs_, &PreferencesDialog::applied, this, [this] {
                Guarded(QStringLiteral("PrefWindow.Apply"), [this] {
                    ctx_.primers->recalculateQuality(QualityParametersOf(*ctx_.preferences));
                    ApplyCustomShortcuts(*ctx_.commands, ctx_.preferences->CustomMenuShortCuts);
                    if (main_) main_->conditionsChanged();
                    refreshWindow();
                });
            });
        }
        prefs_->setMenuCommands(MenuCommandsOf(window_));
        return prefs_;
    }

    PrimerExchangeCommands* exchange() {
        if (!exchange_) {
            exchange_ = new PrimerExchangeCommands(*ctx_.primers, *ctx_.prompts, window_);
            // A new imported list first closes the current one. When the user cancels that close,
            // the handler returns false and the import goes no further.
            exchange_->setNewListHandler([this](const QString& name) {
                if (!ctx_.primers->closeList()) return false;
                ctx_.primers->setUnsavedName(name);
                return true;
            });
            exchange_->setCheckedRows([this] { return checkedInViewOrder(); });
            connect(exchange_, &PrimerExchangeCommands::imported, this, [this] {
                // The primer-list tab.
                if (main_ && main_->tabPanel()) main_->tabPanel()->setCurrentIndex(1);
                refreshWindow();
            });
        }
        return exchange_;
    }

    // Where a find opened now searches: the target when its field has the
    // focus, the list when the list (or one of its cells) has it.
    std::optional<bool> searchPlace() const {
        // true searches the target, false searches the list, and nullopt leaves the choice to the
        // find dialog. Target focus is checked first.
        if (!main_) return std::nullopt;
        QWidget* f = QApplication::focusWidget();
        if (main_->targetPanel() && main_->targetPanel()->targetHasFocus()) return true;
        if (f && (f == main_->listView() || main_->listView()->isAncestorOf(f) || f == main_->filterBox()))
            return false;
        return std::nullopt;
    }

    FindDialog* find() {
        if (!find_) {
            // A primer-list search switches to the list tab before delegating, so the hit is
            // visible.
            find_ = new FindDialog(
                *ctx_.prompts,
                [this](const QString& text, bool restart, bool all, bool complement) {
                    if (!main_) return QString();
                    if (main_->tabPanel()) main_->tabPanel()->setCurrentIndex(1); // the primer-list tab
                    return main_->findInPrimerList(text, restart, all, complement);
                },
                window_);
            // A target search is only offered when the map view exists at the moment the dialog is
            // first built. Its "all" argument is not used.
            if (main_ && main_->targetPanel() && main_->targetPanel()->mapView())
                find_->setTargetFind([this](const QString& text, bool restart, bool, bool complement) {
                    return findInTarget(text, restart, complement);
                });
            // lastFound below 0 means no primer is marked as found; it is reset to -1 whenever the
            // model resets.
            find_->setHasFound([this] { return main_ && main_->lastFound() >= 0; });
            find_->setCheckFound([this] { ctx_.commands->command(menus::kCheckFound)->trigger(); });
        }
        return find_;
    }

    // FindinTarget: the map remembers where the last hit was; a hit is
    // selected in the target field, which takes the focus and scrolls to it.
    QString findInTarget(const QString& text, bool restart, bool complement) {
        TargetPanel* panel = main_->targetPanel();
        const map::FindResult r = panel->mapView()->findInTarget(text, restart, complement);
        // The messages are the window's own texts, as for the primer list.
        if (r.status == map::FindResult::Status::NoMore) return Tx("TPasdAutresOccurences");
        if (r.status != map::FindResult::Status::Found)
            return QLatin1Char('"') + text + QStringLiteral("\" ") + Tx("TpasTrouve");
        SequenceView* field = panel->targetField();
        // The selection comes from the map's result, in the target field's coordinates.
        field->setSelection(r.selection.start, r.selection.length);
        field->setFocus();
        field->ensureCaretVisible();
        return QString();
    }

    ColourCodesWindow* colours() {
        if (!colours_) colours_ = new ColourCodesWindow(*ctx_.primers, *ctx_.prompts, window_);
        return colours_;
    }

    PrimerListPrinter* printer() {
        if (!printer_) {
            printer_ = new PrimerListPrinter(*ctx_.primers, window_);
            printer_->setRows([this] { return viewRows(); });
        }
        return printer_;
    }

    // Selects every duplicate it finds. The first uid is passed false and the rest true, so the
    // first call starts the selection and the others extend it. The report goes to the information
    // area without append when that is available, otherwise to a message.
    void findDuplicates() {
        const DuplicatesOutcome d = FindDuplicatesIn(*ctx_.primers);
        if (main_) {
            bool first = true;
            for (const QString& uid : d.uids) {
                main_->selectPrimer(uid, !first);
                first = false;
            }
        } else if (ctx_.selectPrimer) {
            for (const QString& uid : d.uids)
                ctx_.selectPrimer(uid);
        }
        if (ctx_.writeInfo)
            ctx_.writeInfo(d.report, false);
        else
            ctx_.prompts->message(d.report);
    }

    // Takes the checked primers in view order. With none, only a message is shown and no window is
    // created.
    void dimerMatrix() {
        std::vector<DimerMatrixWindow::Primer> primers;
        for (int r : checkedInViewOrder())
            primers.push_back({ctx_.primers->record(r)[kColID], ctx_.primers->record(r)[kColSequence]});
        if (primers.empty()) {
            ctx_.prompts->message(Tx("TNoCheckedPrimerForMatrix"));
            return;
        }
        if (!matrix_) {
            matrix_ = new DimerMatrixWindow(*ctx_.prompts, window_);
            matrix_->setReportSink([this](const QString& text) {
                if (ctx_.writeInfo) ctx_.writeInfo(text, false);
            });
        }
        // Without preferences, the priming length falls back to 16 and the conditions to the first
        // built-in profile.
        const int primingLength = ctx_.preferences ? ChosenPreset(*ctx_.preferences).PrimingLength : 16;
        const ReactionConditions conditions =
            ctx_.preferences ? ChosenConditions(*ctx_.preferences) : BuiltInConditionProfiles().front();
        matrix_->compute(std::move(primers), ctx_.primers->quality(), primingLength, conditions);
        matrix_->show();
        matrix_->raise();
    }

    // The pools window takes the checked primers two by two (when there are
    // any), the target in view and the scoring in force.
    void multiplexPools() {
        // The window is created once and then reused; the primers, scoring and target are set
        // again on every call.
        if (!pools_) pools_ = new PoolsWindow(*ctx_.prompts, window_);
        std::vector<PoolPrimer> primers;
        for (int r : checkedInViewOrder())
            primers.push_back({ctx_.primers->record(r)[kColID], ctx_.primers->record(r)[kColSequence]});
        const MATCH_preset preset =
            ctx_.preferences ? ChosenPreset(*ctx_.preferences) : *StandardPreset("Smart");
        pools_->setScoring(ctx_.primers->quality(), preset);
        // With no target, or an empty one, the window is given a null target, so it does not keep
        // a target from an earlier call.
        if (ctx_.target && !ctx_.target->state().empty())
            pools_->setTarget(ctx_.target->upperPtr(), ctx_.target->state().name);
        else
            pools_->setTarget(nullptr, {});
        // The primer list is left alone while a computation runs, or when nothing is checked, so
        // the pools in progress keep their input.
        if (!primers.empty() && !pools_->isRunning()) pools_->setPrimers(primers, Tx("TCheckedPrimers"));
        pools_->show();
        pools_->raise();
    }

    AppContext& ctx_;
    QMainWindow* window_;
    MainWindow* main_ = nullptr;
    // Each QPointer turns null when its dialog is destroyed, and the accessor above then builds a
    // new one.
    QPointer<PreferencesDialog> prefs_;
    QPointer<PrimerExchangeCommands> exchange_;
    QPointer<FindDialog> find_;
    QPointer<ColourCodesWindow> colours_;
    QPointer<PrimerListPrinter> printer_;
    QPointer<HelpWindow> help_;
    QPointer<DimerMatrixWindow> matrix_;
    QPointer<PoolsWindow> pools_;
};

} // namespace

// Installs nothing unless the window, primer list, prompts and preferences are all present. The
// new object is owned by the main window through its parent.
void InstallDialogCommands(AppContext& context) {
    if (!context.mainWindow || !context.primers || !context.prompts || !context.preferences) return;
    auto* commands = new DialogCommands(context, context.mainWindow);
    commands->install();
}

} // namespace kelvora::gui
