// Connects the main window's dialogs (preferences, import, export, find,
// colour codes, help, about, printing, duplicates, dimer matrix, update
// check) to its menu actions, found by their object names.
#pragma once

namespace kelvora::gui {

struct AppContext;

void InstallDialogCommands(AppContext& context);

} // namespace kelvora::gui
