// What the lower part of the main window shows while no target is open: what
// to do first, with buttons that trigger the program's own commands (open a
// target, open or create a primer list) and the recent primer lists.
#pragma once

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QVBoxLayout;

namespace kelvora::gui {

class CommandRegistry;

class WelcomePage : public QWidget {
    Q_OBJECT
  public:
    // Throws CommandRegistryError when a command it offers is missing.
    explicit WelcomePage(const CommandRegistry& commands, QWidget* parent = nullptr);

    // The recent primer lists as (caption, path), newest first; a click on
    // one emits openListRequested with its path.
    void setRecentLists(const std::vector<std::pair<QString, QString>>& lists);

  signals:
    void openListRequested(const QString& path);

  private:
    QWidget* recent_ = nullptr;
    QVBoxLayout* recentLayout_ = nullptr;
};

} // namespace kelvora::gui
