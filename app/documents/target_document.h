// The target of the main window: owns the TargetState and tells every view
// when it changes. Every change of the target goes through setTarget.
#pragma once

#include "map/model/target_state.h"

#include <QObject>

namespace kelvora::gui {

class TargetDocument : public QObject {
    Q_OBJECT
public:
    explicit TargetDocument(QObject* parent = nullptr) : QObject(parent) {}

    const TargetState& state() const { return state_; }
    // Replaces the sequence (already cleaned) and its name; bumps the generation.
    void setTarget(std::string text, std::string name, std::string format) {
        state_.text = std::move(text);
        state_.upper = state_.text;
        for (char& c : state_.upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        state_.name = std::move(name);
        state_.format = std::move(format);
        ++state_.generation;
        emit targetChanged();
    }

signals:
    void targetChanged();

private:
    TargetState state_;
};

} // namespace kelvora::gui
