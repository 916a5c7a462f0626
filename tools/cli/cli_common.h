// Options shared by every kelvora-cli subcommand and the helpers they use to
// read input and print results.
#pragma once

#include "core/errors.h"
#include "core/parallel.h"
#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "documents/target_file.h"
#include "matching/match_preset.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <functional>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvora::cli {

// Values of the options that every subcommand accepts, resolved after parsing.
struct Common {
    bool json = false;
    // When set, long runs (pcr) stop once it is cancelled and throw Cancelled
    // instead of answering (the Python module's KeyboardInterrupt).
    RunControl* control = nullptr;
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

// Thrown by a command stopped through Common::control.
class Cancelled : public std::runtime_error {
  public:
    Cancelled() : std::runtime_error("The command was cancelled.") {}
};

// A target file argument that may be "-" (standard input) or a pipe. Such
// input is copied as it comes into a temporary folder of its own (removed with
// this object), under the argument's file name, because the records of a
// target are listed before they are read. path() is the file to read; run()
// gives messages that name the copy back naming the argument.
class TargetInput {
  public:
    explicit TargetInput(const std::string& given);
    ~TargetInput();
    TargetInput(const TargetInput&) = delete;
    TargetInput& operator=(const TargetInput&) = delete;
    const std::string& path() const { return path_; }
    template <class F> auto run(F&& f) const {
        try {
            return f();
        } catch (const InputError& e) {
            throw InputError(named(e.what()));
        } catch (const FileError& e) {
            throw FileError(named(e.what()));
        }
    }

  private:
    std::string named(std::string message) const;
    std::string given_, path_, folder_;
};

// Writes one JSON object followed by a newline.
void printJson(std::ostream& out, const nlohmann::ordered_json& object);

// Adds --record NAME|NUMBER to a subcommand that reads a target file.
void addRecordOption(CLI::App* sub, std::string& record);
// The target of a subcommand: the file's first record (read without the
// rest of the file), or the record that choice names or numbers. Throws
// FileError / InputError (an unknown record is bad input).
// path may be "-" or a pipe (see TargetInput).
TargetFile loadTargetChoice(const std::string& path, const std::string& choice);
TargetFile loadTargetChoice(const TargetInput& input, const std::string& choice);

// Adds --threads N to a subcommand that runs in parallel: threads stays 0
// unless given (0: every core, see ThreadsToUse). Answers do not depend on it.
void addThreadsOption(CLI::App* sub, int& threads);
// The threads a subcommand runs: the number given, else every core.
inline int ThreadsToUse(int given) {
    return given > 0 ? given : DefaultThreadCount();
}

// Adds --region NAME:START-END (excluding --record) to such a subcommand.
void addRegionOption(CLI::App* sub, std::string& region);
// The same with a region: when region is set, that part of a record (see
// LoadTargetRegion), else as above.
TargetFile loadTargetChoice(const std::string& path, const std::string& choice, const std::string& region);

// Throws InputError unless every character of seq is an IUPAC code (any case).
void requirePrimer(const std::string& seq, const std::string& what = "primer");

// Runs work(control) on a worker thread and draws "label [####   ] n%" on
// stderr until it returns, label() being asked at each redraw; the bar is
// then erased and a failure of the work is thrown again here.
template <class Label, class Work>
requires std::invocable<Label&>
auto RunWithProgressBar(Label&& label, Work&& work) {
    RunControl control;
    std::string shown;
    std::size_t widest = 0;
    auto draw = [&] {
        const int p = control.progress.load(), bar = p * 40 / 100;
        std::string line = std::string(label()) + " [" + std::string(static_cast<std::size_t>(bar), '#') +
                           std::string(static_cast<std::size_t>(40 - bar), ' ') + "] " + std::to_string(p) +
                           "%";
        if (line == shown) return;
        widest = std::max(widest, line.size());
        std::cerr << "\r" << line << std::string(widest - line.size(), ' ') << std::flush;
        shown = std::move(line);
    };
    auto erase = [&] { std::cerr << "\r" << std::string(widest, ' ') << "\r" << std::flush; };
    try {
        auto result = RunWhilePolling([&] { return work(control); }, draw, std::chrono::milliseconds(100));
        erase();
        return result;
    } catch (...) {
        erase();
        throw;
    }
}

// The same with a fixed label.
template <class Work> auto RunWithProgressBar(const std::string& label, Work&& work) {
    return RunWithProgressBar([&label] { return label; }, std::forward<Work>(work));
}

} // namespace kelvora::cli
