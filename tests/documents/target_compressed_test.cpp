// Targets compressed with gzip or bgzip, their .fai/.gzi indexes and regions.
#include "documents/target_file.h"
#include "documents/target_records.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "support/compressed_files.h"
#include "support/expect_throw.h"
#include "support/matching_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelvora {
namespace {

struct Genome {
    test::TempFolder folder;
    std::string plain, gzip, bgzip, bgzipIndexed, plainIndexed;
    Genome() {
        const std::string text = test::genomeText(testdata::loadTargetUpper("lambda_virus.fasta"),
                                                  testdata::loadTargetUpper("ECOLAC.gcg"));
        plain = folder.write("genome.fa", text);
        plainIndexed = folder.write("indexed/genome.fa", text);
        test::writeFai(plainIndexed);
        gzip = folder.file("genome.fa.gz");
        test::writeGzip(plain, gzip);
        bgzip = folder.file("genome.bgz"); // the name says nothing: the bytes do
        test::writeBgzip(plain, bgzip, false);
        bgzipIndexed = folder.file("indexed/genome.fa.gz");
        test::writeBgzip(plain, bgzipIndexed, true);
    }
};

void expectSameRecords(const std::vector<TargetRecordInfo>& a, const std::vector<TargetRecordInfo>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].number, b[i].number);
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].length, b[i].length);
        EXPECT_EQ(a[i].offset, b[i].offset);
    }
}

// Every reader gives the same records from the compressed files as from the
// plain one: the list, each record reached by seek (with and without a .gzi
// index), the first record as LoadTarget reads it.
TEST(CompressedTargets, SameRecordsAsThePlainFile) {
    const Genome g;
    const auto records = ListTargetRecords(g.plain);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3].length, 24u); // N and the other codes are kept
    for (const std::string& path : {g.gzip, g.bgzip, g.bgzipIndexed}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(IsCompressedFile(path));
        expectSameRecords(ListTargetRecords(path), records);
        // Backwards, so that every seek goes back in the file.
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            const TargetFile a = LoadTargetRecord(g.plain, *r), b = LoadTargetRecord(path, *r);
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.sequence, b.sequence);
        }
        const TargetFile first = LoadTarget(path), plainFirst = LoadTarget(g.plain);
        EXPECT_EQ(first.name, plainFirst.name);
        EXPECT_EQ(first.format, TargetFormat::Fasta);
        EXPECT_EQ(first.sequence, plainFirst.sequence);
    }
    EXPECT_FALSE(IsCompressedFile(g.plain));
}

// With a .fai the records are listed from the index, and each one read
// through it is the record of the file.
TEST(CompressedTargets, RecordsThroughTheFaiIndex) {
    const Genome g;
    const auto records = ListTargetRecords(g.plain);
    for (const std::string& path : {g.plainIndexed, g.bgzipIndexed}) {
        SCOPED_TRACE(path);
        const auto indexed = ListTargetRecordsIndexed(path);
        ASSERT_EQ(indexed.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_TRUE(indexed[i].atSequence);
            EXPECT_EQ(indexed[i].name, records[i].name.substr(0, records[i].name.find(' ')));
            EXPECT_EQ(indexed[i].length, records[i].length);
        }
        const auto chosen = FindTargetRecord(indexed, "chrc");
        ASSERT_TRUE(chosen);
        const TargetFile t = LoadTargetRecord(path, *chosen);
        EXPECT_EQ(t.name, "chrC");
        EXPECT_EQ(t.sequence, LoadTargetRecord(g.plain, records[2]).sequence);
    }
    // Without an index the listing reads the file.
    expectSameRecords(ListTargetRecordsIndexed(g.plain), records);
}

