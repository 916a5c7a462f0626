/*
 * Exercises the preferences file: loading when the file is missing, damaged, older, newer or
 * unreadable; saving and reloading every setting; bounding of values read back; recent primer list
 * bookkeeping; the timing store; and the shortcut, font and preset-field helpers. Each file test
 * works in a PrefFolder, a temporary home whose config folder reaches LoadPref and SavePrefFile
 * through a PreferencesContext. Tests write raw text with writePrefs, call LoadPref, then check
 * the LoadPrefResult flags and what ended up on disk. LoadPref writes the file when it creates or
 * repairs it, and leaves it untouched when it comes from a newer version.
 */
#include "documents/preferences.h"

#include "core/file_io.h"
#include "documents/xml_text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace kelvora {
namespace {

namespace fs = std::filesystem;

// Fixture giving a temporary home, a config folder inside it, and a fixed screen rectangle that
// LoadPref keeps window bounds within.
struct PrefFolder {
    test::TempFolder home;
    PreferencesContext context;
    PrefFolder() {
        context.folder = home.file(".config/Kelvora");
        context.home = home.path();
        context.screen = {0, 25, 1280, 775};
        // The config folder must exist before writePrefs or SavePrefFile can put a file in it.
        fs::create_directories(context.folder);
    }
    // Writes text straight to the path LoadPref reads, so any content, even broken, can be fed to
    // it.
    void writePrefs(const std::string& text) const { writeFileAtomically(PreferenceFilePath(context), text); }
};

TEST(Preferences, FileNameAndOnlyAVersionGivesEveryDefault) {
    PrefFolder s;
    EXPECT_EQ(PreferenceFileName(), "Kelvora 2.1 preferences");
    // A file holding only a version is not treated as missing, so createdStandard is false. It has
    // no presets, though, so it is flagged damaged, and every other field takes its default,
    // including 800 by 600 window bounds.
    s.writePrefs("<Version>2.1.1</Version>");
    const LoadPrefResult r = LoadPref(s.context);
    EXPECT_FALSE(r.createdStandard);
    const Preferences& p = r.prefs;
    EXPECT_EQ(p.Pref_Presets, StandardPresets()); // no preset could be read
    EXPECT_TRUE(r.presetsDamaged);
    EXPECT_FALSE(p.HelpTagIsActive);
    EXPECT_EQ(p.MainWindowBounds, (ScreenRect{0, 25, 800, 600}));
    EXPECT_EQ(p.MainWindowSplitterHTop, 346);
    EXPECT_EQ(p.PrimerListBoxColumnWidths, "18,18,144,60,144,80,32,32,32,0,0,0,0");
    EXPECT_EQ(QualityparametersAsString(p), "40/60/50/68");
    EXPECT_EQ(p.EndPrimerDimerLength, "3");
    EXPECT_EQ(p.DegAnalysisLimit, "256");
    EXPECT_EQ((std::array{p.PrimerLengthMin, p.PrimerLengthMax, p.dTM, p.Qmin, p.PairNumber}),
              (std::array{19, 24, 3, 90, 100}));
    // The benchmark starts with an empty LS entry and armed, so the first paste gets timed (see
    // the TimingStore test).
    EXPECT_EQ(p.MyBenchmark.entries(), (std::map<std::string, std::string>{{"LS", ""}}));
    EXPECT_TRUE(p.MyBenchmark.armed());
    EXPECT_EQ(ChosenPreset(p).Name, "Smart");
    EXPECT_EQ(p.AmpliconLimitDefault, "4000");
    EXPECT_EQ(p.MatchCap, 100);
}

TEST(Preferences, DamagedFileKeepsTheMatchPresets) {
    // Cut inside a preset, garbage, empty: what can be read is kept, the
    // standard presets stand in for the rest, the damaged file is kept
    // beside, and the repaired file is written, so the next start reads it
    // whole and has nothing to tell.
    PrefFolder s;
    // Preset 0 gets a changed comment, a fourth preset "Own" is added, and index 3 is chosen. A
    // file cut inside "Own" can then show that the preset 0 comment survives while the choice
    // falls back.
    Preferences saved = StandardPreferences(s.context.screen);
    saved.Pref_Presets[0].Comment = "mine";
    MATCH_preset own = saved.Pref_Presets[1];
    own.Name = "Own";
    saved.Pref_Presets.push_back(own);
    saved.Choosen_preset = 3;
    SavePrefFile(saved, s.context);
    const std::string whole = readWholeFile(PreferenceFilePath(s.context));
    // Cuts the saved text just before the "Own" name, so the last preset is left unfinished.
    const std::string cut = whole.substr(0, whole.find("<preset_name>Own"));
    std::vector<std::string> standard;
    for (const MATCH_preset& p : StandardPresets())
        standard.push_back(p.Name);
    const struct {
        const char* label;
        std::string text;
        std::string firstComment;
    } cases[] = {
        {"cut inside the last preset", cut, "mine"},
        {"garbage", "\x01\x7f<<not <Match_presets><preset><SeedSize>x", StandardPresets()[0].Comment},
        {"empty", "", StandardPresets()[0].Comment},
    };
    for (const auto& c : cases) {
        s.writePrefs(c.text);
        const LoadPrefResult r = LoadPref(s.context);
        EXPECT_TRUE(r.presetsDamaged) << c.label;
        std::vector<std::string> names;
        for (const MATCH_preset& p : r.prefs.Pref_Presets)
            names.push_back(p.Name);
        EXPECT_EQ(names, standard) << c.label;
        EXPECT_EQ(r.prefs.Pref_Presets[0].Comment, c.firstComment) << c.label;
        // Only the standard presets remain, so the saved choice of index 3 no longer exists and 0
        // is used in every case.
        EXPECT_EQ(r.prefs.Choosen_preset, 0) << c.label;
        // The damage message quotes the name of the copy kept beside the file, and that copy holds
        // exactly the text that was loaded.
        EXPECT_NE(r.damage.find("\"Kelvora 2.1 preferences.damaged\""), std::string::npos) << r.damage;
        EXPECT_EQ(readWholeFile(PreferenceFilePath(s.context) + ".damaged"), c.text) << c.label;
        // A second load reads the repaired file with no damage and gets the same presets.
        const LoadPrefResult again = LoadPref(s.context);
        EXPECT_FALSE(again.presetsDamaged) << c.label;
        EXPECT_EQ(again.prefs.Pref_Presets, r.prefs.Pref_Presets) << c.label;
    }
}

TEST(Preferences, MatchCapIsWrittenOnlyWhenChangedAndADamagedOneKeepsTheStandard) {
    PrefFolder s;
    const PreferencesContext& context = s.context;
    Preferences p = DefaultPreferences(context.screen);
    SavePrefFile(p, context);
    std::string text = readWholeFile(PreferenceFilePath(context));
    EXPECT_EQ(text.find("MatchCap"), std::string::npos); // a standard file stays as it was
    // Each written value replaces 7 in a saved file. 5000 and 0 are kept, while a negative,
    // non-numeric, empty or too large value falls back to the standard 100.
    for (const auto& [written, read] :
         {std::pair{"5000", 5000}, {"0", 0}, {"-3", 100}, {"lots", 100}, {"", 100}, {"9999999999", 100}}) {
        // 7 differs from the standard, so SavePrefFile writes the element that the replace below
        // looks for.
        p.MatchCap = 7;
        SavePrefFile(p, context);
        text = readWholeFile(PreferenceFilePath(context));
        const auto at = text.find("<MatchCap>7</MatchCap>");
        ASSERT_NE(at, std::string::npos);
        // 22 is the length of "<MatchCap>7</MatchCap>": 10 + 1 + 11 characters.
        text.replace(at, 22, std::string("<MatchCap>") + written + "</MatchCap>");
        s.writePrefs(text);
        EXPECT_EQ(LoadPref(context).prefs.MatchCap, read) << written;
    }
}

TEST(Preferences, DegeneracyLimitFromTheFileIsBounded) {
    // A limit written into the file by hand cannot make every keystroke
    // evaluate millions of variants; the text stays as it was written.
    for (const auto& [text, used] : {std::pair{"5000000", 100000L}, {"100000", 100000L}, {"1024", 1024L}}) {
        Preferences p = DefaultPreferences({0, 0, 800, 600});
        p.DegAnalysisLimit = text;
        EXPECT_EQ(QualityParametersOf(p).DegAnalysisLimit, used) << text;
    }
}

TEST(Preferences, MissingFileGivesTheStandardSettingsWrittenAtOnce) {
    PrefFolder s;
    const LoadPrefResult r = LoadPref(s.context);
    // With no file, LoadPref builds the standard settings and writes them at once, so the file
    // exists after the call.
    EXPECT_TRUE(r.createdStandard);
    EXPECT_TRUE(fs::exists(PreferenceFilePath(s.context)));
    EXPECT_EQ(r.prefs.Pref_Presets, StandardPresets());
    EXPECT_TRUE(r.prefs.HelpTagIsActive);
    const std::string text = readWholeFile(PreferenceFilePath(s.context));
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // the version followed by the first preset.
    EXPECT_EQ(text.rfind("<Version>2.1.1</Version><Match_presets><preset><SeedSize>6</SeedSize>", 0), 0u)
        << text;
    EXPECT_NE(text.find("<bench><LS></LS></bench>"), std::string::npos);
}

TEST(Preferences, EverySettingSurvivesSaveAndLoad) {
    PrefFolder s;
    Preferences p = StandardPreferences(s.context.screen);
    const std::string list = s.home.write("lists/primers.kpl", "x");
    const std::string enzymes = s.home.write("my enzymes.krl", "x");
    // The default list is stored relative to home; after loading, DefaultPrimerListFolderItem
    // holds the full path of the written file.
    p.DefaultPrimerListSaveInfo = "lists/primers.kpl";
    AddRecentPrimerList(p, list, s.context.home);
    // Markup characters and a semicolon in a preset comment must come back unchanged after the
    // round trip.
    p.Pref_Presets[1].Comment = "has <b> and ;";
    p.Choosen_preset = 2;
    p.HelpTagIsActive = false;
    p.PrimerLengthMin = 17;
    p.PairNumber = 12;
    p.MainWindowBounds = {10, 40, 1000, 700};
    p.MainWindowSplitterHTop = 200;
    p.PrimerListBoxColumnWidths = "1,2,3";
    p.RestrictionEnzymeSaveInfo = "my enzymes.krl";
    p.UserFontSizes = {{"Target", 13}, {"List", 10.5}};
    p.GCmin = "35";
    p.TMmax = "70";
    p.AutomaticInfoPanel = true;
    p.CustomMenuShortCuts = {{"SaveList", "File > Save", "S", "Ctrl", "Shift"}};
    p.MyBenchmark.init({{"LS", "1;100;100;2;2"}});
    p.AmpliconLimitDefault = ""; // "no limit" is kept as such
    p.PaneSizes = "ListSplitter:900,400;TargetSplitter:100,300,200";
    p.MatchCap = 0; // no cap
    SavePrefFile(p, s.context);
    const std::string text = readWholeFile(PreferenceFilePath(s.context));
    // Pins the exact element spelling written for a shortcut key.
    EXPECT_NE(text.find("<menu_Key>S</menu_key>"), std::string::npos);
    // Font sizes are written sorted by name, List before Target, and 10.5 keeps its decimal.
    EXPECT_NE(
        text.find("<UserfontSizes><element>List:10.5</element><element>Target:13</element></UserfontSizes>"),
        std::string::npos);

    const Preferences q = LoadPref(s.context).prefs;
    EXPECT_EQ(q.DefaultPrimerListFolderItem, list);
    ASSERT_EQ(q.RecentPrimerList.size(), 1u);
    EXPECT_EQ(q.RecentPrimerList[0].path, list);
    EXPECT_EQ(q.Pref_Presets, p.Pref_Presets);
    EXPECT_EQ(q.Choosen_preset, 2);
    EXPECT_EQ(ChosenPreset(q).Name, "Fast and furious");
    EXPECT_FALSE(q.HelpTagIsActive);
    EXPECT_EQ(q.PrimerLengthMin, 17);
    EXPECT_EQ(q.PairNumber, 12);
    EXPECT_EQ(q.MainWindowBounds, (ScreenRect{10, 40, 1000, 700}));
    EXPECT_EQ(q.MainWindowSplitterHTop, 200);
    EXPECT_EQ(q.PrimerListBoxColumnWidths, "1,2,3");
    EXPECT_EQ(q.RestrictionEnzymeSaveInfo, "my enzymes.krl");
    EXPECT_EQ(q.UserFontSizes, p.UserFontSizes);
    // The string reads GCmin/…/…/TMmax. The defaults give 40/60/50/68; setting GCmin 35 and TMmax
    // 70 gives 35/60/50/70.
    EXPECT_EQ(QualityparametersAsString(q), "35/60/50/70");
    EXPECT_EQ(QualityParametersOf(q).GCmin, 35);
    EXPECT_TRUE(q.AutomaticInfoPanel);
    EXPECT_EQ(q.CustomMenuShortCuts, p.CustomMenuShortCuts);
    EXPECT_EQ(q.MyBenchmark.entries().at("LS"), "1;100;100;2;2");
    EXPECT_EQ(q.AmpliconLimitDefault, "");
    EXPECT_EQ(q.PaneSizes, p.PaneSizes);
    EXPECT_EQ(q.MatchCap, 0);
    (void)enzymes;
}

TEST(Preferences, UnusableFolderGivesTheStandardSettings) {
    PrefFolder s;
    // A directory at the file's path makes reading fail. The error is reported, the standard
    // presets are used, and the settings are marked changed.
    fs::create_directory(PreferenceFilePath(s.context)); // the file name is taken by a folder
    const LoadPrefResult r = LoadPref(s.context);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.prefs.Pref_Presets, StandardPresets());
    EXPECT_TRUE(r.prefs.changed);
}

