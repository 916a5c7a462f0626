/*
 * Checks that target sequence files load correctly. Real sample files of six formats go through
 * LoadTarget and are checked for format, name, length, their first and last twelve letters, and
 * for having no letter outside acgt. The text samples are also rebuilt with CR LF and lone CR line
 * ends and parsed with ParseTargetText. They are written back as UTF-8 with a byte order mark and
 * as UTF-16 in both byte orders, then loaded again. Small hand-written texts pin each format's
 * rules. The remaining tests cover the letter filters, refused Strider headers, missing files and
 * package folders, saving as FASTA, and the circular flag per record.
 */
#include "documents/target_file.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/target_records.h"
#include "documents/xml_text.h"
#include "support/expect_throw.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Expected values read with Biopython's parsers (SeqIO genbank / embl /
// fasta / xdna) and, for GCG and raw text, from the letters after the
// header; compared without regard to case since Biopython upper-cases.
struct RealFile {
    const char* file;
    TargetFormat format;
    // For EMBL this is the rest of the ID line after "ID", leading blanks included; for raw text
    // and Strider it is the file name itself.
    const char* name;
    // Exact letter count after cleaning; it also positions the tail comparison below.
    std::size_t length;
    // First twelve letters, compared without regard to case.
    const char* head;
    // Last twelve letters, taken from the position c.length - 12.
    const char* tail;
};

TEST(TargetFiles, RealFilesOfEveryFormat) {
    const RealFile cases[] = {
        {"NC_005816.gb", TargetFormat::GenBank, "NC_005816", 9609, "TGTAACGAACGG", "CCCCGACCCCTG"},
        {"U87107.embl", TargetFormat::EMBL, " U87107     standard; DNA; SYN; 8840 BP.", 8840, "CAATTACTGCAA",
         "GGCAGCATCACC"},
        {"lambda_virus.fasta", TargetFormat::Fasta,
         "gi|9626243|ref|NC_001416.1| Enterobacteria phage lambda, complete genome", 48502, "GGGCGGCGACCT",
         "CGACAGGTTACG"},
        {"ECOLAC.gcg", TargetFormat::GCG, "ECOLAC", 7477, "GACACCATCGAA", "AGAGCGGTCGAC"},
        {"HSA1280_raw.txt", TargetFormat::Rough, "HSA1280_raw.txt", 22253, "gatccggagcga", "tgggacccagcc"},
        {"sample-a.xdna", TargetFormat::Strider, "sample-a.xdna", 1000, "acttgctatacc", "accgtagcagat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TargetFile t = LoadTarget(testdata::dataPath(c.file));
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.name, c.name);
        // ASSERT rather than EXPECT: a wrong size ends the test before the substr calls below,
        // which assume the sequence has c.length letters.
        ASSERT_EQ(t.sequence.size(), c.length);
        EXPECT_TRUE(equalsNoCase(t.sequence.substr(0, 12), c.head)) << t.sequence.substr(0, 12);
        EXPECT_TRUE(equalsNoCase(t.sequence.substr(c.length - 12), c.tail))
            << t.sequence.substr(c.length - 12);
        // Every remaining letter must be a, c, g or t in either case, so these samples carry no N
        // or other codes after cleaning.
        EXPECT_EQ(t.sequence.find_first_not_of("acgtACGT"), std::string::npos);
        // Strider files are binary, so the line-end and encoding variants are built only for the
        // text formats.
        if (c.format != TargetFormat::Strider) {
            // The same text with Windows and classic Mac line ends.
            const std::string text = readWholeFile(testdata::dataPath(c.file));
            std::string crlf, cr;
            for (char ch : text) {
                // Each LF becomes CR LF, so "a\nb" gives "a\r\nb"; the line below turns it into a
                // lone CR instead, giving "a\rb".
                crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                cr += ch == '\n' ? '\r' : ch;
            }
            for (const auto& variant : {crlf, cr}) {
                // The file name is passed only as a name; the text itself is parsed directly from
                // memory.
                const TargetFile v = ParseTargetText(variant, c.file);
                EXPECT_EQ(v.sequence, t.sequence);
                EXPECT_EQ(v.name, t.name);
            }
            // Saved by an editor as UTF-8 with a byte order mark, or as UTF-16.
            std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
            // Each byte of the CR LF text becomes one 16-bit unit, with the zero byte after it for
            // little-endian and before it for big-endian; this equals real UTF-16 only while the
            // text is ASCII.
            for (char ch : crlf) {
                utf16le += ch;
                utf16le += '\0';
                utf16be += '\0';
                utf16be += ch;
            }
            const test::TempFolder folder;
            // Each variant is written under the sample's own name and read back through
            // LoadTarget, which has to recognise the leading marks and get the same format, name
            // and sequence.
            for (const auto& bytes : {"\xEF\xBB\xBF" + text, utf16le, utf16be}) {
                const TargetFile v = LoadTarget(folder.write(c.file, bytes));
                EXPECT_EQ(v.format, c.format);
                EXPECT_EQ(v.sequence, t.sequence);
                EXPECT_EQ(v.name, t.name);
            }
        }
    }
    // Letter case from the file is kept: GenBank stores lower case, which is why the table above
    // compares without case.
    EXPECT_EQ(LoadTarget(testdata::dataPath("NC_005816.gb")).sequence.substr(0, 5), "tgtaa"); // case kept
}

