/*
 * Keeps the current target as a shared TargetState that is replaced, never mutated, on each
 * change, together with the selection, the last PCR results and the composition tracks. Results
 * from background work are kept only when their generation matches the current state's, and runs
 * also only when their topology matches. Sequence changes go through replace, which bumps the
 * generation and drops the composition and the last run. Name and topology changes copy the state
 * and keep its generation.
 */
#include "ui_support/documents/target_document.h"

#include <algorithm>

namespace kelvora::gui {

TargetDocument::TargetDocument(QObject* parent) : QObject(parent) {}

TargetDocument::~TargetDocument() = default;

// Every change makes a new state, so that views and background tasks holding
// the previous one (the map, the composition task) keep it unchanged.
void TargetDocument::replace(std::string text, std::string name, std::string format, bool circular) {
    auto next = std::make_shared<TargetState>();
    next->assignText(std::move(text));
    next->name = std::move(name);
    next->format = std::move(format);
    next->circular = circular;
    // E.g. generation 4 becomes 5, so a composition or run stamped 4 is refused afterwards.
    next->generation = state_->generation + 1;
    state_ = std::move(next);
    composition_.reset();
    const bool hadRun = lastRun_ != nullptr;
    lastRun_.reset();
    emit targetChanged();
    // lastRunChanged goes out only when a run was actually dropped.
    if (hadRun) emit lastRunChanged();
}

void TargetDocument::setTarget(std::string text, std::string name, std::string format, bool circular) {
    // Reset before replace, so views reacting to targetChanged already see the caret at 0.
    selection_ = {};
    const bool wasCircular = state_->circular;
    replace(std::move(text), std::move(name), std::move(format), circular);
    if (circular != wasCircular) emit circularChanged();
    emit selectionChanged();
}

void TargetDocument::setText(std::string text) {
    replace(std::move(text), state_->name, state_->format, state_->circular);
    // Clamped quietly: the editor sets its own selection right after.
    const long long n = static_cast<long long>(state_->length());
    selection_.start = std::min(selection_.start, n);
    // E.g. text shortened to 10 with selection start 8, length 5: the start stays 8 and the length
    // becomes 2.
    selection_.length = std::min(selection_.length, n - selection_.start);
}

void TargetDocument::setName(std::string name) {
    if (name == state_->name) return;
    // The name is no input of any result: changed in place.
    auto next = std::make_shared<TargetState>(*state_);
    next->name = std::move(name);
    state_ = std::move(next);
    emit nameChanged();
}

void TargetDocument::setCircular(bool circular) {
    if (circular == state_->circular) return;
    // The sequence stays: changed in place, as the name; what was computed on
    // the other topology goes.
    auto next = std::make_shared<TargetState>(*state_);
    next->circular = circular;
    state_ = std::move(next);
    // The composition tracks are kept: the generation is unchanged.
    const bool hadRun = lastRun_ != nullptr;
    lastRun_.reset();
    emit circularChanged();
    if (hadRun) emit lastRunChanged();
}

void TargetDocument::setSelection(long long start0, long long length) {
    const long long n = static_cast<long long>(state_->length());
    // The start is clamped first, because the length limit depends on it; e.g. with n = 10, (12,
    // 3) gives (10, 0).
    start0 = std::clamp(start0, 0LL, n);
    length = std::clamp(length, 0LL, n - start0);
    if (start0 == selection_.start && length == selection_.length) return;
    selection_ = {start0, length};
    emit selectionChanged();
}

bool TargetDocument::setLastRun(std::unique_ptr<PcrResults> run) {
    // circle > 0 marks a run made on a circular target; it must agree with the current topology.
    if (!run || run->generation != state_->generation || (run->circle > 0) != state_->circular) return false;
    lastRun_ = std::move(run);
    emit lastRunChanged();
    return true;
}

void TargetDocument::setAmplicons(std::vector<Amplicon> amplicons, long long total, int limit) {
    // Without a run there is nothing to rebuild; the generation is not checked here.
    if (!lastRun_) return;
    lastRun_->amplicons = std::move(amplicons);
    lastRun_->totalAmplicons = total;
    lastRun_->limit = limit;
    emit lastRunChanged();
}

void TargetDocument::clearLastRun() {
    if (!lastRun_) return;
    lastRun_.reset();
    emit lastRunChanged();
}

bool TargetDocument::setComposition(std::shared_ptr<const map::CompositionTracks> tracks) {
    // A null pointer (cancelled task) or an older generation is refused.
    if (!tracks || tracks->generation() != state_->generation) return false;
    composition_ = std::move(tracks);
    emit compositionReady();
    return true;
}

} // namespace kelvora::gui
