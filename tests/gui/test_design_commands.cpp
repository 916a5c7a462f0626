// The design tools behind the main window's menu actions: each action opens
// its window (one of each), the dCAPS window reads the program's one enzyme
// catalogue, and quitting asks about unsaved ticks (Cancel stops the quit).
// A command missing from the registry stops the tools from being made.
#include "design/ui/dcaps_window.h"
#include "design/ui/design_commands.h"
#include "design/ui/enzyme_window.h"
#include "design/ui/pair_design_window.h"
#include "documents/preferences.h"
#include "documents/target_file.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"

#include <QAction>
#include <QMainWindow>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

// Each test builds a bare QMainWindow with a CommandRegistry instead of the program's main window.
// The first checks that the registered actions open the design windows and that closing them asks
// about unsaved enzyme ticks; the second checks that a missing or duplicated command id throws
// CommandRegistryError.
class TestDesignCommands : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    void actionsOpenTheWindowsAndQuitAsksAboutTicks() {
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences({0, 0, 1400, 900});
        PrimerListDocument primers;
        TargetDocument target;
        target.setTarget(LoadTarget(testdata::dataPath("design_dcaps_lambda600.fasta")).sequence, "lambda",
                         "FASTA");
        QMainWindow main;
        CommandRegistry commands;
        // Each action is parented to main and added to it, so findChild locates it by name and the
        // design tools can be found through the registry.
        for (const char* name :
             {"MprimerSearchForPrimers", "RestrictionEnzymesMenu", "dCAPSMenu", "QuitMenu"})
            main.addAction(commands.add(name, new QAction(QLatin1String(name), &main)));
        AppContext ctx;
        ctx.commands = &commands;
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.primers = &primers;
        ctx.target = &target;
        ctx.mainWindow = &main;
        EnzymeListDocument catalogue(prompts, &prefs);
        ctx.enzymes = &catalogue;
        // The tools read their commands and documents from ctx, so every field they use is set
        // first.
        DesignWindows tools(ctx);
        EnzymeListDocument* enzymes = &tools.enzymes();
        // The catalogue is already filled, with more than 100 enzymes, before any window opens.
        QVERIFY(enzymes->count() > 100);

        auto trigger = [&](const char* name) { main.findChild<QAction*>(QLatin1String(name))->trigger(); };
        trigger("MprimerSearchForPrimers");
        // A second trigger reuses the open window instead of making another, as the count below
        // checks.
        trigger("MprimerSearchForPrimers");
        QCOMPARE(main.findChildren<PairDesignWindow*>().size(), 1);
        QVERIFY(main.findChild<PairDesignWindow*>()->isVisible());
        trigger("RestrictionEnzymesMenu");
        QVERIFY(main.findChild<EnzymeWindow*>()->isVisible());

        // An unsaved untick of every enzyme: the dCAPS analysis finds nothing.
        enzymes->selectBySupplier(QStringLiteral("*"), false);
        // Queued before the trigger, since opening the dCAPS window asks for the substitution at
        // once.
        prompts.buttons.push_back(0);
        prompts.texts.push_back(QStringLiteral("c"));
        trigger("dCAPSMenu");
        auto* dcaps = main.findChild<DcapsWindow*>();
        QVERIFY(dcaps && dcaps->isVisible());
        QVERIFY(dcaps->run().analysis.rows.empty());
        QCOMPARE(dcaps->run().targetName, std::string("lambda"));

        // Cancel on the unsaved-ticks question makes close return false and leaves the windows
        // open.
        prompts.saveAnswers.push_back(SaveChangesAnswer::Cancel);
        QVERIFY(!tools.close());
        QVERIFY(main.findChild<PairDesignWindow*>()->isVisible());
        prompts.saveAnswers.push_back(SaveChangesAnswer::No);
        QVERIFY(tools.close());
        // Closed, and owned by the main window (Qt parent), which deletes them.
        QCOMPARE(main.findChildren<PairDesignWindow*>().size(), 1);
        QVERIFY(!main.findChild<PairDesignWindow*>()->isVisible());
        QVERIFY(!main.findChild<EnzymeWindow*>()->isVisible());
        QVERIFY(!dcaps->isVisible());
        QVERIFY(FailureLog::reports().empty());
    }

    // The registry lacks "dCAPSMenu", so building DesignWindows must throw, and the error names
    // the missing id in quotes.
    void aMissingCommandFailsTheInstallation() {
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences({0, 0, 1400, 900});
        QMainWindow main;
        CommandRegistry commands;
        for (const char* name : {"MprimerSearchForPrimers", "RestrictionEnzymesMenu", "QuitMenu"})
            commands.add(name, new QAction(QLatin1String(name), &main));
        AppContext ctx;
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.mainWindow = &main;
        ctx.commands = &commands;
        EnzymeListDocument catalogue(prompts, &prefs);
        ctx.enzymes = &catalogue;
        try {
            DesignWindows tools(ctx);
            QFAIL("the missing dCAPS command went unnoticed");
        } catch (const CommandRegistryError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("\"dCAPSMenu\"")), e.what());
        }
        // An id registered twice is refused too.
        QVERIFY_THROWS_EXCEPTION(CommandRegistryError,
                                 commands.add("QuitMenu", new QAction(QStringLiteral("again"), &main)));
    }
};

QTEST_MAIN(TestDesignCommands)
#include "test_design_commands.moc"
