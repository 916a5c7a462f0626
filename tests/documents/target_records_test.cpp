// The records of multi-record target files, read in blocks.
#include "documents/target_records.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Reads only the first record through TargetRecordReader::next, which fills both the listing info
// and the TargetFile. Records are numbered from 1, and the listed length and name must agree with
// the loaded sequence.
TargetFile firstRecord(const std::string& path) {
    TargetRecordReader reader(path);
    TargetRecordInfo info;
    TargetFile t;
    // Expected to succeed for every path in the test below, including the empty text, so even an
    // empty file yields one record.
    EXPECT_TRUE(reader.next(info, &t));
    EXPECT_EQ(info.number, 1);
    EXPECT_EQ(info.length, t.sequence.size());
    EXPECT_EQ(info.name, t.name);
    return t;
}

// The file name is compared as well, so block reading must report it the same way LoadTarget does.
void expectSameTarget(const TargetFile& a, const TargetFile& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.fileName, b.fileName);
    EXPECT_EQ(a.sequence, b.sequence);
}

// The first record read in blocks is what LoadTarget reads from the whole
// file, for real files of every format and every line end, and for the small
// texts that exercise each format's rules.
TEST(TargetRecords, FirstRecordIsWhatLoadTargetReads) {
    test::TempFolder folder;
    std::vector<std::string> paths;
    for (const char* name :
         {"NC_005816.gb", "U87107.embl", "lambda_virus.fasta", "ECOLAC.gcg", "HSA1280_raw.txt"}) {
        const std::string text = readWholeFile(testdata::dataPath(name));
        std::string crlf, cr;
        for (char ch : text) {
            crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            cr += ch == '\n' ? '\r' : ch;
        }
        paths.push_back(testdata::dataPath(name));
        paths.push_back(folder.write(std::string("crlf/") + name, crlf));
        paths.push_back(folder.write(std::string("cr/") + name, cr));
    }
    // The small texts repeat the format-rule cases and add edge cases: a BOM before LOCUS,
    // "ORIGIN" as the first word of a text that is not GenBank, no final line end, and an empty
    // file.
    const char* texts[] = {
        ">first one\nACGT\nacgu\n>second\nGGGG\n",
        "LOCUS       X1\nACCESSION   AB000001 AB2\norigin      Chromosome 7 cut\n        1 acgtac "
        "gt\n//\nLOCUS  X2\n",
        "LOCUS       SEQ9 12 bp\nORIGIN\n        1 cc gg\n//\n",
        "ID   X9; SV 1\nCC   a comment with acgt\nSQ   Sequence 8 BP;\n     aacc ggtt        8\nCC   "
        "cat\n//\n",
        "ID   Y\nSQ   Sequence 4 BP;\n     acgt    4\n//\nXX   gattaca\n",
        "Some notes\n..\nNAME  Length: 4  Check: 1 ..\n 1 ACGT\n",
        "!!NA_SEQUENCE 1.0\n\nlac  operon\n\nECOLAC  Length: 4  Check: 1 ..\n\n 1 ACGT\n",
        "ECOLAC  Length: 4  Check: 1\n\n..\n 1 ACGT\n",
        "\xEF\xBB\xBF>bom\nACGT\n",
        "\xEF\xBB\xBFLOCUS       B\nORIGIN\n 1 gg\n//\n",
        "1 acgu nnn ACGT\n",
        "ORIGIN at the top is no marker\nacgt..",
        ">no line end",
        "",
    };
    int k = 0;
    for (const char* text : texts)
        paths.push_back(folder.write("small" + std::to_string(k++) + ".txt", text));
    // The binary Strider sample goes through the same comparison.
    paths.push_back(testdata::dataPath("sample-a.xdna"));
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        expectSameTarget(firstRecord(path), LoadTarget(path));
    }
}

TEST(TargetRecords, MultiRecordFasta) {
    test::TempFolder folder;
    // CR LF line ends, an empty record, a ">" inside a sequence line.
    const std::string path = folder.write(
        "m.fa", ">chr1 first\r\nACGT\r\nac\r\n>chr2\r\n>chr3 third one\r\nGG>chr4\r\nTTTT\r\nu\r\n");
    const auto records = ListTargetRecords(path);
    ASSERT_EQ(records.size(), 4u);
    const char* names[] = {"chr1 first", "chr2", "chr3 third one", "chr4"};
    // Lengths count letters after cleaning. chr1 is "ACGT" plus "ac" = 6. The ">" inside "GG>chr4"
    // starts a new record, so chr3 keeps only "GG". chr4's "u" becomes "t", giving "TTTTt" = 5.
    const std::uint64_t lengths[] = {6, 0, 2, 5};
    const char* sequences[] = {"ACGTac", "", "GG", "TTTTt"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(records[i].name, names[i]);
        EXPECT_EQ(records[i].length, lengths[i]);
        EXPECT_EQ(records[i].format, TargetFormat::Fasta);
        const TargetFile t = LoadTargetRecord(path, records[i]);
        EXPECT_EQ(t.name, names[i]);
        EXPECT_EQ(t.sequence, sequences[i]);
    }
    // Choice by name (up to its first blank, any case), else by number.
    EXPECT_EQ(FindTargetRecord(records, "CHR3")->number, 3);
    EXPECT_EQ(FindTargetRecord(records, "2")->name, "chr2");
    EXPECT_FALSE(FindTargetRecord(records, "chr3 third"));
    EXPECT_FALSE(FindTargetRecord(records, "5"));
    EXPECT_FALSE(FindTargetRecord(records, "0"));
    EXPECT_FALSE(FindTargetRecord(records, "99999999999999999999"));
}

