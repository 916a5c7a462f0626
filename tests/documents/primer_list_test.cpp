/*
 * Tests the primer list document: the XML-like text helpers, ID and UID numbering, row edits, and
 * the save/load cycle with its version rules, truncated records, old-file sorting and quality
 * recomputation. The header and primerLine helpers build file text by hand, while sampleList
 * builds a three-row list that is saved with SavePrimerList or PrimerListText. That text is read
 * back with LoadPrimerList, and the test compares cells, indexes, status and flags. Primer rows in
 * PrimerArray are addressed from 1, so count() rows sit at indexes 1..count().
 */
#include "documents/primer_list.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/quality.h"
#include "documents/xml_text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace kelvora {
namespace {

// The default parameter text is the one a save with default QualityParameters writes, as the
// round-trip test checks at the end.
std::string header(std::string_view version, std::string_view parameters = "40/60/50/68") {
    return "// Kelvora Primer list created with Kelvora <version> " + std::string(version) +
           "</version><parameters>" + std::string(parameters) + "</parameters>\n";
}

// Only UID, ID and sequence vary. The quality cells and the details are fixed, so the version and
// sorting tests can tell rows apart by ID alone.
std::string primerLine(std::string_view uid, std::string_view id, std::string_view seq) {
    return "<primer><UID>" + std::string(uid) + "</UID><Cat></Cat><ID>" + std::string(id) + "</ID><SEQ>" +
           std::string(seq) +
           "</SEQ><NAME>n</NAME><OWNER></OWNER><L>3</L><Q>50</Q><TM>40</TM><details>d</details></primer>\n";
}

// Row 0 gets a 26-base sequence, 8 lowercase plus 18 uppercase, which the recomputation test
// expects as its length. The other two rows carry the ambiguity codes R and Y, and the last row
// has no family.
PrimerList sampleList() {
    PrimerList list;
    // Owners are given out of case order, so the loaded index must keep the order UpdateIndex
    // produced.
    UpdateIndex(list.OwnerIndex, "Bob");
    UpdateIndex(list.OwnerIndex, "alice");
    list.FamillyColors.push_back({"255/0/0", "Cloning"});
    // This label holds angle brackets, checking that such text survives a save and load.
    list.FamillyColors.push_back({"0/128/255", "qPCR <human>"});
    for (int i = 0; i < 3; ++i) {
        const int row = NewPrimer(list);
        auto& r = list.PrimerArray[static_cast<std::size_t>(row)];
        r[kColSequence] = i == 0 ? "tcacccacGATCGATCGATCGATCGA" : "ACGTRYACGT";
        r[kColName] = "primer " + std::to_string(i);
        r[kColOwner] = i == 1 ? "Bob" : "alice";
        r[kColFamily] = i == 2 ? "" : std::to_string(i + 1);
        // The quality cells are filled with the default parameters, so loading under the same
        // defaults does not recompute them.
        UpdateQuality(r, StandardQuality(QualityParameters{}));
        // The comment mixes \n and \r\n. After a load only \n remains, as the round-trip test
        // checks.
        r[kColDetails] = WithComment(r[kColDetails], "first line\nsecond line\r\nthird");
    }
    return list;
}

TEST(XmlText, ElementsAndPositions) {
    const std::string text = "<a>1</a><ITEM>x</ITEM><item>y</Item><item></item>";
    // The tag is matched without regard to case: "A" finds "<a>". A missing tag gives an empty
    // string.
    EXPECT_EQ(parseXML("A", text), "1");
    EXPECT_EQ(parseXML("missing", text), "");
    int p = 0;
    EXPECT_EQ(parseXML("item", text, p), "x");
    // Worked example: "</ITEM>" starts at 0-based index 15, so its "<" is 1-based 16 and p ends at
    // 17. Then p-2 = 15 points at "</".
    EXPECT_EQ(text.substr(static_cast<std::size_t>(p - 2), 2),
              "</"); // p is 1-based, just after the "<" of the closing tag
    // The second search starts at p and takes "<item>y</Item>", whose closing tag differs in case.
    EXPECT_EQ(parseXML("item", text, p), "y");
    // An empty element also yields "", the same value a missing tag gives.
    EXPECT_EQ(parseXML("item", text, p), "");
    // The byte-exact form skips other letter cases, up to the first exact closing tag.
    EXPECT_EQ(parseXqFastStringXML("item", XqFastString(text)), "y</Item><item>");
    EXPECT_EQ(XMLentry("L", 21), "<L>21</L>");
    EXPECT_EQ(RGB2text({255, 0, 0}), "255/0/0");
    // Fields after the third are ignored.
    EXPECT_EQ(Text2RGB("12/200/7/99"), (RGBColor{12, 200, 7}));
    // This malformed text yields pure red, not an error.
    EXPECT_EQ(Text2RGB("300/x"), (RGBColor{255, 0, 0}));
}

// A fixed seed keeps the 3000 random trials repeatable. The small alphabet of case pairs and tag
// characters makes partial and case-differing matches frequent.
TEST(XmlText, CaseInsensitiveSearchMatchesAPlainScan) {
    auto naive = [](const std::string& hay, const std::string& needle, std::size_t from) {
        for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
            if (equalsNoCase(std::string_view(hay).substr(i, needle.size()), needle)) return i;
        return std::string::npos;
    };
    std::mt19937 rng(5);
    const std::string alphabet = "aAbB<>/1";
    for (int trial = 0; trial < 3000; ++trial) {
        // Haystacks are 0 to 39 characters long and needles 1 to 4, so some needles are longer
        // than their haystack.
        std::string hay(rng() % 40, ' '), needle(1 + rng() % 4, ' ');
        for (char& c : hay)
            c = alphabet[rng() % alphabet.size()];
        for (char& c : needle)
            c = alphabet[rng() % alphabet.size()];
        // The start may equal the haystack length, where both searches must report npos.
        const std::size_t from = hay.empty() ? 0 : rng() % (hay.size() + 1);
        ASSERT_EQ(findNoCase(hay, needle, from), naive(hay, needle, from))
            << hay << " / " << needle << " / " << from;
    }
}

TEST(XmlText, FormatBasePairNumber) {
    // Rounding to whole kb: 48502 gives 49 kb, and 999499 gives 999 kb. Larger counts take one
    // significant digit and an exponent: 12345678 is about 12346 kb, written 1E4 kb. The last case
    // expects an empty string.
    const std::pair<long long, const char*> cases[] = {
        {0, "0 bp"},         {999, "999 bp"},       {1000, "1 kb"},         {48502, "49 kb"},
        {999'499, "999 kb"}, {5'000'000, "5E3 kb"}, {12'345'678, "1E4 kb"}, {1'000'000'000, ""}};
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(FormatBasePairNumber(n), expected) << n;
}

TEST(PrimerIdentifiers, NextID) {
    struct Case {
        const char* last;
        long long lastUID;
        const char* next;
    };
    // The last run of digits is incremented, keeping its width and any suffix: P09x becomes P10x.
    // The run grows when it overflows: A99 becomes A100. For "primer" and "A1b2", the next ID is
    // LastUID + 1 padded to seven digits, so 41 gives 0000042.
    const Case cases[] = {{"Pr0000", 0, "Pr0001"},
                          {"Pr0009", 9, "Pr0010"},
                          {"Pr0999", 1, "Pr1000"},
                          {"P09x", 1, "P10x"},
                          {"P099", 1, "P100"},
                          {"P0999", 1, "P1000"},
                          {"A12b", 1, "A13b"},
                          {"A99", 1, "A100"},
                          {"primer", 41, "0000042"},
                          {"A1b2", 6, "0000007"},
                          {"7", 1, "8"}};
    for (const auto& c : cases) {
        PrimerList list;
        list.LastID = c.last;
        list.LastUID = c.lastUID;
        EXPECT_EQ(NextID(list), c.next) << c.last;
    }
}

TEST(PrimerIdentifiers, NewPrimerDuplicateIdsAndIndex) {
    PrimerList list;
    NewPrimer(list);
    const int second = NewPrimer(list);
    // UIDs are seven-digit counters, and IDs follow NextID from the default Pr0000 pattern.
    EXPECT_EQ(list.PrimerArray[2][kColUID], "0000002");
    EXPECT_EQ(list.PrimerArray[2][kColID], "Pr0002");
    list.PrimerArray[2][kColID] = "pr0001";
    // The duplicate check ignores case: "pr0001" clashes with "Pr0001". It returns true when it
    // changed the ID by adding the marker.
    EXPECT_TRUE(CheckEditedID(list, second));
    EXPECT_EQ(list.PrimerArray[2][kColID], "pr0001[duplicate ID!]");
    EXPECT_EQ(list.LastID, "pr0001[duplicate ID!]"); // the newest primer sets the naming
    EXPECT_EQ(PrimerArrayFindUID(list, "0000002"), 2);
    EXPECT_EQ(PrimerArrayFindUID(list, "0000009"), -1);
    // Removing row 1 shifts the later row down, so the UID lookup then finds it at row 1.
    PrimerArrayRemoveRow(list, 1);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(PrimerArrayFindUID(list, "0000002"), 1);

    // The index starts with one empty entry and stays sorted without regard to case. The later
    // "bob" is dropped because "Bob" is already present.
    std::vector<std::string> owners(1);
    for (const char* o : {"zoe", "Bob", "bob", "alice"})
        UpdateIndex(owners, o);
    EXPECT_EQ(owners, (std::vector<std::string>{"", "alice", "Bob", "zoe"}));
}

TEST(PrimerIdentifiers, CellEditsReachTheTableByUid) {
    PrimerList list;
    NewPrimer(list);
    NewPrimer(list);
    // The copy stands for a table view. Writing back must locate the row by its UID cell, not by
    // position.
    PrimerRecord view = list.PrimerArray[2]; // the view may show rows in another order
    view[kColSequence] = "ACGTACGT";
    view[kColLength] = "8";
    view[kColNote] = "40";
    view[kColTM] = "22";
    view[kColDetails] = "<GlobalNote>40</GlobalNote>";
    // A sequence edit carries the length, note, TM and details cells along, since afterwards the
    // whole row equals the view.
    EXPECT_TRUE(PrimerListCell2PrimerArray(list, view, kColSequence));
    EXPECT_EQ(list.PrimerArray[2], view);
    EXPECT_EQ(list.PrimerArray[1][kColSequence], "");
    // With a value argument, that value is put into the named column.
    EXPECT_TRUE(PrimerListCell2PrimerArray(list, view, kColName, "typed"));
    EXPECT_EQ(list.PrimerArray[2][kColName], "typed");
    view[kColUID] = "0000099";
    // An unknown UID changes nothing and returns false.
    EXPECT_FALSE(PrimerListCell2PrimerArray(list, view, kColName, "x"));
    ResetPrimerList(list);
    EXPECT_EQ(list.count(), 0);
    // A reset also restarts ID numbering.
    EXPECT_EQ(NextID(list), "Pr0001");
}

TEST(PrimerListFile, SaveAndLoadGiveTheSameList) {
    test::TempFolder folder;
    const PrimerList list = sampleList();
    // The .kpl extension is appended to a bare name, and the final path is returned.
    const std::string path = SavePrimerList(list, folder.file("primers"), QualityParameters{});
    EXPECT_EQ(path, folder.file("primers.kpl"));
    const std::string text = readWholeFile(path);
    // rfind(x, 0) == 0 checks that the text starts with the header, version 2.1.1.
    EXPECT_EQ(text.rfind(header("2.1.1"), 0), 0u) << text.substr(0, 120);
    EXPECT_NE(text.find("<details>"), std::string::npos);

    PrimerList loaded;
    const auto result = LoadPrimerList(text, "primers.kpl", QualityParameters{}, loaded);
    ASSERT_EQ(result.status, PrimerListLoadStatus::Loaded);
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(result.messages.empty());
    ASSERT_EQ(loaded.count(), 3);
    for (int row = 1; row <= 3; ++row)
        for (int col = 0; col < kPrimerColumnCount; ++col) {
            const auto& got =
                loaded.PrimerArray[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            // Only the columns from sequence to family come back from the file. Every other column
            // loads empty.
            if (col >= kColSequence && col <= kColFamily)
                EXPECT_EQ(got, list.PrimerArray[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)])
                    << row << "," << col;
            else
                EXPECT_EQ(got, "") << row << "," << col;
        }
    EXPECT_EQ(loaded.FamillyColors, list.FamillyColors);
    EXPECT_EQ(loaded.OwnerIndex, list.OwnerIndex);
    // LastUID and LastID are rebuilt from the loaded rows.
    EXPECT_EQ(loaded.LastUID, 3);
    EXPECT_EQ(loaded.LastID, "Pr0003");
    EXPECT_EQ(CommentOf(loaded.PrimerArray[1][kColDetails]), "first line\nsecond line\nthird");
    EXPECT_EQ(loaded.PrimerListQualityParameter, "40/60/50/68");

    // A name already ending in .kpl (any case) is kept.
    EXPECT_EQ(SavePrimerList(list, folder.file("Mine.KPL"), QualityParameters{}), folder.file("Mine.KPL"));
}

TEST(PrimerListFile, VersionRulesAndRefusals) {
    struct Case {
        std::string content;
        PrimerListLoadStatus status;
        int version;
    };
    // The version's three digits form one number: 2.1.1 gives 211. 1.4.9 is refused as old, and
    // 2.2.0 as too recent. Empty or unreadable text counts as old format with version 0.
    const Case cases[] = {
        {header("2.1.1") + primerLine("0000001", "A", "ACGT"), PrimerListLoadStatus::Loaded, 211},
        {header("1.4.9") + primerLine("0000001", "A", "ACGT"), PrimerListLoadStatus::OldFormat, 149},
        {"", PrimerListLoadStatus::OldFormat, 0},
        {"<version>abc</version>", PrimerListLoadStatus::OldFormat, 0},
        {header("2.2.0") + primerLine("0000001", "A", "ACGT"), PrimerListLoadStatus::TooRecent, 220},
    };
    for (const auto& c : cases) {
        // Loading into a filled list shows that a refusal leaves the open list as it was.
        PrimerList list = sampleList();
        const PrimerList before = list;
        const auto result = LoadPrimerList(c.content, "old.kpl", QualityParameters{}, list);
        EXPECT_EQ(result.status, c.status) << c.content;
        EXPECT_EQ(result.version, c.version);
        if (c.status != PrimerListLoadStatus::Loaded) {
            EXPECT_EQ(list.PrimerArray, before.PrimerArray);
            EXPECT_EQ(list.LastUID, before.LastUID);
            ASSERT_EQ(result.messages.size(), 1u);
        }
    }
    PrimerList list;
    const auto old = LoadPrimerList("", "old.kpl", QualityParameters{}, list);
    // The old-format message names the file that was given.
    EXPECT_EQ(old.messages[0].text,
              "Kelvora primer list format has changed ! You need to re-import the file old.kpl "
              "with the menu 'import a primer list'");
}

TEST(PrimerListFile, ARecordCutShortIsRefusedNamingIt) {
    // A file cut inside its last record (in a value, between two fields,
    // right after the record's opening tag) never loads as a list whose last
    // row is empty: it is refused, the record named, the open list kept.
    const std::string whole = PrimerListText(sampleList(), "40/60/50/68");
    const std::size_t last = whole.rfind("<primer>");
    // The four cuts fall inside the sequence value, just before the NAME field, just after
    // "<primer>" (8 characters), and within the record's closing tag.
    const std::size_t cuts[] = {whole.find("<SEQ>", last) + 7, whole.find("<NAME>", last), last + 8,
                                whole.size() - 3};
    for (const std::size_t cut : cuts) {
        PrimerList list = sampleList();
        // Dropping a row makes the open list differ from the saved one, so keeping it is actually
        // tested.
        list.PrimerArray.pop_back(); // something else is open
        const PrimerList before = list;
        const auto result = LoadPrimerList(whole.substr(0, cut), "cut.kpl", QualityParameters{}, list);
        EXPECT_EQ(result.status, PrimerListLoadStatus::Failed) << cut;
        ASSERT_EQ(result.messages.size(), 1u);
        const std::string& m = result.messages[0].text;
        // Records are counted from 1 in the message.
        EXPECT_EQ(m.rfind("The primer list cut.kpl is damaged: record 3", 0), 0u) << m;
        EXPECT_NE(m.find("cut short"), std::string::npos) << m;
        EXPECT_EQ(list.PrimerArray, before.PrimerArray);
    }
    // Its ID is named once the cut lies past it.
    PrimerList list;
    const auto named =
        LoadPrimerList(whole.substr(0, whole.find("<NAME>", last)), "cut.kpl", QualityParameters{}, list);
    EXPECT_NE(named.messages[0].text.find("record 3 (Pr0003)"), std::string::npos) << named.messages[0].text;
}

TEST(PrimerListFile, OldFilesAreSortedByUidAndMarkedChanged) {
    // A 1.6.1 file with UIDs in the order 10, 2, 7 and family ids 5 and 9.
    const std::string content = header("1.6.1") + "<OwnerIndex><item>x</item><item>y</item></OwnerIndex>\n" +
                                "<Familly><item><id>5</id><rgb>1/2/3</rgb><label>five</label></item>"
                                "<item><id>9</id><rgb>4/5/6</rgb><label>nine</label></item></Familly>\n" +
                                primerLine("0000010", "B", "CCCC") + primerLine("0000002", "A", "AAAA") +
                                primerLine("0000007", "C", "GGGG");
    PrimerList list;
    const auto result = LoadPrimerList(content, "l.kpl", QualityParameters{}, list);
    ASSERT_EQ(result.status, PrimerListLoadStatus::Loaded);
    EXPECT_TRUE(result.sortedByUID);
    EXPECT_TRUE(result.changed);
    ASSERT_EQ(list.count(), 3);
    // After sorting by UID, rows run A (2), C (7), B (10). LastUID is the largest UID, and LastID
    // comes from that last row.
    EXPECT_EQ(list.PrimerArray[1][kColID], "A");
    EXPECT_EQ(list.PrimerArray[3][kColID], "B");
    EXPECT_EQ(list.LastUID, 10);
    EXPECT_EQ(list.LastID, "B");
    // Families are numbered by their order, whatever their id elements say.
    ASSERT_EQ(list.FamillyColors.size(), 3u);
    EXPECT_EQ(list.FamillyColors[1], (FamilyRow{"1/2/3", "five"}));
    EXPECT_EQ(list.FamillyColors[2], (FamilyRow{"4/5/6", "nine"}));
    EXPECT_EQ(list.OwnerIndex, (std::vector<std::string>{"", "x", "y"}));

    // From 1.6.2 on the file order is kept.
    PrimerList kept;
    LoadPrimerList(header("1.6.2") + primerLine("0000010", "B", "C") + primerLine("0000002", "A", "A"),
                   "l.kpl", QualityParameters{}, kept);
    EXPECT_EQ(kept.PrimerArray[1][kColID], "B");
}

TEST(PrimerListFile, QualityIsRecomputedOnlyWhenParametersDiffer) {
    PrimerList source = sampleList();
    const std::string comment = CommentOf(source.PrimerArray[1][kColDetails]);
    // A stale note shows whether the loader overwrote the stored quality cells.
    source.PrimerArray[1][kColNote] = "stale";
    const std::string text = PrimerListText(source, "40/60/50/68");

    PrimerList same;
    auto result = LoadPrimerList(text, "l.kpl", QualityParameters{}, same);
    EXPECT_FALSE(result.qualityRecomputed);
    EXPECT_EQ(same.PrimerArray[1][kColNote], "stale"); // stored values are shown as they are

    QualityParameters narrow;
    narrow.TMmin = 60;
    narrow.TMmax = 62;
    PrimerList other;
    // Narrower TM bounds change the parameter string, so every row's quality is recomputed and the
    // list is marked changed.
    result = LoadPrimerList(text, "l.kpl", narrow, other);
    EXPECT_TRUE(result.qualityRecomputed);
    EXPECT_TRUE(result.changed);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].key, "Tmsgqualtyparmaschanged");
    // The TM bounds occupy the last two fields of the parameter string.
    EXPECT_EQ(other.PrimerListQualityParameter, "40/60/60/62");
    std::string tm;
    const std::string report = NewPrimerQuality(other.PrimerArray[1][kColSequence], tm, narrow);
    EXPECT_EQ(other.PrimerArray[1][kColNote], parseXML("GlobalNote", report));
    EXPECT_EQ(other.PrimerArray[1][kColTM], tm);
    EXPECT_EQ(other.PrimerArray[1][kColLength], "26");
    // Recomputation keeps the user comment inside the details.
    EXPECT_EQ(CommentOf(other.PrimerArray[1][kColDetails]), comment);

    // The comparison ignores letter case.
    PrimerList upper;
    int calls = 0;
    // This overload takes the parameter string and a recompute callback. "ABC" and "abc" compare
    // equal, so the callback is never called.
    LoadPrimerList(
        PrimerListText(source, "ABC"), "l.kpl", "abc",
        [&](const std::string&) {
            ++calls;
            return QualityCells{};
        },
        upper);
    EXPECT_EQ(calls, 0);
}

