/*
 * Reads whole files and inputs, decodes text with a byte-order mark into UTF-8, and saves files
 * atomically. A save writes to a ".~NAME.PID.tmp" file beside the target, fsyncs it, renames it
 * over the target and fsyncs the folder. Writing is done through an AtomicFileWriter or through
 * AtomicFileStream, which buffers 1 MiB before passing bytes to the writer. The order is
 * construct, write, then commit; without commit the destructor unlinks the temporary and the
 * target is untouched. Each writer first removes temporaries of the same document left by
 * processes that no longer exist.
 */
#include "core/file_io.h"

#include "core/errors.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace {

// Owns one descriptor and closes it on scope exit, including when an exception leaves the scope.
// Copying is deleted so a descriptor is never closed twice, and release() hands it off.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// Encodes one code point as 1 to 4 UTF-8 bytes: U+00E9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads bytes in pairs, so a trailing odd byte is dropped. A high surrogate followed by a low one
// is combined into one code point; any unpaired surrogate becomes U+FFFD.
std::string fromUtf16(std::string_view bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<std::uint32_t>(littleEndian ? (b << 8 | a) : (a << 8 | b));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t u = unit(i);
        // Only a high surrogate with two more bytes after it is tried as a pair.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
}

// Removes ".~NAME.PID.tmp" files beside the document whose process is gone.
void removeStaleTemporaries(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const std::string prefix = ".~" + target.filename().string() + ".";
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than the prefix plus ".tmp", start with the prefix and end with
        // ".tmp"; the middle is read as the pid.
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        // At most 9 digits, so stol cannot overflow a long.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long pid = std::stol(digits);
        if (pid == static_cast<long>(::getpid())) continue;
        // A live process may be saving the same document right now.
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
        std::error_code removeError;
        // A failed removal is ignored, as is a failed directory scan, which just ends the loop.
        fs::remove(it->path(), removeError);
    }
}

} // namespace

