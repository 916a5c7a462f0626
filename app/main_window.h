// The main window: the primer list, the target and its map live here.
#pragma once

#include <QMainWindow>

class QAction;
class QMenu;

namespace kelvora::gui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QAction* quitAction() const { return quitAction_; }

private:
    void buildMenus();

    QAction* quitAction_ = nullptr;
};

} // namespace kelvora::gui
