// Keyed texts of the dialogs of the main window (preferences, import and export, find,
// colour codes, help, printing, duplicates, dimer matrix, update check).
#include "ui_support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    // Preferences
    {"TPreferencesTitle", "Preferences"},
    {"LHelpTags", "Activate contextual help"},
    {"TPreset", "Preset"},
    {"TPresets", "Presets"},
    {"TPresetHelp", "The match preset used by the virtual PCR; edit its values below."},
    {"T_MATCH_SeedSize", "Seed size"},
    {"T_MATCH_SeedSlide", "Seed slide"},
    {"T_MATCH_WeakCutOff", "Minimal match quality"},
    {"T_MATCH_StrongCutOff", "Strong match quality"},
    {"T_MATCH_PrimingLength", "Priming length"},
    {"LEndPrimerDimerLengthLabel", "End primer-dimer length"},
    {"LGCpercent", "GC %"},
    {"TTMRange", "TM"},
    {"LMinLabel", "min"},
    {"LMaxLabel", "max"},
    {"LdegAnalysisLimitLabel", "Degeneracy analysis limit"},
    {"HdegAnalysisLimit", "Most plain-base variants analysed for a degenerate primer (1 to 100000)."},
    {"TFindWeakMatchOptionLabel", "Find weak matches"},
    {"TAutomaticInfoPanel", "Show the information panel automatically"},
    {"LGeneral", "General"},
    {"BValeursParDefaut", "Standard settings"},
    {"TCustomShortcutsExplanation", "Choose a command, a key and its modifiers, then click Set."},
    {"MPrintableKey", "Printable character..."},
    {"TShortcutsTab", "Shortcuts"},
    {"TMenuPath", "Menu"},
    {"TKey", "Key"},
    {"TModifier1", "Modifier 1"},
    {"TModifier2", "Modifier 2"},
    {"BSetShortcut", "Set"},
    {"BRemoveShortcut", "Remove"},
    {"TMenuShortCutYetUsed", "The ## shortcut is already used by another menu!"},
    {"TPreferenceFileIsNewer", "The preference file was written by a newer version of Kelvora; your changes "
                               "are used in this session but not saved."},
    {"TUpdateTab", "Updates"},
    {"LUpdateAddress", "Update address"},
    {"BCheckForUpdates", "Check for a newer version"},
    {"TUpdateAddressRefused", "The update address must start with https://"},
    {"TCheckingForUpdates", "Asking the update address..."},
    // Import and export
    {"TImportPrimerTitle", "Import a primer list"},
    {"TImportPrimerPrompt", "Each line of the file must contain at least the sequence, a tab and an ID."},
    {"TImporTitle", "File columns"},
    {"TexportTitle", "Column Selector"},
    {"LColumnSelectorImportation", "Don't import the first line. (It contains the titles.)"},
    {"LChooseColumnToExport", "Add headers to columns"},
    {"Hreorderlines", "Tick the columns to use and drag them into the order of the file."},
    {"T_mauvaisFichierImportation",
     "The file doesn't seem to have the same number of columns you specified or it's not a text file with "
     "columns separated by tabulation or semicolon."},
    {"TImportFileProblem", "The file to import doesn’t seem to be in the appropriate format. The authorized "
                           "column separators are tabulation or semicolon."},
    {"TAddAfterOrNewPrimerListChoice", "Do you want to add the imported primer to the current primer list or "
                                       "do you want to create a new primer list?"},
    {"BAdd2currentList", "Add to current list"},
    {"BNewList", "New list"},
    {"TExportCheckedPrimersAs", "Export checked primers as…"},
    {"TExportSuggestedName", "primers selection"},
    {"TNoCheckedPrimerToExport", "No primer is checked."},
    // The match cap of virtual PCR
    {"LMatchCap", "Most matches a PCR run keeps"},
    {"TNoMatchCap", "no cap"},
    {"HMatchCap",
     "A virtual PCR run stops searching once it holds this many matches and skips the remaining primers (100 "
     "as standard). Raise it, or set 0 for no cap, to search a genome: the first primers alone may reach 100 "
     "matches there."},
    // Order sheets for the oligo supplier
    {"TOrderSheetKind", "Order sheet for the \\1\\ checked primers: a 96-well plate or tubes?"},
    {"TOrderSheetKindRemark",
     "Plate: Well Position, Name, Sequence, filled by column (A1, B1, ... H1, A2), a new plate after 96. "
     "Tubes: Name, Sequence, Scale, Purification."},
    {"BOrderPlate", "Plate"},
    {"BOrderTubes", "Tubes"},
    {"TOrderScalePurification", "Synthesis scale and purification of the tubes:"},
    {"TOrderScalePurificationRemark",
     "Two words separated by a blank, for example \"25nm STD\" or \"100nm HPLC\"."},
    {"TOrderScalePurificationBad",
     "Give the scale and the purification as two words, for example \"25nm STD\"."},
    {"TOrderSheetTitle", "Save the order sheet"},
    {"TOrderSheetSuggestedName", "oligo order"},
    {"TOrderSheetRefused", "The order sheet was not written:"},
    {"TOrderSheetWritten", "\\1\\ oligos written to the order sheet \\2\\."},
    {"TUnsavedListBeforeImport",
     "The current primer list has unsaved changes. Discard them and import into a new list?"},
    // Find
    {"TFindInto", "Find into …"},
    {"LChercherdansCible", "target sequence"},
    {"LChercherdansPrimer", "primer list"},
    {"LChercherTout", "Look for all occurrences"},
    {"TSearchComplement", "Include complementary strand"},
    {"BChercher", "Find"},
    {"BFindNext", "Find next"},
    {"BCheckFound", "Check found primers"},
    // Colour families
    {"TFamillyWindow", "Family color picker"},
    {"LNewCategory", "New category"},
    {"TChooseColor", "Choose a color"},
    {"TColor", "Color"},
    {"TLabel", "Label"},
    {"LLoad", "Load..."},
    {"HLoadFamilly", "Load the family/category palette of another primer list."},
    {"HLoadFamillydisabled", "You can't load a family/category palette from another primer list because "
                             "the current one already has family descriptors."},
    {"HAddNewColor", "Add a new family/category"},
    {"HOKLoadFamilly", "Use this palette"},
    {"HCancelLoadFamilly", "Cancel loading of this palette"},
    {"HOKChangeFamilly", "Set the selected color code to the primer"},
    {"HCancelCHangeFamilly", "Do not set or modify the family color code of the primer"},
    {"TSelectPaletteFile", "Select the primer list whose palette you want"},
    // Help, about, printing
    {"TApropos", "About Kelvora"},
    {"TShortDescription",
     "Primer lists, quality, 3'-end dimers, virtual PCR and primer design for molecular biologists."},
    {"TVersionLabel", "Version"},
    {"TPrintTitle", "Primer list"},
    // Duplicates and dimer matrix
    {"MFindDuplicates", "Find duplicate primers"},
    {"TNoDuplicates", "No duplicate primers in this list."},
    {"TDuplicatesFound", "Duplicate primers (equal sequences or reverse complements):"},
    {"TIdentical", "identical"},
    {"TReverseComplement", "reverse complement"},
    {"MDimerMatrix", "Dimer matrix..."},
    {"TDimerMatrixTitle", "Dimer matrix"},
    {"TDimerMatrixHelp",
     "Best 3'-end dimer score of the row primer (first) against the column primer (second); red above the "
     "threshold of \\1\\ (\\2\\ pairs). Click a cell for its report, a column header to sort the rows."},
    {"TComputingDimerMatrix", "Computing the dimer matrix..."},
    {"BExportAsTable", "Export as table..."},
    {"TExportDimerMatrixAs", "Export the dimer matrix as…"},
    {"TNoCheckedPrimerForMatrix", "No primer is checked."},
    // Multiplex pools
    {"MMultiplexPools", "Multiplex pools..."},
    {"TPoolsTitle", "Multiplex pools"},
    {"BLoadPairs", "Load pairs..."},
    {"TLoadPairsTitle", "Load primer pairs (name, forward, reverse) or a primer.bed scheme"},
    {"TCheckedPrimers", "the checked primers, two by two"},
    {"TPoolPairsFrom", "\\1\\ pairs from \\2\\"},
    {"LPoolCount", "Pools:"},
    {"TFewestPools", "Fewest"},
    {"LPoolCutoff", "Dimer cut-off:"},
    {"LPoolSeed", "Seed:"},
    {"LPoolProductLimit", "Largest product:"},
    {"BFindPools", "Find pools"},
    {"BRepairPools", "Repair"},
    {"BExportPools", "Export..."},
    {"LPoolColumn", "Pool / pair"},
    {"LPoolProducts", "Products"},
    {"LPoolWorst", "Worst dimer"},
    {"LPoolHeatMap", "Interactions ordered by pool"},
    {"LPoolConflicts", "Conflicts"},
    {"MMoveToPool", "Move to pool \\1\\"},
    {"MRemovePair", "Remove this pair"},
    {"TPlacingProducts", "Placing the products on the target..."},
    {"TFindingPools", "Finding pools..."},
    {"TPoolItem", "Pool \\1\\ (\\2\\ pairs)"},
    {"TPoolSummary", "Pools: \\1\\. Conflicts left: \\2\\. Badness (dimer scores below the cut-off inside "
                     "the pools): \\3\\."},
    {"TPoolRedesign", "Redesign proposed: \\1\\"},
    {"TPoolMoved", "Moved by the repair: \\1\\"},
    {"TPoolOffTarget", "\\1\\: \\2\\ products (off-target)"},
    {"TPoolNoProduct", "\\1\\: no product on the target"},
    {"TPoolWorstText", "\\1\\ / \\2\\: score \\3\\, \u0394G \\4\\ kcal/mol"},
    {"LPoolsPane", "Pools (drag a pair to another pool; Delete removes it)"},
    {"TPoolTreeHint", "Drag a pair onto another pool to move it; the right button or Delete removes it. "
                      "Repair then refills the pools moving as few pairs as possible."},
    {"TPoolNoDimer", "no dimer"},
    {"TPoolNoPairs", "No pairs yet: load a pairs file (name, forward, reverse) or a primer.bed scheme, or "
                     "check primers in the list (taken two by two as forward and reverse) and open this "
                     "window again."},
    {"TPoolHeatMapLegend", "Each cell: two pairs. Blue: a dimer below the cut-off (darker: stronger); red: a "
                           "conflict inside a pool; pale red: a conflict kept apart in two pools."},
    {"TPoolConflictEnergy", ", \u0394G \\1\\ kcal/mol"},
    {"TExportPoolsAs", "Export the pools as…"},
};
} // namespace

// Every texts file names its array kTexts; the unnamed namespace gives each one internal linkage,
// so the arrays do not collide at link time. The span covers every entry and stays valid for the
// whole program, since the array is a static constant.
std::span<const KeyedText> DialogTexts() {
    return kTexts;
}

} // namespace kelvora::gui
