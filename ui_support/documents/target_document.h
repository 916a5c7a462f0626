// The target of the main window: owns the TargetState and tells every view
// when it changes. Every change of the sequence goes through setTarget or
// setText; both bump the generation, so results computed for an older
// sequence can be recognised and dropped.
#pragma once

#include "map/model/composition_tracks.h"
#include "map/model/target_state.h"

#include <QObject>

#include <memory>

namespace kelvora::gui {

class TargetDocument : public QObject {
    Q_OBJECT
  public:
    explicit TargetDocument(QObject* parent = nullptr) : QObject(parent) {}

    const TargetState& state() const { return *state_; }
    // The same state, shared: it stays unchanged while a holder keeps it.
    std::shared_ptr<const TargetState> statePtr() const { return state_; }
    // The upper-cased text of the current state, shared without a copy.
    std::shared_ptr<const std::string> upperPtr() const { return {state_, &state_->upper}; }
    // Replaces the sequence (already cleaned) and its name; bumps the generation.
    void setTarget(std::string text, std::string name, std::string format);
    // An edit of the sequence (typing, paste, case change): name and format stay.
    void setText(std::string text);
    // The name field changed; the sequence and its generation stay.
    void setName(std::string name);

    // The composition tracks (GC and complexity) of the current sequence, once
    // its composition task has finished; null before that.
    std::shared_ptr<const map::CompositionTracks> composition() const { return composition_; }
    // Stores the tracks computed for their generation; ignored (false) when
    // the sequence has changed since or the task was cancelled (null).
    bool setComposition(std::shared_ptr<const map::CompositionTracks> tracks);

  signals:
    void targetChanged();
    void nameChanged();
    void compositionReady();

  private:
    void replace(std::string text, std::string name, std::string format);

    std::shared_ptr<TargetState> state_ = std::make_shared<TargetState>();
    std::shared_ptr<const map::CompositionTracks> composition_;
};

} // namespace kelvora::gui
