// The progress window of a background run: a bar, a main line, a second line
// and a cancel button. Placed with its top on the parent's top, centred
// horizontally on it (centred on the screen without a parent).
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelvora::gui {

class TaskControl;

class ProgressWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void showMe(QWidget* parent, bool cancellable, const QString& title, const TaskControl& control);
    void updateMe(const TaskControl& control);
    void closeMe();

    // Top-left position for a window of size own over parent (or screen).
    static QPoint Placement(const QRect& parentOrScreen, const QSize& own, bool centreVertically);

  signals:
    void cancelRequested();

  private:
    QProgressBar* bar_;
    QLabel* label_;
    QLabel* stepInfo_;
    QPushButton* cancel_;
};

} // namespace kelvora::gui
