/*
 * Drives the main window through Qt Test. It checks the window title and the order of the
 * top-level menus, and that the quit action hides the window. It checks that opening a primer list
 * and then a target sequence fills the primer model and the target, and that a refused or missing
 * file leaves both as they were. Each slot builds its own window, so no state carries from one
 * slot to the next.
 */
#include "app/main_window.h"
#include "app/primer_list_model.h"

#include <QAction>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Test-data directory, taken from a build-time definition; the sample primer list is reached two
// levels above it.
const QString kData = QStringLiteral(KELVORA_TEST_DATA);
}

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void opensWithTitleAndMenus() {
        kelvora::gui::MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Kelvora"));
        QStringList titles;
        for (QAction* a : w.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Primers"),
                                      QStringLiteral("PCR"), QStringLiteral("Extra"), QStringLiteral("Window"),
                                      QStringLiteral("Help")}));
    }

    void quitClosesTheWindow() {
        kelvora::gui::MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.quitAction()->text(), QStringLiteral("Quit Kelvora"));
        w.quitAction()->trigger();
        QTRY_VERIFY(!w.isVisible());
    }

    void opensTheSampleListAndTarget() {
        kelvora::gui::MainWindow w;
        QVERIFY(w.openFile(kData + QStringLiteral("/../../samples/primers.kpl")));
        // These counts tie the test to the sample files: 60 primers with Pr0001 in the first row,
        // and an ECOLAC target of 7477 bases.
        QCOMPARE(w.primerModel()->rowCount(), 60);
        QCOMPARE(w.primerModel()->index(0, 0).data().toString(), QStringLiteral("Pr0001"));
        QVERIFY(w.openFile(kData + QStringLiteral("/ECOLAC.gcg")));
        QCOMPARE(w.targetSequence().size(), 7477);
        QCOMPARE(w.targetName(), QStringLiteral("ECOLAC"));
    }

    void refusedFilesLeaveListAndTargetAlone() {
        kelvora::gui::MainWindow w;
        QVERIFY(w.openFile(kData + QStringLiteral("/../../samples/primers.kpl")));
        QVERIFY(w.openFile(kData + QStringLiteral("/ECOLAC.gcg")));

        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("future.kpl"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A primer-list header giving version 9.0.0, which openFile is expected to refuse with a
        // non-empty lastError.
        f.write("// Kelvora Primer list created with Kelvora <version> 9.0.0</version>\n");
        f.close();
        QVERIFY(!w.openFile(bad));
        QVERIFY(!w.lastError().isEmpty());
        QVERIFY(!w.openFile(dir.filePath(QStringLiteral("missing.gb"))));
        // After both the refused list and the missing file, the earlier 60 primers and 7477-base
        // target must still be in place, so a failed open may not clear state before it succeeds.
        QCOMPARE(w.primerModel()->rowCount(), 60);
        QCOMPARE(w.targetSequence().size(), 7477);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