TEST(Preferences, OlderFilesAreImportedAndNewerOnesNotTrusted) {
    PrefFolder s;
    writeFileAtomically(s.context.folder + "/Kelvora 1.9 preferences",
                        "<Version>1.9.0</Version><Qmin>70</Qmin>");
    // The pause keeps the write times of the two older files apart. The 2.0 file, written later
    // and with the higher version, is the one imported, and notes.txt is ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFileAtomically(s.context.folder + "/Kelvora 2.0 preferences",
                        "<Version>2.0.3</Version><Qmin>80</Qmin>");
    writeFileAtomically(s.context.folder + "/notes.txt", "<Qmin>1</Qmin>");
    LoadPrefResult r = LoadPref(s.context);
    EXPECT_EQ(r.importedFrom, "Kelvora 2.0 preferences");
    EXPECT_FALSE(r.createdStandard);
    EXPECT_EQ(r.prefs.Qmin, 80);
    // Imported without presets: repaired at once (the standard presets added), Qmin kept.
    EXPECT_NE(readWholeFile(PreferenceFilePath(s.context)).find("<Qmin>80</Qmin>"), std::string::npos);

    // Version 2.1.7 is newer than the 2.1.1 this program writes.
    const std::string newer = "<Version>2.1.7</Version><Qmin>50</Qmin><bench><LS>3;1;1;1;1</LS></bench>";
    s.writePrefs(newer);
    r = LoadPref(s.context);
    // Nothing is taken from a newer file: Qmin stays at the default 90, the presets stay standard,
    // and the file is left as it was.
    EXPECT_TRUE(r.newerVersion);
    EXPECT_EQ(r.prefs.Qmin, 90);
    EXPECT_EQ(r.prefs.Pref_Presets, StandardPresets());
    EXPECT_EQ(readWholeFile(PreferenceFilePath(s.context)), newer); // left for the newer program
}

