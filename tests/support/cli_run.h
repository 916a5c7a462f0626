// kelvora-cli's subcommands run in-process: the answer of one command line.
#pragma once

#include "tools/cli/commands.h"

#include "matching/match_preset.h"

#include <sstream>
#include <string>
#include <vector>

namespace kelvora::cli {

// The answer of one command line (without the program name), as JSON, with
// the standard preset named. Throws what the command throws.
inline std::string runCli(std::vector<std::string> args, const std::string& preset = "Smart") {
    CLI::App app;
    app.require_subcommand(1);
    Registry registry;
    addAnalysisCommands(app, registry);
    addPcrCommand(app, registry);
    addDesignCommands(app, registry);
    addIndexCommand(app, registry);
    std::vector<const char*> argv{"kelvora-cli"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    app.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    Common common;
    common.json = true;
    common.preset = *StandardPreset(preset);
    std::ostringstream out;
    for (const CLI::App* sub : app.get_subcommands())
        (*registry.find(sub))(common, out);
    return out.str();
}

} // namespace kelvora::cli
