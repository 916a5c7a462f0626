// The settings that outlive a run, and the preference file
// "Kelvora 2.1 preferences" in the user's configuration folder: one line of
// tag-delimited elements, read with parseXML (names without regard to case,
// first occurrence, a missing element selects the default).
#pragma once

#include "core/conditions.h"
#include "core/quality_parameters.h"
#include "matching/match_preset.h"
#include "matching/primer_match.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// A screen area or window frame in pixels.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct RecentFile {
    std::string path;        // resolved path
    std::string reference;   // file reference as stored
    std::string displayName; // file name, with " (in 'folder')" when two entries share it
};

struct CustomShortcut {
    std::string menuName, menuPath, key, mod1, mod2;
    bool operator==(const CustomShortcut&) const = default;
};

// Measures how long the target field takes to take in a pasted sequence,
// once per run. Ticks are 1/60 s.
class TimingStore {
  public:
    void init(std::map<std::string, std::string> entries); // replaces the entries and arms the store
    void start(std::string name, long long ticks);
    void stop(std::string_view info, long long ticks);
    void start(std::string name); // with the current tick count
    void stop(std::string_view info);

    const std::map<std::string, std::string>& entries() const { return entries_; }
    bool armed() const { return armed_; }
    bool changed() const { return changed_; }
    static long long nowTicks();

  private:
    std::map<std::string, std::string> entries_;
    bool armed_ = false;
    bool changed_ = false;
    std::string running_;
    long long startTicks_ = 0;
};

// The amplicon limit a first run starts with, in bases (as isPcr's default).
inline constexpr std::string_view kStandardAmpliconLimit = "4000";

struct Preferences {
    std::string DefaultPrimerListSaveInfo;                  // file reference, empty for none
    std::optional<std::string> DefaultPrimerListFolderItem; // resolved path
    std::vector<RecentFile> RecentPrimerList;               // most recent first, at most six
    std::vector<MATCH_preset> Pref_Presets;
    int Choosen_preset = 0;
    int Edited_preset = 0;
    bool HelpTagIsActive = false;
    int PrimerLengthMin = 19;
    int PrimerLengthMax = 24;
    int dTM = 3;
    int Qmin = 90;
    int PairNumber = 100;
    std::string PrimerListBoxColumnWidths = "18,18,144,60,144,80,32,32,32,0,0,0,0";
    ScreenRect MainWindowBounds{0, 0, 800, 600};
    int MainWindowSplitterHTop = 346;
    std::string RestrictionEnzymeSaveInfo; // file reference, empty for none
    std::map<std::string, double> UserFontSizes;
    TimingStore MyBenchmark;
    // Text fields, kept as typed.
    std::string EndPrimerDimerLength = "3";
    std::string GCmin = "40";
    std::string GCmax = "60";
    std::string TMmin = "50";
    std::string TMmax = "68";
    std::string DegAnalysisLimit = "256";
    bool WeakMatchOption = false;
    bool AutomaticInfoPanel = false;
    std::vector<CustomShortcut> CustomMenuShortCuts;
    // Address asked by the update check; empty for the program's own.
    std::string UpdateAddress;
    // What the main window's amplicon limit field starts with (as typed; empty
    // for no limit); the field's last text is kept here for the next start.
    std::string AmpliconLimitDefault = std::string(kStandardAmpliconLimit);
    // The most matches a virtual PCR run of the desktop program keeps before
    // it skips the remaining primers (as kelvora-cli pcr --max-matches); 0: no
    // cap, for a genome where the standard 100 is reached by the first primers.
    int MatchCap = MatchMaxNumber;
    // Sizes of the main window's panes, "name:a,b[,c]" items joined by ";"
    // (empty: sized by their content).
    std::string PaneSizes;
    // The user's own reaction-condition profiles (the built-in ones are not
    // stored), the name of the profile in force (empty: the first built-in
    // one), whether "Test for dimers" adds the dimers' free energies, and
    // whether the primer list shows the "Tm (profile)" column.
    std::vector<ReactionConditions> UserConditionProfiles;
    std::string ChosenConditionProfile;
    bool DimerTestFreeEnergies = false;
    bool ProfileTmColumn = false;

    bool changed = false; // must be written when the program quits
};

// Where the preferences live and what the screen offers.
struct PreferencesContext {
    std::string folder; // the user's configuration folder
    std::string home;   // base of file references
    ScreenRect screen;  // available area of the main screen
};

// "Kelvora 2.1 preferences".
std::string PreferenceFileName();
std::string PreferenceFilePath(const PreferencesContext& context);

// The defaults of every setting (no match preset, contextual help off), the
// window at the top left of the screen's available area.
Preferences DefaultPreferences(const ScreenRect& screen);
// The standard settings: the defaults with the three standard presets and
// contextual help on.
Preferences StandardPreferences(const ScreenRect& screen);
// Resets prefs to the standard settings, marks them changed and writes the
// preference file at once (throws FileError when it cannot be written).
void CreateStandardPref(Preferences& prefs, const PreferencesContext& context);

