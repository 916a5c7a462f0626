// Object names of the main window's menus and menu actions. Other parts find
// an action with ctx.mainWindow->findChild<QAction*>(QLatin1String(kRunPCR))
// and connect to its triggered() signal; the main window keeps each action
// enabled or disabled by its rules (a disabled action also blocks its
// shortcut).
#pragma once

namespace kelvora::gui::menus {

// Menus (QMenu object names).
inline constexpr const char* kFileMenu = "FileMenu";
inline constexpr const char* kOpenMenu = "OpenMenu"; // "Open" submenu of File
inline constexpr const char* kEditMenu = "EditMenu";
inline constexpr const char* kPrimersMenu = "PrimersMenu";
inline constexpr const char* kPCRMenu = "PCRMenu";
inline constexpr const char* kExtraMenu = "ExtraMenu";
inline constexpr const char* kWindowMenu = "WindowMenu";
inline constexpr const char* kHelpMenu = "HelpMenu";

// File
inline constexpr const char* kNewPrimerList = "NewPrimerListMenu"; // Ctrl+N
inline constexpr const char* kOpenPrimerList = "OpenPrimerMenu";   // Ctrl+Shift+O
inline constexpr const char* kOpenTarget = "openTargetMenu";       // Ctrl+O (target panel connects)
inline constexpr const char* kSavePrimers = "FileSavePrimers";     // Ctrl+S
inline constexpr const char* kSaveAs = "MFileMSaveAs";             // Ctrl+Shift+S
inline constexpr const char* kSaveTarget = "SaveTargetSequence";   // target panel
inline constexpr const char* kImportPrimers = "ImportPrimerMenu";  // dialogs
inline constexpr const char* kExportGraphic = "ExportGraphicMenu"; // map
inline constexpr const char* kPageSetup = "PageSetupMenu";         // dialogs
inline constexpr const char* kPrint = "PrintMenu";                 // Ctrl+P, dialogs
inline constexpr const char* kPrintMap = "PrintMapMenu";           // map
inline constexpr const char* kQuit = "QuitMenu";                   // Ctrl+Q

// Edit
inline constexpr const char* kUndo = "MeditUndo";                      // Ctrl+Z
inline constexpr const char* kCut = "EditCutXq";                       // Ctrl+X
inline constexpr const char* kCopy = "EditCopy";                       // Ctrl+C
inline constexpr const char* kPaste = "EditPasteXq";                   // Ctrl+V
inline constexpr const char* kPasteComplement = "editPasteComplement"; // Ctrl+U
inline constexpr const char* kClear = "EditClearXq";
inline constexpr const char* kSelectAll = "EditSelectAllXq";   // Ctrl+A
inline constexpr const char* kFind = "EditChercher";           // Ctrl+F, dialogs
inline constexpr const char* kFindNext = "EditChercherEncore"; // Ctrl+G
inline constexpr const char* kLowerCase = "Meditlowercase";
inline constexpr const char* kUpperCase = "Medituppercase";
inline constexpr const char* kInvertCase = "MeditInvertCase";
inline constexpr const char* kPreferences = "PreferencesMenu"; // Ctrl+, dialogs

// Primers
inline constexpr const char* kAddPrimer = "AddPrimerMenu";     // Ctrl+L
inline constexpr const char* kCheckAll = "CheckAllMenu";       // Ctrl+Shift+A
inline constexpr const char* kCheckNonDeg = "CheckNonDegMenu"; // Ctrl+Left
inline constexpr const char* kUncheckAll = "UncheckAllMenu";
inline constexpr const char* kCheckFound = "CheckSelectedPrimers";
inline constexpr const char* kDeleteChecked = "DeleteCheckedPrimersMenu";
inline constexpr const char* kExportChecked = "ExportCheckedPrimersMenu"; // dialogs
inline constexpr const char* kExportOrderSheet = "ExportOrderSheetMenu";  // dialogs
inline constexpr const char* kLoadFamily = "LoadFamillyMenu";             // dialogs (colour codes)
inline constexpr const char* kMultiSort = "MultiCriteriaSortMenu";
inline constexpr const char* kHardSort = "MprimerMHardSort";
inline constexpr const char* kDesignPrimers = "MprimerSearchForPrimers";   // design
inline constexpr const char* kFindDuplicates = "FindDuplicatePrimersMenu"; // dialogs

// PCR
inline constexpr const char* kRunPCR = "RunPCRMenu"; // Ctrl+R, target panel
inline constexpr const char* kCheckDimers = "CheckDimersMenu";
inline constexpr const char* kDimerMatrix = "DimerMatrixMenu";       // dialogs
inline constexpr const char* kMultiplexPools = "MultiplexPoolsMenu"; // dialogs
// The indexed genome (app/genome/genome_commands.*)
inline constexpr const char* kIndexGenome = "IndexGenomeMenu";
inline constexpr const char* kUseGenome = "UseIndexedGenomeMenu";
inline constexpr const char* kUseTarget = "UseTargetSequenceMenu";
inline constexpr const char* kGenomeOverview = "GenomeOverviewMenu";

// Extra
inline constexpr const char* kDCAPS = "dCAPSMenu";                           // design
inline constexpr const char* kRestrictionEnzymes = "RestrictionEnzymesMenu"; // design

// Help
inline constexpr const char* kHelp = "KelvoraHelpMenu"; // dialogs
inline constexpr const char* kHelpTags = "ActivateHelpTagsMenu";
inline constexpr const char* kAbout = "AboutMenu"; // dialogs

// Contextual menu of the list
inline constexpr const char* kDeleteSelectedOne = "MSupressTheSelectedPrimer";
inline constexpr const char* kDeleteSelectedMany = "MSupressSelectedPrimers";
inline constexpr const char* kIncreaseFont = "IncreaseFontSizeMenu";
inline constexpr const char* kDecreaseFont = "DecreaseFontSizeMenu";

} // namespace kelvora::gui::menus
