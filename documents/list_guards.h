// Checks that keep the primer list and the preference file sound when the
// user imports, edits the palette or changes settings.
#pragma once

#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/xml_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// ---- Import ------------------------------------------------------------------

// False when the start of a file is not text: it holds a NUL byte (spreadsheet
// and archive formats such as real Excel files do).
bool LooksLikeTextFile(std::string_view head);

// After rows firstRow..N were imported with their own IDs: LastID becomes the
// imported ID with the largest number (its one run of digits) when that
// number is at least LastID's, so that the next new primer continues after
// the imported ones. IDs with no or several digit runs are left out.
void AdvanceLastID(PrimerList& list, int firstRow);

// ---- Colour families -----------------------------------------------------------

// The colour of a family cell (column 11), or nothing when the cell is empty
// or names a family that the list does not define (no swatch is drawn then).
std::optional<RGBColor> FamilyColourOf(const PrimerList& list, std::string_view familyCell);
// A palette may be loaded only while no primer has a family.
bool CanLoadPalette(const PrimerList& list);
// The family table (row 0 empty) of a ".kpl" text. Throws InputError with the
// load's own message when the file is refused.
std::vector<FamilyRow> ReadPalette(std::string_view kplText, std::string_view fileName);

// ---- Preferences -----------------------------------------------------------------

// The message refusing the typed fields (GC or TM minimum above its maximum,
// a field that is not a number, a limit out of range), or nothing when they
// are acceptable.
std::optional<std::string> CheckPreferenceFields(const Preferences& prefs);

// True when the preference file at path was written by a newer program.
bool PreferenceFileIsNewer(const std::string& path, std::string_view runningVersion);

// Writes the preference file unless the one on disk was written by a newer
// program (it is then left untouched for that program). Returns true when
// written.
bool SavePrefFileUnlessNewer(Preferences& prefs, const PreferencesContext& context);

// Window bounds restored from the file: when their top-left corner lies on
// none of the screens (a monitor that is gone), the window moves to the
// top-left of the first screen; then it is clamped to that screen.
ScreenRect MoveOntoScreens(ScreenRect bounds, const std::vector<ScreenRect>& screens);

} // namespace kelvora
