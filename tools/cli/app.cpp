/*
 * Builds the kelvora-cli command line on CLI11. The constructor binds the common options to
 * common_ and to optional overrides, then lets each add…Command function attach its subcommand and
 * register its work in registry_. After the caller parses, resolve() turns the preset name and the
 * overrides into common_.preset and checks the option ranges. run() then looks up each chosen
 * subcommand in the registry and calls its work with common_. parseErrorMessage turns a refused
 * line into an "Unknown subcommand" message when the first plain word names no subcommand.
 */
#include "tools/cli/app.h"

#include "core/errors.h"
#include "tools/cli/commands.h"

#include <sstream>
#include <unistd.h>

namespace kelvora::cli {

namespace {

// The first word of the command line that is neither an option nor an
// option's value: the subcommand the user meant (empty when there is none).
std::string firstWord(CLI::App& app, int argc, const char* const* argv) {
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" every argument is positional, so the word right after it is the one meant; a
        // trailing "--" gives an empty word.
        if (arg == "--") return i + 1 < argc ? argv[i + 1] : std::string();
        // A lone "-" has size 1 and is returned as a word rather than skipped as an option.
        if (arg.size() > 1 && arg[0] == '-') {
            const CLI::Option* option =
                arg.find('=') == std::string::npos ? app.get_option_no_throw(arg) : nullptr;
            // A known option that expects a value written apart also consumes the next argument:
            // for "--gc-min 40 tmx SEQ" this skips "--gc-min" and "40" and returns "tmx". Flags
            // and unknown options skip only themselves.
            if (option && option->get_items_expected_min() > 0) ++i;
            continue;
        }
        return arg;
    }
    return {};
}

std::string subcommandNames(CLI::App& app) {
    std::string names;
    // The always-true filter lists every registered subcommand, not only the chosen ones, joined
    // as "a, b, c".
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

void requireOrdered(double low, double high, const char* lowName, const char* highName) {
    // Equal bounds are accepted; only a low bound above the high one is refused.
    if (low > high) {
        std::ostringstream text;
        text << lowName << " (" << low << ") is above " << highName << " (" << high << ").";
        throw InputError(text.str());
    }
}

} // namespace

std::string VersionLine() {
    return std::string("kelvora-cli ") + KELVORA_VERSION;
}

CommandLine::CommandLine()
    : app_("kelvora-cli: primer analysis, virtual PCR and design from the command line") {
    CLI::App& app = app_;
    // Exactly one subcommand must be named on the line.
    app.require_subcommand(1);
    // Without fallthrough, a common option written after the subcommand would be refused by the
    // subcommand's parser.
    app.fallthrough(); // common options may follow the subcommand
    app.set_version_flag("--version", VersionLine(), "Print the program's name and version (one line)");

    app.add_flag("--json", common_.json, "Print one JSON object");
    app.add_option("--gc-min", common_.quality.GCmin, "Lower bound of the good GC range (%)");
    app.add_option("--gc-max", common_.quality.GCmax, "Upper bound of the good GC range (%)");
    app.add_option("--tm-min", common_.quality.TMmin, "Lower bound of the good Tm range (C)");
    app.add_option("--tm-max", common_.quality.TMmax, "Upper bound of the good Tm range (C)");
    app.add_option("--deg-limit", common_.quality.DegAnalysisLimit,
                   "Most variants analysed for a degenerate primer")
        ->check(CLI::Range(1L, 100000000L));
    // The default "Smart" is held in presetName_ and is only looked up in resolve().
    app.add_option("--preset", presetName_, "Match preset: Smart, Classic or \"Fast and furious\"");
    app.add_option("--seed-size", seedSize_, "Seed size (3-18)")->check(CLI::Range(3, 18));
    app.add_option("--seed-slide", seedSlide_, "Seed slide (1-15)")->check(CLI::Range(1, 15));
    app.add_option("--weak-cutoff", weakCutOff_, "Minimal match quality (1-100)")->check(CLI::Range(1, 100));
    app.add_option("--strong-cutoff", strongCutOff_, "Strong match quality (1-100)")
        ->check(CLI::Range(1, 100));
    app.add_option("--priming-length", primingLength_, "Priming length (10-30)")->check(CLI::Range(10, 30));

    addMotifCommand(app, registry_);
    addAnalysisCommands(app, registry_);
    addPcrCommand(app, registry_);
    addTargetCommand(app, registry_);
    addDesignCommands(app, registry_);
    addListCommands(app, registry_);
    addMergeCommand(app, registry_);
    addPoolsCommand(app, registry_);
    addOrderCommand(app, registry_);
    addThermoCommand(app, registry_);
}

void CommandLine::resolve() {
    // The preset is looked up first, so an unknown name is reported before any range check.
    const auto preset = StandardPreset(presetName_);
    if (!preset) throw InputError("Unknown match preset \"" + presetName_ + "\".");
    common_.preset = *preset;
    // The bounds can only be compared after parsing, since either one may be given without the
    // other.
    requireOrdered(common_.quality.GCmin, common_.quality.GCmax, "--gc-min", "--gc-max");
    requireOrdered(common_.quality.TMmin, common_.quality.TMmax, "--tm-min", "--tm-max");
    // The overrides are written over the copied preset, so a given --seed-size and the like beats
    // the preset's value. An unset optional keeps the preset's value.
    if (seedSize_) common_.preset.SeedSize = *seedSize_;
    if (seedSlide_) common_.preset.SeedSlide = *seedSlide_;
    if (weakCutOff_) common_.preset.WeakCutOff = *weakCutOff_;
    if (strongCutOff_) common_.preset.StrongCutOff = *strongCutOff_;
    if (primingLength_) common_.preset.PrimingLength = *primingLength_;
}

void CommandLine::run(std::ostream& out) {
    // Each chosen subcommand is looked up by its CLI::App pointer, the key it was registered
    // under.
    for (const CLI::App* sub : app_.get_subcommands()) {
        const CommandRun* run = registry_.find(sub);
        // A subcommand that was added to the parser but has no registry entry is refused here
        // instead of silently doing nothing.
        if (!run) throw InputError("The subcommand \"" + sub->get_name() + "\" is not available yet.");
        (*run)(common_, out);
    }
}

std::string CommandLine::parseErrorMessage(const CLI::ParseError& e, int argc, const char* const* argv) {
    // Only when no subcommand was recognised does it look for a mistyped name; otherwise CLI11's
    // own message is kept.
    if (app_.get_subcommands().empty()) {
        const std::string word = firstWord(app_, argc, argv);
        // check_name matches the word against a subcommand's name and aliases; an empty result
        // means the word names none.
        const auto subs = app_.get_subcommands([&](CLI::App* sub) { return sub->check_name(word); });
        // With no plain word at all, for example only options given, CLI11's message about the
        // missing subcommand is kept.
        if (!word.empty() && subs.empty())
            return VisibleText("Unknown subcommand \"" + word + "\"; the subcommands are " +
                               subcommandNames(app_) + ".");
    }
    return VisibleText(e.what());
}

} // namespace kelvora::cli
