/*
 * Creates the design windows lazily over the shared context and connects the menu commands to
 * them. The constructor wires three commands. Each show method builds its window once, parented to
 * the main window but flagged as a separate window, and the QPointer fields let a destroyed window
 * be rebuilt on the next command. close asks the enzyme catalogue first and stops there if that is
 * refused.
 */
#include "design/ui/design_commands.h"

#include "design/ui/dcaps_window.h"
#include "design/ui/enzyme_window.h"
#include "design/ui/pair_design_window.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/enzyme_list_document.h"

#include <QAction>
#include <QMainWindow>

namespace kelvora::gui {

namespace {

constexpr const char* kQuit = "QuitMenu";

void showWindow(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

DesignWindows::DesignWindows(AppContext& context, QObject* parent) : QObject(parent), context_(context) {
    // Both are dereferenced later without further checks, so construction stops when either is
    // missing.
    if (!context_.enzymes || !context_.commands)
        throw CommandRegistryError("The design tools need the enzyme catalogue and the command registry.");
    const CommandRegistry& commands = *context_.commands;
    commands.command(kQuit); // the enzyme window's Quit: checked now, connected with the window
    commands.onTriggered("MprimerSearchForPrimers", this,
                         QStringLiteral("Window1.MprimerSearchForPrimers_Action"),
                         [this] { showPairDesign(); });
    commands.onTriggered("RestrictionEnzymesMenu", this,
                         QStringLiteral("Window1.RestrictionEnzymesMenu_Action"), [this] { showEnzymes(); });
    commands.onTriggered("dCAPSMenu", this, QStringLiteral("Window1.dCAPSMenu_Action"),
                         [this] { showDcaps(); });
}

DesignWindows::~DesignWindows() = default;

EnzymeListDocument& DesignWindows::enzymes() const {
    return *context_.enzymes;
}

PairDesignWindow* DesignWindows::showPairDesign() {
    if (!pair_) pair_ = new PairDesignWindow(context_, context_.mainWindow);
    showWindow(pair_);
    return pair_;
}

EnzymeWindow* DesignWindows::showEnzymes() {
    if (!enzymeWindow_) {
        enzymeWindow_ = new EnzymeWindow(enzymes(), *context_.prompts, context_.mainWindow);
        // Parented to the main window for ownership, yet shown as its own top-level window.
        enzymeWindow_->setWindowFlag(Qt::Window);
        connect(enzymeWindow_, &EnzymeWindow::quitRequested, context_.commands->command(kQuit),
                &QAction::trigger);
    }
    showWindow(enzymeWindow_);
    return enzymeWindow_;
}

DcapsWindow* DesignWindows::showDcaps() {
    // Built once; later calls reuse it for as long as the QPointer is set.
    if (!dcaps_) {
        dcaps_ = new DcapsWindow(context_, enzymes(), context_.mainWindow);
        dcaps_->setWindowFlag(Qt::Window);
    }
    showWindow(dcaps_);
    // Every command re-runs the analysis on the current target, even when the window already
    // existed.
    dcaps_->analyse();
    return dcaps_;
}

bool DesignWindows::close() {
    // If the catalogue refuses to close, every window stays open.
    if (!enzymes().close()) return false;
    if (pair_) pair_->close(); // cancels a search and waits for it, writes the preferences back
    if (enzymeWindow_) enzymeWindow_->close();
    if (dcaps_) dcaps_->close();
    return true;
}

} // namespace kelvora::gui
