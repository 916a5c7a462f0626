/*
 * Tests reading of REBase text, where each enzyme is a record of seven tagged lines, <1> to <7>,
 * and an all-empty record ends the list. Also tests the tab-separated list that SaveREList writes
 * and OpenREList reads. Damaged REBase text keeps the enzymes read before the damage and sets the
 * corrupted-resource warning. A list file below version 1.8.2 or with another header is refused,
 * and OpenREList then gives the built-in catalogue with a warning. Supplier selection, the
 * start-up fallback and REcutFirstAt's first-offset search are covered too.
 */
#include "design/restriction_enzymes.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kelvora;

namespace {

// Two suppliers, one enzyme without a source, one with a degenerate site.
const char* kSmallRebase = "preamble line\n"
                           "REBASE codes for commercial sources of enzymes\n"
                           "\n"
                           "                B        Thermo Fisher Scientific\n"
                           "                Q        Molecular Biology Resources - CHIMERx\n"
                           "\n"
                           "<1>AatII\n<2>ZraI\n<3>GACGT^C\n<4>\n<5>BQ\n<6>ref\n<7>\n"
                           "<1>NoSource\n<2>\n<3>GGATCC\n<4>\n<5>\n<6>ref\n<7>\n"
                           "<1>BsaJI\n<2>\n<3>C^CNNGG\n<4>\n<5>Q\n<6>ref\n<7>\n"
                           "<1>\n<2>\n<3>\n<4>\n<5>\n<6>\n<7>\n";

// Puts a carriage return before each line feed, so the same text is parsed once with LF and once
// with CRLF endings.
std::string withCrLf(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace

// NoSource has an empty <5> line and is dropped, so the two enzymes kept are AatII and BsaJI in
// file order. Parsed enzymes start with UseIt set and InStock clear.
TEST(REBaseText, ReadsSuppliersAndSkipsEnzymesWithoutSource) {
    for (const std::string& text : {std::string(kSmallRebase), withCrLf(kSmallRebase)}) {
        const EnzymeCatalogue cat = ParseREBaseText(text);
        EXPECT_TRUE(cat.warning.empty());
        ASSERT_EQ(cat.RestrictionEnzymesSuppliers.size(), 2u);
        EXPECT_EQ(cat.RestrictionEnzymesSuppliers[0],
                  (std::pair<std::string, std::string>{"B", "Thermo Fisher Scientific"}));
        // The name is what the word-and-blank pattern matches, trailing blank included.
        EXPECT_EQ(cat.RestrictionEnzymesSuppliers[1].second, "Molecular Biology Resources ");
        ASSERT_EQ(cat.REArray.size(), 2u);
        EXPECT_EQ(cat.REArray[0].Name, "AatII");
        EXPECT_EQ(cat.REArray[0].Isoschizomers, "ZraI");
        EXPECT_EQ(cat.REArray[0].recognition_sequence, "GACGT^C");
        EXPECT_EQ(cat.REArray[0].supplierCodes(), "BQ");
        EXPECT_TRUE(cat.REArray[0].UseIt);
        EXPECT_FALSE(cat.REArray[0].InStock);
        EXPECT_EQ(cat.REArray[1].Name, "BsaJI");
    }
}

TEST(REBaseText, DamagedTextKeepsWhatWasReadAndWarns) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t enzymes;
    };
    const std::string full(kSmallRebase);
    // The record cut 20 characters after <1>BsaJI ends inside its site line, so only AatII is
    // kept. Replacing <5>Q touches only BsaJI, because AatII's line reads BQ, and the unknown code
    // Z drops BsaJI. Removing the terminating record and the line feed before it keeps both
    // enzymes but still warns.
    const Case cases[] = {
        {"no supplier header", "<1>AatII\n<2>\n<3>GACGTC\n<4>\n<5>B\n<6>\n<7>\n", 0},
        {"record runs past the end", full.substr(0, full.find("<1>BsaJI") + 20), 1},
        {"unknown supplier code",
         [&] {
             std::string t = full;
             t.replace(t.find("<5>Q\n"), 5, "<5>Z\n");
             return t;
         }(),
         1},
        {"no terminating record", full.substr(0, full.find("<1>\n<2>\n") - 1), 2},
    };
    for (const auto& c : cases) {
        const EnzymeCatalogue cat = ParseREBaseText(c.text);
        EXPECT_EQ(cat.warning, kCorruptedResourceMessage) << c.name;
        EXPECT_EQ(cat.REArray.size(), c.enzymes) << c.name;
    }
}

