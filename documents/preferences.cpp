/*
 * Keeps the settings that persist between runs. It builds them from defaults or standard values,
 * writes them as one string of tag-delimited elements, and reads that string back into a
 * Preferences value. LoadPref drives start-up: it copies the newest older preference file when
 * this version's is missing, writes the standard settings when none exists, parses the file
 * through ParsePreferences and readPresets, and, when presets were damaged, keeps a ".damaged"
 * copy before writing the repaired file. The helpers that edit a Preferences set prefs.changed
 * when they alter it, and SavePrefFile clears it once written. The timing store carries its LS
 * record through every load and adds one measurement per run.
 */
#include "documents/preferences.h"
#include "core/text.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/condition_profiles.h"
#include "documents/file_reference.h"
#include "documents/program_version.h"
#include "documents/xml_text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

// Whole finite values below 1e15 in magnitude print as plain integers, so 3.0 gives "3" rather
// than "3.000000". Any other value uses to_chars' shortest round-trip form, so 2.5 gives "2.5".
std::string numberText(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Drops the dots and reads the rest as one integer, so "2.1" becomes 21; versions are compared
// through these integers.
int versionNumber(std::string_view version) {
    std::string digits(version);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    return static_cast<int>(textIntValue(digits));
}

// Successive elements called name inside text.
template <typename F> void forEachElement(std::string_view name, std::string_view text, F f) {
    // parseXML advances p past each element it finds; an unchanged p means no further element,
    // which ends the loop.
    for (int p = 0;;) {
        const int before = p;
        const std::string value = parseXML(name, text, p);
        if (p == before) break;
        f(value);
    }
}

// Looks for the opening tag without regard to case, so an element that is present but empty still
// counts as present.
bool present(std::string_view name, std::string_view text) {
    return findNoCase(text, "<" + std::string(name) + ">") != std::string_view::npos;
}

// An empty or missing element gives the fallback, so a cleared text field is read back as its
// default.
std::string fieldOr(std::string_view name, std::string_view text, std::string_view fallback) {
    std::string value = parseXML(name, text);
    return value.empty() ? std::string(fallback) : value;
}

} // namespace

// ---- Timing store ------------------------------------------------------------

long long TimingStore::nowTicks() {
    using namespace std::chrono;
    // Converts steady_clock time to 1/60 s ticks, the unit every start/stop pair of TimingStore
    // works in.
    return duration_cast<duration<long long, std::ratio<1, 60>>>(steady_clock::now().time_since_epoch())
        .count();
}

void TimingStore::init(std::map<std::string, std::string> entries) {
    entries_ = std::move(entries);
    // Arming allows exactly one stop to record a measurement; stop disarms the store whatever was
    // running.
    armed_ = true;
}

void TimingStore::start(std::string name, long long ticks) {
    // Start neither checks nor changes armed_; it only remembers what is being timed and from
    // which tick.
    running_ = std::move(name);
    startTicks_ = ticks;
}

void TimingStore::start(std::string name) {
    start(std::move(name), nowTicks());
}
void TimingStore::stop(std::string_view info) {
    stop(info, nowTicks());
}

void TimingStore::stop(std::string_view info, long long ticks) {
    // Only the first stop after init can record, so at most one measurement is stored per run.
    if (!armed_) return;
    armed_ = false;
    // Only a "LoadSequence" timing feeds the LS record; the store is still disarmed when another
    // name was running.
    if (running_ != "LoadSequence") return;
    const double t = static_cast<double>(ticks - startTicks_);
    // The sequence length is the part of info before the first ';', read as a number.
    const double length = textValue(info.substr(0, info.find(';')));
    double old[5] = {0, 0, 0, 0, 0};
    // LS holds five ';'-separated values: sample count, mean length, longest length, mean ticks
    // and longest ticks. An empty LS leaves them all zero, so the first sample starts a new
    // record.
    const auto fields = splitOnNoCase(entries_["LS"], ";");
    if (!entries_["LS"].empty())
        for (std::size_t i = 0; i < 5 && i < fields.size(); ++i)
            old[i] = textValue(fields[i]);
    const double n = old[0];
    // Running means weight the old mean by its count. From "1;100;100;30;30" with length 200 and
    // 60 ticks, n is 1 and the new record is "2;150;200;45;60".
    entries_["LS"] = numberText(n + 1) + ";" + numberText((length + old[1] * n) / (n + 1)) + ";" +
                     numberText(std::max(old[2], length)) + ";" + numberText((t + old[3] * n) / (n + 1)) +
                     ";" + numberText(std::max(old[4], t));
    changed_ = true;
}