TEST(TargetFiles, FormatRulesOnSmallTexts) {
    struct Case {
        const char* label;
        std::string text;
        TargetFormat format;
        std::string name;
        std::string sequence;
    };
    const Case cases[] = {
        {"fasta, first record only", ">first one\nACGT\nacgu\n>second\nGGGG\n", TargetFormat::Fasta,
         "first one", "ACGTacgt"},
        {"genbank, lower-case origin, text on the ORIGIN line, second record ignored",
         "LOCUS       X1\nDEFINITION  has origin of replication.\nACCESSION   AB000001 AB2\nFEATURES\n"
         "     rep_origin  1..4\n                     /note=\"origin\"\norigin      Chromosome 7 cut\n"
         "        1 acgtac gt\n//\nLOCUS       X2\nORIGIN\n        1 tttt\n//\n",
         TargetFormat::GenBank, "AB000001 AB2", "acgtacgt"},
        {"genbank without ACCESSION", "LOCUS       SEQ9 12 bp\nORIGIN\n        1 cc gg\n//\n",
         TargetFormat::GenBank, "SEQ9 12 bp", "ccgg"},
        {"embl, CC lines in the header and after the sequence",
         "ID   X9; SV 1\nCC   a comment with acgt\nSQ   Sequence 8 BP; 2 A; 2 C; 2 G; 2 T;\n     aacc ggtt   "
         "     8\n"
         "CC   trailing comment cat\n//\n",
         TargetFormat::EMBL, " X9; SV 1", "aaccggtt"},
        {"embl ends at //", "ID   Y\nSQ   Sequence 4 BP;\n     acgt    4\n//\nXX   gattaca\n",
         TargetFormat::EMBL, " Y", "acgt"},
        // The header's own nucleotide letters then fall into the sequence.
        // ".." on a line of its own: the name comes from the line above it.
        {"gcg cut at the first .. line", "Some notes\n..\nNAME  Length: 4  Check: 1 ..\n 1 ACGT\n",
         TargetFormat::GCG, "Some notes", "NAMngthChckACGT"},
        {"gcg .. alone below the header", "ECOLAC  Length: 4  Check: 1\n\n..\n 1 ACGT\n", TargetFormat::GCG,
         "ECOLAC", "ACGT"},
        {"gcg name from the header line",
         "!!NA_SEQUENCE 1.0\n\nlac  operon\n\nECOLAC  Length: 4  Check: 1 ..\n\n 1 ACGT\n", TargetFormat::GCG,
         "ECOLAC", "ACGT"},
        {"fasta after a byte order mark", "\xEF\xBB\xBF>bom\nACGT\n", TargetFormat::Fasta, "bom", "ACGT"},
        {"rough", "1 acgu nnn ACGT\n", TargetFormat::Rough, "r.txt", "acgtnnnACGT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // "r.txt" only shows up as the name of the rough-text case; the other formats take their
        // name from the text.
        const TargetFile t = ParseTargetText(c.text, "r.txt");
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.name, c.name);
        EXPECT_EQ(t.sequence, c.sequence);
    }
}

