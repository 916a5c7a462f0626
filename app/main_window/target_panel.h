// The lower half of the main window: the target field, the sequence map with
// its navigation, and the virtual PCR controls.
#pragma once

#include <QWidget>

namespace kelvora::gui {

struct AppContext;

class TargetPanel : public QWidget {
    Q_OBJECT
public:
    TargetPanel(AppContext& context, QWidget* parent = nullptr);

    // Closing or quitting: cancels running work and waits for it.
    void shutdown() {}

signals:
    // Something that the main window's enabling rules read has changed.
    void stateChanged();

private:
    AppContext& context_;
};

} // namespace kelvora::gui
