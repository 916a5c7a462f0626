// The subcommands of kelvora-cli, one group per engine area.
#pragma once

#include "tools/cli/cli_common.h"

#include "core/scoring.h"

#include <vector>

namespace kelvora::cli {

void addMotifCommand(CLI::App& app, Registry& registry);     // motif
void addAnalysisCommands(CLI::App& app, Registry& registry); // tm, quality, dimer, dimers, score
void addPcrCommand(CLI::App& app, Registry& registry);       // pcr
void addTargetCommand(CLI::App& app, Registry& registry);    // target
void addDesignCommands(CLI::App& app, Registry& registry);   // design, dcaps, enzymes, site
void addListCommands(CLI::App& app, Registry& registry);     // duplicates
void addPoolsCommand(CLI::App& app, Registry& registry);     // pools
void addMergeCommand(CLI::App& app, Registry& registry);     // merge
void addOrderCommand(CLI::App& app, Registry& registry);     // order
void addThermoCommand(CLI::App& app, Registry& registry);    // thermo

// dimers --matrix: the best score of every ordered pair, as TSV or JSON.
void printDimerMatrix(const std::vector<NamedPrimer>& primers, const Common& common, std::ostream& out);

} // namespace kelvora::cli
