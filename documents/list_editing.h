// Rules of the primer list window that need no widget: which commands are
// enabled, the delete warning, the cleaning of typed sequence text and the
// guard on the tag-delimited stored fields.
#pragma once

#include <string>
#include <string_view>

namespace kelvora {

// Which control holds the keyboard focus.
enum class FocusControl { Other, ListBox, ListCell, TargetField, FilterBox, CommentField, InfoField };

struct WindowState {
    int rowCount = 0;    // rows shown by the list view
    int recordCount = 0; // records of the list
    int checkedCount = 0;
    int selectedCount = 0; // selected rows of the list view
    int lastFound = -1;    // view row of the last find hit, -1 when none
    bool targetLoaded = false;
    bool unsavedChanges = false;
    bool anyFamily = false; // one record has a family
    FocusControl focus = FocusControl::Other;
    int editedColumn = -1;     // list column of the edited cell
    bool focusHasText = false; // the focused text control is not empty
    bool focusHasSelection = false;
    bool focusReadOnly = false;
    bool undoAvailable = false;
};

struct MenuEnabling {
    bool undo = false, cut = false, copy = false, paste = false, pasteComplement = false, clear = false,
         selectAll = false, caseCommands = false;
    bool find = false, findNext = false;
    bool save = false, saveAs = false;
    bool checkAll = false, checkNonDeg = false, uncheckAll = false, checkFound = false;
    bool deleteChecked = false, deleteCheckedSingular = false, exportChecked = false;
    bool testDimers = false, runPCR = false, designPrimers = false;
    bool loadFamily = false, hardSort = false, multiSort = false;
    bool deleteSelected = false;
    // Always on: import, add a primer, open, print, export graphic view.
};

// EnableMenuItemsMethod as one function of the window's state.
MenuEnabling EnableMenuItems(const WindowState& state);

// TDeletePrimerCaution with its placeholders: \1\ "the " (one row) or
// "the <n> " (n rows), \2\ "" or "s", \3\ which ("checked" / "selected").
std::string DeletePrimerCaution(std::string_view text, int rows, std::string_view which);

// True for the letters the sequence cell accepts from the keyboard:
// A C G T M R W S Y K V H D B N I in either case.
bool IsSequenceKey(char32_t c);

// Typed sequence text cleaned as the cell keeps it (U -> T, only
// "ACGTMRWSYKVHDBNIacgtmrwsykvhdbn" kept), with the caret (0-based
// character offset) moved to stay after the same kept characters.
struct CleanedEdit {
    std::string text;
    int caret = 0;
};
CleanedEdit CleanTypedSequence(std::string_view text, int caret);

// Text for a stored field (ID, name, owner, comment, family label): "<"
// would break the tag-delimited file, so it is removed.
std::string StoredFieldText(std::string_view text);
// Line ends removed (paste into a list cell) or replaced by a blank (filter box).
std::string WithoutLineEnds(std::string_view text, std::string_view replacement);

} // namespace kelvora
