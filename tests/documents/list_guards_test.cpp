/*
 * Checks guards around primer lists and preferences. These cover refusing binary files as text,
 * advancing LastID past imported IDs and resolving family colours. They also cover allowing a
 * palette load only when no family is set and validating preference fields. The last ones refuse
 * to overwrite a preference file from a newer version and move window bounds onto an existing
 * screen.
 */
#include "documents/list_guards.h"

#include "core/file_io.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(ListGuards, BinaryFileIsNotText) {
    EXPECT_TRUE(LooksLikeTextFile("ACGT\tPr1\n"));
    EXPECT_FALSE(LooksLikeTextFile(std::string_view("\xD0\xCF\x11\xE0\0\0", 6))); // OLE header of .xls
}

TEST(ListGuards, ImportedIDsAdvanceLastID) {
    PrimerList list;
    list.LastID = "Pr0012";
    // Only IDs in the Pr0000 style advance LastID; "name" and "X1Y2" are skipped, so the largest,
    // Pr0030, wins and the next ID is Pr0031 at the same width.
    for (const char* id : {"Pr0030", "Pr0007", "name", "X1Y2"}) {
        list.PrimerArray.emplace_back();
        list.PrimerArray.back()[kColID] = id;
    }
    AdvanceLastID(list, 1);
    EXPECT_EQ(list.LastID, "Pr0030");
    EXPECT_EQ(NextID(list), "Pr0031");
    list.LastID = "Pr0100";
    AdvanceLastID(list, 1); // nothing larger imported: kept
    EXPECT_EQ(list.LastID, "Pr0100");
}

TEST(ListGuards, FamilyColourOfUndefinedFamilyIsNone) {
    PrimerList list;
    list.FamillyColors.push_back({"255/0/0", "red"});
    // Family "1" maps to the first palette entry, whose "r/g/b" text is parsed; empty, zero,
    // negative, non-numeric or out-of-range cells give no colour.
    EXPECT_EQ(FamilyColourOf(list, "1"), (RGBColor{255, 0, 0}));
    for (const char* cell : {"", "0", "2", "17", "x", "-1"})
        EXPECT_FALSE(FamilyColourOf(list, cell)) << cell;
}

TEST(ListGuards, PaletteLoadOnlyWithoutFamilies) {
    PrimerList list;
    list.PrimerArray.emplace_back();
    EXPECT_TRUE(CanLoadPalette(list));
    list.PrimerArray.back()[kColFamily] = "1";
    EXPECT_FALSE(CanLoadPalette(list));
}

struct FieldCase {
    const char* label;
    const char* gcMin;
    const char* gcMax;
    const char* tmMin;
    const char* tmMax;
    const char* deg;
    const char* message; // "" when accepted
};
class PreferenceFieldsTest : public ::testing::TestWithParam<FieldCase> {};
TEST_P(PreferenceFieldsTest, Table) {
    const auto& c = GetParam();
    Preferences p;
    p.GCmin = c.gcMin;
    p.GCmax = c.gcMax;
    p.TMmin = c.tmMin;
    p.TMmax = c.tmMax;
    p.DegAnalysisLimit = c.deg;
    // value_or("") turns an accepted set into the empty message that the table expects for valid
    // rows.
    EXPECT_EQ(CheckPreferenceFields(p).value_or(""), c.message) << c.label;
}
INSTANTIATE_TEST_SUITE_P(
    Table, PreferenceFieldsTest,
    ::testing::Values(FieldCase{"defaults", "40", "60", "50", "68", "256", ""},
                      FieldCase{"equal bounds", "50", "50", "60", "60", "1", ""},
                      FieldCase{"gc min above max", "61", "60", "50", "68", "256",
                                "The GC minimum is above the GC maximum."},
                      FieldCase{"tm min above max", "40", "60", "70", "68", "256",
                                "The TM minimum is above the TM maximum."},
                      FieldCase{"degeneracy bound", "40", "60", "50", "68", "100001",
                                "Degeneracy analysis limit must be a whole number from 1 to 100000."},
                      FieldCase{"not a number", "4O", "60", "50", "68", "256",
                                "GC minimum must be a whole number from 0 to 100."}),
    [](const auto& info) {
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ListGuards, NewerPreferenceFileIsNeverOverwritten) {
    test::TempFolder folder;
    PreferencesContext context{folder.path(), folder.path(), {0, 0, 1400, 900}};
    const std::string path = PreferenceFilePath(context);
    // A file whose Version is 2.3.0 counts as newer than the running program, so the save must
    // return false and leave the file unchanged.
    const std::string newer = "<Version>2.3.0</Version><GCmin>45</GCmin>";
    folder.write(PreferenceFileName(), newer);
    Preferences prefs = StandardPreferences(context.screen);
    prefs.changed = true;
    EXPECT_FALSE(SavePrefFileUnlessNewer(prefs, context));
    EXPECT_EQ(readWholeFile(path), newer);

    folder.write(PreferenceFileName(), "<Version>2.1.0</Version>");
    EXPECT_TRUE(SavePrefFileUnlessNewer(prefs, context));
    // After the save, the file carries this program's version, which must not be newer than 2.1.1.
    EXPECT_FALSE(PreferenceFileIsNewer(path, "2.1.1"));
}

TEST(ListGuards, BoundsFromAMissingMonitorMoveOntoTheScreen) {
    const std::vector<ScreenRect> screens{{0, 0, 1400, 900}, {1400, 0, 1920, 1080}};
    // Bounds that start on a listed screen are kept; bounds off every screen move to the given
    // screen's origin, and oversized bounds shrink to its size, so 2000 by 1200 becomes 1400 by
    // 900.
    EXPECT_EQ(MoveOntoScreens({1500, 100, 800, 600}, screens),
              (ScreenRect{1500, 100, 800, 600})); // second monitor
    EXPECT_EQ(MoveOntoScreens({3600, 200, 800, 600}, {screens[0]}), (ScreenRect{0, 0, 800, 600}));
    EXPECT_EQ(MoveOntoScreens({-2000, -50, 2000, 1200}, {screens[0]}), (ScreenRect{0, 0, 1400, 900}));
}

} // namespace
} // namespace kelvora
