// The background runner: results handed back whole on the UI thread, cancel
// with its message, "Please wait" for a second run, replacement of background
// runs, failures reported without a result, and waiting on close.
#include "support/scripted_gui_prompts.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/task_runner.h"

#include "ui_support/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace kelvora;
using namespace kelvora::gui;

// Exercises the task runner, which runs a worker function off the UI thread with a TaskControl for
// progress, labels and cancel requests, then hands its whole result to a finish callback, or after
// a cancel to a cancel callback, on the UI thread. Options in TaskOptions set the tick period,
// cancellability, replacement of a running task, the place named in failure titles and a progress
// window. Scripted prompts capture the sentences the runner shows the user, and the failure log
// captures exceptions; init turns dialogs off and clears the log before each test.
class TestTaskRunner : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    void resultDeliveredOnUiThreadAfterTicks() {
        test::ScriptedGuiPrompts prompts;
        TaskRunner runner(prompts);
        int result = 0;
        int ticks = 0;
        QThread* deliveredOn = nullptr;
        TaskOptions o;
        // A 10 ms tick leaves room for several ticks within the test.
        o.periodMs = 10;
        // Arguments: options, worker, finish callback, cancel callback (here {}: none) and a
        // callback run on each tick; start returns whether the run was accepted.
        QVERIFY(runner.start<int>(
            o,
            [](TaskControl& c) {
                c.setValue(50);
                return 42;
            },
            [&](int r) {
                result = r;
                deliveredOn = QThread::currentThread();
            },
            {}, [&](const TaskControl&) { ++ticks; }));
        // Already running right after start, before the event loop has turned.
        QVERIFY(runner.isRunning());
        // QTRY_COMPARE spins the event loop until the result comes back.
        QTRY_COMPARE(result, 42);
        // The finish callback runs on the test's own thread, not on the worker's.
        QCOMPARE(deliveredOn, QThread::currentThread());
        QVERIFY(ticks >= 2); // at least one tick while running and one after the result
        QCOMPARE(runner.state(), TaskRunner::State::Idle);
        QVERIFY(prompts.messages.empty());
    }

    void cancelGivesPartialResultAndMessageUnlessOwnerTold() {
        // One run per row of the _data function below.
        QFETCH(bool, ownerTells);
        test::ScriptedGuiPrompts prompts;
        TaskRunner runner(prompts);
        std::atomic<bool> started{false};
        int partial = -1;
        bool finished = false;
        TaskOptions o;
        o.periodMs = 10;
        o.cancellable = true;
        // The worker loops until cancelled and then returns 7 as its partial result; the cancel
        // callback's return value says whether the owner has already told the user.
        runner.start<int>(
            o,
            [&](TaskControl& c) {
                started = true;
                int n = 0;
                while (!c.cancelled()) {
                    ++n;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return 7;
            },
            [&](int) { finished = true; },
            [&](int r) {
                partial = r;
                return ownerTells;
            });
        // Cancelling only once the worker is inside its loop makes the cancel reach it.
        QTRY_VERIFY(started.load());
        runner.cancel();
        QTRY_COMPARE(partial, 7);
        // A cancelled run never reaches the finish callback.
        QVERIFY(!finished);
        QCOMPARE(prompts.messages.size(), ownerTells ? size_t(0) : size_t(1));
        // The runner shows its keyed cancel sentence only when the owner returned false.
        if (!ownerTells) QCOMPARE(prompts.messages[0], Tx("TCancelActionMessage"));
    }
    void cancelGivesPartialResultAndMessageUnlessOwnerTold_data() {
        QTest::addColumn<bool>("ownerTells");
        QTest::newRow("owner silent") << false;
        QTest::newRow("owner told the user") << true;
    }

    void secondRunWaitsOrReplaces() {
        test::ScriptedGuiPrompts prompts;
        TaskRunner runner(prompts);
        std::atomic<bool> release{false};
        std::vector<int> delivered;
        TaskOptions o;
        o.periodMs = 10;
        // Stays busy until released or cancelled.
        auto slow = [&](TaskControl& c) {
            while (!release && !c.cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        };
        QVERIFY(runner.start<int>(o, slow, [&](int r) { delivered.push_back(r); }));
        // A run the user asked for must wait for the previous one.
        QVERIFY(!runner.start<int>(
            o, [](TaskControl&) { return 2; }, [&](int r) { delivered.push_back(r); }));
        // The refused start shows the keyed please-wait sentence once.
        QCOMPARE(prompts.messages.size(), size_t(1));
        QCOMPARE(prompts.messages[0], Tx("TPLeaseWait"));
        // A background run replaces the running one, whose result is dropped.
        o.replaceRunning = true;
        // Accepted: the slow run is cancelled through its cancelled() check.
        QVERIFY(runner.start<int>(
            o, [](TaskControl&) { return 3; }, [&](int r) { delivered.push_back(r); }));
        release = true;
        QTRY_VERIFY(!runner.isRunning());
        // An extra 50 ms lets any late delivery from the replaced run show up before the check.
        QTest::qWait(50);
        QCOMPARE(delivered, std::vector<int>{3});
        // Replacing a run adds no further message.
        QCOMPARE(prompts.messages.size(), size_t(1));
    }

    void failureReportedAndNoResult() {
        test::ScriptedGuiPrompts prompts;
        TaskRunner runner(prompts);
        bool finished = false;
        TaskOptions o;
        o.periodMs = 10;
        // Named in the failure title.
        o.place = QStringLiteral("Window1.RunPCR");
        runner.start<int>(
            o, [](TaskControl&) -> int { throw std::runtime_error("disk full"); },
            [&](int) { finished = true; });
        QTRY_VERIFY(!runner.isRunning());
        QVERIFY(!finished);
        QCOMPARE(FailureLog::reports().size(), size_t(1));
        // Title format: the exception type, " in ", then the place.
        QCOMPARE(FailureLog::reports()[0].title, QStringLiteral("std::runtime_error in Window1.RunPCR"));
        // The sentence is the exception's what() text.
        QCOMPARE(FailureLog::reports()[0].sentence, QStringLiteral("disk full"));
    }

    void destructionCancelsAndWaits() {
        test::ScriptedGuiPrompts prompts;
        std::atomic<bool> workerEnded{false};
        {
            // The runner is destroyed at the end of this block while its worker still loops.
            TaskRunner runner(prompts);
            TaskOptions o;
            runner.start<int>(
                o,
                [&](TaskControl& c) {
                    while (!c.cancelled())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    workerEnded = true;
                    return 0;
                },
                [](int) {});
        }
        // By the time the destructor returns, the worker has seen the cancel and finished.
        QVERIFY(workerEnded.load());
        // Destruction shows no cancel sentence.
        QVERIFY(prompts.messages.empty());
    }

    void progressWindowFollowsControlAndCancels() {
        test::ScriptedGuiPrompts prompts;
        QWidget owner;
        owner.resize(600, 400);
        // The progress window needs a visible owner.
        owner.show();
        TaskRunner runner(prompts);
        TaskOptions o;
        o.periodMs = 10;
        o.showProgress = true;
        o.cancellable = true;
        o.owner = &owner;
        o.title = QStringLiteral("Virtual PCR");
        // The worker sets a label and a value, then waits for a cancel; the cancel callback
        // returns true, so no sentence is shown.
        runner.start<int>(
            o,
            [](TaskControl& c) {
                c.setLabel(QStringLiteral("Searching"));
                c.setValue(30);
                while (!c.cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 0;
            },
            [](int) {}, [](int) { return true; });
        // The window exists as soon as the run starts.
        QVERIFY(runner.progressWindow() != nullptr);
        // Label and bar follow the control's values on the next ticks.
        QTRY_COMPARE(runner.progressWindow()->findChild<QLabel*>(QStringLiteral("StaticText1"))->text(),
                     QStringLiteral("Searching"));
        QCOMPARE(runner.progressWindow()->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(),
                 30);
        // The window's Cancel button cancels the run.
        QTest::mouseClick(
            runner.progressWindow()->findChild<QPushButton*>(QStringLiteral("ProgressWindowCancelButton")),
            Qt::LeftButton);
        QTRY_VERIFY(!runner.isRunning());
        // The window goes away after the run ends.
        QTRY_VERIFY(runner.progressWindow() == nullptr);
    }
};

QTEST_MAIN(TestTaskRunner)
#include "test_task_runner.moc"
