/*
 * Drives the whole Application through start-up, quit and restart, each test in its own AppFixture
 * whose temporary folder holds the config folder, the XDG state folder and writable copies of the
 * sample primer list. Dialogs are scripted: a test queues answers in ScriptedGuiPrompts
 * (saveAnswers, lockAnswers, buttons, saveFiles) before the action that asks, then reads back the
 * recorded questions and messages. A restart is appQuit, resetting the unique_ptr and calling
 * start again in the same fixture, so preferences written by one run are read by the next. The
 * tests treat a true result from appQuit as a cancelled quit.
 */
#include "app/application.h"
#include "app/main_window/main_window.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "documents/folder_item.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {
// Built during static initialisation, before any test runs; every copySample copy starts from this
// file.
const QString kSample = toQ(testdata::samplePath("primers.kpl"));

QString copySample(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile::copy(kSample, path);
    // QFile::copy carries over the source's permissions, so the copy is made readable and writable
    // by its owner for the tests that edit, save or lock it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Members are destroyed in reverse order, so app goes first while prompts, which it points to, and
// dir, which it writes into, are still alive.
struct AppFixture {
    QTemporaryDir dir;
    test::ScriptedGuiPrompts prompts;
    std::unique_ptr<Application> app;

    AppFixture() {
        // Failures are only logged, so no modal dialog blocks the test run.
        FailureLog::setShowDialogs(false);
        // Points the state folder into the temporary folder; the first test finds the debug log
        // under state/Kelvora there.
        qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    }
    // Can be called again after app.reset(); each call builds a fresh Application with the same
    // folders and prompts, which is how the tests restart.
    void start(const QStringList& files = {}) {
        ApplicationOptions o;
        o.configFolder = dir.filePath(QStringLiteral("config"));
        o.home = dir.path();
        o.prompts = &prompts;
        app = std::make_unique<Application>(o);
        // The spy exists before start is called, so a startupFinished emitted during start is
        // still counted.
        QSignalSpy done(app.get(), &Application::startupFinished);
        app->start(files);
        QVERIFY(done.wait(5000));
    }
    // Reaches the primer document through the live Application, so it is valid only between start
    // and app.reset().
    PrimerListDocument& doc() { return *app->context().primers; }
};
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
  private slots:
    // First start on an empty folder: both files are created at paths derived from configFolder
    // and XDG_STATE_HOME, and the list is empty and unsaved.
    void startCreatesPreferencesAndDebugLog() {
        AppFixture f;
        f.start();
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("config/Kelvora 2.1 preferences"))));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("state/Kelvora/Kelvora DEBUG LOG"))));
        QVERIFY(f.app->mainWindow()->isVisible());
        QCOMPARE(f.doc().count(), 0);
        QCOMPARE(f.doc().listName(), QStringLiteral("Unsaved primer list"));
    }

    void damagedPreferencesAreToldOnceAndKeepThePresets() {
        AppFixture f;
        QDir().mkpath(f.dir.filePath(QStringLiteral("config")));
        const QString path = f.dir.filePath(QStringLiteral("config/Kelvora 2.1 preferences"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Cut off in the middle of a tag, so the file cannot be parsed.
        file.write("<Version>2.1.1</Version><Match_presets><preset><SeedSize>6</Seed");
        file.close();
        f.start();
        QCOMPARE(f.prompts.messages.size(), std::size_t(1));
        QVERIFY(f.prompts.messages[0].contains(QStringLiteral("Kelvora 2.1 preferences.damaged")));
        // The damaged file is moved aside under a .damaged suffix, and the message names that
        // file.
        QVERIFY(QFile::exists(path + QStringLiteral(".damaged")));
        QCOMPARE(f.app->preferences().Pref_Presets, StandardPresets());
        QVERIFY(!f.app->appQuit());
        f.app.reset();
        f.prompts.messages.clear();
        // The quit above wrote fresh preferences, so the second start reads them without any
        // message.
        f.start();
        QVERIFY(f.prompts.messages.empty());
        QCOMPARE(f.app->preferences().Pref_Presets, StandardPresets());
        QVERIFY(!f.app->appQuit());
    }

    void commandLineListIsNotReplacedByTheDefaultList() {
        AppFixture f;
        const QString def = copySample(f.dir, QStringLiteral("default.kpl"));
        const QString given = copySample(f.dir, QStringLiteral("given.kpl"));
        f.start();
        f.app->context().primers->open(def);
        // Registers the default list in the preferences; the quit that follows saves them for the
        // next start.
        SetDefaultPrimerList(f.app->preferences(), toStd(def), toStd(f.dir.path()));
        QVERIFY(!f.app->appQuit());
        f.app.reset();

        f.start({given});
        QCOMPARE(f.doc().listName(), QStringLiteral("given"));
        QVERIFY(!f.app->appQuit());
        f.app.reset();
        // Without a list on the command line the default list opens.
        f.start();
        QCOMPARE(f.doc().listName(), QStringLiteral("default"));
        // The sample list holds 60 records, the same count droppedTargetLeavesTheListAlone checks.
        QCOMPARE(f.app->mainWindow()->listModel()->rowCount(), 60);
    }

    void quitCancelKeepsTheProgramRunning() {
        AppFixture f;
        const QString path = copySample(f.dir, QStringLiteral("list.kpl"));
        f.start({path});
        // Editing a cell makes the document unsaved, so the quit below asks SaveChanges.
        f.doc().setCell(1, kColName, "changed");
        // One answer is queued for each question that is expected to be asked.
        f.prompts.saveAnswers = {SaveChangesAnswer::Cancel};
        QVERIFY(f.app->appQuit());
        QVERIFY(f.app->mainWindow()->isVisible());
        QCOMPARE(f.doc().record(1)[kColName], std::string("changed"));
        QCOMPARE(f.prompts.questions.back().objectName, QStringLiteral("SaveChanges"));
        // Closing the window is the same quit.
        f.prompts.saveAnswers = {SaveChangesAnswer::Cancel};
        f.app->mainWindow()->close();
        QVERIFY(f.app->mainWindow()->isVisible());
        f.prompts.saveAnswers = {SaveChangesAnswer::No};
        // No discards the edit, so the window closes instead of staying open.
        f.app->mainWindow()->action(menus::kQuit)->trigger(); // Quit Kelvora closes the window for good
        QVERIFY(!f.app->mainWindow()->isVisible());
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral(".list"))));
    }

    void aFailedSaveInsideYesCancelsTheQuit() {
        AppFixture f;
        f.start();
        f.doc().addPrimer("ACGTACGTACGTACGTAA", "unsaved", "", false);
        f.prompts.saveAnswers = {SaveChangesAnswer::Yes};
        // A save dialog answered with nothing makes the Yes fail, and the failed save cancels the
        // quit.
        f.prompts.saveFiles = {std::nullopt}; // the save dialog is cancelled
        QVERIFY(f.app->appQuit());
        QCOMPARE(f.doc().count(), 1);
        f.prompts.saveAnswers = {SaveChangesAnswer::No};
        QVERIFY(!f.app->appQuit());
    }

    void newerPreferenceFileIsNeverOverwritten() {
        AppFixture f;
        QDir().mkpath(f.dir.filePath(QStringLiteral("config")));
        const QString prefsPath = f.dir.filePath(QStringLiteral("config/Kelvora 2.1 preferences"));
        // A preference file whose Version field is higher, with a single extra setting.
        const QByteArray newer = "<Version>9.9.9</Version><GCmin>41</GCmin>";
        {
            QFile file(prefsPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(newer);
        }
        f.start();
        QVERIFY(f.app->preferencesFromNewerVersion());
        // Changing the font size marks the preferences as changed, yet the comparison below shows
        // the quit leaves the file as it was, byte for byte.
        f.app->mainWindow()->changeListFontSize(3);
        QVERIFY(f.app->preferences().changed);
        QVERIFY(!f.app->appQuit());
        QFile file(prefsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), newer);
    }

    void geometryAndFontSizesComeBack() {
        AppFixture f;
        f.start();
        f.app->mainWindow()->setGeometry(40, 50, 700, 480);
        f.app->mainWindow()->changeListFontSize(2);
        f.app->mainWindow()->listView()->setColumnWidth(kColName, 211);
        QVERIFY(!f.app->appQuit());
        // Read after the quit so the value compared after the restart is the one that was saved.
        const double size = f.app->preferences().UserFontSizes.at("PrimerList");
        f.app.reset();
        f.start();
        QCOMPARE(f.app->preferences().MainWindowBounds.width, 700);
        QCOMPARE(f.app->preferences().UserFontSizes.at("PrimerList"), size);
        QCOMPARE(f.app->mainWindow()->width(), 700);
        QCOMPARE(f.app->mainWindow()->listView()->columnWidth(kColName), 211);
        // Besides the restored width, the UID column comes back hidden.
        QVERIFY(f.app->mainWindow()->listView()->isColumnHidden(kColUID));
    }

    void lockedListOpensReadOnlyAndIsTakenOverWhenReleased() {
        AppFixture f;
        const QString path = copySample(f.dir, QStringLiteral("shared.kpl"));
        // Writes a lock file where the program looks for the list's lock, with another host's name
        // in it.
        const QString lock = toQ(XqFolderItem::NewLockControlFolderItem(toStd(path), "."));
        {
            QFile l(lock);
            QVERIFY(l.open(QIODevice::WriteOnly));
            l.write(XqFolderItem::LockFileText("otherhost", "Monday 1 June 2026 10:00:00").c_str());
        }
        // OK on the LockedFile question opens the list read-only instead of refusing it.
        f.prompts.lockAnswers = {LockedFileAnswer::OK};
        f.start({path});
        QCOMPARE(f.prompts.questions.front().objectName, QStringLiteral("LockedFile"));
        QVERIFY(f.prompts.questions.front().message.contains(QStringLiteral("otherhost")));
        QCOMPARE(f.doc().readWriteMode(), XqFolderItem::kReadOnlyLocked);
        QVERIFY(f.app->mainWindow()->windowTitle().contains(QStringLiteral("read-only")));
        // The other user closes the list unchanged: within about 5 seconds it is ours.
        QFile::remove(lock);
        // Polls for up to 8000 ms, longer than the roughly 5 s in which the released lock is
        // noticed.
        QTRY_COMPARE_WITH_TIMEOUT(f.doc().readWriteMode(), XqFolderItem::kReadWrite, 8000);
        QVERIFY(f.prompts.messages.back().contains(QStringLiteral("has been now closed by otherhost")));
        QVERIFY(!f.app->mainWindow()->windowTitle().contains(QStringLiteral("read-only")));
        QVERIFY(!f.app->appQuit());
    }

    void emptyingAListHeldByAnotherUserOffersNoFileRemoval() {
        AppFixture f;
        const QString path = copySample(f.dir, QStringLiteral("theirs.kpl"));
        const QString lock = toQ(XqFolderItem::NewLockControlFolderItem(toStd(path), "."));
        {
            QFile l(lock);
            QVERIFY(l.open(QIODevice::WriteOnly));
            l.write(XqFolderItem::LockFileText("otherhost", "today").c_str());
        }
        f.prompts.lockAnswers = {LockedFileAnswer::OK};
        f.start({path});
        f.doc().checkAll(true);
        // Two queued button answers, both the first button, for the questions the deletion asks.
        f.prompts.buttons = {0, 0};
        f.app->mainWindow()->action(menus::kDeleteChecked)->trigger();
        QCOMPARE(f.doc().count(), 0);
        QCOMPARE(f.prompts.questions.back().objectName, QStringLiteral("DeleteWarning"));
        QVERIFY(QFile::exists(path));
        f.prompts.saveAnswers = {SaveChangesAnswer::No};
        QVERIFY(!f.app->appQuit());
        // Only the other user's lock file is involved here, and quitting leaves it in place.
        QVERIFY(QFile::exists(lock)); // the other user's lock stays
    }

    void forceUnlockTakesTheLock() {
        AppFixture f;
        const QString path = copySample(f.dir, QStringLiteral("forced.kpl"));
        const QString lock = toQ(XqFolderItem::NewLockControlFolderItem(toStd(path), "."));
        {
            QFile l(lock);
            QVERIFY(l.open(QIODevice::WriteOnly));
            l.write(XqFolderItem::LockFileText("otherhost", "yesterday").c_str());
        }
        f.prompts.lockAnswers = {LockedFileAnswer::ForceUnlock};
        f.start({path});
        QCOMPARE(f.doc().readWriteMode(), XqFolderItem::kReadWrite);
        QFile l(lock);
        QVERIFY(l.open(QIODevice::ReadOnly));
        // Force unlock rewrites the lock, so the other host's name is gone; the quit then removes
        // the lock.
        QVERIFY(!l.readAll().contains("otherhost"));
        l.close();
        QVERIFY(!f.app->appQuit());
        QVERIFY(!QFile::exists(lock));
    }

    void droppedTargetLeavesTheListAlone() {
        AppFixture f;
        const QString path = copySample(f.dir, QStringLiteral("keep.kpl"));
        f.start({path});
        // A target file goes to the target document and leaves the open primer list untouched.
        f.app->openDocument(toQ(testdata::dataPath("ECOLAC.gcg")));
        QCOMPARE(f.app->context().target->state().text.size(), size_t(7477));
        QCOMPARE(f.doc().count(), 60);
        QVERIFY(!f.app->appQuit());
    }
};

// Generates main, which creates the Qt application object and runs every private slot in order.
QTEST_MAIN(TestApplication)
#include "test_application.moc"
