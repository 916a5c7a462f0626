#include "tools/cli/commands.h"

namespace kelvora::cli {

void addPcrCommand(CLI::App&, Registry&) {}

} // namespace kelvora::cli
