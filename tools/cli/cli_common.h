// Options shared by every kelvora-cli subcommand and the helpers they use to
// read input and print results.
#pragma once

#include "core/quality_parameters.h"
#include "documents/target_file.h"
#include "matching/match_preset.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvora::cli {

// Values of the options that every subcommand accepts, resolved after parsing.
struct Common {
    bool json = false;
    QualityParameters quality;
    MATCH_preset preset;             // the standard preset named by --preset, with the overrides applied
    bool progressOnTerminal = false; // stderr is a terminal: long runs may draw a progress bar
};

// A subcommand's work: reads its own options (captured when it was added),
// writes its whole answer to out. Throws InputError / FileError for bad input;
// nothing reaches stdout then.
using CommandRun = std::function<void(const Common&, std::ostream& out)>;

class Registry {
  public:
    void add(CLI::App* sub, CommandRun run) { commands_.push_back({sub, std::move(run)}); }
    const CommandRun* find(const CLI::App* sub) const {
        for (const auto& c : commands_)
            if (c.sub == sub) return &c.run;
        return nullptr;
    }

  private:
    struct Entry {
        CLI::App* sub;
        CommandRun run;
    };
    std::vector<Entry> commands_;
};

// Writes one JSON object followed by a newline.
void printJson(std::ostream& out, const nlohmann::ordered_json& object);

// Adds --record NAME|NUMBER to a subcommand that reads a target file.
void addRecordOption(CLI::App* sub, std::string& record);
// The target of a subcommand: the file's first record (read without the
// rest of the file), or the record that choice names or numbers. Throws
// FileError / InputError (an unknown record is bad input).
TargetFile loadTargetChoice(const std::string& path, const std::string& choice);

// Throws InputError unless every character of seq is an IUPAC code (any case).
void requirePrimer(const std::string& seq, const std::string& what = "primer");

} // namespace kelvora::cli