TEST(TargetFiles, Filters) {
    // N and the other codes stay at their places; blanks, digits, line ends
    // and letters that are no nucleotide code go.
    EXPECT_EQ(CleanTargetText("acgu nnn ACGT\r\n12 RYK"), "acgtnnnACGTRYK");
    // Text that is already clean, with N runs and degenerate codes in both cases, comes back
    // unchanged.
    EXPECT_EQ(CleanTargetText("ACGTNNNNACGTnnnnRYKMacgt"), "ACGTNNNNACGTnnnnRYKMacgt");
    // Dash, star, dot, digit and the letters E F I J L O P Q X Z in both cases are all dropped,
    // leaving only "acgt".
    EXPECT_EQ(CleanTargetText("ac-gt*EFIJLOPQXZ efijlopqxz.9"), "acgt");
    // TargetFieldKey turns u into t with its case kept, keeps a plain nucleotide, and gives no key
    // for a degenerate code such as R.
    EXPECT_EQ(TargetFieldKey('u'), 't');
    EXPECT_EQ(TargetFieldKey('U'), 'T');
    EXPECT_EQ(TargetFieldKey('g'), 'g');
    EXPECT_EQ(TargetFieldKey('R'), std::nullopt);
    // The message names the file and the format it was parsed as.
    EXPECT_EQ(TargetImportMessage(LoadTarget(testdata::dataPath("ECOLAC.gcg"))),
              "sequence imported from file : ECOLAC.gcg (parsed as GCG format)");
    EXPECT_EQ(CleanPrimerText("acgU NRyk Ii-5'"), "acgTNRykI");
}

// Builds a Strider file image: a 112-byte zero header with the version in byte 0, the type in byte
// 1 and the sequence length in bytes 28 to 31, followed by the sequence bytes.
std::string striderBytes(unsigned char version, unsigned char type, std::int32_t length,
                         const std::string& seq) {
    std::string bytes(112, '\0');
    bytes[0] = static_cast<char>(version);
    bytes[1] = static_cast<char>(type);
    const auto u = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(28 + i)] = static_cast<char>((u >> (24 - 8 * i)) & 0xff);
    return bytes + seq;
}

TEST(TargetFiles, StriderRefusals) {
    test::TempFolder folder;
    struct Case {
        std::string bytes;
        const char* message; // empty = accepted
    };
    // The accepted case declares 4 letters but carries 8, and only "acgt" is expected back. A
    // declared length of 400 with 4 letters, or a negative one, counts as damaged.
    const Case cases[] = {
        {striderBytes(0, 1, 4, "acgtXXXX"), ""},
        {striderBytes(1, 1, 4, "acgt"), "This Strider File seems to be too much recent"},
        {striderBytes(0, 2, 4, "acgt"), "Kelvora can't open Strider files with degenerate nucleotides."},
        {striderBytes(0, 4, 4, "MKLV"), "Kelvora doesn't open protein sequences!"},
        {striderBytes(0, 1, 400, "acgt"), "is damaged"},
        {striderBytes(0, 1, -5, "acgt"), "is damaged"},
        {"short", "This Strider File seems to be too much recent"}, // byte 0 is the letter s
    };
    for (const auto& c : cases) {
        const std::string path = folder.write("t.xdna", c.bytes);
        // An empty message marks the one case that must load rather than throw.
        if (std::string(c.message).empty()) {
            EXPECT_EQ(LoadStriderFile(path).sequence, "acgt");
            continue;
        }
        SCOPED_TRACE(c.message);
        expectThrowMessage<InputError>([&] { LoadStriderFile(path); }, c.message);
    }
}

// A truncated file of a newer Strider version, or of degenerate DNA or
// protein, is refused for what its first bytes say, not for its size.
TEST(TargetFiles, ShortStriderFilesAreJudgedByTheirFirstBytes) {
    test::TempFolder folder;
    // Version 0 with type 1 passes the header checks, so a two-byte or empty file is refused only
    // for its size.
    const std::pair<std::string, const char*> cases[] = {
        {std::string("\x01\x01", 2), "This Strider File seems to be too much recent"},
        {std::string("\x00\x02\x00", 3), "Kelvora can't open Strider files with degenerate nucleotides."},
        {std::string("\x00\x04", 2), "Kelvora doesn't open protein sequences!"},
        {std::string("\x00\x01", 2), "too short"},
        {std::string(), "too short"},
    };
    for (const auto& [bytes, message] : cases) {
        const std::string path = folder.write("short.xdna", bytes);
        SCOPED_TRACE(message);
        expectThrowMessage<InputError>([&] { LoadStriderFile(path); }, message);
    }
}

