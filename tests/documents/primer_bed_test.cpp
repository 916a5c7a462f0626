// The 7-column primer.bed scheme read as primers.
#include "documents/primer_bed.h"

#include "core/errors.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kelvora {
namespace {

// Parses the text as if read from a file named scheme.bed, the name that error messages quote.
std::vector<PrimerBedRow> read(const std::string& text) {
    std::istringstream in(text);
    return ReadPrimerBed(in, "scheme.bed");
}

TEST(PrimerBed, RowsKeepTheirColumnsAndLineNumbers) {
    // A comment and a track line, CR LF line ends, an eighth column, a blank
    // line, a line separated by blanks instead of tabs, a degenerate and a
    // lower-case 5' tail.
    const auto rows = read("# scheme v1\r\ntrack name=primers\r\n"
                           "MN908947.3\t30\t54\tnCoV_1_LEFT\tnCoV_1\t+\tACCAACCAACTTTCGATCTCTTGT\textra\r\n"
                           "\r\n"
                           "MN908947.3 385 410 nCoV_1_RIGHT nCoV_1 - CATCTTTAAGATGTTGACGTGCCTC\r\n"
                           "chr2\t0\t20\tp3\t2\t+\tgaattcACGTRYKMACGTAC");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].chrom, "MN908947.3");
    EXPECT_EQ(rows[0].start, 30);
    EXPECT_EQ(rows[0].end, 54);
    EXPECT_EQ(rows[0].name, "nCoV_1_LEFT");
    EXPECT_EQ(rows[0].pool, "nCoV_1");
    EXPECT_EQ(rows[0].strand, '+');
    EXPECT_EQ(rows[0].sequence, "ACCAACCAACTTTCGATCTCTTGT");
    EXPECT_EQ(rows[0].line, 3u);
    EXPECT_EQ(rows[1].name, "nCoV_1_RIGHT");
    EXPECT_EQ(rows[1].strand, '-');
    EXPECT_EQ(rows[1].line, 5u);
    // A start of 0 is accepted, the eighth column is ignored, and the sequence keeps its case and
    // degenerate letters.
    EXPECT_EQ(rows[2].start, 0);
    EXPECT_EQ(rows[2].sequence, "gaattcACGTRYKMACGTAC");
    EXPECT_EQ(rows[2].line, 6u);
}

TEST(PrimerBed, BadLinesAreRefusedWithFileAndLine) {
    const std::string good = "c\t1\t5\tok\t1\t+\tACGT\n";
    const struct {
        std::string line;
        std::string says;
    } cases[] = {
        {"c\t1\t5\tp\t1\t+\n", "has 6 columns; a primer.bed line needs 7"},
        {"c\t1\t5\tp\t1\t+\tACGTX\n", "outside the IUPAC alphabet ('X')"},
        {"c\t1\t5\tp\t1\t+\tAC GT\n", "outside the IUPAC alphabet (' ')"},
        {"c\t1\t5\tp\t1\t+\t\n", "has no sequence in column 7"},
        {"c\t-1\t5\tp\t1\t+\tACGT\n", "coordinates \"-1\" and \"5\""},
        {"c\t1\t5x\tp\t1\t+\tACGT\n", "coordinates \"1\" and \"5x\""},
        {"c\t9\t5\tp\t1\t+\tACGT\n", "ends at 5, not after its start 9"},
        {"c\t1\t5\tp\t1\t.\tACGT\n", "strand \".\""},
        {"c\t1\t5\t\t1\t+\tACGT\n", "no primer name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        expectThrowMessage<InputError>([&] { read(good + "\n" + c.line); },
                                       "Line 3 of the primer.bed file \"scheme.bed\"");
        expectThrowMessage<InputError>([&] { read(good + "\n" + c.line); }, c.says);
    }
}

} // namespace
} // namespace kelvora
