// Reading outside files (text encodings, files that are not regular files) and
// saving through a temporary file.
#include "core/errors.h"
#include "core/file_io.h"
#include "support/expect_throw.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {
namespace {

using test::TempFolder;

TEST(DecodeText, ByteOrderMarksAreRecognised) {
    using namespace std::string_literals;
    const struct {
        std::string bytes, text;
    } cases[] = {
        {">p1\r\nACGT", ">p1\r\nACGT"},                    // no mark: as it is
        {"\xEF\xBB\xBF>p1\nACGT", ">p1\nACGT"},            // UTF-8 mark dropped
        {"\xFF\xFE>\0p\0\r\0A\0"s, ">p\rA"},               // UTF-16 little endian
        {"\xFE\xFF\0>\0p\0\n\0A"s, ">p\nA"},               // UTF-16 big endian
        {"\xFF\xFE\xE9\0"s, "\xC3\xA9"},                   // é
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"}, // a surrogate pair
        {"\xFF\xFE\x00\xD8\x41\0"s, "\xEF\xBF\xBD"
                                    "A"}, // an unpaired surrogate
        {"\xFF\xFE\x41\0\x42"s, "A"},     // an odd last byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.bytes;
}

TEST(ReadWholeFile, OnlyRegularFilesAreRead) {
    TempFolder folder;
    EXPECT_EQ(readWholeFile(folder.write("a.txt", std::string("AC\0GT", 5))), std::string("AC\0GT", 5));
    EXPECT_EQ(readTextFile(folder.write("b.txt", std::string("\xFF\xFE"
                                                             "A\0",
                                                             4))),
              "A");
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // A pipe without a writer must not block, /dev/zero must not fill the memory.
        expectThrowMessage<FileError>([&] { readWholeFile(path); }, "not a regular file");
    }
    EXPECT_THROW(readWholeFile(folder.path()), FileError);
    EXPECT_THROW(readWholeFile(folder.file("missing")), FileError);
}

TEST(Errors, MessagesShowControlCharactersVisibly) {
    EXPECT_EQ(std::string(InputError(std::string("a \0b\rc\x1b[2J\td\ne\x7f", 15)).what()),
              "a \\0b\\rc\\x1b[2J\td\ne\\x7f");
    EXPECT_EQ(std::string(FileError("plain \xC3\xA9").what()), "plain \xC3\xA9");
}

TEST(WriteFileAtomically, StaleTemporariesOfTheSameDocumentAreRemoved) {
    TempFolder folder;
    const std::string doc = folder.write("list.kpl", "old");
    // A process id that no process holds: beyond the kernel's highest.
    const long deadPid = 99999999;
    folder.write(TemporarySaveName("list.kpl", deadPid), "half written");
    folder.write(TemporarySaveName("list.kpl", 1), "saving now"); // a live process: left alone
    folder.write(TemporarySaveName("other.kpl", deadPid), "another document");
    writeFileAtomically(doc, "new");
    EXPECT_EQ(readWholeFile(doc), "new");
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{TemporarySaveName("list.kpl", 1),
                                        TemporarySaveName("other.kpl", deadPid), "list.kpl"}));
}

} // namespace
} // namespace kelvora
