// kelvora-cli: the Kelvora engine for scripts and pipelines.
#include "core/errors.h"
#include "tools/cli/commands.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds a command's answer in blocks that are filled in place (growing it
// never copies what is already written) until it passes kHeld bytes; a
// larger answer is then written out as it comes, so memory stays flat. A
// failure found before that point leaves stdout empty.
class AnswerBuffer : public std::streambuf {
  public:
    static constexpr std::size_t kHeld = std::size_t{16} << 20;
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    explicit AnswerBuffer(std::ostream& sink) : sink_(sink) { newBlock(0); }
    void finish() {
        closeBlock();
        for (const auto& b : blocks_)
            sink_.write(b.data.get(), static_cast<std::streamsize>(b.used));
        blocks_.clear();
        sink_.flush();
    }

  protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        newBlock(0);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (streaming_ && static_cast<std::size_t>(n) >= kBlock) {
            // A large piece goes straight out once the answer is streamed.
            flushBlock();
            sink_.write(s, n);
            return n;
        }
        std::streamsize done = 0;
        while (done < n) {
            if (pptr() == epptr()) newBlock(static_cast<std::size_t>(n - done));
            const std::streamsize step = std::min<std::streamsize>(epptr() - pptr(), n - done);
            traits_type::copy(pptr(), s + done, static_cast<std::size_t>(step));
            pbump(static_cast<int>(step));
            done += step;
        }
        return n;
    }

  private:
    struct Block {
        std::unique_ptr<char[]> data; // left uninitialised: only the used part is ever read
        std::size_t used = 0;
        std::size_t size = 0;
    };
    void closeBlock() {
        if (!blocks_.empty() && pptr())
            blocks_.back().used = static_cast<std::size_t>(pptr() - blocks_.back().data.get());
    }
    void flushBlock() {
        closeBlock();
        Block& b = blocks_.back();
        sink_.write(b.data.get(), static_cast<std::streamsize>(b.used));
        b.used = 0;
        setp(b.data.get(), b.data.get() + b.size);
    }
    void newBlock(std::size_t wanted) {
        closeBlock();
        if (streaming_) {
            flushBlock();
            return;
        }
        std::size_t held = 0;
        for (const auto& b : blocks_)
            held += b.used;
        if (held + wanted > kHeld) {
            // Past the held size: write what is held and stream from now on
            // through one block.
            for (const auto& b : blocks_)
                sink_.write(b.data.get(), static_cast<std::streamsize>(b.used));
            if (blocks_.size() > 1) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
            Block& last = blocks_.back();
            last.used = 0;
            setp(last.data.get(), last.data.get() + last.size);
            streaming_ = true;
            return;
        }
        const std::size_t size = std::max(kBlock, wanted);
        blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), 0, size});
        setp(blocks_.back().data.get(), blocks_.back().data.get() + size);
    }
    std::ostream& sink_;
    std::vector<Block> blocks_;
    bool streaming_ = false;
};

// The first word of the command line that is neither an option nor an
// option's value: the subcommand the user meant (empty when there is none).
std::string firstWord(CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return i + 1 < argc ? argv[i + 1] : std::string();
        if (arg.size() > 1 && arg[0] == '-') {
            const CLI::Option* option =
                arg.find('=') == std::string::npos ? app.get_option_no_throw(arg) : nullptr;
            if (option && option->get_items_expected_min() > 0) ++i;
            continue;
        }
        return arg;
    }
    return {};
}

std::string subcommandNames(CLI::App& app) {
    std::string names;
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

void requireOrdered(double low, double high, const char* lowName, const char* highName) {
    if (low > high) {
        std::ostringstream text;
        text << lowName << " (" << low << ") is above " << highName << " (" << high << ").";
        throw kelvora::InputError(text.str());
    }
}

} // namespace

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
    app.add_option("--deg-limit", common.quality.DegAnalysisLimit,
                   "Most variants analysed for a degenerate primer")
        ->check(CLI::Range(1L, 100000000L));
    app.add_option("--preset", presetName, "Match preset: Smart, Classic or \"Fast and furious\"");
    app.add_option("--seed-size", seedSize, "Seed size (3-18)")->check(CLI::Range(3, 18));
    app.add_option("--seed-slide", seedSlide, "Seed slide (1-15)")->check(CLI::Range(1, 15));
    app.add_option("--weak-cutoff", weakCutOff, "Minimal match quality (1-100)")->check(CLI::Range(1, 100));
    app.add_option("--strong-cutoff", strongCutOff, "Strong match quality (1-100)")
        ->check(CLI::Range(1, 100));
    app.add_option("--priming-length", primingLength, "Priming length (10-30)")->check(CLI::Range(10, 30));

    Registry registry;
    addMotifCommand(app, registry);
    addAnalysisCommands(app, registry);
    addPcrCommand(app, registry);
    addTargetCommand(app, registry);
    addDesignCommands(app, registry);
    addListCommands(app, registry);
    addIndexCommand(app, registry);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (app.get_subcommands().empty()) {
            const std::string word = firstWord(app, argc, argv);
            const auto subs = app.get_subcommands([&](CLI::App* sub) { return sub->check_name(word); });
            if (!word.empty() && subs.empty()) {
                std::cerr << VisibleText("Unknown subcommand \"" + word + "\"; the subcommands are " +
                                         subcommandNames(app) + ".")
                          << '\n';
                return 2;
            }
        }
        std::cerr << VisibleText(e.what()) << '\n';
        return 2;
    }

    try {
        const auto preset = StandardPreset(presetName);
        if (!preset) throw InputError("Unknown match preset \"" + presetName + "\".");
        common.preset = *preset;
        requireOrdered(common.quality.GCmin, common.quality.GCmax, "--gc-min", "--gc-max");
        requireOrdered(common.quality.TMmin, common.quality.TMmax, "--tm-min", "--tm-max");
        if (seedSize) common.preset.SeedSize = *seedSize;
        if (seedSlide) common.preset.SeedSlide = *seedSlide;
        if (weakCutOff) common.preset.WeakCutOff = *weakCutOff;
        if (strongCutOff) common.preset.StrongCutOff = *strongCutOff;
        if (primingLength) common.preset.PrimingLength = *primingLength;
        common.progressOnTerminal = isatty(STDERR_FILENO) != 0;

        for (const CLI::App* sub : app.get_subcommands()) {
            const CommandRun* run = registry.find(sub);
            if (!run) throw InputError("The subcommand \"" + sub->get_name() + "\" is not available yet.");
            AnswerBuffer answer(std::cout); // nothing is written before 16 MB of answer are ready
            std::ostream out(&answer);
            (*run)(common, out);
            answer.finish();
        }
    } catch (const InputError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const FileError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << "Not enough memory to finish the command with this input.\n";
        return 2;
    } catch (const std::exception& e) {
        // Anything else is a fault of the program; its text is kept for the report.
        std::cerr << "The command failed on an unexpected error (" << VisibleText(e.what()) << ").\n";
        return 2;
    }
    return 0;
}
