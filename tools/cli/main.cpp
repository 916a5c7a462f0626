// kelvora-cli: the Kelvora engine for scripts and pipelines.
#include "core/errors.h"
#include "tools/cli/app.h"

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

} // namespace

int main(int argc, char** argv) {
    using namespace kelvora;
    using namespace kelvora::cli;

    CommandLine commandLine;
    CLI::App& app = commandLine.app();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << commandLine.parseErrorMessage(e, argc, argv) << '\n';
        return 2;
    }

    try {
        commandLine.resolve();
        commandLine.common().progressOnTerminal = isatty(STDERR_FILENO) != 0;
        AnswerBuffer answer(std::cout); // nothing is written before 16 MB of answer are ready
        std::ostream out(&answer);
        commandLine.run(out);
        answer.finish();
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
