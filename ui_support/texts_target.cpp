// Keyed texts of the target field and the virtual PCR.
#include "ui_support/keyed_texts.h"

namespace kelvora::gui {

namespace {
// Constant table of each key with its English default, kept private to this file by the anonymous
// namespace, so the same name kTexts in the other texts files causes no clash at link time. In
// literals such as "\\1\\", each doubled backslash stores one backslash, so the text holds \1\.
// These numbered markers, and ##TYPE## and ##NAME##, stay in the stored string exactly as written.
// Adjacent literals, as in HAmpliconLimitField, join into one string at compile time with no space
// added. The trailing space inside "...start of a reverse " is what separates those words.
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TLimitAmpliconSize", "Limit amplicon size"},
    {"LAmpliconMaxLength", "Amplicon max length: "},
    {"BRunPCR", "Run PCR"},
    {"TPasDeNom", "No title sequence"},
    {"TPasDeSequence", "Please, paste a target sequence first."},
    {"TNoPrimerInList", "There is no primer in the Primer List"},
    {"TNoCheckedPrimer", "Please, check some primers in the Primer List before running a PCR"},
    {"TPcrProgressTitle", "Please wait"},
    {"TLocateHybridization", "Locating primer matches on target..."},
    {"TSelectTargetFile", "Select the target sequence file"},
    {"TPromptTextTarget",
     "Supported formats: 'DNA Strider', 'EnzymeX', 'ApE', 'GenBank', 'EMBL', 'GCG', 'Fasta' and 'Rough'"},
    {"TTargetSaveTitle", "Save a ##TYPE## file"},
    {"TTargetSaveType", "sequence"},
    {"MOpenTargetContext", "Open a target sequence..."},
    {"MSaveTargetSequence", "Save the target sequence as FASTA..."},
    {"MTargetUndo", "Undo"},
    {"MTargetCut", "Cut"},
    {"MTargetCopy", "Copy"},
    {"MTargetPaste", "Paste"},
    {"MTargetPasteComplement", "Paste complement strand"},
    {"MTargetClear", "Clear"},
    {"MTargetSelectAll", "Select All"},
    {"MTargetUpperCase", "Upper cases"},
    {"MTargetLowerCase", "Lower cases"},
    {"MTargetInvertCase", "Invert lower and upper case"},
    {"TRedefinirOrigineAuPointInsertion", "Set the origin at the insertion point"},
    {"MTargetRunPCR", "Run PCR"},
    {"TChooseTargetRecord", "This file holds several sequences. Which one do you want to open?"},
    {"TChooseTargetRecordRemark",
     "Type a part of a name (or a record number) to narrow the list; the arrows choose, Enter opens."},
    {"TRecordSearch", "Search the records"},
    {"TRecordNumberColumn", "Record"},
    {"TRecordNameColumn", "Name"},
    {"TRecordLengthColumn", "Length (bp)"},
    {"TTargetRecordLine", "\\1\\. \\2\\ (\\3\\ bp)"},
    {"TNoSuchRecord", "There is no record \\1\\ in this file."},
    {"TPointerPosition", "Position: \\1\\"},
    {"TStaleRunDropped", "The target changed during the run: its results were dropped."},
    {"TAmpliconCap", "Too many amplicons: only the first \\1\\ of \\2\\ are shown."},
    {"HAmpliconForward", "Forward"},
    {"HAmpliconReverse", "Reverse"},
    {"HAmpliconStart", "Start"},
    {"HAmpliconEnd", "End"},
    {"HAmpliconSize", "Size"},
    {"HAmpliconGC", "GC %"},
    {"HAmpliconTa", "Ta"},
    {"HAmpliconScore", "Score"},
    {"MExportAmplicons", "Export amplicons..."},
    {"MCopyProductFasta", "Copy product as FASTA"},
    {"TExportAmpliconsTitle", "Export the amplicons"},
    {"MSaveGenBankSites", "Save the target as GenBank with primer sites..."},
    {"TSaveGenBankSitesTitle", "Save the target as GenBank with primer sites"},
    {"TAmpliconTableName", "Amplicons"},
    {"TTargetFieldName", "Target sequence"},
    {"TExportMapTitle", "Export graphic view"},
    {"TMapNotSaved", "The file can't be saved."},
    {"TTargetNameFieldName", "Target name"},
    {"HAmpliconLimitField",
     "Largest distance, in bases, from the start of a forward primer's match to the start of a reverse "
     "primer's match that still makes an amplicon. An empty field means no limit: every pair on the whole "
     "target."},
    {"TNoAmpliconLimit", "no limit"},
    {"BCircularTarget", "Circular"},
    {"TCircularTargetName", "Circular target"},
    {"HCircularTarget",
     "The target is a circle (a plasmid): primers over the origin are found and a forward primer near the "
     "end pairs with a reverse primer near the start, giving products across the origin. GenBank and EMBL "
     "files marked circular open with this box checked. Changing it clears the last PCR run."},
    {"TTargetEditedAtQuit",
     "The target sequence \"##NAME##\" was edited and its changes are not saved. Save it before quitting?"},
    {"BSaveTargetAsFasta", "Save as FASTA..."},
    {"BDontSaveTarget", "Don't save"},
    {"HRunPCR", "Search the matches of the checked primers on the target and list the amplicons."},
    {"HRunPCRNeedsTarget", "Run PCR needs a target: open or paste a target sequence first."},
    {"HRunPCRNeedsCheckedPrimers",
     "Run PCR uses the checked primers: tick their box in the first column of the primer list (or choose "
     "Primers > Check all primers)."},
    {"TPcrNoMatch",
     "No match: none of the \\1\\ checked primers matches the target with the current preset."},
    {"TPcrSummary", "\\1\\ matches of the \\2\\ checked primers; \\3\\ amplicons."},
    // The welcome page (no target open).
    {"TWelcomeTitle", "Welcome to Kelvora"},
    {"TWelcomeText",
     "Open a target sequence (GenBank, EMBL, GCG, FASTA, plain text or DNA Strider) to see it here with "
     "its map, and open or create a primer list above. Check the primers to test, then Run PCR (Ctrl+R) "
     "finds their matches and amplicons on the target. You can also drop a file on this window."},
    {"BWelcomeOpenTarget", "Open a target..."},
    {"BWelcomeOpenList", "Open a primer list..."},
    {"BWelcomeNewList", "New primer list"},
    {"TWelcomeRecent", "Recent primer lists:"},
    {"TWelcomeRecentName", "Open the recent primer list \\1\\"},
};
} // namespace

// Returns a view of the whole table, not a copy. The span holds a pointer to the first entry and
// the entry count, which the compiler takes from the array's size, so adding or removing an entry
// in kTexts needs no change here. The elements are const through the span, so callers can read the
// texts but not alter them. Each call does no work beyond building the span, and every call views
// the same array.
std::span<const KeyedText> TargetTexts() {
    // kTexts converts implicitly to std::span because it is a built-in array of KeyedText. Since
    // the array has static storage duration, the returned span never dangles, and callers may keep
    // it for as long as the program runs. A span over a local array, by contrast, would point at
    // freed stack memory after return.
    return kTexts;
}

} // namespace kelvora::gui