// ---- File --------------------------------------------------------------------

std::string PreferenceFileName() {
    return "Kelvora " + std::to_string(kProgramMajorVersion) + "." + std::to_string(kProgramMinorVersion) +
           " preferences";
}

std::string PreferenceFilePath(const PreferencesContext& context) {
    return (fs::path(context.folder) / PreferenceFileName()).string();
}

Preferences DefaultPreferences(const ScreenRect& screen) {
    Preferences prefs;
    // The window starts at the available area's top-left corner with an 800 x 600 frame.
    prefs.MainWindowBounds = {screen.left, screen.top, 800, 600};
    return prefs;
}

Preferences StandardPreferences(const ScreenRect& screen) {
    Preferences prefs = DefaultPreferences(screen);
    prefs.Pref_Presets = StandardPresets();
    prefs.HelpTagIsActive = true;
    // Arms the timing store with an empty LS record, so the first measured paste starts the
    // record.
    prefs.MyBenchmark.init({{"LS", ""}});
    return prefs;
}

void CreateStandardPref(Preferences& prefs, const PreferencesContext& context) {
    prefs = StandardPreferences(context.screen);
    prefs.changed = true;
    // Writes at once, so a file exists before LoadPref reads it back.
    SavePrefFile(prefs, context);
}

std::string PreferencesText(const Preferences& prefs) {
    std::string out;
    out += XMLentry("Version", kProgramVersion);
    if (!prefs.DefaultPrimerListSaveInfo.empty())
        out += XMLentry("PrimerFile", prefs.DefaultPrimerListSaveInfo);
    // Presets are written one <preset> element each; default_preset follows them inside the same
    // section, and readPresets reads it only when the closing tag is found.
    out += "<Match_presets>";
    for (const auto& p : prefs.Pref_Presets)
        out += "<preset>" + XMLentry("SeedSize", p.SeedSize) + XMLentry("SeedSlide", p.SeedSlide) +
               XMLentry("StrongCutOff", p.StrongCutOff) + XMLentry("WeakCutOff", p.WeakCutOff) +
               XMLentry("PrimingLength", p.PrimingLength) + XMLentry("preset_name", p.Name) +
               XMLentry("preset_comment", p.Comment) + "</preset>";
    out += XMLentry("default_preset", prefs.Choosen_preset);
    out += "</Match_presets>";
    out += XMLentry("EndPrimerDimerLength", prefs.EndPrimerDimerLength);
    out += XMLentry("GCmin", prefs.GCmin);
    out += XMLentry("GCmax", prefs.GCmax);
    out += XMLentry("TMmin", prefs.TMmin);
    out += XMLentry("TMmax", prefs.TMmax);
    out += XMLentry("DegAnalysisLimit", prefs.DegAnalysisLimit);
    out += XMLentry("WeakMatchOption", prefs.WeakMatchOption ? "true" : "false");
    // Recent list references are joined by <NextItem> into one element; ParsePreferences splits
    // them on the same marker.
    std::string recent;
    for (std::size_t i = 0; i < prefs.RecentPrimerList.size(); ++i) {
        if (i > 0) recent += "<NextItem>";
        recent += prefs.RecentPrimerList[i].reference;
    }
    out += XMLentry("RecentPrimerList", recent);
    out += XMLentry("HelpTag", prefs.HelpTagIsActive ? "1" : "0");
    out += XMLentry("PrimerLengthMin", prefs.PrimerLengthMin);
    out += XMLentry("PrimerLengthMax", prefs.PrimerLengthMax);
    out += XMLentry("dTM", prefs.dTM);
    out += XMLentry("Qmin", prefs.Qmin);
    out += XMLentry("PairNumber", prefs.PairNumber);
    const ScreenRect& b = prefs.MainWindowBounds;
    out += XMLentry("MainWindowBounds", std::to_string(b.left) + "," + std::to_string(b.top) + "," +
                                            std::to_string(b.width) + "," + std::to_string(b.height));
    out += XMLentry("MainWindowSplitterHTop", prefs.MainWindowSplitterHTop);
    out += XMLentry("PrimerListBoxColumnWidths", prefs.PrimerListBoxColumnWidths);
    // Every timing-store entry becomes an element named after its key, so LS is written as
    // <LS>...</LS> inside <bench>.
    out += "<bench>";
    for (const auto& [key, value] : prefs.MyBenchmark.entries())
        out += XMLentry(key, value);
    out += "</bench>";
    out += XMLentry("AutomaticInfoPanel", prefs.AutomaticInfoPanel ? "1" : "0");
    out += "<CustomMenuShortCuts>";
    for (const auto& s : prefs.CustomMenuShortCuts)
        out += "<menu>" + XMLentry("menu_name", s.menuName) + XMLentry("menu_path", s.menuPath) +
               "<menu_Key>" + s.key + "</menu_key>" + XMLentry("menu_Mod1", s.mod1) +
               XMLentry("menu_Mod2", s.mod2) + "</menu>";
    out += "</CustomMenuShortCuts>";
    if (!prefs.RestrictionEnzymeSaveInfo.empty()) out += XMLentry("REfile", prefs.RestrictionEnzymeSaveInfo);
    out += "<UserfontSizes>";
    for (const auto& [key, value] : prefs.UserFontSizes)
        out += XMLentry("element", key + ":" + numberText(value));
    out += "</UserfontSizes>";
    // Written only when the user chose another address than the program's.
    if (!prefs.UpdateAddress.empty()) out += XMLentry("UpdateAddress", prefs.UpdateAddress);
    // Written only when it is not the standard limit (an empty field is "no limit").
    if (prefs.AmpliconLimitDefault != kStandardAmpliconLimit)
        out += XMLentry("AmpliconLimitDefault", prefs.AmpliconLimitDefault);
    // The elements from here on are written only when set, so their absence on reading leaves the
    // defaults.
    if (!prefs.PaneSizes.empty()) out += XMLentry("PaneSizes", prefs.PaneSizes);
    // Written only when it is not the standard cap.
    if (prefs.MatchCap != MatchMaxNumber) out += XMLentry("MatchCap", std::to_string(prefs.MatchCap));
    // Written only when set, so that a file without them stays as it was.
    if (!prefs.UserConditionProfiles.empty())
        out += XMLentry("ConditionProfiles", ConditionProfilesText(prefs.UserConditionProfiles));
    if (!prefs.ChosenConditionProfile.empty())
        out += XMLentry("ChosenConditions", prefs.ChosenConditionProfile);
    if (prefs.DimerTestFreeEnergies) out += XMLentry("DimerTestDG", "1");
    if (prefs.ProfileTmColumn) out += XMLentry("ProfileTmColumn", "1");
    return out;
}