std::string readWholeFile(const std::string& path) {
    // Opened without blocking, so a pipe without a writer cannot hang the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        std::error_code ec;
        // Only after the open fails is the path probed, to tell a folder apart from other
        // failures.
        if (std::filesystem::is_directory(path, ec))
            throw FileError("\"" + path + "\" is a folder, not a file.");
        throw FileError("Cannot read the file \"" + path + "\".");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("Cannot read the file \"" + path + "\".");
    if (S_ISDIR(info.st_mode)) throw FileError("\"" + path + "\" is a folder, not a file.");
    if (!S_ISREG(info.st_mode))
        throw FileError("Cannot read \"" + path + "\": it is not a regular file (a pipe or a device).");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Blocking mode is restored so the reads below behave normally.
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    std::string content;
    std::size_t filled = 0;
    // One read of the announced size; a file that grows meanwhile is read on
    // in blocks up to its end.
    content.resize(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + (1 << 12));
    for (;;) {
        // A full buffer grows by half: 14,096 becomes 21,144.
        if (filled == content.size()) content.resize(content.size() + (content.size() >> 1));
        const ssize_t got = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (got < 0) {
            // An interrupted read is retried rather than reported.
            if (errno == EINTR) continue;
            throw FileError("Cannot read the file \"" + path + "\".");
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

namespace {

// Reads fd to its end into content (whose size is a first guess).
void readToEnd(int fd, std::string& content, const std::string& path) {
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(content.size() + (content.size() >> 1));
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("Cannot read the file \"" + path + "\".");
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
}

} // namespace

// A failed stat counts as not a stream, leaving readWholeFile to report the error.
bool IsStreamInput(const std::string& path) {
    if (path == "-") return true;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

std::string readWholeInput(const std::string& path) {
    if (!IsStreamInput(path)) return readWholeFile(path);
    // 64 KiB is only a first guess; readToEnd grows it by half each time it fills.
    std::string content(std::size_t{1} << 16, '\0');
    if (path == "-") {
        struct stat info {};
        // Standard input is refused when it is a folder, a character device such as a terminal, or
        // a block device.
        if (::fstat(STDIN_FILENO, &info) != 0 || S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) ||
            S_ISBLK(info.st_mode))
            throw FileError(
                "Cannot read the standard input: it is not a file or a pipe (a terminal or a device).");
        readToEnd(STDIN_FILENO, content, "-");
        return content;
    }
    // A pipe: opened blocking, so that the read waits for its writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError("Cannot read the file \"" + path + "\".");
    readToEnd(fd.get(), content, path);
    return content;
}

std::string readTextInput(const std::string& path) {
    std::string bytes = readWholeInput(path);
    // Only a first byte of 0xEF or above can start one of the three recognised marks; other text
    // is returned unchanged.
    if (bytes.size() >= 2 && (static_cast<unsigned char>(bytes[0]) >= 0xEF)) return DecodeText(bytes);
    return bytes;
}

std::string DecodeText(std::string_view bytes) {
    // The UTF-8 mark is stripped, FF FE selects little-endian UTF-16 and FE FF big-endian;
    // anything else is copied unchanged.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return fromUtf16(bytes.substr(2), true);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return fromUtf16(bytes.substr(2), false);
    return std::string(bytes);
}

std::string readTextFile(const std::string& path) {
    std::string bytes = readWholeFile(path);
    if (bytes.size() >= 2 && (static_cast<unsigned char>(bytes[0]) >= 0xEF)) return DecodeText(bytes);
    return bytes;
}

// "plan.txt" with pid 1234 gives ".~plan.txt.1234.tmp", the form removeStaleTemporaries parses
// back.
std::string TemporarySaveName(const std::string& fileName, long pid) {
    return ".~" + fileName + "." + std::to_string(pid) + ".tmp";
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Stale removal runs before the own temporary exists, and skips the own pid in any case.
    removeStaleTemporaries(target);
    temp_ = (folder / TemporarySaveName(target.filename().string(), static_cast<long>(::getpid()))).string();
    // O_TRUNC empties a leftover temporary of the same pid; 0666 is further narrowed by the umask.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw FileError("Cannot write the file \"" + path + "\": its folder is not writable.");
}

// Without a commit the temporary is deleted and the target keeps its previous content. After a
// commit temp_ is empty, so nothing is unlinked.
AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFileWriter::write(std::string_view bytes) {
    // fd_ is -1 once commit has begun, so writes after that throw.
    if (fd_ < 0) throw FileError("Cannot write the file \"" + path_ + "\"; the previous version is kept.");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes; the loop continues from where it stopped.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw FileError("Cannot write the file \"" + path_ + "\"; the previous version is kept.");
        done += static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::commit() {
    const std::string failed = "Cannot write the file \"" + path_ + "\"; the previous version is kept.";
    if (fd_ < 0) throw FileError(failed);
    // The data must reach the disk before the rename makes it the document.
    if (::fsync(fd_) != 0) throw FileError(failed);
    const int fd = fd_;
    // fd_ is cleared before close so the destructor never closes it again. temp_ stays set until
    // the rename succeeds, so a failure here still lets the destructor remove the temporary.
    fd_ = -1;
    if (::close(fd) != 0) throw FileError(failed);
    // The temporary sits in the target's own folder, so the rename stays on one file system and
    // replaces the target in one step.
    if (::rename(temp_.c_str(), path_.c_str()) != 0)
        throw FileError("Cannot replace the file \"" + path_ + "\"; the previous version is kept.");
    temp_.clear();
    // The rename itself reaches the disk only with its folder.
    const std::filesystem::path target(path_);
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is not reported, as the rename has already taken
    // place.
    if (dir.get() >= 0) ::fsync(dir.get());
}

// If write or commit throws, the writer's destructor removes the temporary.
void writeFileAtomically(const std::string& path, const std::string& content) {
    AtomicFileWriter file(path);
    file.write(content);
    file.commit();
}

namespace {
constexpr std::size_t kStreamBuffer = std::size_t{1} << 20;
}

AtomicFileStream::Buffer::Buffer(AtomicFileWriter& file) : file_(file) {
    data_.resize(kStreamBuffer);
    // The whole 1 MiB vector becomes the put area.
    setp(data_.data(), data_.data() + data_.size());
}

void AtomicFileStream::Buffer::drain() {
    const auto used = static_cast<std::size_t>(pptr() - pbase());
    // After passing the used bytes to the writer, the put area starts empty again.
    if (used) file_.write(std::string_view(pbase(), used));
    setp(data_.data(), data_.data() + data_.size());
}

AtomicFileStream::Buffer::int_type AtomicFileStream::Buffer::overflow(int_type ch) {
    drain();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    // not_eof reports success even when the argument was eof, which only asks for a drain.
    return traits_type::not_eof(ch);
}

std::streamsize AtomicFileStream::Buffer::xsputn(const char* s, std::streamsize n) {
    // When the text does not fit, the buffer is drained first. Text at least as large as the whole
    // buffer then goes straight to the writer, so a 2 MiB string skips the copy; smaller text is
    // copied into the emptied buffer.
    if (n >= epptr() - pptr()) {
        drain();
        if (static_cast<std::size_t>(n) >= data_.size()) {
            file_.write(std::string_view(s, static_cast<std::size_t>(n)));
            return n;
        }
    }
    traits_type::copy(pptr(), s, static_cast<std::size_t>(n));
    // n is below the buffer size here, so it fits pbump's int.
    pbump(static_cast<int>(n));
    return n;
}

// Flushing only hands bytes to the writer; nothing reaches the disk before commit.
int AtomicFileStream::Buffer::sync() {
    drain();
    return 0;
}

AtomicFileStream::AtomicFileStream(const std::string& path)
    : std::ostream(nullptr), file_(path), buffer_(file_) {
    rdbuf(&buffer_);
    // A failed write throws its FileError through the stream.
    exceptions(std::ios::badbit);
}

AtomicFileStream::~AtomicFileStream() {
    // Clearing the mask keeps destruction from throwing, and the buffer is detached before the
    // members go away. Bytes still buffered without a commit are never written, and the writer
    // removes the temporary.
    exceptions(std::ios::goodbit);
    rdbuf(nullptr);
}

void AtomicFileStream::commit() {
    // Draining first makes the last buffered bytes part of the temporary before it is synced and
    // renamed.
    buffer_.drain();
    file_.commit();
}

} // namespace kelvora
