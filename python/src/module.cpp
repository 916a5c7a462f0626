// The compiled part of the Python module kelvora: runs kelvora-cli's
// subcommands in-process (the same command functions, so the answers are the
// program's --json answers) and the vectorised melting temperature.
#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/parallel.h"
#include "core/run_control.h"
#include "core/tm.h"
#include "tools/cli/app.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace {

using kelvora::cli::CommandLine;

// Converts the parsed answer recursively. Object keys are inserted in the order the ordered_json
// holds them, so the Python dict keeps the order of the command's JSON. Null, and any other type
// not listed, becomes None.
py::object toPython(const nlohmann::ordered_json& j) {
    switch (j.type()) {
    case nlohmann::ordered_json::value_t::object: {
        py::dict d;
        for (const auto& [key, value] : j.items())
            d[py::str(key)] = toPython(value);
        return d;
    }
    case nlohmann::ordered_json::value_t::array: {
        // The list is created at its final size and filled by index rather than appended to.
        py::list l(j.size());
        std::size_t i = 0;
        for (const auto& value : j)
            l[i++] = toPython(value);
        return l;
    }
    case nlohmann::ordered_json::value_t::string:
        return py::str(j.get_ref<const std::string&>());
    case nlohmann::ordered_json::value_t::boolean:
        return py::bool_(j.get<bool>());
    // Signed and unsigned integers are read at their own 64-bit type, so an unsigned value above
    // the int64 range arrives in Python unchanged.
    case nlohmann::ordered_json::value_t::number_integer:
        return py::int_(j.get<std::int64_t>());
    case nlohmann::ordered_json::value_t::number_unsigned:
        return py::int_(j.get<std::uint64_t>());
    case nlohmann::ordered_json::value_t::number_float:
        return py::float_(j.get<double>());
    default:
        return py::none();
    }
}

// Records which exception the worker thread caught. It is turned into a Python exception only
// after the GIL-released block ends and the calling thread holds the GIL again.
enum class Failure { None, Parse, Input, File, Memory, Cancelled, Other };

// Runs `kelvora-cli ARGS... --json` in-process on a worker thread while the
// calling thread, without the GIL, looks for signals every 100 ms: a
// KeyboardInterrupt cancels the run. Returns the answer as Python objects.
py::object run(const std::vector<std::string>& args) {
    // The program name goes first and --json last, as a command line would give them. argv points
    // into words, so words must outlive the parse.
    std::vector<std::string> words{"kelvora-cli"};
    words.insert(words.end(), args.begin(), args.end());
    words.emplace_back("--json");
    std::vector<const char*> argv;
    for (const auto& w : words)
        argv.push_back(w.c_str());

    kelvora::RunControl control;
    std::string answer, message;
    Failure failure = Failure::None;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        auto work = [&]() -> int {
            try {
                CommandLine commandLine;
                // A parse error is caught inside so that commandLine's own formatter builds the
                // message. The lambda then returns with answer left empty.
                try {
                    commandLine.app().parse(static_cast<int>(argv.size()), argv.data());
                } catch (const CLI::ParseError& e) {
                    failure = Failure::Parse;
                    message = commandLine.parseErrorMessage(e, static_cast<int>(argv.size()), argv.data());
                    return 0;
                }
                // Order matters: options are resolved after parsing, and the control pointer is
                // set before run, so that a cancel request reaches the running command.
                commandLine.resolve();
                commandLine.common().control = &control;
                std::ostringstream out;
                commandLine.run(out);
                answer = std::move(out).str();
            } catch (const kelvora::cli::Cancelled&) {
                failure = Failure::Cancelled;
            } catch (const kelvora::InputError& e) {
                failure = Failure::Input;
                message = e.what();
            } catch (const kelvora::FileError& e) {
                failure = Failure::File;
                message = e.what();
            } catch (const std::bad_alloc&) {
                failure = Failure::Memory;
            } catch (const std::exception& e) {
                failure = Failure::Other;
                message = e.what();
            }
            return 0;
        };
        // PyErr_CheckSignals needs the GIL, so each poll takes it briefly. After the first
        // interrupt, polling does nothing more, and only control.cancel stops the work.
        auto poll = [&] {
            if (interrupted) return;
            py::gil_scoped_acquire acquire;
            if (PyErr_CheckSignals() != 0) {
                interrupted = true; // the exception stays set until it is raised below
                control.cancel = true;
            }
        };
        kelvora::RunWhilePolling(work, poll, std::chrono::milliseconds(100));
    }
    // The interrupt is checked before the failure, so the pending KeyboardInterrupt (or any
    // exception a signal handler raised) wins over whatever the worker reported after being
    // cancelled.
    if (interrupted) throw py::error_already_set();
    switch (failure) {
    case Failure::None:
        break;
    case Failure::Parse:
    case Failure::Input:
        throw py::value_error(message);
    case Failure::File:
        PyErr_SetString(PyExc_OSError, message.c_str());
        throw py::error_already_set();
    case Failure::Memory:
        // A std::bad_alloc reaches Python as MemoryError through pybind11's standard translation.
        throw std::bad_alloc();
    case Failure::Cancelled:
        // A cancellation without a pending Python signal is still reported as KeyboardInterrupt.
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    case Failure::Other:
        throw std::runtime_error("The command failed on an unexpected error (" + message + ").");
    }
    // Parsing without exceptions yields a discarded value on invalid text, including an empty
    // answer.
    const auto parsed = nlohmann::ordered_json::parse(answer, nullptr, false);
    if (parsed.is_discarded()) throw std::runtime_error("The command gave no JSON answer.");
    return toPython(parsed);
}

