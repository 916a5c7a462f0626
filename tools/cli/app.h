// The whole command line of kelvora-cli as a library: the common options, every
// subcommand and the resolution of the options into Common. The program and
// the Python module both run commands through it, so their answers cannot
// differ.
#pragma once

#include "tools/cli/cli_common.h"

#include <optional>
#include <ostream>
#include <string>

namespace kelvora::cli {

// "kelvora-cli X.Y.Z", the answer of --version.
std::string VersionLine();

class CommandLine {
  public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App& app() { return app_; }
    // After a successful parse: checks the common options and fills common()
    // (throws InputError for bad values).
    void resolve();
    Common& common() { return common_; }
    // Runs each chosen subcommand; its answer goes to out. Throws InputError /
    // FileError for bad input.
    void run(std::ostream& out);
    // The one-sentence message of a refused command line (an unknown
    // subcommand named as such).
    std::string parseErrorMessage(const CLI::ParseError& e, int argc, const char* const* argv);

  private:
    CLI::App app_;
    Common common_;
    Registry registry_;
    std::string presetName_ = "Smart";
    std::optional<int> seedSize_, seedSlide_, weakCutOff_, strongCutOff_, primingLength_;
};

} // namespace kelvora::cli
