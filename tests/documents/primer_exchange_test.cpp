/*
 * Tests importing primers from delimited text or primer.bed files into a PrimerList, and exporting
 * chosen rows and columns back to text. ImportPrimers takes the text, the column order, a header
 * flag, the target list, an optional quality function and a colour source for new families. It
 * appends rows, gives each a UID counted on from LastUID, and reports the separator it detected
 * along with the imported and skipped counts. Export writes the selected rows in the given order,
 * with the separator chosen from the file extension, and the tests check that an export imports
 * back and that a refused import leaves the list unchanged.
 */
#include "documents/primer_exchange.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/quality.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Colour source for families created during import, fixed so the new family's "10/20/30" colour
// can be checked.
RGBColor fixedColour() {
    return {10, 20, 30};
}

TEST(PrimerImport, TabFileWithDefaultColumns) {
    PrimerList list;
    list.LastUID = 41;
    // With the default columns, the sequence comes first and the ID second. "ACGTACGTu ACGTAC"
    // loses its blank and has u turned into t, "ggccNNxx" loses its trailing xx, and the blank
    // line is ignored. UIDs continue from 41 as 42 and 43, padded to seven digits.
    const auto result =
        ImportPrimers("ACGTACGTu ACGTAC\tP1\r\nggccNNxx\tP2\r\n\r\n", DefaultExchangeColumns(), false, list,
                      StandardQuality(QualityParameters{}), fixedColour);
    EXPECT_EQ(result.separator, '\t');
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.PrimerArray[1][kColSequence], "ACGTACGTtACGTAC");
    EXPECT_EQ(list.PrimerArray[1][kColID], "P1");
    EXPECT_EQ(list.PrimerArray[1][kColUID], "0000042");
    EXPECT_EQ(list.PrimerArray[2][kColSequence], "ggccNN");
    EXPECT_EQ(list.PrimerArray[2][kColUID], "0000043");
    EXPECT_EQ(list.LastUID, 43);
    // Quality cells are computed.
    std::string tm;
    // The expected quality cells come from the same NewPrimerQuality call, with an empty comment
    // tag appended to the details.
    const std::string report = NewPrimerQuality("ACGTACGTtACGTAC", tm, QualityParameters{});
    EXPECT_EQ(list.PrimerArray[1][kColDetails], report + "<COMMENT></COMMENT>");
    EXPECT_EQ(list.PrimerArray[1][kColLength], "15");
    EXPECT_EQ(list.PrimerArray[1][kColTM], tm);
}

TEST(PrimerImport, SemicolonsFamiliesOwnersAndComments) {
    PrimerList list;
    list.FamillyColors.push_back({"1/1/1", "Cloning"});
    const std::vector<int> columns = {kColID, kColSequence, kColOwner, kColFamily, kColDetails};
    const std::string text = "ID;Seq;Owner;Family;Comment\n"
                             "A1;ACGT;bob;qPCR;first\n"
                             "A2;GGCC;Alice;cloning;second\n"
                             "A3;TTTT;bob;qpcr;third;extra\n"
                             "A4;CCCC;alice;QPCR;fourth\n";
    // The header line is skipped, and the six-cell A3 line is refused for having more cells than
    // columns. Family labels match regardless of case: "cloning" joins family 1, and every qPCR
    // spelling shares one new family 2, labelled as first seen. "Alice" and "alice" give one
    // owner.
    const auto result = ImportPrimers(text, columns, true, list, nullptr, fixedColour);
    EXPECT_EQ(result.separator, ';');
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.skipped, 1);
    ASSERT_EQ(list.count(), 3);
    ASSERT_EQ(list.FamillyColors.size(), 3u); // one new family for all "qPCR" labels
    EXPECT_EQ(list.FamillyColors[2], (FamilyRow{"10/20/30", "qPCR"}));
    EXPECT_EQ(list.PrimerArray[1][kColFamily], "2");
    EXPECT_EQ(list.PrimerArray[2][kColFamily], "1");
    EXPECT_EQ(list.PrimerArray[3][kColFamily], "2");
    EXPECT_EQ(list.PrimerArray[1][kColDetails], "<COMMENT>first</COMMENT>");
    EXPECT_EQ(list.OwnerIndex, (std::vector<std::string>{"", "Alice", "bob"}));
}