TEST(PrimerListFile, UnescapedValuesAndCounting) {
    // "<" and ">" are written as they are; a name holding "<primer>" makes
    // the count larger than the real records, giving empty trailing rows.
    PrimerList list;
    NewPrimer(list);
    list.PrimerArray[1][kColName] = "a<b>c";
    PrimerList loaded;
    // A null callback is passed because the stored and current strings are equal.
    ASSERT_EQ(LoadPrimerList(PrimerListText(list, "p"), "x", "p", nullptr, loaded).status,
              PrimerListLoadStatus::Loaded);
    EXPECT_EQ(loaded.PrimerArray[1][kColName], "a<b>c");
    list.PrimerArray[1][kColName] = "<primer>";
    ASSERT_EQ(LoadPrimerList(PrimerListText(list, "p"), "x", "p", nullptr, loaded).status,
              PrimerListLoadStatus::Loaded);
    // The name holding "<primer>" counts as an extra record, so row 2 is empty, with no UID.
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded.PrimerArray[2][kColUID], "");
}

TEST(PrimerListFile, FailedSaveKeepsTheOldFile) {
    test::TempFolder folder;
    // An empty path is refused with FileError.
    EXPECT_THROW(SavePrimerList(sampleList(), "", "p"), FileError);
    // The target name is taken by a folder: nothing is replaced.
    std::filesystem::create_directory(folder.file("busy.kpl"));
    EXPECT_THROW(SavePrimerList(sampleList(), folder.file("busy.kpl"), "p"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("busy.kpl")));
    // A missing parent folder is refused too.
    EXPECT_THROW(SavePrimerList(sampleList(), folder.file("no/such/folder/x.kpl"), "p"), FileError);
    // Only the busy.kpl folder remains, so failed saves leave no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
} // namespace kelvora
