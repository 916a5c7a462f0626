/*
 * Keeps the commands as pairs of id and guarded pointer, in registration order, and finds them by
 * a linear scan. Because the pointers are QPointer, a destroyed action reads as null and is
 * skipped by find and commands, so its id can be registered again.
 */
#include "ui_support/command_registry.h"

#include "ui_support/failure_reporter.h"

#include <QAction>

namespace kelvora::gui {

namespace {
QString idOf(std::string_view id) {
    return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
}
} // namespace

QAction* CommandRegistry::add(std::string_view id, QAction* action) {
    const QString name = idOf(id);
    // The duplicate check runs before the object name is set, so a refused action is left
    // untouched.
    if (find(id)) throw CommandRegistryError("The command \"" + std::string(id) + "\" is registered twice.");
    action->setObjectName(name);
    commands_.emplace_back(name, action);
    return action;
}

QAction* CommandRegistry::find(std::string_view id) const {
    const QString name = idOf(id);
    for (const auto& [key, action] : commands_)
        if (key == name && action) return action;
    return nullptr;
}

QAction* CommandRegistry::command(std::string_view id) const {
    if (QAction* a = find(id)) return a;
    throw CommandRegistryError("No window registered the command \"" + std::string(id) + "\".");
}

QList<QAction*> CommandRegistry::commands() const {
    QList<QAction*> out;
    for (const auto& [key, action] : commands_)
        if (action) out.append(action);
    return out;
}

void CommandRegistry::onTriggered(std::string_view id, QObject* receiver, const QString& place,
                                  std::function<void()> f) const {
    QAction* a = command(id);
    // The lambda holds copies of place and f; receiver, or else the action itself, bounds the
    // connection.
    QObject::connect(a, &QAction::triggered, receiver ? receiver : a,
                     [place, f = std::move(f)] { Guarded(place, f); });
}

} // namespace kelvora::gui