void SavePrefFile(Preferences& prefs, const PreferencesContext& context) {
    std::error_code ec;
    // Folder creation errors go to ec and are not reported here; a folder that still cannot be
    // written surfaces when the file is written.
    fs::create_directories(context.folder, ec);
    writeFileAtomically(PreferenceFilePath(context), PreferencesText(prefs));
    // Cleared only after the write has returned, so a throwing write leaves the preferences marked
    // for a later save.
    prefs.changed = false;
}

ScreenRect ClampToScreen(ScreenRect b, const ScreenRect& screen) {
    // Left and top are raised first, because the width and height limits are measured from the
    // raised values. With screen {0,0,1280,800} and bounds {-10,20,1500,900}, the result is
    // {0,20,1280,780}.
    b.left = std::max(b.left, screen.left);
    b.top = std::max(b.top, screen.top);
    b.width = std::min(b.width, screen.width - b.left);
    b.height = std::min(b.height, screen.height - b.top);
    return b;
}

namespace {

// The match presets of a preference file. Every complete preset with a name
// and a seed is kept; when the section is missing or cut, or a preset in it
// cannot be read, the standard presets whose names are missing are added,
// so that no start ever runs (and saves) without them, and the load is
// marked damaged.
void readPresets(std::string_view text, Preferences& prefs, LoadPrefResult& result) {
    // Presets are rebuilt from the file alone; any presets read before are discarded.
    prefs.Pref_Presets.clear();
    const std::size_t open = findNoCase(text, "<Match_presets>");
    const std::size_t close = findNoCase(text, "</Match_presets>");
    // A section counts as complete only when its closing tag comes after the opening one.
    const bool complete = open != std::string_view::npos && close != std::string_view::npos && close > open;
    std::string_view section;
    if (open != std::string_view::npos)
        section = text.substr(open + 15, complete ? close - open - 15 : std::string_view::npos);
    bool broken = !complete;
    int position = 0;
    for (;;) {
        const int before = position;
        const std::string p = parseXML("preset", section, position);
        // No further <preset> element has been found, which ends the loop.
        if (position == before) break;
        MATCH_preset preset;
        preset.Name = parseXML("preset_name", p);
        preset.Comment = parseXML("preset_comment", p);
        preset.SeedSize = static_cast<int>(textIntValue(parseXML("SeedSize", p)));
        preset.SeedSlide = static_cast<int>(textIntValue(parseXML("SeedSlide", p)));
        preset.StrongCutOff = static_cast<int>(textIntValue(parseXML("StrongCutOff", p)));
        preset.WeakCutOff = static_cast<int>(textIntValue(parseXML("WeakCutOff", p)));
        preset.PrimingLength = static_cast<int>(textIntValue(parseXML("PrimingLength", p)));
        // A preset without a name, or with a seed size of zero or less, is dropped and the load is
        // marked broken. The loop continues with the next preset.
        if (preset.Name.empty() || preset.SeedSize <= 0) {
            broken = true;
            continue;
        }
        prefs.Pref_Presets.push_back(std::move(preset));
    }
    // The chosen index is trusted only from a complete section; otherwise it falls back to the
    // first preset.
    prefs.Choosen_preset = complete ? static_cast<int>(textIntValue(parseXML("default_preset", section))) : 0;
    if (broken || prefs.Pref_Presets.empty()) {
        result.presetsDamaged = true;
        // Standard presets are added only under names not already read, so a surviving preset
        // keeps the user's values.
        for (const MATCH_preset& standard : StandardPresets())
            if (std::none_of(prefs.Pref_Presets.begin(), prefs.Pref_Presets.end(),
                             [&](const MATCH_preset& p) { return p.Name == standard.Name; }))
                prefs.Pref_Presets.push_back(standard);
    }
    // An out-of-range index, including one left by dropped presets, resets to the first preset so
    // indexing stays valid.
    if (prefs.Choosen_preset < 0 || prefs.Choosen_preset >= static_cast<int>(prefs.Pref_Presets.size()))
        prefs.Choosen_preset = 0;
    prefs.Edited_preset = prefs.Choosen_preset;
}

} // namespace