// The whole preference file text, elements in file order.
std::string PreferencesText(const Preferences& prefs);
// Writes the preference file through a temporary file; clears prefs.changed.
void SavePrefFile(Preferences& prefs, const PreferencesContext& context);

struct LoadPrefResult {
    Preferences prefs;
    bool createdStandard = false; // no file of this or an older version: standard settings written
    std::string importedFrom;     // older preference file copied, or empty
    bool newerVersion = false;    // written by a newer program: standard settings used, file kept
    int beeps = 0;                // recent lists skipped because their file is gone
    std::string error;            // message of a failure; what was read so far is kept
    // The match presets could not all be read (a cut, garbled or empty file):
    // the standard presets stand in for what was lost.
    bool presetsDamaged = false;
    // LoadPref's sentence for the user when presetsDamaged: the damaged file
    // was copied beside it ("<name>.damaged") and the repaired one written.
    std::string damage;
};

// Start-up: imports the newest older preference file when this version's is
// missing, creates the standard one when there is none, then reads it. When
// the folder cannot be read or written, the standard settings are used and
// error says why.
LoadPrefResult LoadPref(const PreferencesContext& context);
// Reads preference text into result.prefs (which starts from the defaults).
void ParsePreferences(std::string_view text, const PreferencesContext& context, LoadPrefResult& result);
// Copies the most recently modified "Kelvora ... preferences" file of the
// folder (other than this version's) to this version's name; returns its
// name, or "" when there is none.
std::string LoadOldPref(const PreferencesContext& context);

// Frame kept inside the available area: left and top no smaller than the
// area's, width and height no larger than the area's minus left or top.
ScreenRect ClampToScreen(ScreenRect bounds, const ScreenRect& screen);

// Largest degeneracy analysis limit the preferences accept: every variant of
// a degenerate primer is evaluated at each keystroke, so more would freeze
// the list.
inline constexpr long kMaxDegAnalysisLimit = 100000;

// Quality settings of the text fields (the degeneracy limit at most
// kMaxDegAnalysisLimit).
QualityParameters QualityParametersOf(const Preferences& prefs);
// GCmin/GCmax/TMmin/TMmax field texts joined by "/" (40/60/50/68 by default).
std::string QualityparametersAsString(const Preferences& prefs);
// The chosen match preset, or "Smart" when the list has none.
MATCH_preset ChosenPreset(const Preferences& prefs);

// Makes path the default primer list and marks the preferences changed.
void SetDefaultPrimerList(Preferences& prefs, const std::string& path, const std::string& home);
// True when path is the default primer list (native paths compared without
// regard to case).
bool IsDefaultPrimerList(const Preferences& prefs, const std::string& path);

// ---- Recent primer lists -----------------------------------------------------

inline constexpr std::size_t kRecentListCount = 6;
void AddRecentPrimerList(Preferences& prefs, const std::string& path, const std::string& home);
void RemoveRecentPrimerList(Preferences& prefs, const std::string& path, const std::string& home);
// Recomputes the display names (unique when two files share a name).
void TagDisplayNameOf(std::vector<RecentFile>& recent);
// The file of a recent list by its display name (a " [Default file]" mark is
// ignored); nothing when it is unknown or gone.
std::optional<std::string> RetrieveRecentPrimerListByCustomName(const Preferences& prefs,
                                                                std::string_view name);

// ---- Font sizes, menu shortcuts, numeric fields ---------------------------------

// Changes a font size by delta points (from defaultSize when absent) and marks
// the preferences changed; returns the new size.
double ChangeUserFontSize(Preferences& prefs, const std::string& key, double delta, double defaultSize);

// "Ctrl+" when mod1 is set, mod2 + "+" when set, then the key ("Ctrl+Shift+S").
std::string SetMenuShortCutString(std::string_view key, std::string_view mod1, std::string_view mod2);

struct MenuNode {
    std::string caption; // "-" for a separator
    std::string name;    // command name; empty for unnamed items
    std::string shortcut;
    std::vector<MenuNode> children;
};
struct MenuCommand {
    std::string path; // captions joined with " > "
    std::string name;
    std::string shortcut;
};
// Every command of the menu bar with its path, skipping separators and
// unnamed items.
std::vector<MenuCommand> GetMenuBarAsList1(const std::vector<MenuNode>& menuBar);
// Assigns shortcut to the command named menuName. Returns the refusal message
// when another command already uses it (nothing changes then), else nothing.
std::optional<std::string> SetMenuShortcut(std::vector<MenuCommand>& commands, const std::string& menuName,
                                           const std::string& shortcut);

enum class PresetField { SeedSize, SeedSlide, StrongCutOff, WeakCutOff, PrimingLength };
struct FieldRange {
    int min, max;
};
FieldRange PresetFieldRange(PresetField field);
// The value kept when the field loses the focus.
int ClampPresetField(PresetField field, long long value);
// "min : 3 - max : 18".
std::string PresetFieldHelpTag(PresetField field);

} // namespace kelvora
