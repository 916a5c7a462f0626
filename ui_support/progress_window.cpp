/*
 * A tool window that mirrors a TaskControl's label, step text and progress. showMe resets the
 * window, fills it, sizes it and places it; updateMe copies the current values; the cancel button
 * emits cancelRequested and then closes. WA_DeleteOnClose makes closing destroy the widget, so
 * whoever holds the pointer must stop using it after closeMe or a cancel click.
 */
#include "ui_support/progress_window.h"

#include "ui_support/keyed_texts.h"
#include "ui_support/task_runner.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kelvora::gui {

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("StaticText1"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setAccessibleName(QStringLiteral("Progress"));
    stepInfo_ = new QLabel(this);
    stepInfo_->setObjectName(QStringLiteral("Label2"));
    cancel_ = new QPushButton(Tx("BCancel"), this);
    cancel_->setObjectName(QStringLiteral("ProgressWindowCancelButton"));
    cancel_->setAccessibleName(Tx("BCancel"));
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(stepInfo_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    setMinimumWidth(360);
    // The signal is emitted before closing, so receivers run while the window still exists; close
    // then schedules its deletion.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        emit cancelRequested();
        closeMe();
    });
}

QPoint ProgressWindow::Placement(const QRect& area, const QSize& own, bool centreVertically) {
    // Example: area left 100, width 800, own width 360 gives left = 100 + 220 = 320. A wider
    // window gets a negative offset and overhangs the area.
    const int left = area.left() + static_cast<int>((area.width() - own.width()) * 0.5);
    const int top =
        centreVertically ? area.top() + static_cast<int>((area.height() - own.height()) * 0.5) : area.top();
    return {left, top};
}

void ProgressWindow::showMe(QWidget* parent, bool cancellable, const QString& title,
                            const TaskControl& control) {
    setWindowTitle(title);
    setAccessibleName(title.isEmpty() ? QStringLiteral("Progress") : title);
    cancel_->setEnabled(cancellable);
    // Reset first so that a previous run's value does not linger when the new maximum is 0.
    bar_->setValue(0);
    updateMe(control);
    // adjustSize must come before Placement so that size() reflects the filled content.
    adjustSize();
    if (parent) {
        // The parent window's frame geometry includes its title bar; the tops are aligned.
        move(Placement(parent->window()->frameGeometry(), size(), false));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(Placement(screen->availableGeometry(), size(), true));
    }
    show();
}

void ProgressWindow::updateMe(const TaskControl& control) {
    bar_->setMaximum(control.maximum());
    // A maximum of 0 turns QProgressBar into a busy indicator, so no value is set then.
    if (control.maximum() > 0) bar_->setValue(control.value());
    label_->setText(control.label());
    stepInfo_->setText(control.stepInfo());
}

void ProgressWindow::closeMe() {
    stepInfo_->clear();
    close();
}

} // namespace kelvora::gui
