// Primer files given to kelvora-cli: Kelvora primer lists next to the
// tab-separated and FASTA forms.
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "support/expect_throw.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora::cli {
namespace {

// The sample list holds 60 primers. Each one must match the tab-separated file field by field, in
// the same order.
TEST(PrimerInput, KelvoraPrimerListsAreReadInListOrder) {
    const std::string sample = testdata::samplePath("primers.kpl");
    const auto primers = readPrimerFile(sample);
    ASSERT_EQ(primers.size(), 60u);
    EXPECT_EQ(primers[0].id, "Pr0001");
    EXPECT_EQ(primers[0].sequence, "ACCAGACACCCATCAACAG");
    EXPECT_EQ(primers[0].name, "PrimA_F");
    // The same primers as the tab-separated file they were made from.
    const auto tsv = readPrimerFile(testdata::dataPath("primers.tsv"));
    ASSERT_EQ(tsv.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(primers[i].id, tsv[i].id);
        EXPECT_EQ(primers[i].sequence, tsv[i].sequence);
        EXPECT_EQ(primers[i].name, tsv[i].name);
    }
}

// The header names version 3.0.0. Reading must fail with an InputError whose message contains the
// quoted words.
TEST(PrimerInput, RefusedListsGiveTheirMessage) {
    const test::TempFolder folder;
    const std::string path = folder.file("newer.kpl");
    writeFileAtomically(path,
                        "// Kelvora Primer list created with Kelvora <version> 3.0.0</version><parameters>"
                        "</parameters>\n<primer><SEQ>ACGT</SEQ></primer>\n");
    expectThrowMessage<InputError>([&] { readPrimerFile(path); }, "more recent version of Kelvora");
}

// Every line end (CR LF, LF, CR) and every text encoding with a byte order
// mark gives the same primers.
TEST(PrimerInput, LineEndsAndEncodingsDoNotChangeThePrimers) {
    const test::TempFolder folder;
    const std::string path = folder.file("line_ends.txt");
    // Builds UTF-16 with its byte order mark by pairing each character with a zero byte: low byte
    // first for little-endian, after it for big-endian. This holds only for ASCII text, which
    // these lines are.
    auto utf16 = [](const std::string& text, bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : text) {
            out += little ? c : '\0';
            out += little ? '\0' : c;
        }
        return out;
    };
    for (const std::string& form : {std::string("tabs"), std::string("fasta")}) {
        // The tab form holds an empty line and primers without a name. The FASTA form splits P1
        // over two lines, which must be joined into ACGTTGCA.
        const std::string lines = form == "tabs" ? "P1\tACGTTGCA\tfirst\n\nP2\tGGCCAATT\nP3\tTTTTAAAA\n"
                                                 : ">P1 first\nACGT\nTGCA\n>P2\nGGCCAATT\n>P3\nTTTTAAAA\n";
        auto withEnds = [&](const std::string& end) {
            std::string out;
            for (char c : lines)
                out += c == '\n' ? end : std::string(1, c);
            return out;
        };
        // Six byte forms are checked: LF, CR LF, CR, UTF-8 BOM with CR LF, UTF-16 little-endian
        // with CR, and UTF-16 big-endian with LF.
        for (const std::string& bytes :
             {withEnds("\n"), withEnds("\r\n"), withEnds("\r"), "\xEF\xBB\xBF" + withEnds("\r\n"),
              utf16(withEnds("\r"), true), utf16(withEnds("\n"), false)}) {
            writeFileAtomically(path, bytes);
            const auto primers = readPrimerFile(path);
            ASSERT_EQ(primers.size(), 3u) << form << ": " << bytes;
            EXPECT_EQ(primers[0].id, "P1");
            EXPECT_EQ(primers[0].sequence, "ACGTTGCA");
            EXPECT_EQ(primers[0].name, "first");
            EXPECT_EQ(primers[2].sequence, "TTTTAAAA");
        }
    }
}

// A primer.bed gives its names as IDs and column 7 as sequences, found by its
// name or, under another name, by its columns; its errors name the line.
TEST(PrimerInput, PrimerBedFilesGiveNameAndSequence) {
    const test::TempFolder folder;
    const std::string scheme = "chr1\t10\t30\tamp1_LEFT\t1\t+\tACGTACGTACGTACGTACGT\n"
                               "chr1\t200\t220\tamp1_RIGHT\t1\t-\tTTGCATTGCATTGCATTGCA\n";
    // The same content is read under a .bed name (found by name) and a .txt name (found by its
    // columns).
    for (const std::string name : {"scheme.bed", "scheme.txt"}) {
        const std::string path = folder.file(name);
        writeFileAtomically(path, scheme);
        const auto primers = readPrimerFile(path);
        ASSERT_EQ(primers.size(), 2u) << name;
        EXPECT_EQ(primers[0].id, "amp1_LEFT");
        EXPECT_EQ(primers[0].sequence, "ACGTACGTACGTACGTACGT");
        EXPECT_EQ(primers[1].id, "amp1_RIGHT");
        EXPECT_EQ(primers[1].sequence, "TTGCATTGCATTGCATTGCA");
        // A BED line carries no separate name, so the name stays empty.
        EXPECT_TRUE(primers[1].name.empty());
    }
    const std::string bad = folder.file("short.bed");
    writeFileAtomically(bad, "chr1\t10\t30\tamp1_LEFT\t1\t+\n");
    expectThrowMessage<InputError>([&] { readPrimerFile(bad); }, "Line 1 of the primer.bed file");
}

} // namespace
} // namespace kelvora::cli