TEST(Preferences, WindowBoundsAreKeptOnScreen) {
    const ScreenRect screen{0, 25, 1280, 775};
    const std::pair<ScreenRect, ScreenRect> cases[] = {
        {{10, 40, 800, 600}, {10, 40, 800, 600}},
        {{-50, 0, 800, 600}, {0, 25, 800, 600}},
        {{100, 100, 2000, 2000}, {100, 100, 1180, 675}},
    };
    // Worked case: width 2000 at x 100 becomes 1180 = 1280 − 100, and height 2000 at y 100 becomes
    // 675 = 775 − 100. A negative x moves to 0, and a y above 25 moves to 25.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ClampToScreen(in, screen), out);
    PrefFolder s;
    s.writePrefs("<Version>2.1.1</Version><MainWindowBounds>-20,0,3000,500</MainWindowBounds>");
    // From the file, x −20 moves to 0, y 0 moves to 25, and width 3000 is cut to 1280, while
    // height 500 stays.
    EXPECT_EQ(LoadPref(s.context).prefs.MainWindowBounds, (ScreenRect{0, 25, 1280, 500}));
}

TEST(Preferences, RecentListsKeepSixUniqueNames) {
    PrefFolder s;
    Preferences p;
    std::vector<std::string> files;
    for (int i = 1; i <= 7; ++i)
        files.push_back(s.home.write("l" + std::to_string(i) + ".kpl", "x"));
    // Seven lists are added, newest first, and only six are kept, so l1 is dropped.
    for (const auto& f : files)
        AddRecentPrimerList(p, f, s.context.home);
    ASSERT_EQ(p.RecentPrimerList.size(), 6u);
    EXPECT_EQ(p.RecentPrimerList.front().displayName, "l7.kpl");
    EXPECT_EQ(p.RecentPrimerList.back().displayName, "l2.kpl"); // the oldest was dropped
    // Adding l4 again moves it to the front instead of adding a duplicate, so the count stays 6.
    AddRecentPrimerList(p, files[3], s.context.home);
    EXPECT_EQ(p.RecentPrimerList.size(), 6u);
    EXPECT_EQ(p.RecentPrimerList.front().displayName, "l4.kpl");
    EXPECT_EQ(p.RecentPrimerList[1].displayName, "l7.kpl");
    EXPECT_TRUE(p.changed);

    Preferences twins;
    const std::string a = s.home.write("labA/shared/primers.kpl", "a");
    const std::string b = s.home.write("labB/shared/primers.kpl", "b");
    AddRecentPrimerList(twins, a, s.context.home);
    AddRecentPrimerList(twins, b, s.context.home);
    // Two lists share a file name, so each display name adds the folder in which their paths
    // differ.
    EXPECT_EQ(twins.RecentPrimerList[0].displayName, "primers.kpl (in 'labB')");
    EXPECT_EQ(twins.RecentPrimerList[1].displayName, "primers.kpl (in 'labA')");
    // Lookup accepts a display name followed by " [Default file]" and maps it back to its path; an
    // unknown name gives nullopt.
    EXPECT_EQ(RetrieveRecentPrimerListByCustomName(twins, "primers.kpl (in 'labA') [Default file]"), a);
    EXPECT_EQ(RetrieveRecentPrimerListByCustomName(twins, "other.kpl"), std::nullopt);
    RemoveRecentPrimerList(twins, b, s.context.home);
    ASSERT_EQ(twins.RecentPrimerList.size(), 1u);
    // With its twin gone, the remaining entry is shown by its bare file name.
    EXPECT_EQ(twins.RecentPrimerList[0].displayName, "primers.kpl");

    Preferences withDefault;
    SetDefaultPrimerList(withDefault, a, s.context.home);
    // The default is stored relative to home. IsDefaultPrimerList still matches a full path whose
    // file name differs only in letter case.
    EXPECT_EQ(withDefault.DefaultPrimerListSaveInfo, "labA/shared/primers.kpl");
    EXPECT_TRUE(IsDefaultPrimerList(withDefault, s.context.home + "/labA/shared/PRIMERS.kpl"));
    EXPECT_FALSE(IsDefaultPrimerList(withDefault, b));

    // A reference whose file is gone is skipped with one beep.
    Preferences saved;
    // Saved newest first as l3, l2, l1. With l2's file removed, loading skips it with one beep,
    // leaving l3 then l1.
    for (const auto& f : {files[0], files[1], files[2]})
        AddRecentPrimerList(saved, f, s.context.home);
    SavePrefFile(saved, s.context);
    fs::remove(files[1]);
    const LoadPrefResult r = LoadPref(s.context);
    EXPECT_EQ(r.beeps, 1);
    ASSERT_EQ(r.prefs.RecentPrimerList.size(), 2u);
    EXPECT_EQ(r.prefs.RecentPrimerList[0].path, files[2]);
    EXPECT_EQ(r.prefs.RecentPrimerList[1].path, files[0]);
}

