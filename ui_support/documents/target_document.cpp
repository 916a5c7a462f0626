#include "ui_support/documents/target_document.h"

namespace kelvora::gui {

// Every change makes a new state, so that views and background tasks holding
// the previous one (the map, the composition task) keep it unchanged.
void TargetDocument::replace(std::string text, std::string name, std::string format) {
    auto next = std::make_shared<TargetState>();
    next->assignText(std::move(text));
    next->name = std::move(name);
    next->format = std::move(format);
    next->generation = state_->generation + 1;
    state_ = std::move(next);
    composition_.reset();
    emit targetChanged();
}

void TargetDocument::setTarget(std::string text, std::string name, std::string format) {
    replace(std::move(text), std::move(name), std::move(format));
}

void TargetDocument::setText(std::string text) {
    replace(std::move(text), state_->name, state_->format);
}

void TargetDocument::setName(std::string name) {
    if (name == state_->name) return;
    // The name is no input of any result: changed in place.
    auto next = std::make_shared<TargetState>(*state_);
    next->name = std::move(name);
    state_ = std::move(next);
    emit nameChanged();
}

bool TargetDocument::setComposition(std::shared_ptr<const map::CompositionTracks> tracks) {
    if (!tracks || tracks->generation() != state_->generation) return false;
    composition_ = std::move(tracks);
    emit compositionReady();
    return true;
}

} // namespace kelvora::gui