// A region is the part of the record, 1-based and inclusive, read through
// the index or from the record; bad regions are refused with a sentence.
TEST(CompressedTargets, Regions) {
    const Genome g;
    const std::string chrB = LoadTargetRecord(g.plain, ListTargetRecords(g.plain)[1]).sequence;
    struct Case {
        const char* region;
        std::size_t start, end;
    };
    for (const Case c : {Case{"chrB:1-60", 1, 60}, Case{"chrB:990-2110", 990, 2110},
                         Case{"chrB:61-61", 61, 61}, Case{"2:1,000-1,100", 1000, 1100}}) {
        for (const std::string& path : {g.plain, g.gzip, g.plainIndexed, g.bgzipIndexed}) {
            SCOPED_TRACE(std::string(c.region) + " " + path);
            const TargetFile t = LoadTargetRegion(path, c.region);
            EXPECT_EQ(t.sequence, chrB.substr(c.start - 1, c.end - c.start + 1));
            EXPECT_EQ(t.name, "chrB:" + std::to_string(c.start) + "-" + std::to_string(c.end));
        }
    }
    const std::string last = "chrB:" + std::to_string(chrB.size()) + "-" + std::to_string(chrB.size());
    EXPECT_EQ(LoadTargetRegion(g.bgzipIndexed, last).sequence, chrB.substr(chrB.size() - 1));
    for (const std::string& path : {g.plain, g.bgzipIndexed}) {
        SCOPED_TRACE(path);
        expectThrowMessage<InputError>(
            [&] { LoadTargetRegion(path, "chrB:100-" + std::to_string(chrB.size() + 1)); },
            "lies outside the record \"chrB\" (" + std::to_string(chrB.size()) + " bases)");
        expectThrowMessage<InputError>([&] { LoadTargetRegion(path, "chrZ:1-10"); },
                                       "has no record named or numbered \"chrZ\"");
        for (const char* bad : {"chrB", "chrB:10", "chrB:0-10", "chrB:20-10", ":1-5", "chrB:a-b"})
            expectThrowMessage<InputError>([&] { LoadTargetRegion(path, bad); },
                                           "is not written NAME:START-END");
    }
}

// A damaged file or index is refused with a sentence naming it.
TEST(CompressedTargets, DamagedFilesAndIndexes) {
    const Genome g;
    const std::string gz = readWholeFile(g.gzip), bgz = readWholeFile(g.bgzip);
    std::string corrupt = gz;
    for (std::size_t i = corrupt.size() / 3; i < corrupt.size() / 3 + 64; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    const std::string cases[][2] = {{"cut.fa.gz", gz.substr(0, gz.size() / 2)},
                                    {"corrupt.fa.gz", corrupt},
                                    {"cut-bgzip.fa.gz", bgz.substr(0, bgz.size() - 28)}, // no end marker
                                    {"cut-bgzip-mid.fa.gz", bgz.substr(0, bgz.size() / 2)},
                                    {"cut-in-trailer.fa.gz", gz.substr(0, gz.size() - 4)}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = g.folder.write(name, bytes);
        const std::string message = "The file \"" + path + "\" is damaged";
        expectThrowMessage<InputError>([&] { ListTargetRecords(path); }, message);
        expectThrowMessage<InputError>([&] { LoadTarget(path); }, message);
    }

    // An index of another file: offsets that fall inside the sequence lines.
    const std::string other = g.folder.write("other/genome.fa", readWholeFile(g.plain));
    std::string fai = readWholeFile(g.plainIndexed + ".fai");
    const std::size_t tab = fai.find('\t', fai.find('\n') + 1);
    fai.replace(tab, 1, "\t7\t"); // chrB: a length field of 7 and shifted columns
    g.folder.write("other/genome.fa.fai", fai);
    expectThrowMessage<InputError>([&] { ListTargetRecordsIndexed(other); }, "is not a FASTA index");
    std::string shifted = readWholeFile(g.plainIndexed + ".fai");
    const std::size_t line2 = shifted.find('\n') + 1;
    const std::size_t offsetAt = shifted.find('\t', shifted.find('\t', line2) + 1) + 1;
    shifted.insert(offsetAt, "1"); // chrB's offset ten times too far... or more
    g.folder.write("other/genome.fa.fai", shifted);
    const auto records = ListTargetRecordsIndexed(other);
    expectThrowMessage<InputError>([&] { LoadTargetRecord(other, records[1]); },
                                   "does not match the file \"" + other + "\"");
    expectThrowMessage<InputError>([&] { LoadTargetRegion(other, "chrB:5-10"); },
                                   "does not match the file \"" + other + "\"");
}

} // namespace
} // namespace kelvora
