// kelvora-cli: the Kelvora engine for scripts and pipelines.
#include "core/errors.h"
#include "tools/cli/commands.h"

#include <iostream>
#include <sstream>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace kelvora;
    using namespace kelvora::cli;

    CLI::App app{"kelvora-cli: primer analysis, virtual PCR and design from the command line"};
    app.require_subcommand(1);
    app.fallthrough(); // common options may follow the subcommand

    Common common;
    std::string presetName = "Smart";
    std::optional<int> seedSize, seedSlide, weakCutOff, strongCutOff, primingLength;
    app.add_flag("--json", common.json, "Print one JSON object");
    app.add_option("--gc-min", common.quality.GCmin, "Lower bound of the good GC range (%)");
    app.add_option("--gc-max", common.quality.GCmax, "Upper bound of the good GC range (%)");
    app.add_option("--tm-min", common.quality.TMmin, "Lower bound of the good Tm range (C)");
    app.add_option("--tm-max", common.quality.TMmax, "Upper bound of the good Tm range (C)");
    app.add_option("--deg-limit", common.quality.DegAnalysisLimit, "Most variants analysed for a degenerate primer")
        ->check(CLI::Range(1L, 100000000L));
    app.add_option("--preset", presetName, "Match preset: Smart, Classic or \"Fast and furious\"");
    app.add_option("--seed-size", seedSize, "Seed size (3-18)")->check(CLI::Range(3, 18));
    app.add_option("--seed-slide", seedSlide, "Seed slide (1-15)")->check(CLI::Range(1, 15));
    app.add_option("--weak-cutoff", weakCutOff, "Minimal match quality (1-100)")->check(CLI::Range(1, 100));
    app.add_option("--strong-cutoff", strongCutOff, "Strong match quality (1-100)")->check(CLI::Range(1, 100));
    app.add_option("--priming-length", primingLength, "Priming length (10-30)")->check(CLI::Range(10, 30));

    Registry registry;
    addMotifCommand(app, registry);
    addAnalysisCommands(app, registry);
    addPcrCommand(app, registry);
    addTargetCommand(app, registry);
    addDesignCommands(app, registry);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }

    try {
        const auto preset = StandardPreset(presetName);
        if (!preset) throw InputError("Unknown match preset \"" + presetName + "\".");
        common.preset = *preset;
        if (seedSize) common.preset.SeedSize = *seedSize;
        if (seedSlide) common.preset.SeedSlide = *seedSlide;
        if (weakCutOff) common.preset.WeakCutOff = *weakCutOff;
        if (strongCutOff) common.preset.StrongCutOff = *strongCutOff;
        if (primingLength) common.preset.PrimingLength = *primingLength;
        common.progressOnTerminal = isatty(STDERR_FILENO) != 0;

        for (const CLI::App* sub : app.get_subcommands()) {
            const CommandRun* run = registry.find(sub);
            if (!run) throw InputError("The subcommand \"" + sub->get_name() + "\" is not available yet.");
            std::ostringstream out; // nothing is written unless the whole answer is ready
            (*run)(common, out);
            std::cout << std::move(out).str();
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    return 0;
}
