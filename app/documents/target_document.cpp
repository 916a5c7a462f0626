/*
 * Wraps the target state so that each change to the sequence increases the generation and drops
 * the composition built for the old text. setComposition then accepts only arrays whose generation
 * matches the current one. A rename changes neither the generation nor the composition.
 */
#include "app/documents/target_document.h"

namespace kelvora::gui {

void TargetDocument::setTarget(std::string text, std::string name, std::string format) {
    state_.assignText(std::move(text));
    state_.name = std::move(name);
    state_.format = std::move(format);
    ++state_.generation;
    // Dropped at once, so views never draw the old sequence's arrays over the new one.
    composition_.reset();
    emit targetChanged();
}

void TargetDocument::setText(std::string text) {
    state_.assignText(std::move(text));
    ++state_.generation;
    composition_.reset();
    emit targetChanged();
}

void TargetDocument::setName(std::string name) {
    if (name == state_.name) return;
    state_.name = std::move(name);
    emit nameChanged();
}

bool TargetDocument::setComposition(std::shared_ptr<const map::CompositionTracks> tracks) {
    // A null result is rejected. So is one computed before the latest edit: it carries an older
    // generation.
    if (!tracks || tracks->generation() != state_.generation) return false;
    composition_ = std::move(tracks);
    emit compositionReady();
    return true;
}

} // namespace kelvora::gui
