#include "app/main_window.h"

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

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
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