TEST(PrimerImport, FamilyLabelLookup) {
    PrimerList list;
    list.FamillyColors.push_back({"1/1/1", "Cloning"});
    list.FamillyColors.push_back({"2/2/2", "qPCR"});
    // Lookup ignores case and returns the family's row, or −1 when no label matches.
    EXPECT_EQ(LabeColorYetUsed(list, "QPCR"), 2);
    EXPECT_EQ(LabeColorYetUsed(list, "cloning"), 1);
    EXPECT_EQ(LabeColorYetUsed(list, "Sequencing"), -1);
    EXPECT_EQ(LabeColorYetUsed(list, ""), 0); // the empty row 0 counts
}

TEST(PrimerImport, TagsInImportedFieldsCannotBreakTheListFile) {
    PrimerList list;
    const std::vector<int> columns = {kColSequence, kColID, kColName, kColOwner, kColFamily, kColDetails};
    // '<' is removed from every imported field, so "P<1" becomes "P1" and the closing tags lose
    // their '<'. The list then saves and reloads with both primers intact.
    ImportPrimers("ACGTACGTACGTAACG\tP<1\tTm<60</name><primer>\tme</owner>\tred</label>\tx</COMMENT>y\n"
                  "GGGCCCAAATTTGGCC\tP2\tplain\tyou\tblue\tok\n",
                  columns, false, list, QualityFunction(), fixedColour);
    ASSERT_EQ(list.count(), 2);
    const PrimerRecord& r = list.PrimerArray[1];
    EXPECT_EQ(r[kColID], "P1");
    EXPECT_EQ(r[kColName], "Tm60/name>primer>");
    EXPECT_EQ(r[kColOwner], "me/owner>");
    EXPECT_EQ(CommentOf(r[kColDetails]), "x/COMMENT>y");
    EXPECT_EQ(list.FamillyColors[1][1], "red/label>");
    // Saved and read back, the list keeps both primers and their fields.
    PrimerList back;
    const auto loaded =
        LoadPrimerList(PrimerListText(list, "40/60/50/68"), "x.kpl", std::string(), QualityFunction(), back);
    ASSERT_EQ(loaded.status, PrimerListLoadStatus::Loaded);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.PrimerArray[1][kColName], r[kColName]);
    EXPECT_EQ(back.PrimerArray[2][kColOwner], "you");
    EXPECT_EQ(back.FamillyColors[1][1], "red/label>");
}

TEST(PrimerImport, WrongColumnCountIsRefusedAndChangesNothing) {
    PrimerList list;
    NewPrimer(list);
    // A copy is kept to show that each refused import leaves the rows and LastUID exactly as they
    // were.
    const PrimerList before = list;
    // Lines whose cells do not fit the columns, empty text and a missing file each throw before
    // anything is added.
    EXPECT_THROW(
        ImportPrimers("a\tb\tc\nd\te\tf\n", DefaultExchangeColumns(), false, list, nullptr, fixedColour),
        InputError);
    EXPECT_THROW(ImportPrimers("", DefaultExchangeColumns(), false, list, nullptr, fixedColour), InputError);
    EXPECT_THROW(
        ImportPrimerFile("/no/such/file.txt", DefaultExchangeColumns(), false, list, nullptr, fixedColour),
        FileError);
    EXPECT_EQ(list.PrimerArray, before.PrimerArray);
    EXPECT_EQ(list.LastUID, before.LastUID);
}

