// The program's dialogs open over its main window, which the window manager
// then raises (and activates once they close) above a tool window that asked
// them. While a DialogsOver lives, the dialogs open over the tool window
// instead; when it ends they open over the main window again (restoreTo, or
// the window the tool window belongs to) and the tool window is brought back
// to the front.
#pragma once

#include "ui_support/prompts.h"

#include <QPointer>
#include <QWidget>

namespace kelvora::gui {

class DialogsOver {
  public:
    DialogsOver(Prompts& prompts, QWidget* window, QWidget* restoreTo = nullptr)
        : prompts_(prompts), window_(window), restoreTo_(restoreTo) {
        prompts_.setParentWindow(window_);
    }
    ~DialogsOver() {
        QWidget* back = restoreTo_;
        if (!back && window_ && window_->parentWidget()) back = window_->parentWidget()->window();
        if (back) prompts_.setParentWindow(back);
        if (window_ && window_->isVisible()) {
            window_->raise();
            window_->activateWindow();
        }
    }
    DialogsOver(const DialogsOver&) = delete;
    DialogsOver& operator=(const DialogsOver&) = delete;

  private:
    Prompts& prompts_;
    QPointer<QWidget> window_;
    QPointer<QWidget> restoreTo_;
};

} // namespace kelvora::gui
