// The subcommands of kelvora-cli, one group per engine area.
#pragma once

#include "tools/cli/cli_common.h"

namespace kelvora::cli {

void addMotifCommand(CLI::App& app, Registry& registry);    // motif
void addAnalysisCommands(CLI::App& app, Registry& registry); // tm, quality, dimer, dimers, score
void addPcrCommand(CLI::App& app, Registry& registry);       // pcr
void addTargetCommand(CLI::App& app, Registry& registry);    // target
void addDesignCommands(CLI::App& app, Registry& registry);   // design, dcaps, enzymes, site

} // namespace kelvora::cli