// The built-in catalogue must equal a parse of the shipped REBase file. Since enzymes without a
// source are skipped, every enzyme in it has suppliers.
TEST(REBaseText, BuiltInResourceIsTheShippedFile) {
    const EnzymeCatalogue builtIn = BuiltInCatalogue();
    EXPECT_TRUE(builtIn.warning.empty());
    EXPECT_GT(builtIn.REArray.size(), 500u);
    EXPECT_EQ(builtIn.RestrictionEnzymesSuppliers.size(), 15u);
    const EnzymeCatalogue fromFile = LoadREBaseFile(testdata::sourcePath("design/resources/REBase_MAIN.txt"));
    EXPECT_EQ(fromFile.REArray, builtIn.REArray);
    EXPECT_EQ(builtIn.REArray.front().Name, "AanI");
    for (const auto& e : builtIn.REArray)
        EXPECT_FALSE(e.Suppliers.empty()) << e.Name;
}

// Each test gets its own temporary folder for the list files it writes.
class REListFile : public ::testing::Test {
  protected:
    test::TempFolder dir;
};

// The checked text shows the header lines before #Name, each supplier written as code=name; with
// its trailing blank kept. Each enzyme row holds name, isoschizomers, site and supplier codes,
// then InStock, UseIt and dCAPSvalidated written as True or False.
TEST_F(REListFile, SaveAndReopenKeepsFlagsAndSuppliers) {
    EnzymeCatalogue cat = ParseREBaseText(kSmallRebase);
    cat.REArray[0].InStock = true;
    cat.REArray[1].UseIt = false;
    cat.REArray[1].dCAPSvalidated = true;
    const std::string path = dir.file("mine.krl");
    SaveREList(path, cat, "2.1.1");
    const EnzymeCatalogue back = OpenREList(path);
    EXPECT_TRUE(back.warning.empty());
    EXPECT_EQ(back.RestrictionEnzymesSuppliers, cat.RestrictionEnzymesSuppliers);
    EXPECT_EQ(back.REArray, cat.REArray);
    // The same list saved by an editor with a UTF-8 byte order mark.
    const std::string marked = dir.file("marked.krl");
    writeFileAtomically(marked, "\xEF\xBB\xBF" + readWholeFile(path));
    const EnzymeCatalogue fromMarked = OpenREList(marked);
    EXPECT_TRUE(fromMarked.warning.empty()) << fromMarked.warning;
    EXPECT_EQ(fromMarked.REArray, cat.REArray);

    const std::string text = REListText(cat, "2.1.1");
    EXPECT_EQ(text.substr(0, text.find("#Name")),
              "#Kelvora Restriction Enzymes list\n#Version: 2.1.1\n"
              "#Suppliers:B=Thermo Fisher Scientific;Q=Molecular Biology Resources ;\n");
    EXPECT_NE(text.find("\nAatII\tZraI\tGACGT^C\tBQ\tTrue\tTrue\tFalse"), std::string::npos);
    EXPECT_NE(text.find("\nBsaJI\t\tC^CNNGG\tQ\tFalse\tFalse\tTrue"), std::string::npos);
}

TEST_F(REListFile, VersionBelow182IsRefusedAndTheBuiltInListIsUsed) {
    const EnzymeCatalogue small = ParseREBaseText(kSmallRebase);
    struct Case {
        const char* version;
        bool accepted;
    };
    for (const Case c : {Case{"1.8.1", false}, Case{"1.8.2", true}, Case{"2.1.1", true}, Case{"", false}}) {
        std::string text = REListText(small, c.version);
        EnzymeCatalogue out;
        EXPECT_EQ(ReadREListText(text, out), c.accepted) << c.version;
        const std::string path = dir.file("old list.krl");
        { std::ofstream(path, std::ios::binary) << text; }
        const EnzymeCatalogue opened = OpenREList(path);
        if (c.accepted) {
            EXPECT_EQ(opened.REArray.size(), 2u);
        } else {
            EXPECT_EQ(opened.REArray.size(), BuiltInCatalogue().REArray.size());
            // The warning names the file by its name alone, without the folder path.
            EXPECT_EQ(opened.warning, REListUnsupportedMessage("old list.krl"));
        }
    }
    EXPECT_EQ(REListUnsupportedMessage("x.krl"),
              "The restriction enzyme list file x.krl is not supported in this version of Kelvora. The "
              "default file "
              "will be loaded. All enzymes will be used in analysis until you change and save.");
    EnzymeCatalogue out;
    // A wrong first header line is refused even with an accepted version.
    EXPECT_FALSE(ReadREListText("#Some other file\n#Version: 2.1.1\n", out));
}

