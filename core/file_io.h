// Whole-file reading and safe whole-file writing.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace kelvora {

// The whole content of a regular file; throws FileError when it cannot be read
// or is not a regular file (a folder, a pipe, a device such as /dev/zero).
std::string readWholeFile(const std::string& path);

// The whole content of a regular file, of a pipe (read to its end, waiting for
// its writer as any Unix tool does) or of standard input when path is "-".
// Folders and devices such as /dev/zero are refused with FileError.
std::string readWholeInput(const std::string& path);

// True when path is "-" or names a pipe: input that can be read only once, as
// it comes.
bool IsStreamInput(const std::string& path);

// Text of a file's bytes as UTF-8: a UTF-8 byte order mark is dropped, UTF-16
// (little or big endian, recognised by its byte order mark) is converted.
// Anything else is returned as it is. An unpaired UTF-16 surrogate becomes
// U+FFFD; an odd last byte is dropped.
std::string DecodeText(std::string_view bytes);

// readWholeFile followed by DecodeText: for every text format.
std::string readTextFile(const std::string& path);
// readWholeInput followed by DecodeText.
std::string readTextInput(const std::string& path);

// Writes content to a temporary file beside path, flushes it to the disk and
// renames it over path only once it is completely written, then flushes the
// folder, so a failed save (or a power loss) leaves the old file intact.
// Temporary files of the same document left behind by killed saves are removed
// first. Throws FileError (and removes the temporary file) on failure.
void writeFileAtomically(const std::string& path, const std::string& content);

// A file written piece by piece with the same safety: the pieces go to the
// temporary file, and commit() puts it in place of path. Destroyed without
// commit() (a failure on the way), it removes the temporary file and leaves
// path as it was. Throws FileError.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    void write(std::string_view bytes);
    void commit();

  private:
    std::string path_, temp_;
    int fd_ = -1;
};

// An output stream over an AtomicFileWriter, buffered; commit() writes the
// buffer and puts the file in place.
class AtomicFileStream : public std::ostream {
  public:
    explicit AtomicFileStream(const std::string& path);
    ~AtomicFileStream() override;
    void commit();

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(AtomicFileWriter& file);
        void drain();

      protected:
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

      private:
        AtomicFileWriter& file_;
        std::string data_;
    };
    AtomicFileWriter file_;
    Buffer buffer_;
};

// Name of the temporary file that a save of the document named fileName by the
// process pid writes: ".~NAME.PID.tmp".
std::string TemporarySaveName(const std::string& fileName, long pid);

} // namespace kelvora