TEST(Preferences, TimingStoreMeasuresTheFirstPasteOnly) {
    TimingStore store;
    store.start("LoadSequence", 100);
    // Before init the store is not armed, so start and stop record nothing.
    store.stop("5000", 160);
    EXPECT_TRUE(store.entries().empty()); // not armed
    store.init({{"LS", ""}});
    store.start("LoadSequence", 100);
    // The entry is count;mean size;max size;mean ms;max ms. The size is read from the text before
    // ';' ("4000;x" gives 4000), and the time is 130 − 100 = 30.
    store.stop("4000;x", 130);
    EXPECT_EQ(store.entries().at("LS"), "1;4000;4000;30;30");
    EXPECT_TRUE(store.changed());
    store.start("LoadSequence", 0);
    store.stop("1", 10);
    EXPECT_EQ(store.entries().at("LS"), "1;4000;4000;30;30"); // disarmed after one measurement

    TimingStore next;
    next.init({{"LS", "1;4000;4000;30;30"}});
    next.start("LoadSequence", 0);
    next.stop("1000", 10);
    // A second measurement of 1000 in 10 ms averages with the stored one: (4000 + 1000) / 2 = 2500
    // and (30 + 10) / 2 = 20, while the maxima stay at 4000 and 30.
    EXPECT_EQ(next.entries().at("LS"), "2;2500;4000;20;30");

    TimingStore typed;
    typed.init({{"LS", ""}});
    // A stop without a start disarms the store and records nothing.
    typed.stop("12", 5); // a change that was not a paste disarms without measuring
    EXPECT_FALSE(typed.armed());
    EXPECT_FALSE(typed.changed());
}

