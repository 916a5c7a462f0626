#include "tools/cli/commands.h"

namespace kelvora::cli {

void addTargetCommand(CLI::App&, Registry&) {}

} // namespace kelvora::cli
