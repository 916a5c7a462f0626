// The background task runner: one per window that has long computations.
//
// A run gets copies of its inputs (captured by the work function), works on a
// thread of its own and hands back one result, delivered on the UI thread by
// the finished callback. Each run has its own TaskControl (cancel flag,
// progress, texts), so two runs never share a flag or a label. The runner
// polls the worker every period (200 ms) on the UI thread, refreshes the
// progress window and calls the tick callback.
//
//   Idle -> Running -> (worker returned) -> finished(result), tick -> Idle
//   Running -> cancel() -> (worker returned) -> cancelled(partial) -> Idle
//
// A failure thrown by the work is reported through HandleException under the
// run's place name; neither finished nor cancelled is called then (the
// owner's previous results stay).
#pragma once

#include "core/run_control.h"
#include "ui_support/failure_reporter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QWidget;

namespace kelvora::gui {

class Prompts;
class ProgressWindow;

// Progress of one run. The worker writes, the UI thread reads; each value is
// seen whole.
class TaskControl {
  public:
    RunControl run; // pass this to the engine (cancel flag, percent)

    void setLabel(const QString& text);      // main line of the progress window
    void setStepInfo(const QString& text);   // second line
    void setCancelStep(const QString& text); // step under way, for the cancellation message
    void setWarning(const QString& text);    // shown by the owner after the run
    void setMaximum(int maximum);            // 0: indeterminate bar; default 100
    void setValue(int value);                // also available as run.setProgress

    QString label() const;
    QString stepInfo() const;
    QString cancelStep() const;
    QString warning() const;
    int maximum() const { return maximum_.load(); }
    int value() const { return run.progress.load(); }
    bool cancelled() const { return run.cancelled(); }

  private:
    mutable std::mutex mutex_;
    QString label_, stepInfo_, cancelStep_, warning_;
    std::atomic<int> maximum_{100};
};

struct TaskOptions {
    QString place;               // failure reports, e.g. "Window1.RunPCR"
    QWidget* owner = nullptr;    // the progress window is placed on it
    bool showProgress = false;   // a progress window for this run
    bool cancellable = false;    // its cancel button is enabled
    bool replaceRunning = false; // a new run cancels and drops the running one (no "Please wait")
    QString title;               // progress window title
    QString label;               // first main line
    int progressMax = 100;
    int periodMs = 200;
};

class TaskRunner : public QObject {
    Q_OBJECT
  public:
    enum class State { Idle, Running, Finished, CancelRequested };

    explicit TaskRunner(Prompts& prompts, QObject* parent = nullptr);
    // Cancels the running work and waits for its thread.
    ~TaskRunner() override;

    // Starts work. False when a run is under way and replaceRunning is off:
    // "Please wait until the previous task ends" is shown and the running
    // task is left alone.
    template <class R>
    bool start(const TaskOptions& options, std::function<R(TaskControl&)> work,
               std::function<void(R)> finished, std::function<bool(R)> cancelled = {},
               std::function<void(const TaskControl&)> tick = {}) {
        auto slot = std::make_shared<std::optional<R>>();
        Job job;
        job.body = [slot, work = std::move(work)](TaskControl& c) { slot->emplace(work(c)); };
        job.onFinished = [slot, finished = std::move(finished)] {
            if (finished && slot->has_value()) finished(std::move(**slot));
        };
        job.onCancelled = [slot, cancelled = std::move(cancelled)]() -> bool {
            if (!cancelled || !slot->has_value()) return false;
            return cancelled(std::move(**slot));
        };
        job.onTick = std::move(tick);
        return startJob(options, std::move(job));
    }

    State state() const { return state_; }
    bool isRunning() const { return state_ == State::Running || state_ == State::CancelRequested; }
    // The control of the run under way (null when idle).
    const TaskControl* control() const { return current_ ? &current_->control : nullptr; }
    ProgressWindow* progressWindow() const { return progress_; }

    // As the progress window's cancel button: asks the worker to stop; the
    // cancellation step follows when it has returned.
    void cancel();
    // Closing or quitting: cancels, waits for every worker, delivers nothing.
    void cancelAndWait();

  signals:
    void started();
    void ended(); // after finished / cancelled (or a failure) was handled

  private:
    struct Job {
        std::function<void(TaskControl&)> body;
        std::function<void()> onFinished;
        std::function<bool()> onCancelled;
        std::function<void(const TaskControl&)> onTick;
    };
    struct Run {
        TaskControl control;
        std::thread thread;
        std::atomic<bool> done{false};
        std::exception_ptr failure;
        Job job;
        TaskOptions options;
    };

    bool startJob(const TaskOptions& options, Job job);
    void poll();
    void finishCurrent(bool wasCancelled);
    void reapDetached(bool wait);

    Prompts& prompts_;
    QTimer timer_;
    State state_ = State::Idle;
    std::shared_ptr<Run> current_;
    std::vector<std::shared_ptr<Run>> dropped_; // replaced runs still finishing
    QPointer<ProgressWindow> progress_;
};

} // namespace kelvora::gui