void ParsePreferences(std::string_view text, const PreferencesContext& context, LoadPrefResult& result) {
    Preferences& prefs = result.prefs;
    // Every setting starts from the defaults, so an element missing from the file keeps its
    // default value.
    prefs = DefaultPreferences(context.screen);
    // The timing store holds LS after any load, even from a damaged file.
    prefs.MyBenchmark.init({{"LS", parseXML("LS", parseXML("bench", text))}});
    try {
        prefs.DefaultPrimerListSaveInfo = parseXML("PrimerFile", text);
        prefs.DefaultPrimerListFolderItem =
            ResolveFileReference(prefs.DefaultPrimerListSaveInfo, context.home);

        for (const std::string& reference : splitOnNoCase(parseXML("RecentPrimerList", text), "<NextItem>")) {
            if (reference.empty()) continue;
            const auto path = ResolveFileReference(reference, context.home);
            // A reference that no longer resolves is skipped and counted in beeps, so the caller
            // can signal it.
            if (!path) {
                ++result.beeps;
                continue;
            }
            prefs.RecentPrimerList.push_back({*path, reference, {}});
        }
        // Display names are computed only after every entry is read, so entries sharing a file
        // name are told apart by folder.
        TagDisplayNameOf(prefs.RecentPrimerList);

        // Presets are read before the version check, which is why presetsDamaged is reset below
        // when the file is newer.
        readPresets(text, prefs, result);

        prefs.EndPrimerDimerLength = fieldOr("EndPrimerDimerLength", text, "3");
        prefs.GCmin = fieldOr("GCmin", text, "40");
        prefs.GCmax = fieldOr("GCmax", text, "60");
        prefs.TMmin = fieldOr("TMmin", text, "50");
        prefs.TMmax = fieldOr("TMmax", text, "68");
        prefs.DegAnalysisLimit = fieldOr("DegAnalysisLimit", text, "256");

        // Compared as integers with dots removed: "2.2" gives 22 against 21 for "2.1", which
        // counts as newer.
        if (versionNumber(parseXML("Version", text)) > versionNumber(kProgramVersion)) {
            // Not trusted; the file itself is left for the program that wrote it.
            result.newerVersion = true;
            // Cleared so that LoadPref neither writes a ".damaged" copy nor rewrites the newer
            // program's file.
            result.presetsDamaged = false;
            // LS is copied out first, because the reassignment below replaces the whole timing
            // store.
            const std::string ls = prefs.MyBenchmark.entries().at("LS");
            prefs = StandardPreferences(context.screen);
            prefs.MyBenchmark.init({{"LS", ls}});
            return;
        }

        if (present("HelpTag", text)) prefs.HelpTagIsActive = parseXML("HelpTag", text) == "1";
        // Integer fields change only when their tag is present; an absent tag keeps the default,
        // while a present but unreadable value becomes whatever textIntValue returns.
        auto readInt = [&](std::string_view name, int& into) {
            if (present(name, text)) into = static_cast<int>(textIntValue(parseXML(name, text)));
        };
        readInt("PrimerLengthMin", prefs.PrimerLengthMin);
        readInt("PrimerLengthMax", prefs.PrimerLengthMax);
        readInt("dTM", prefs.dTM);
        readInt("Qmin", prefs.Qmin);
        readInt("PairNumber", prefs.PairNumber);
        if (present("MainWindowBounds", text)) {
            const auto parts = splitOnNoCase(parseXML("MainWindowBounds", text), ",");
            // A bounds text with fewer than four comma-separated parts keeps the default frame.
            if (parts.size() >= 4)
                prefs.MainWindowBounds = {
                    static_cast<int>(textIntValue(parts[0])), static_cast<int>(textIntValue(parts[1])),
                    static_cast<int>(textIntValue(parts[2])), static_cast<int>(textIntValue(parts[3]))};
        }
        // Clamped whether or not the bounds came from the file, so the window always starts inside
        // the available area.
        prefs.MainWindowBounds = ClampToScreen(prefs.MainWindowBounds, context.screen);
        readInt("MainWindowSplitterHTop", prefs.MainWindowSplitterHTop);
        if (present("PrimerListBoxColumnWidths", text))
            prefs.PrimerListBoxColumnWidths = parseXML("PrimerListBoxColumnWidths", text);
        if (present("AutomaticInfoPanel", text))
            prefs.AutomaticInfoPanel = parseXML("AutomaticInfoPanel", text) == "1";

        // Each <menu> element becomes one shortcut; tag names are matched without regard to case,
        // so menu_Key is found whatever case the file uses.
        forEachElement("menu", parseXML("CustomMenuShortCuts", text), [&](const std::string& m) {
            prefs.CustomMenuShortCuts.push_back({parseXML("menu_name", m), parseXML("menu_path", m),
                                                 parseXML("menu_Key", m), parseXML("menu_Mod1", m),
                                                 parseXML("menu_Mod2", m)});
        });
        prefs.RestrictionEnzymeSaveInfo = parseXML("REfile", text);
        forEachElement("element", parseXML("UserFontSizes", text), [&](const std::string& e) {
            const std::size_t colon = e.find(':');
            // An element without a colon has no key and is skipped.
            if (colon == std::string::npos) return;
            prefs.UserFontSizes[e.substr(0, colon)] = textValue(e.substr(colon + 1));
        });
        prefs.UpdateAddress = parseXML("UpdateAddress", text);
        if (present("AmpliconLimitDefault", text))
            prefs.AmpliconLimitDefault = parseXML("AmpliconLimitDefault", text);
        prefs.PaneSizes = parseXML("PaneSizes", text);
        if (present("MatchCap", text)) {
            // A damaged value keeps the standard cap.
            const std::string cap = parseXML("MatchCap", text);
            // At most nine digits keeps the value below 1,000,000,000, which fits an int, so stoi
            // cannot overflow; signs and other characters are refused.
            if (!cap.empty() && cap.size() <= 9 &&
                std::all_of(cap.begin(), cap.end(), [](char c) { return c >= '0' && c <= '9'; }))
                prefs.MatchCap = std::stoi(cap);
        }
        prefs.UserConditionProfiles = ParseConditionProfiles(parseXML("ConditionProfiles", text));
        prefs.ChosenConditionProfile = parseXML("ChosenConditions", text);
        prefs.DimerTestFreeEnergies = parseXML("DimerTestDG", text) == "1";
        prefs.ProfileTmColumn = parseXML("ProfileTmColumn", text) == "1";
    } catch (const std::exception&) {
        // Settings read before the exception stay in result.prefs alongside the message.
        result.error =
            "Exception occurs into 'LoadPref' method of PrefWindow object - Please report to the developer.";
    }
}

