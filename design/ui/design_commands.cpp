#include "design/ui/design_commands.h"

namespace kelvora::gui {

void InstallDesignCommands(AppContext&) {}
bool CloseDesignTools(AppContext&) { return true; }

} // namespace kelvora::gui