// Tm of every sequence, as `tm SEQ` gives it, on up to `threads` threads.
py::list tmMany(const py::sequence& sequences, bool degenerate, long degLimit, int threads) {
    // Runs in two passes. Every sequence is checked with the GIL held, so a bad entry raises
    // before any Tm is computed; the computation then runs without the GIL.
    const std::size_t n = py::len(sequences);
    std::vector<std::string_view> views(n);
    std::vector<py::object> held(n); // keeps the texts alive while the GIL is released
    for (std::size_t i = 0; i < n; ++i) {
        held[i] = sequences[i];
        if (!PyUnicode_Check(held[i].ptr()))
            throw py::type_error("The sequence at index " + std::to_string(i) + " is not a text (str).");
        Py_ssize_t size = 0;
        // The pointer refers to the UTF-8 buffer owned by the str object. It stays valid because
        // held keeps a reference. A null return leaves a Python exception set.
        const char* data = PyUnicode_AsUTF8AndSize(held[i].ptr(), &size);
        if (!data) throw py::error_already_set();
        views[i] = std::string_view(data, static_cast<std::size_t>(size));
        if (views[i].empty())
            throw py::value_error("The sequence at index " + std::to_string(i) + " is empty.");
        for (const char c : views[i])
            if (kelvora::iupacIndex(c) < 0)
                throw py::value_error(kelvora::VisibleText(
                    "The sequence at index " + std::to_string(i) + " \"" + std::string(views[i]) +
                    "\" holds the character '" + std::string(1, c) + "', which is not a nucleotide code."));
    }
    std::vector<float> tms(n);
    {
        py::gil_scoped_release release;
        // The thread count is clamped to 1..64. For example, threads = 0 runs on one thread and
        // threads = 200 on 64.
        const int t = std::clamp(threads, 1, 64);
        auto work = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                tms[i] = kelvora::TMmethodNN(views[i], degenerate, degLimit);
        };
        // Fewer than 4096 sequences are computed on the calling thread. Otherwise each share
        // writes only its own indices of tms.
        if (t == 1 || n < 4096)
            work(0, n);
        else
            kelvora::ForEachShare(n, t,
                                  [&](std::size_t, std::size_t from, std::size_t to) { work(from, to); });
    }
    // Float objects are created only after the GIL is back, at the end of the release block.
    py::list out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = py::float_(static_cast<double>(tms[i]));
    return out;
}

// The subcommands that take --threads.
std::vector<std::string> threadedSubcommands() {
    // Builds a fresh CommandLine just to inspect its options. If the top-level app itself has
    // --threads, every subcommand is listed.
    CommandLine commandLine;
    CLI::App& app = commandLine.app();
    const bool common = app.get_option_no_throw("--threads") != nullptr;
    std::vector<std::string> names;
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        if (common || sub->get_option_no_throw("--threads")) names.push_back(sub->get_name());
    return names;
}

} // namespace

PYBIND11_MODULE(_kelvora, m) {
    m.doc() = "Compiled part of kelvora: kelvora-cli's subcommands run in-process.";
    m.def("run", &run, py::arg("args"),
          "Runs `kelvora-cli ARGS... --json` in-process and returns its JSON answer as Python objects.\n"
          "Bad input raises ValueError, an unreadable file OSError; Ctrl+C stops a long run.");
    m.def("tm_many", &tmMany, py::arg("sequences"), py::arg("degenerate") = false, py::arg("deg_limit") = 256,
          py::arg("threads") = 1, "Tm of every sequence (as `kelvora-cli tm SEQ`), as a list of floats.");
    m.def("threaded_subcommands", &threadedSubcommands, "The subcommands that take --threads.");
    m.def("version", &kelvora::cli::VersionLine, "The line `kelvora-cli --version` prints.");
}
