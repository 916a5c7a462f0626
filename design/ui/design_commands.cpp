#include "design/ui/design_commands.h"

#include "design/ui/dcaps_window.h"
#include "design/ui/enzyme_window.h"
#include "design/ui/pair_design_window.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/failure_reporter.h"

#include <QAction>
#include <QCloseEvent>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

namespace kelvora::gui {

namespace {

// What the design tools keep for one application context.
struct DesignTools {
    std::unique_ptr<EnzymeListDocument> enzymes;
    QPointer<PairDesignWindow> pair;
    QPointer<EnzymeWindow> enzymeWindow;
    QPointer<DcapsWindow> dcaps;
};

QHash<const AppContext*, DesignTools*>& registry() {
    static QHash<const AppContext*, DesignTools*> r;
    return r;
}

DesignTools* toolsOf(AppContext& ctx) {
    return registry().value(&ctx, nullptr);
}

constexpr const char* kQuit = "QuitMenu";

void showWindow(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

void connectAction(AppContext& ctx, const char* name, const QString& place, std::function<void()> fn) {
    ctx.commands->onTriggered(name, ctx.mainWindow, place, std::move(fn));
}

} // namespace

void InstallDesignCommands(AppContext& ctx) {
    if (!toolsOf(ctx)) {
        auto* tools = new DesignTools;
        tools->enzymes = std::make_unique<EnzymeListDocument>(*ctx.prompts, ctx.preferences);
        registry().insert(&ctx, tools);
    }
    ctx.commands->command(kQuit); // the enzyme window's Quit: checked now, connected with the window
    AppContext* c = &ctx;
    connectAction(ctx, "MprimerSearchForPrimers", QStringLiteral("Window1.MprimerSearchForPrimers_Action"),
                  [c] { ShowPairDesignWindow(*c); });
    connectAction(ctx, "RestrictionEnzymesMenu", QStringLiteral("Window1.RestrictionEnzymesMenu_Action"),
                  [c] { ShowEnzymeWindow(*c); });
    connectAction(ctx, "dCAPSMenu", QStringLiteral("Window1.dCAPSMenu_Action"), [c] { ShowDcapsWindow(*c); });
}

EnzymeListDocument* DesignEnzymeList(AppContext& ctx) {
    DesignTools* t = toolsOf(ctx);
    return t ? t->enzymes.get() : nullptr;
}

PairDesignWindow* ShowPairDesignWindow(AppContext& ctx) {
    DesignTools* t = toolsOf(ctx);
    if (!t) return nullptr;
    if (!t->pair) t->pair = new PairDesignWindow(ctx, ctx.mainWindow);
    showWindow(t->pair);
    return t->pair;
}

EnzymeWindow* ShowEnzymeWindow(AppContext& ctx) {
    DesignTools* t = toolsOf(ctx);
    if (!t) return nullptr;
    if (!t->enzymeWindow) {
        t->enzymeWindow = new EnzymeWindow(*t->enzymes, *ctx.prompts, ctx.mainWindow);
        t->enzymeWindow->setWindowFlag(Qt::Window);
        QObject::connect(t->enzymeWindow, &EnzymeWindow::quitRequested, ctx.commands->command(kQuit),
                         &QAction::trigger);
    }
    showWindow(t->enzymeWindow);
    return t->enzymeWindow;
}

DcapsWindow* ShowDcapsWindow(AppContext& ctx) {
    DesignTools* t = toolsOf(ctx);
    if (!t) return nullptr;
    if (!t->dcaps) {
        t->dcaps = new DcapsWindow(ctx, *t->enzymes, ctx.mainWindow);
        t->dcaps->setWindowFlag(Qt::Window);
    }
    showWindow(t->dcaps);
    t->dcaps->analyse();
    return t->dcaps;
}

bool CloseDesignTools(AppContext& ctx) {
    DesignTools* t = toolsOf(ctx);
    if (!t) return true;
    if (t->enzymes && !t->enzymes->close()) return false;
    if (t->pair) t->pair->close(); // cancels a search and waits for it, writes the preferences back
    if (t->enzymeWindow) t->enzymeWindow->close();
    if (t->dcaps) t->dcaps->close();
    delete t->pair;
    delete t->enzymeWindow;
    delete t->dcaps;
    registry().remove(&ctx);
    delete t;
    return true;
}

} // namespace kelvora::gui
