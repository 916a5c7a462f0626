/*
 * Reads targets and primers for the subcommands and binds their shared options. TargetInput turns
 * "-" or a pipe into a regular file: it copies the input into a fresh mkdtemp folder, which it
 * deletes on destruction, because records are listed before they are read. Its run() rewrites the
 * copy's path in InputError and FileError messages back to the argument the user gave. Each
 * loadTargetChoice overload builds or takes a TargetInput and reads through it. It loads the first
 * record by streaming, a named or numbered record through the record listing, or a region through
 * LoadTargetRegion.
 */
#include "tools/cli/cli_common.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/nucleotides.h"
#include "documents/target_records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora::cli {

namespace {

TargetFile loadTargetPath(const std::string& path, const std::string& choice) {
    // Without a choice only the first record is read, through the streaming reader.
    if (choice.empty()) {
        TargetRecordReader reader(path);
        TargetRecordInfo info;
        TargetFile target;
        // The record is at most as long as the file: reserving that much
        // (address space, not memory, until it is filled) spares the copies
        // of a growing text.
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // When the size cannot be read, nothing is reserved. The cap keeps a huge file from
        // reserving more than one record may hold.
        if (!ec)
            target.sequence.reserve(
                static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxTargetRecordLength)));
        // next() gives false when the file holds no record, such as an empty file.
        if (!reader.next(info, &target))
            throw InputError("The target file \"" + path + "\" holds no sequence.");
        return target;
    }
    // With a .fai index the record is reached without reading the ones before it.
    const auto records = ListTargetRecordsIndexed(path);
    const auto found = FindTargetRecord(records, choice);
    // The message counts the records listed and agrees in number: "1 record" but "3 records".
    if (!found)
        throw InputError("The target file \"" + path + "\" has no record named or numbered \"" + choice +
                         "\" (it holds " + std::to_string(records.size()) +
                         (records.size() == 1 ? " record)." : " records)."));
    return LoadTargetRecord(path, *found);
}

} // namespace

void printJson(std::ostream& out, const nlohmann::ordered_json& object) {
    out << object.dump() << '\n';
}

void addRecordOption(CLI::App* sub, std::string& record) {
    sub->add_option("--record", record,
                    "Record of a multi-record file: its name (up to the first blank) or its number (from 1); "
                    "default: the first record");
}

void addThreadsOption(CLI::App* sub, int& threads) {
    sub->add_option("--threads", threads,
                    "Threads to run on (default: every core); the answer is the same for every number")
        ->check(CLI::Range(1, 1024));
}

TargetInput::TargetInput(const std::string& given) : given_(given), path_(given) {
    // Ordinary files are read in place. folder_ stays empty, so the destructor and named() then do
    // nothing.
    if (!IsStreamInput(given)) return;
    int fd = STDIN_FILENO;
    if (given == "-") {
        struct stat info {};
        // Standard input is refused when it is a directory, a terminal or another device. A
        // regular file or a pipe on stdin is copied.
        if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) ||
            S_ISBLK(info.st_mode))
            throw FileError(
                "Cannot read the standard input: it is not a file or a pipe (a terminal or a device).");
    } else {
        // Opening a named pipe read-only blocks until a writer opens it.
        fd = ::open(given.c_str(), O_RDONLY | O_CLOEXEC); // waits for the pipe's writer
        if (fd < 0) throw FileError("Cannot read the file \"" + given + "\".");
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvora-input-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, hence pattern.data(). On failure only a descriptor
    // opened here is closed, never standard input.
    if (!::mkdtemp(pattern.data())) {
        if (fd != STDIN_FILENO) ::close(fd);
        throw FileError("Cannot create a temporary folder for the target read from \"" + given + "\".");
    }
    folder_ = pattern;
    // The copy takes the argument's file name, "/dev/fd/63" giving "63". "-" gives "stdin", as
    // does a name with no file part, such as one ending in '/'.
    const std::string name = given == "-" ? "stdin" : std::filesystem::path(given).filename().string();
    path_ = (std::filesystem::path(folder_) / (name.empty() ? "stdin" : name)).string();
    std::FILE* copy = std::fopen(path_.c_str(), "wb");
    bool ok = copy != nullptr;
    // One 1 MiB buffer is reused for every read.
    std::vector<char> block(std::size_t{1} << 20);
    while (ok) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        // A read interrupted by a signal is retried. Any other negative result ends the copy as a
        // failure, and zero ends it at end of input as a success.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // A short write marks failure, which also stops the loop.
        ok = std::fwrite(block.data(), 1, static_cast<std::size_t>(got), copy) ==
             static_cast<std::size_t>(got);
    }
    // fclose can fail while flushing buffered data, so its result counts too.
    if (copy && std::fclose(copy) != 0) ok = false;
    if (fd != STDIN_FILENO) ::close(fd);
    // The constructor is throwing, so the destructor will not run; the folder is removed here
    // instead.
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        throw FileError("Cannot read the target \"" + given + "\" into a temporary file.");
    }
}

TargetInput::~TargetInput() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string TargetInput::named(std::string message) const {
    if (folder_.empty()) return message;
    // Every occurrence of the copy's path is replaced by the argument as given.
    for (std::size_t at; (at = message.find(path_)) != std::string::npos;)
        message.replace(at, path_.size(), given_);
    return message;
}

TargetFile loadTargetChoice(const std::string& given, const std::string& choice) {
    // The TargetInput lives until the record is loaded, so the temporary copy exists for the whole
    // read.
    const TargetInput input(given);
    return loadTargetChoice(input, choice);
}

TargetFile loadTargetChoice(const TargetInput& input, const std::string& choice) {
    // Errors raised while loading name the argument, not the temporary copy.
    return input.run([&] { return loadTargetPath(input.path(), choice); });
}

void addRegionOption(CLI::App* sub, std::string& region) {
    sub->add_option("--region", region,
                    "Part of a record as the target: NAME:START-END, positions from 1, END included (as "
                    "samtools writes them); read through the file's .fai index when it has one")
        ->excludes("--record");
}

TargetFile loadTargetChoice(const std::string& path, const std::string& choice, const std::string& region) {
    // Without a region this is the two-argument overload, which builds its own TargetInput.
    if (region.empty()) return loadTargetChoice(path, choice);
    const TargetInput input(path);
    return input.run([&] { return LoadTargetRegion(input.path(), region); });
}

void requirePrimer(const std::string& seq, const std::string& what) {
    // The first character that is not an IUPAC code is reported. An empty seq passes, so callers
    // that need a sequence check emptiness first.
    for (char c : seq)
        if (iupacIndex(c) < 0)
            throw InputError("The " + what + " \"" + seq + "\" holds the character '" + std::string(1, c) +
                             "', which is not a nucleotide code.");
}

} // namespace kelvora::cli
