// The target panel inside the real main window: the File and PCR menu items,
// the Edit menu on the target field, and the list filter told of matches;
// the welcome page while no target is open.
#include "app/main_window/target_panel.h"
#include "main_window_fixture.h"
#include "ui_support/sequence_view.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>

using namespace kelvora;
using namespace kelvora::gui;

class TestTargetMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void welcomePageUntilATargetIsOpen() {
        test::MainWindowFixture f;
        TargetPanel* panel = f.window->targetPanel();
        auto* welcome = f.window->findChild<QWidget*>(QStringLiteral("WelcomePage"));
        QVERIFY(welcome && welcome->isVisible());
        QVERIFY(!panel->targetField()->isVisible());
        // A recent primer list is offered and opens with a click.
        const QString first = f.openSampleCopy(QStringLiteral("first.kpl"));
        f.openSampleCopy(QStringLiteral("second.kpl"));
        QPushButton* recent = nullptr;
        QTRY_VERIFY([&] {
            for (auto* b : welcome->findChildren<QPushButton*>())
                if (b->objectName().startsWith(QStringLiteral("WelcomeRecentList")) && b->toolTip() == first)
                    recent = b;
            return recent != nullptr;
        }());
        QVERIFY(!recent->accessibleName().isEmpty());
        recent->click();
        QCOMPARE(f.doc->filePath(), first);
        // Its buttons are the program's commands: "Open a target..." opens one, and the page goes.
        f.prompts.openFiles.push_back(toQ(testdata::dataPath("ECOLAC.gcg")));
        auto* open = welcome->findChild<QPushButton*>(QStringLiteral("WelcomeOpenTarget"));
        QVERIFY(open && !open->accessibleName().isEmpty());
        open->click();
        QVERIFY(panel->importLabel()->text().contains(QStringLiteral("ECOLAC.gcg")));
        QVERIFY(!welcome->isVisible());
        QVERIFY(panel->targetField()->isVisible());
    }

    void menusReachThePanel() {
        test::MainWindowFixture f;
        TargetPanel* panel = f.window->targetPanel();
        QVERIFY(panel);
        QCoreApplication::processEvents(); // the panel connects to the menus once they exist

        f.prompts.openFiles.push_back(toQ(testdata::dataPath("ECOLAC.gcg")));
        f.action(gui::menus::kOpenTarget)->trigger();
        QVERIFY(panel->importLabel()->text().contains(QStringLiteral("ECOLAC.gcg")));
        QVERIFY(!f.action(gui::menus::kRunPCR)->isEnabled());

        f.openSampleCopy();
        f.doc->checkAll(true);
        f.window->enableMenuItems();
        QVERIFY(f.action(gui::menus::kRunPCR)->isEnabled());
        f.action(gui::menus::kRunPCR)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(panel->results() != nullptr, 30000);
        QAction* onlyMatching = f.window->findChild<QAction*>(QStringLiteral("TSearchOnlyMatchingPrimers"));
        QVERIFY(onlyMatching && onlyMatching->isVisible());

        // Edit > Paste with the field focused: cleaned, and the results go.
        QApplication::setActiveWindow(f.window.get()); // the progress window had it
        panel->targetField()->setFocus();
        QTRY_VERIFY(panel->targetField()->hasFocus());
        panel->targetField()->setSelection(0, 0);
        QApplication::clipboard()->setText(QStringLiteral("gg nn uu"));
        f.action(gui::menus::kPaste)->trigger();
        QCOMPARE(f.target->state().text.substr(0, 6), std::string("ggnntt")); // N kept at its place
        QVERIFY(!panel->results());
        QVERIFY(!onlyMatching->isVisible());
        f.window->enableMenuItems();
        QVERIFY(f.action(gui::menus::kUndo)->isEnabled());
        f.action(gui::menus::kUndo)->trigger();
        QCOMPARE(f.target->state().text.substr(0, 4), std::string("GACA"));
    }
};

QTEST_MAIN(TestTargetMainWindow)
#include "test_target_main_window.moc"
