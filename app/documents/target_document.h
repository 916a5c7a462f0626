// The target of the main window: owns the TargetState and tells every view
// when it changes. Every change of the sequence goes through setTarget or
// setText; both bump the generation, so results computed for an older
// sequence can be recognised and dropped.
#pragma once

#include "map/model/target_state.h"
#include "matching/composition.h"

#include <QObject>

#include <memory>

namespace kelvora::gui {

class TargetDocument : public QObject {
    Q_OBJECT
public:
    explicit TargetDocument(QObject* parent = nullptr) : QObject(parent) {}

    const TargetState& state() const { return state_; }
    // Replaces the sequence (already cleaned) and its name; bumps the generation.
    void setTarget(std::string text, std::string name, std::string format);
    // An edit of the sequence (typing, paste, case change): name and format stay.
    void setText(std::string text);
    // The name field changed; the sequence and its generation stay.
    void setName(std::string name);

    // The composition arrays (GC and complexity, indexes 1..N) of the current
    // sequence, once its composition task has finished; null before that.
    std::shared_ptr<const CompositionArrays> composition() const { return composition_; }
    // Stores the arrays computed for generation; ignored (false) when the
    // sequence has changed since or the arrays are incomplete.
    bool setComposition(std::uint64_t generation, std::shared_ptr<const CompositionArrays> arrays);

signals:
    void targetChanged();
    void nameChanged();
    void compositionReady();

private:
    TargetState state_;
    std::shared_ptr<const CompositionArrays> composition_;
};

} // namespace kelvora::gui