TEST(Preferences, ShortcutsFontsAndNumericFields) {
    // The modifiers come first, in argument order, then the key; empty modifiers are left out.
    EXPECT_EQ(SetMenuShortCutString("S", "Ctrl", "Shift"), "Ctrl+Shift+S");
    EXPECT_EQ(SetMenuShortCutString("F5", "", ""), "F5");
    EXPECT_EQ(SetMenuShortCutString("K", "", "Alt"), "Alt+K");

    const std::vector<MenuNode> bar = {
        {"File",
         "FileMenu",
         "",
         {{"Save", "SaveList", "Ctrl+S", {}}, {"-", "", "", {}}, {"Open", "", "", {}}}},
        {"PCR", "PCRMenu", "", {{"Run PCR", "RunPCR", "Ctrl+R", {}}}}};
    // Separators ("-") and items without a command name are dropped, leaving two commands, each
    // with a "Menu > Item" path.
    auto commands = GetMenuBarAsList1(bar);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].path, "File > Save");
    EXPECT_EQ(commands[1].path, "PCR > Run PCR");
    // A shortcut already in use is refused with a message and the old one kept; a free shortcut is
    // set and nullopt returned.
    EXPECT_EQ(SetMenuShortcut(commands, "RunPCR", "Ctrl+S"),
              "The Ctrl+S shortcut is yet used by an other menu!");
    EXPECT_EQ(commands[1].shortcut, "Ctrl+R");
    EXPECT_EQ(SetMenuShortcut(commands, "RunPCR", "Ctrl+T"), std::nullopt);
    EXPECT_EQ(commands[1].shortcut, "Ctrl+T");

    Preferences p;
    // Starting from 12, a step of +1 gives 13 and −1 goes back to 12; both mark p changed.
    EXPECT_EQ(ChangeUserFontSize(p, "Target", 1, 12), 13);
    EXPECT_EQ(ChangeUserFontSize(p, "Target", -1, 12), 12);
    EXPECT_TRUE(p.changed);

    // Preset fields are clamped into range: SeedSize tops out at 18, matching its help tag, and
    // SeedSlide has a minimum of 1.
    EXPECT_EQ(ClampPresetField(PresetField::SeedSize, 25), 18);
    EXPECT_EQ(ClampPresetField(PresetField::SeedSlide, 0), 1);
    EXPECT_EQ(ClampPresetField(PresetField::PrimingLength, 22), 22);
    EXPECT_EQ(PresetFieldHelpTag(PresetField::SeedSize), "min : 3 - max : 18");
}

} // namespace
} // namespace kelvora
