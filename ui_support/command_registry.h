// The program's commands (menu actions) by id. The window that builds a
// command registers it under its id (the action's object name, menu_names.h);
// every other window asks the registry for it instead of searching the main
// window's children. Asking for an id that nobody registered is a programming
// error: command() throws CommandRegistryError naming the id, so a renamed or lost
// command stops the program at start-up (and fails the tests) rather than
// leaving a menu item silently unconnected.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

class QAction;

namespace kelvora::gui {

// A command asked for that no window registered, or an id registered twice.
class CommandRegistryError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class CommandRegistry : public QObject {
    Q_OBJECT
  public:
    explicit CommandRegistry(QObject* parent = nullptr) : QObject(parent) {}

    // Registers action under id (also set as its object name). An id
    // registered twice throws CommandRegistryError; the action stays owned by its
    // Qt parent (the registry forgets it when it is destroyed).
    QAction* add(std::string_view id, QAction* action);
    // The command registered under id; throws CommandRegistryError when none is.
    QAction* command(std::string_view id) const;
    // The same, or null when none is (for ids read from outside the program,
    // such as custom shortcuts in the preferences).
    QAction* find(std::string_view id) const;
    // Every registered command, in registration order.
    QList<QAction*> commands() const;

    // Runs f (inside Guarded(place, ...)) whenever the command is triggered;
    // the connection lives as long as receiver (null: as the command).
    // Throws CommandRegistryError like command().
    void onTriggered(std::string_view id, QObject* receiver, const QString& place,
                     std::function<void()> f) const;

  private:
    std::vector<std::pair<QString, QPointer<QAction>>> commands_;
};

} // namespace kelvora::gui
