// Connects the main window's dialogs (preferences, import, export, find,
// colour codes, help, about, printing, duplicates, dimer matrix, update
// check) to its commands, asked from the command registry by id (a missing
// one throws CommandRegistryError).
#pragma once

#include "documents/preferences.h"

#include <vector>

class QMainWindow;

namespace kelvora::gui {

struct AppContext;
class CommandRegistry;

void InstallDialogCommands(AppContext& context);

// Every command of the window's menu bar (path of captions, object name,
// its own shortcut, the one it had before any custom shortcut), for the
// shortcut editor.
std::vector<MenuCommand> MenuCommandsOf(QMainWindow* window);
// Gives each command named by a custom shortcut that shortcut, and every
// other command its own. A custom shortcut of an unknown command is ignored.
void ApplyCustomShortcuts(const CommandRegistry& commands, const std::vector<CustomShortcut>& shortcuts);

} // namespace kelvora::gui
