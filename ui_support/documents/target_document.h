// The target of the main window: owns the TargetState, its selection and the
// results of the last virtual PCR on it, and tells every view when one of
// them changes (the target field, the map, the amplicon table and the design
// windows observe it; none of them owns this state).
//
// Every change of the sequence goes through setTarget or setText; both bump
// the generation, so results computed for an older sequence can be
// recognised and dropped, and both drop the last run. A new target
// (setTarget) also resets the selection to the caret at 0.
#pragma once

#include "core/quality_parameters.h"
#include "map/model/composition_tracks.h"
#include "map/model/target_state.h"
#include "map/model/viewport.h"
#include "matching/pcr_session.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kelvora::gui {

// The results of the last completed run, for the current target.
struct PcrResults {
    std::uint64_t generation = 0;
    PcrRunResult run;                // queue and the preset in force
    std::vector<Amplicon> amplicons; // within the current limit, at most kAmpliconCap
    long long totalAmplicons = 0;    // qualifying pairs, above amplicons.size() when capped
    int limit = 0;
    int checkedPrimers = 0; // primers the run searched
    QualityParameters quality;
    // A run on a circular target: its length and the upper-cased target twice,
    // which the amplicon values and a new pairing read (see PcrSessionResult).
    long circle = 0;
    std::shared_ptr<const std::string> circularUpper;

    std::span<const PrimerMatchQueueElement> matches() const { return MatchesOf(run.queue); }
};

class TargetDocument : public QObject {
    Q_OBJECT
  public:
    explicit TargetDocument(QObject* parent = nullptr);
    ~TargetDocument() override;

    const TargetState& state() const { return *state_; }
    // The same state, shared: it stays unchanged while a holder keeps it.
    std::shared_ptr<const TargetState> statePtr() const { return state_; }
    // The upper-cased text of the current state, shared without a copy.
    std::shared_ptr<const std::string> upperPtr() const { return {state_, &state_->upper}; }
    // Replaces the sequence (already cleaned) and its name; bumps the
    // generation, drops the last run and puts the selection back at 0.
    // circular: the new target is a circle (a file marked so).
    void setTarget(std::string text, std::string name, std::string format, bool circular = false);
    // An edit of the sequence (typing, paste, case change): name and format
    // stay, the last run is dropped; the editor sets the selection after it.
    void setText(std::string text);
    // The name field changed; the sequence and its generation stay.
    void setName(std::string name);
    // Marks the target circular or linear. The sequence and its generation
    // stay, the last run is dropped (a run under way on the other topology is
    // refused by setLastRun).
    void setCircular(bool circular);

    // The selection of the target text: 0-based start and length (length 0:
    // the caret). Clamped to the text; selectionChanged only when it moves.
    map::Selection selection() const { return selection_; }
    void setSelection(long long start0, long long length);

    // The last virtual PCR on the current sequence; null before a run and
    // after any change of the sequence. Amplicon values (Ta, score) are
    // filled lazily by the views, hence the non-const access.
    PcrResults* lastRun() const { return lastRun_.get(); }
    // Keeps a finished run; ignored (false) when it belongs to an older
    // generation of the sequence or was made for the other topology.
    bool setLastRun(std::unique_ptr<PcrResults> run);
    // The amplicons of the last run rebuilt for another limit (no new search).
    void setAmplicons(std::vector<Amplicon> amplicons, long long total, int limit);
    void clearLastRun();

    // The composition tracks (GC and complexity) of the current sequence, once
    // its composition task has finished; null before that.
    std::shared_ptr<const map::CompositionTracks> composition() const { return composition_; }
    // Stores the tracks computed for their generation; ignored (false) when
    // the sequence has changed since or the task was cancelled (null).
    bool setComposition(std::shared_ptr<const map::CompositionTracks> tracks);

  signals:
    void targetChanged();
    void nameChanged();
    void circularChanged();
    void compositionReady();
    void selectionChanged();
    // The last run was set, cleared, or its amplicons rebuilt.
    void lastRunChanged();

  private:
    void replace(std::string text, std::string name, std::string format, bool circular);

    std::shared_ptr<TargetState> state_ = std::make_shared<TargetState>();
    std::shared_ptr<const map::CompositionTracks> composition_;
    map::Selection selection_;
    std::unique_ptr<PcrResults> lastRun_;
};

} // namespace kelvora::gui