std::string LoadOldPref(const PreferencesContext& context) {
    std::error_code ec;
    fs::path newest;
    fs::file_time_type newestTime{};
    // The error_code form yields no entries when the folder cannot be listed, so the function then
    // returns "".
    for (const auto& entry : fs::directory_iterator(context.folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only "Kelvora ... preferences" files are considered, matched without regard to case;
        // this version's own file is excluded.
        if (!startsWithNoCase(name, "Kelvora") || !endsWithNoCase(name, "preferences") ||
            name == PreferenceFileName())
            continue;
        if (!entry.is_regular_file(ec)) continue;
        const auto time = entry.last_write_time(ec);
        // The first candidate is always taken, then replaced only by a strictly newer modification
        // time.
        if (newest.empty() || time > newestTime) {
            newest = entry.path();
            newestTime = time;
        }
    }
    if (newest.empty()) return {};
    // The old file's content is copied unchanged under this version's name; parsing then applies
    // the usual defaults and repairs.
    writeFileAtomically(PreferenceFilePath(context), readWholeFile(newest.string()));
    return newest.filename().string();
}

LoadPrefResult LoadPref(const PreferencesContext& context) {
    LoadPrefResult result;
    const std::string path = PreferenceFilePath(context);
    std::error_code ec;
    try {
        // The existence test is repeated because the import may have created the file.
        if (!fs::exists(path, ec)) result.importedFrom = LoadOldPref(context);
        if (!fs::exists(path, ec)) {
            result.createdStandard = true;
            // The standard settings are written to disk and then read back through the same
            // parsing path as any other file.
            CreateStandardPref(result.prefs, context);
        }
        const std::string text = readTextFile(path);
        ParsePreferences(text, context, result);
        // The original text is written beside the file before the repaired settings overwrite it,
        // so nothing the user had is lost.
        if (result.presetsDamaged) {
            // The damaged file is kept beside for the user; the repaired
            // settings replace it at once, so the damage is told only once.
            const std::string copy = path + ".damaged";
            writeFileAtomically(copy, text);
            SavePrefFile(result.prefs, context);
            result.damage = "The preference file \"" + PreferenceFileName() +
                            "\" was damaged: the standard match presets replace those that could not be "
                            "read. The damaged file is kept as \"" +
                            fs::path(copy).filename().string() + "\".";
        }
    } catch (const FileError& e) {
        // An unreadable or unwritable preference folder: run with the
        // standard settings, still marked changed so that quitting tries again.
        result.prefs = StandardPreferences(context.screen);
        // Marked changed so that quitting tries to write the file again.
        result.prefs.changed = true;
        result.error = e.what();
    }
    return result;
}

QualityParameters QualityParametersOf(const Preferences& prefs) {
    QualityParameters q;
    // Converts the text fields with textIntValue, so GCmin "40" gives 40.
    q.GCmin = static_cast<int>(textIntValue(prefs.GCmin));
    q.GCmax = static_cast<int>(textIntValue(prefs.GCmax));
    q.TMmin = static_cast<int>(textIntValue(prefs.TMmin));
    q.TMmax = static_cast<int>(textIntValue(prefs.TMmax));
    // Bounded like the preferences window's field: a larger limit written
    // into the file would freeze the list at every keystroke.
    q.DegAnalysisLimit =
        static_cast<long>(std::min<long long>(textIntValue(prefs.DegAnalysisLimit), kMaxDegAnalysisLimit));
    return q;
}

std::string QualityparametersAsString(const Preferences& prefs) {
    return prefs.GCmin + "/" + prefs.GCmax + "/" + prefs.TMmin + "/" + prefs.TMmax;
}

MATCH_preset ChosenPreset(const Preferences& prefs) {
    // An invalid index falls back to the first standard preset rather than indexing out of range.
    if (prefs.Choosen_preset >= 0 && prefs.Choosen_preset < static_cast<int>(prefs.Pref_Presets.size()))
        return prefs.Pref_Presets[static_cast<std::size_t>(prefs.Choosen_preset)];
    return StandardPresets().front();
}

void SetDefaultPrimerList(Preferences& prefs, const std::string& path, const std::string& home) {
    // The stored reference is made relative to home, and the path is resolved back from that
    // reference, so the two always agree.
    prefs.DefaultPrimerListSaveInfo = MakeFileReference(path, home);
    prefs.DefaultPrimerListFolderItem = FileReferencePath(prefs.DefaultPrimerListSaveInfo, home);
    prefs.changed = true;
}

bool IsDefaultPrimerList(const Preferences& prefs, const std::string& path) {
    // False when no path was resolved. Otherwise both paths are made absolute and lexically
    // normalised before comparison, so "a/../b" and "b" match.
    return prefs.DefaultPrimerListFolderItem &&
           equalsNoCase(fs::absolute(*prefs.DefaultPrimerListFolderItem).lexically_normal().string(),
                        fs::absolute(path).lexically_normal().string());
}

// ---- Recent lists -------------------------------------------------------------

void TagDisplayNameOf(std::vector<RecentFile>& recent) {
    for (auto& entry : recent)
        entry.displayName = fs::path(entry.path).filename().string();
    // The plain file names are kept apart because displayName is rewritten inside the loop, and
    // comparisons must use the unsuffixed names.
    std::vector<std::string> plain;
    for (const auto& entry : recent)
        plain.push_back(entry.displayName);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        for (std::size_t j = 0; j < recent.size(); ++j) {
            // Each entry whose file name is shared takes a suffix from the first other entry with
            // that name.
            if (i == j || plain[i] != plain[j]) continue;
            // First folder, from the root, in which the two paths differ.
            const fs::path a = fs::path(recent[i].path).parent_path(),
                           b = fs::path(recent[j].path).parent_path();
            auto ia = a.begin(), ib = b.begin();
            while (ia != a.end() && ib != b.end() && *ia == *ib)
                ++ia, ++ib;
            // Walks the common leading folders; the suffix is the first folder where i's path
            // differs. For "/a/x/list.txt" and "/a/y/list.txt", it gives "list.txt (in 'x')" and
            // "list.txt (in 'y')". When i's folder is a prefix of the other, its last folder is
            // used.
            const std::string folder = ia != a.end() ? ia->string() : a.filename().string();
            recent[i].displayName = plain[i] + " (in '" + folder + "')";
            break;
        }
    }
}

