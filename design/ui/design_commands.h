// Connects the design tools (pair design, enzyme catalogue, dCAPS) to the
// main window's menu actions, found by their object names.
#pragma once

namespace kelvora::gui {

struct AppContext;

void InstallDesignCommands(AppContext& context);
// Quitting: cancels design runs and closes the design windows. False when
// the user cancelled (an unsaved enzyme list).
bool CloseDesignTools(AppContext& context);

} // namespace kelvora::gui