TEST(TargetFiles, MissingFilesAndPackages) {
    test::TempFolder folder;
    EXPECT_THROW(LoadTarget(folder.file("none.gb")), FileError);
    // A plain folder is not readable as a target unless it holds a sequence.txt.
    EXPECT_THROW(LoadTarget(folder.path()), FileError); // a folder without sequence.txt
    // A folder named like a package, with sequence.txt inside, loads as that text file.
    folder.write("pkg.enzx/sequence.txt", ">pkg\nACGT\n");
    EXPECT_EQ(LoadTarget(folder.file("pkg.enzx")).sequence, "ACGT");
}

TEST(TargetFiles, SaveAsFasta) {
    test::TempFolder folder;
    const std::string path = folder.file("mygene.fasta");
    // With the no-title marker, the name comes from the file's base name; that name is returned
    // and written as the FASTA header.
    EXPECT_EQ(SaveTargetSequence(path, kNoTitleSequence, "acgtNNACGT"), "mygene");
    EXPECT_EQ(readWholeFile(path), ">mygene\nacgtNNACGT\n");
    EXPECT_EQ(SaveTargetSequence(folder.file("untitled.fa"), "NO TITLE sequence", "AC"), "untitled");
    // A real title is returned as it is, yet the header written is the file name up to its first
    // dot: "x.v2.fa" gives ">x".
    EXPECT_EQ(SaveTargetSequence(folder.file("x.v2.fa"), "Lambda", "AC"), "Lambda");
    EXPECT_EQ(readWholeFile(folder.file("x.v2.fa")), ">x\nAC\n");
    // Loading the saved file back keeps the name, the letter case and the N letters.
    const TargetFile back = LoadTarget(path);
    EXPECT_EQ(back.name, "mygene");
    EXPECT_EQ(back.sequence, "acgtNNACGT");
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// The topology of GenBank LOCUS and EMBL ID lines, read by both readers.
TEST(TargetFiles, CircularRecords) {
    // Only the topology word counts, in any case. A name that starts with "circular" on a linear
    // LOCUS line, or the word inside a FASTA title, does not mark a record circular.
    for (const auto& [line, circular] : std::initializer_list<std::pair<const char*, bool>>{
             {"LOCUS       NC_005816               9609 bp    DNA     circular BCT 21-JUL-2008", true},
             {"LOCUS       pBAD30 4876 bp DNA CIRCULAR SYN", true},
             {"LOCUS       U87107                  8840 bp    DNA     linear   SYN 01-JAN-1980", false},
             {"LOCUS       circularRNA_x 100 bp RNA linear", false},
             {"ID   X1; SV 1; circular; genomic DNA; STD; SYN; 4876 BP.", true},
             {"ID   U87107     standard; DNA; SYN; 8840 BP.", false},
             {">circular plasmid", false}})
        EXPECT_EQ(MarksCircular(line), circular) << line;
    EXPECT_TRUE(LoadTarget(testdata::dataPath("NC_005816.gb")).circular);
    EXPECT_FALSE(LoadTarget(testdata::dataPath("U87107.embl")).circular);
    EXPECT_FALSE(LoadTarget(testdata::dataPath("lambda_virus.fasta")).circular);
    test::TempFolder folder;
    const std::string path =
        folder.write("two.gb", "LOCUS       A 4 bp DNA linear\nORIGIN\n        1 acgt\n//\n"
                               "LOCUS       B 4 bp DNA circular\nORIGIN\n        1 ggcc\n//\n");
    // Two GenBank records with different topologies: each record loaded alone must carry its own
    // flag, not the first LOCUS line's.
    const auto records = ListTargetRecords(path);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(LoadTargetRecord(path, records[0]).circular);
    EXPECT_TRUE(LoadTargetRecord(path, records[1]).circular);
}

} // namespace
} // namespace kelvora