void AddRecentPrimerList(Preferences& prefs, const std::string& path, const std::string& home) {
    const std::string reference = MakeFileReference(path, home);
    auto& recent = prefs.RecentPrimerList;
    // An existing entry with the same reference is removed first, so re-adding moves it to the
    // front instead of duplicating it.
    std::erase_if(recent, [&](const RecentFile& r) { return r.reference == reference; });
    recent.insert(recent.begin(), RecentFile{FileReferencePath(reference, home), reference, {}});
    // Only the six most recent entries are kept; the oldest fall off the end.
    if (recent.size() > kRecentListCount) recent.resize(kRecentListCount);
    TagDisplayNameOf(recent);
    prefs.changed = true;
}

void RemoveRecentPrimerList(Preferences& prefs, const std::string& path, const std::string& home) {
    const std::string reference = MakeFileReference(path, home);
    const auto before = prefs.RecentPrimerList.size();
    std::erase_if(prefs.RecentPrimerList, [&](const RecentFile& r) { return r.reference == reference; });
    // The preferences are marked changed only when an entry was actually removed.
    if (prefs.RecentPrimerList.size() != before) {
        TagDisplayNameOf(prefs.RecentPrimerList);
        prefs.changed = true;
    }
}

std::optional<std::string> RetrieveRecentPrimerListByCustomName(const Preferences& prefs,
                                                                std::string_view name) {
    static constexpr std::string_view kMark = " [Default file]";
    // The mark is stripped only as a suffix, so "list.txt [Default file]" is looked up as
    // "list.txt".
    if (name.size() >= kMark.size() && name.substr(name.size() - kMark.size()) == kMark)
        name = name.substr(0, name.size() - kMark.size());
    for (const auto& entry : prefs.RecentPrimerList) {
        if (entry.displayName != name) continue;
        std::error_code ec;
        // The first entry with a matching display name decides the result; when its file is gone,
        // nothing is returned without looking further.
        if (fs::exists(entry.path, ec)) return entry.path;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- Font sizes, shortcuts, numeric fields --------------------------------------

double ChangeUserFontSize(Preferences& prefs, const std::string& key, double delta, double defaultSize) {
    auto it = prefs.UserFontSizes.find(key);
    // The size never drops below 1 point: a default of 12 changed by -15 gives 1.
    const double size = std::max(1.0, (it == prefs.UserFontSizes.end() ? defaultSize : it->second) + delta);
    prefs.UserFontSizes[key] = size;
    prefs.changed = true;
    return size;
}

std::string SetMenuShortCutString(std::string_view key, std::string_view mod1, std::string_view mod2) {
    std::string out;
    // Any non-empty mod1 adds "Ctrl+", whatever its text, while mod2 contributes its own text. Key
    // "S", mod1 "x" and mod2 "Shift" give "Ctrl+Shift+S".
    if (!mod1.empty()) out += "Ctrl+";
    if (!mod2.empty()) {
        out += mod2;
        out += '+';
    }
    out += key;
    return out;
}

namespace {
void collectCommands(const std::vector<MenuNode>& items, const std::string& prefix,
                     std::vector<MenuCommand>& out) {
    for (const auto& item : items) {
        // A separator or an unnamed item is skipped along with any children it has.
        if (item.caption == "-" || item.name.empty()) continue;
        const std::string path = prefix.empty() ? item.caption : prefix + " > " + item.caption;
        // Only leaves become commands; an item with children adds its caption to the path and is
        // not listed itself.
        if (item.children.empty())
            out.push_back({path, item.name, item.shortcut});
        else
            collectCommands(item.children, path, out);
    }
}
} // namespace

std::vector<MenuCommand> GetMenuBarAsList1(const std::vector<MenuNode>& menuBar) {
    std::vector<MenuCommand> out;
    collectCommands(menuBar, "", out);
    return out;
}

std::optional<std::string> SetMenuShortcut(std::vector<MenuCommand>& commands, const std::string& menuName,
                                           const std::string& shortcut) {
    // An empty shortcut clears the command's shortcut without a conflict check. The same command
    // may keep its own shortcut, and the comparison ignores case.
    if (!shortcut.empty())
        for (const auto& c : commands)
            if (c.name != menuName && equalsNoCase(c.shortcut, shortcut))
                return "The " + shortcut + " shortcut is yet used by an other menu!";
    for (auto& c : commands)
        if (c.name == menuName) c.shortcut = shortcut;
    return std::nullopt;
}

FieldRange PresetFieldRange(PresetField field) {
    switch (field) {
    case PresetField::SeedSize:
        return {3, 18};
    case PresetField::SeedSlide:
        return {1, 15};
    case PresetField::StrongCutOff:
    case PresetField::WeakCutOff:
        return {1, 100};
    case PresetField::PrimingLength:
        return {10, 30};
    }
    // Reached only for a value outside the listed fields, giving an empty 0..0 range.
    return {0, 0};
}

int ClampPresetField(PresetField field, long long value) {
    const FieldRange r = PresetFieldRange(field);
    // Clamped as long long before narrowing, so a very large typed value cannot wrap: SeedSize 40
    // gives 18, and SeedSize 0 gives 3.
    return static_cast<int>(std::clamp<long long>(value, r.min, r.max));
}

std::string PresetFieldHelpTag(PresetField field) {
    const FieldRange r = PresetFieldRange(field);
    // For SeedSlide this gives "min : 1 - max : 15".
    return "min : " + std::to_string(r.min) + " - max : " + std::to_string(r.max);
}

} // namespace kelvora
