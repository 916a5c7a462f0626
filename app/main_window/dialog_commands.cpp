#include "app/main_window/dialog_commands.h"

namespace kelvora::gui {

void InstallDialogCommands(AppContext&) {}

} // namespace kelvora::gui
