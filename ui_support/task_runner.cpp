/*
 * Runs one job body on its own std::thread while a repeating QTimer polls it from the UI thread.
 * startJob wraps the job in a shared Run, opens an optional progress window and starts the timer.
 * Each poll reaps dropped runs, calls the tick callback and refreshes the window; once the worker
 * has set done, it hands off to finishCurrent. finishCurrent joins the thread and takes the
 * failure, cancelled or finished path before emitting ended. A run that is replaced or abandoned
 * gets its cancel flag set and moves to dropped_, where reapDetached joins it later.
 */
#include "ui_support/task_runner.h"

#include "ui_support/keyed_texts.h"
#include "ui_support/progress_window.h"
#include "ui_support/prompts.h"

namespace kelvora::gui {

// The worker writes these texts while the UI thread reads copies of them, so each text access
// takes mutex_; maximum and value use atomics instead.
void TaskControl::setLabel(const QString& text) {
    std::lock_guard lock(mutex_);
    label_ = text;
}
void TaskControl::setStepInfo(const QString& text) {
    std::lock_guard lock(mutex_);
    stepInfo_ = text;
}
void TaskControl::setCancelStep(const QString& text) {
    std::lock_guard lock(mutex_);
    cancelStep_ = text;
}
void TaskControl::setWarning(const QString& text) {
    std::lock_guard lock(mutex_);
    warning_ = text;
}
void TaskControl::setMaximum(int maximum) {
    maximum_.store(maximum);
}
void TaskControl::setValue(int value) {
    run.setProgress(value);
}
QString TaskControl::label() const {
    std::lock_guard lock(mutex_);
    return label_;
}
QString TaskControl::stepInfo() const {
    std::lock_guard lock(mutex_);
    return stepInfo_;
}
QString TaskControl::cancelStep() const {
    std::lock_guard lock(mutex_);
    return cancelStep_;
}
QString TaskControl::warning() const {
    std::lock_guard lock(mutex_);
    return warning_;
}

TaskRunner::TaskRunner(Prompts& prompts, QObject* parent) : QObject(parent), prompts_(prompts) {
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this,
            [this] { Guarded(QStringLiteral("HeavyTaskTimer.Action"), [this] { poll(); }); });
}

TaskRunner::~TaskRunner() {
    cancelAndWait();
}

bool TaskRunner::startJob(const TaskOptions& options, Job job) {
    if (isRunning()) {
        if (!options.replaceRunning) {
            prompts_.message(Tx("TPLeaseWait"));
            return false;
        }
        // The running task was not asked for by the user: drop it quietly.
        current_->control.run.cancel.store(true);
        // The run is moved aside instead of joined, so the UI does not block; dropped_ keeps the
        // Run alive until reapDetached joins its thread.
        dropped_.push_back(std::move(current_));
        state_ = State::Idle;
    }
    reapDetached(false);
    if (progress_) progress_->closeMe();

    auto run = std::make_shared<Run>();
    run->job = std::move(job);
    run->options = options;
    run->control.setLabel(options.label);
    run->control.setMaximum(options.progressMax);
    run->control.setValue(0);
    current_ = run;
    if (options.showProgress) {
        progress_ = new ProgressWindow(options.owner);
        connect(progress_, &ProgressWindow::cancelRequested, this, &TaskRunner::cancel);
        progress_->showMe(options.owner, options.cancellable, options.title, run->control);
    }
    state_ = State::Running;
    // The lambda holds only a raw pointer. Until the thread is joined, the Run stays owned by
    // current_, by finishCurrent's local or by dropped_.
    run->thread = std::thread([raw = run.get()] {
        try {
            raw->job.body(raw->control);
        } catch (...) {
            raw->failure = std::current_exception();
        }
        // done is stored last, after any failure, so a poll that sees done also sees the failure.
        raw->done.store(true);
    });
    // A zero or negative period falls back to 200 ms.
    timer_.start(options.periodMs > 0 ? options.periodMs : 200);
    emit started();
    return true;
}

void TaskRunner::cancel() {
    if (!isRunning()) return;
    current_->control.run.cancel.store(true);
    state_ = State::CancelRequested;
    if (progress_) progress_->closeMe();
}

void TaskRunner::poll() {
    reapDetached(false);
    if (!current_) {
        timer_.stop();
        return;
    }
    if (current_->job.onTick) current_->job.onTick(current_->control);
    if (progress_) progress_->updateMe(current_->control);
    if (!current_->done.load()) return;
    // A run counts as cancelled only when cancel() was called, even if its body returned a full
    // result.
    finishCurrent(state_ == State::CancelRequested);
}

void TaskRunner::finishCurrent(bool wasCancelled) {
    auto run = std::move(current_);
    // The worker has already set done, so this join only waits for the thread to exit.
    if (run->thread.joinable()) run->thread.join();
    timer_.stop();
    state_ = State::Idle;
    if (progress_) progress_->closeMe();
    if (run->failure) {
        HandleException(run->failure, run->options.place);
    } else if (wasCancelled) {
        bool told = false;
        Guarded(run->options.place, [&] { told = run->job.onCancelled && run->job.onCancelled(); });
        // told stays false when there is no cancelled callback, when no partial result was stored,
        // or when the callback returned false.
        if (!told) prompts_.message(Tx("TCancelActionMessage"));
    } else {
        Guarded(run->options.place, [&] {
            run->job.onFinished();
            if (run->job.onTick) run->job.onTick(run->control);
        });
    }
    emit ended();
}

void TaskRunner::cancelAndWait() {
    timer_.stop();
    if (current_) {
        current_->control.run.cancel.store(true);
        dropped_.push_back(std::move(current_));
    }
    state_ = State::Idle;
    if (progress_) progress_->closeMe();
    // With wait true, every dropped thread is joined here, blocking until each body returns.
    reapDetached(true);
}

void TaskRunner::reapDetached(bool wait) {
    for (auto it = dropped_.begin(); it != dropped_.end();) {
        if (wait || (*it)->done.load()) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = dropped_.erase(it);
        } else {
            ++it;
        }
    }
    // Keeps a 200 ms timer running while dropped runs are still finishing.
    if (!dropped_.empty() && !timer_.isActive()) timer_.start(200);
}

} // namespace kelvora::gui
