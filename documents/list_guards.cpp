/*
 * Guards around the primer list and the preference file: a NUL test for imported text, LastID
 * advancement after import, and family colour lookup and palette loading. It also validates typed
 * preference numbers, keeps a newer program's preference file from being overwritten, and clamps
 * restored window bounds onto the present screens. idNumber and parseInt are the shared digit
 * readers. The preference check parses every numeric field before comparing the minimums with the
 * maximums.
 */
#include "documents/list_guards.h"

#include "core/errors.h"
#include "documents/program_version.h"
#include "documents/update_check.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

namespace kelvora {

bool LooksLikeTextFile(std::string_view head) {
    // Only a NUL byte counts against the file; any other bytes pass as text.
    return head.find('\0') == std::string_view::npos;
}

namespace {
// The number of an ID's single digit run; nothing otherwise.
std::optional<long long> idNumber(std::string_view id) {
    std::size_t first = 0, last = 0;
    int runs = 0;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool digit = id[i] >= '0' && id[i] <= '9';
        // A run starts at a digit whose predecessor is not a digit, and first ends up at the start
        // of the last run. For example, "KV0042" gives 42, while "P12-3" has two runs and gives
        // nothing.
        if (digit && (i == 0 || !(id[i - 1] >= '0' && id[i - 1] <= '9'))) {
            ++runs;
            first = i;
        }
        if (digit) last = i + 1;
    }
    // Capping the run at 15 digits keeps the value below 10^15, well within long long, so
    // from_chars cannot overflow.
    if (runs != 1 || last - first > 15) return std::nullopt;
    long long v = 0;
    std::from_chars(id.data() + first, id.data() + last, v);
    return v;
}

std::optional<long long> parseInt(const std::string& text) {
    long long v = 0;
    const char* b = text.data();
    const char* e = text.data() + text.size();
    // Only spaces are trimmed. "  42 " gives 42, but "4 2" fails because parsing stops before the
    // end.
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    if (b == e) return std::nullopt;
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}
} // namespace

void AdvanceLastID(PrimerList& list, int firstRow) {
    std::optional<long long> best = idNumber(list.LastID);
    // Rows are 1-based, so row 0 is skipped even when firstRow is 0. The last row is count()
    // itself.
    for (int row = std::max(firstRow, 1); row <= list.count(); ++row) {
        const std::string& id = list.PrimerArray[static_cast<std::size_t>(row)][kColID];
        const auto n = idNumber(id);
        // With >=, ties go to the later row, and an equal number replaces LastID. For example,
        // LastID "P9" with imports "P12" and "Q12" gives "Q12".
        if (n && (!best || *n >= *best)) {
            best = n;
            list.LastID = id;
        }
    }
}

std::optional<RGBColor> FamilyColourOf(const PrimerList& list, std::string_view familyCell) {
    if (familyCell.empty()) return std::nullopt;
    long long n = 0;
    const auto r = std::from_chars(familyCell.data(), familyCell.data() + familyCell.size(), n);
    // The whole cell must be digits; "3a" or " 3" names no family.
    if (r.ec != std::errc() || r.ptr != familyCell.data() + familyCell.size()) return std::nullopt;
    // Row 0 of the table is empty, so valid families run from 1 to size() - 1.
    if (n < 1 || n >= static_cast<long long>(list.FamillyColors.size())) return std::nullopt;
    return Text2RGB(list.FamillyColors[static_cast<std::size_t>(n)][0]);
}

bool CanLoadPalette(const PrimerList& list) {
    for (int row = 1; row <= list.count(); ++row)
        if (!list.PrimerArray[static_cast<std::size_t>(row)][kColFamily].empty()) return false;
    return true;
}

std::vector<FamilyRow> ReadPalette(std::string_view kplText, std::string_view fileName) {
    PrimerList other;
    // The file is loaded into a scratch list, and only its family table is kept.
    const PrimerListLoadResult r = LoadPrimerList(kplText, fileName, std::string(), QualityFunction(), other);
    if (r.status != PrimerListLoadStatus::Loaded) {
        // A refusal that carries no message gets a generic one.
        std::string why = r.messages.empty() ? "The file is not a primer list." : r.messages.front().text;
        throw InputError(why);
    }
    return other.FamillyColors;
}

std::optional<std::string> CheckPreferenceFields(const Preferences& prefs) {
    struct Field {
        const char* name;
        const std::string* text;
        long long min, max;
    };
    // The min and max bounds are inclusive.
    const Field fields[] = {
        {"End primer-dimer length", &prefs.EndPrimerDimerLength, 1, 30},
        {"GC minimum", &prefs.GCmin, 0, 100},
        {"GC maximum", &prefs.GCmax, 0, 100},
        {"TM minimum", &prefs.TMmin, 0, 120},
        {"TM maximum", &prefs.TMmax, 0, 120},
        {"Degeneracy analysis limit", &prefs.DegAnalysisLimit, 1, kMaxDegAnalysisLimit},
    };
    for (const Field& f : fields) {
        const auto v = parseInt(*f.text);
        if (!v || *v < f.min || *v > f.max)
            return std::string(f.name) + " must be a whole number from " + std::to_string(f.min) + " to " +
                   std::to_string(f.max) + ".";
    }
    // The loop above returned for any field that does not parse, so both values exist here.
    if (*parseInt(prefs.GCmin) > *parseInt(prefs.GCmax))
        return std::string("The GC minimum is above the GC maximum.");
    if (*parseInt(prefs.TMmin) > *parseInt(prefs.TMmax))
        return std::string("The TM minimum is above the TM maximum.");
    return std::nullopt;
}

bool PreferenceFileIsNewer(const std::string& path, std::string_view runningVersion) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file counts as not newer, so saving goes ahead.
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto written = ParseVersion(parseXML("Version", text));
    const auto running = ParseVersion(runningVersion);
    // If either version fails to parse, the result is false. Only a strictly newer written version
    // blocks.
    return written && running && CompareVersions(*written, *running) > 0;
}

bool SavePrefFileUnlessNewer(Preferences& prefs, const PreferencesContext& context) {
    // The file on disk is compared with this build's kProgramVersion. If it is newer, nothing is
    // written and false is returned.
    if (PreferenceFileIsNewer(PreferenceFilePath(context), kProgramVersion)) return false;
    SavePrefFile(prefs, context);
    return true;
}

ScreenRect MoveOntoScreens(ScreenRect bounds, const std::vector<ScreenRect>& screens) {
    if (screens.empty()) return bounds;
    const ScreenRect* home = &screens.front();
    bool onScreen = false;
    // Only the top-left corner is tested, on half-open ranges, so a corner at s.left + s.width
    // lies off that screen.
    for (const ScreenRect& s : screens)
        if (bounds.left >= s.left && bounds.left < s.left + s.width && bounds.top >= s.top &&
            bounds.top < s.top + s.height) {
            home = &s;
            onScreen = true;
            break;
        }
    // A corner that lies on no screen moves to the first screen's top-left.
    if (!onScreen) {
        bounds.left = home->left;
        bounds.top = home->top;
    }
    // Kept within the screen it is on (whose left and top need not be 0).
    bounds.width = std::clamp(bounds.width, 1, home->left + home->width - bounds.left);
    // The lower bound 1 never exceeds the upper bound, because the corner lies on home. For
    // example, a screen at left 1920, width 1920, with the window at left 3000 and width 1500 caps
    // the width at 840.
    bounds.height = std::clamp(bounds.height, 1, home->top + home->height - bounds.top);
    return bounds;
}

} // namespace kelvora
