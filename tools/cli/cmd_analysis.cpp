#include "tools/cli/commands.h"

namespace kelvora::cli {

void addAnalysisCommands(CLI::App&, Registry&) {}

} // namespace kelvora::cli