// The rows use CRLF endings and mixed-case flags: TRUE, false, true give InStock set, UseIt clear
// and dCAPSvalidated set. A code string holding a code absent from the #Suppliers line throws
// InputError instead of returning false.
TEST_F(REListFile, FlagsAreReadWithoutRegardToCaseAndUnknownSupplierIsBadInput) {
    EnzymeCatalogue out;
    ASSERT_TRUE(ReadREListText(
        "#Kelvora Restriction Enzymes list\r\n#Version: 2.0.0\r\n#Suppliers:N=NEB;\r\n#Name\r\n"
        "EcoRI\tx\tG^AATTC\tN\tTRUE\tfalse\ttrue\r\n",
        out));
    ASSERT_EQ(out.REArray.size(), 1u);
    EXPECT_TRUE(out.REArray[0].InStock);
    EXPECT_FALSE(out.REArray[0].UseIt);
    EXPECT_TRUE(out.REArray[0].dCAPSvalidated);
    EXPECT_EQ(out.REArray[0].Suppliers, (SupplierTable{{"N", "NEB"}}));
    EXPECT_THROW(
        ReadREListText("#Kelvora Restriction Enzymes list\n#Version: 2.0.0\n#Suppliers:N=NEB;\n#Name\n"
                       "EcoRI\tx\tG^AATTC\tNB\tTrue\tTrue\tTrue",
                       out),
        InputError);
}

// The supplier table keeps each code as the row wrote it, here b, yet selecting by B still reaches
// the enzyme.
TEST(REListFile2, SupplierCodesAreMatchedWithoutRegardToCase) {
    EnzymeCatalogue cat;
    ASSERT_TRUE(ReadREListText(
        "#Kelvora Restriction Enzymes list\n#Version: 2.0.0\n#Suppliers:B=Thermo;N=NEB;\n#Name\n"
        "EcoRI\t\tG^AATTC\tbN\tFalse\tTrue\tFalse",
        cat));
    ASSERT_EQ(cat.REArray.size(), 1u);
    EXPECT_EQ(cat.REArray[0].Suppliers, (SupplierTable{{"b", "Thermo"}, {"N", "NEB"}}));
    SelectBySupplier(cat, "B", false);
    EXPECT_FALSE(cat.REArray[0].UseIt);
}

TEST_F(REListFile, StartUpCatalogueFallsBackToTheBuiltInOne) {
    const std::size_t builtIn = BuiltInCatalogue().REArray.size();
    // An empty path and a missing file both give the built-in catalogue, while a saved list is
    // used as it stands.
    EXPECT_EQ(InitREbase("").REArray.size(), builtIn);
    EXPECT_EQ(InitREbase(dir.file("gone.krl")).REArray.size(), builtIn);
    const std::string path = dir.file("mine.krl");
    SaveREList(path, ParseREBaseText(kSmallRebase), "2.1.1");
    EXPECT_EQ(InitREbase(path).REArray.size(), 2u);
}

// The * selection switches every enzyme off. Selecting B then turns on AatII, whose codes are BQ,
// while BsaJI, supplied by Q alone, stays off.
TEST(REListFile2, SelectBySupplier) {
    EnzymeCatalogue cat = ParseREBaseText(kSmallRebase);
    SelectBySupplier(cat, "*", false);
    EXPECT_FALSE(cat.REArray[0].UseIt || cat.REArray[1].UseIt);
    SelectBySupplier(cat, "B", true);
    EXPECT_TRUE(cat.REArray[0].UseIt);
    EXPECT_FALSE(cat.REArray[1].UseIt);
}

// REcutFirstAt tries the site at each offset through a pairing table and gives the offset of the
// first match, with 0 for no match. A match at offset 0 therefore cannot be told apart from none.
TEST(REcutFirstAt, FirstOffsetThroughThePairingTable) {
    struct Case {
        const char* site;
        const char* sequence;
        int offset;
    };
    const Case cases[] = {
        {"GGNCC", "AAGGTCCA", 2},     // degenerate site letter
        {"ggncc", "aaggtcca", 2},     // case-blind
        {"GGNCC", "GGACCTTGGTCC", 0}, // only the match at offset 0 counts as none
        {"GAATTCAAAA", "GAATTC", 0},  // site longer than the sequence
        {"GAATTC", "TTGAATTCGAATTC", 2}, {"GAATTC", "TTTTTTTT", 0},
        {"GATC", "TTGATCAN", 2}, // N in the sequence after the first site is never compared
    };
    for (const auto& c : cases)
        EXPECT_EQ(REcutFirstAt(c.site, c.sequence), c.offset) << c.site << " " << c.sequence;
    // A sequence letter without an entry, met at the first comparison.
    EXPECT_EQ(REcutFirstAt("GATC", "NATCGATC"), 0);
    EXPECT_THROW(REcutFirstAtChecked("GATC", "NATCGATC"), InputError);
    EXPECT_THROW(REcutFirstAtChecked("G-TC", "GATCGATC"), InputError);
}