// A comment whose text still holds raw line ends (a file edited elsewhere):
// each line end, CR LF included, becomes one "-".
TEST(PrimerExport, RawLineEndsInCommentsBecomeOneDash) {
    PrimerList list;
    NewPrimer(list);
    // \r\n, \r and \n each become one "-", while the %LF% marker becomes " - ".
    list.PrimerArray[1][kColDetails] = "<COMMENT>a\r\nb\rc\nd%LF%e</COMMENT>";
    EXPECT_EQ(ExportPrimersText(list, {1}, {kColDetails}, false, ';'), "a-b-c-d - e\n");
}

TEST(PrimerExport, SeparatorsHeadersCommentsAndFamilies) {
    test::TempFolder folder;
    PrimerList list;
    list.FamillyColors.push_back({"255/0/0", "Cloning"});
    for (const char* seq : {"ACGT", "GGCC"}) {
        const int row = NewPrimer(list);
        list.PrimerArray[static_cast<std::size_t>(row)][kColSequence] = seq;
    }
    list.PrimerArray[1][kColFamily] = "1";
    list.PrimerArray[1][kColDetails] = WithComment("<TM>50</TM>", "line one\nline two");
    const std::vector<int> columns = {kColID, kColSequence, kColFamily, kColDetails};
    // Rows are written in this order, 2 before 1.
    const std::vector<int> rows = {2, 1}; // display order

    // A .csv file uses ';' and a header of captions. The family index is replaced by its label,
    // and the comment's line break becomes " - ".
    ExportPrimers(folder.file("sel.csv"), list, rows, columns, true);
    EXPECT_EQ(readWholeFile(folder.file("sel.csv")), "Primer ID;Sequence;Familly/Category;Comments\n"
                                                     "Pr0002;GGCC;;\n"
                                                     "Pr0001;ACGT;Cloning;line one - line two\n");
    // A .xls file uses a tab, and without the header flag only the data lines are written.
    ExportPrimers(folder.file("sel.xls"), list, {1}, {kColSequence, kColID}, false);
    EXPECT_EQ(readWholeFile(folder.file("sel.xls")), "ACGT\tPr0001\n");
    EXPECT_EQ(ExportSeparatorFor("a.XLS"), '\t');
    EXPECT_EQ(ExportSeparatorFor("a.txt"), ';');
    EXPECT_THROW(ExportPrimers(folder.file("none/sel.csv"), list, rows, columns, true), FileError);

    // What was exported imports again.
    PrimerList back;
    ImportPrimers(readWholeFile(folder.file("sel.csv")), columns, true, back, nullptr, fixedColour);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.PrimerArray[2][kColSequence], "ACGT");
    EXPECT_EQ(CommentOf(back.PrimerArray[2][kColDetails]), "line one - line two");
    // The empty family cell of the first row creates no family, so only Cloning is added beside
    // row 0.
    ASSERT_EQ(back.FamillyColors.size(), 2u); // an empty family cell is no family
    EXPECT_EQ(back.FamillyColors[1][1], "Cloning");
    EXPECT_EQ(back.PrimerArray[1][kColFamily], "");
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// A primer.bed scheme imports its names as IDs and column 7 as sequences.
TEST(PrimerImport, PrimerBedSchemeGivesIdsAndSequences) {
    const test::TempFolder folder;
    const std::string path = folder.file("scheme.bed");
    writeFileAtomically(path, "chr1\t10\t30\tamp1_LEFT\t1\t+\tACGTACGTACGTACGTACGT\n"
                              "chr1\t200\t220\tamp1_RIGHT\t1\t-\tTTGCATTGCATTGCATTGCA\n");
    PrimerList list;
    // A .bed file goes through the primer.bed reader: the name column becomes the ID and column 7
    // the sequence.
    const auto result = ImportPrimerFile(path, DefaultExchangeColumns(), false, list, nullptr, fixedColour);
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.PrimerArray[1][kColID], "amp1_LEFT");
    EXPECT_EQ(list.PrimerArray[2][kColSequence], "TTGCATTGCATTGCATTGCA");
}

} // namespace
} // namespace kelvora
