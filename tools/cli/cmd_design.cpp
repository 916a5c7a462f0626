#include "tools/cli/commands.h"

namespace kelvora::cli {

void addDesignCommands(CLI::App&, Registry&) {}

} // namespace kelvora::cli