TEST(TargetRecords, LongLinesAcrossBlocks) {
    test::TempFolder folder;
    // One-line records longer than the reader's block, line ends split across blocks.
    std::string a(3'000'001, 'A'), c(1'048'575, 'c');
    a[1'048'000] = 'g';
    const std::string path = folder.write("long.fa", ">a\r\n" + a + "\r\n>c\r\n" + c + "\r\n>t\r\nT\r\n");
    const auto records = ListTargetRecords(path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].length, a.size());
    EXPECT_EQ(records[1].length, c.size());
    EXPECT_EQ(LoadTargetRecord(path, records[0]).sequence, a);
    EXPECT_EQ(LoadTargetRecord(path, records[1]).sequence, c);
    EXPECT_EQ(LoadTargetRecord(path, records[2]).sequence, "T");
}

TEST(TargetRecords, GenBankAndEmblDivisionFiles) {
    test::TempFolder folder;
    const std::string gb =
        folder.write("d.gb", "LOCUS       A1 8 bp\nACCESSION   A1\nORIGIN\n        1 acgtacgt\n//\n\n"
                             "LOCUS       B2 4 bp\nDEFINITION  no accession\nORIGIN\n        1 ggcc\n//\n"
                             "LOCUS       C3 contig\nCONTIG      join(A1:1..8)\n//\n");
    // The first record is named from its ACCESSION line; the second has none and is named from the
    // rest of its LOCUS line. The CONTIG record has no ORIGIN and lists with length 0.
    const auto g = ListTargetRecords(gb);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].name, "A1");
    EXPECT_EQ(g[1].name, "B2 4 bp");
    EXPECT_EQ(g[2].name, "C3 contig");
    EXPECT_EQ(g[2].length, 0u);
    // Records are loaded out of order, so each load has to start from that record's own place in
    // the file.
    EXPECT_EQ(LoadTargetRecord(gb, g[1]).sequence, "ggcc");
    EXPECT_EQ(LoadTargetRecord(gb, g[0]).sequence, "acgtacgt");

    // A comment block of the second record does not cut into the first.
    const std::string embl = folder.write(
        "d.embl", "ID   E1; DNA\nSQ   Sequence 4 BP;\n     acgt        4\n//\n"
                  "ID   E2; DNA\nCC   note gattaca\nSQ   Sequence 2 BP;\n     tt        2\nCC   after\n//\n");
    const auto e = ListTargetRecords(embl);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, " E1; DNA");
    EXPECT_EQ(LoadTargetRecord(embl, e[0]).sequence, "acgt");
    // LoadTarget on a multi-record file reads only the first record.
    EXPECT_EQ(LoadTarget(embl).sequence, "acgt");
    EXPECT_EQ(LoadTargetRecord(embl, e[1]).sequence, "tt");
}

TEST(TargetRecords, RefusedAndSingleRecordFiles) {
    test::TempFolder folder;
    EXPECT_THROW(ListTargetRecords(folder.file("missing.fa")), FileError);
    // A device that never ends is refused with a FileError instead of being read.
    EXPECT_THROW(ListTargetRecords("/dev/zero"), FileError);
    // UTF-16 text is converted, as LoadTarget converts it.
    const std::string u16 = folder.write("u16.txt", std::string("\xFF\xFE>\0a\0\n\0g\0a\0>\0b\0\n\0c\0", 20));
    const auto records = ListTargetRecords(u16);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(LoadTargetRecord(u16, records[0]).sequence, "ga");
    EXPECT_EQ(LoadTargetRecord(u16, records[1]).name, "b");
    expectSameTarget(firstRecord(u16), LoadTarget(u16));
    // Strider and GCG files each list as exactly one record.
    const auto strider = ListTargetRecords(testdata::dataPath("sample-a.xdna"));
    ASSERT_EQ(strider.size(), 1u);
    EXPECT_EQ(strider[0].length, 1000u);
    EXPECT_EQ(LoadTargetRecord(testdata::dataPath("sample-a.xdna"), strider[0]).sequence.size(), 1000u);
    const auto gcg = ListTargetRecords(testdata::dataPath("ECOLAC.gcg"));
    ASSERT_EQ(gcg.size(), 1u);
    EXPECT_EQ(gcg[0].name, "ECOLAC");
    EXPECT_EQ(gcg[0].format, TargetFormat::GCG);
}

} // namespace
} // namespace kelvora
