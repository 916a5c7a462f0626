// Connects the main window's dialogs (preferences, import, export, find,
// colour codes, help, about, printing, duplicates, dimer matrix, update
// check) to its menu actions, found by their object names; actions that are
// missing are skipped.
#pragma once

#include "documents/preferences.h"

#include <vector>

class QMainWindow;

namespace kelvora::gui {

struct AppContext;

void InstallDialogCommands(AppContext& context);

// Every command of the window's menu bar (path of captions, object name,
// its own shortcut, the one it had before any custom shortcut), for the
// shortcut editor.
std::vector<MenuCommand> MenuCommandsOf(QMainWindow* window);
// Gives each action named by a custom shortcut that shortcut, and every
// other action its own.
void ApplyCustomShortcuts(QMainWindow* window, const std::vector<CustomShortcut>& shortcuts);

} // namespace kelvora::gui
