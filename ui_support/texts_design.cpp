// Keyed texts of the pair design, enzyme catalogue and dCAPS windows.
#include "ui_support/keyed_texts.h"

namespace kelvora::gui {

namespace {
// Each entry pairs a key with its English default, grouped by window. In LDesigndTM, the \xC2\xB0
// escape and "C)" are two adjacent literals because a hex escape swallows every following hex
// digit: a C written right after it would join the escape. The compiler then concatenates the two
// into one string. Several defaults carry marker tokens in differing styles, such as ##SUBST##,
// ##WTN## and ##POSMUT## in TdCAPSMsg1, or @CAPS@ and @TARGETNAME@ in SCapsResultAmoce. These
// markers are part of the stored text and must keep their exact spelling when a default is edited.
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TRestrictionEnzymes", "Restriction enzymes"},

    // Enzyme catalogue window
    {"wREHeadUseIt", "Use it!"},
    {"wREHeadName", "Descriptive name"},
    {"wREHeadIso", "Isoschizomers"},
    {"wREHeadSite", "Recognition site"},
    {"wREHeadSuppliers", "Suppliers"},
    {"wREHeadStock", "In stock"},
    {"wREHeadValidated", "dCAPS validated"},
    {"TREAllSuppliers", "All suppliers"},
    {"BRESelect", "Select"},
    {"BREUnselect", "Unselect"},
    {"BREApply", "Apply"},
    {"MREFile", "File"},
    {"MOpenREList", "Open a Restriction Enzyme list..."},
    {"MSaveREList", "Save the Restriction Enzyme list"},
    {"MSaveREListAs", "Save the RE list as..."},
    {"MReinitREList", "Reinitialize the list"},
    {"MREQuit", "Quit"},
    {"MREWindow", "Window"},
    {"MREMainWindow", "Main window"},
    {"TOpenREListTitle", "Open a restriction enzyme list"},

    // Pair design window
    {"TDesignWindowTitle", "Primer pair design"},
    {"LDesignLength", "Primer length"},
    {"LDesignTo", "to"},
    {"LDesignBases", "nucl."},
    {"LDesigndTM", "Max Tm difference (\xC2\xB0"
                   "C)"},
    {"LDesignQmin", "Min quality"},
    {"LDesignPairs", "Number of pairs"},
    {"LDesignGCclamp", "GC clamp"},
    {"LDesignForward", "Forward primer 5' position"},
    {"LDesignReverse", "Reverse primer 5' position"},
    {"LDesignAmplicon", "Amplicon size"},
    {"TOrUseThisPrimer", "or use this primer"},
    {"TImposedPrimerHelp", "type (or paste) a non-degenerate sequence that matches the target completely."},
    {"TAmplifySelection1", "Amplify the selected region of the target sequence with a max of"},
    {"TAmplifySelection2", "surrounding nucleotides for the search."},
    {"TShowOptions", "Show options"},
    {"LMaxPerPrimer", "Pairs per primer at most:"},
    {"TNoLimit", "No limit"},
    {"HMaxPerPrimer",
     "Lists at most this many pairs with the same primer, so that the list is not one primer with many "
     "partners. No limit keeps the plain ranking."},
    {"THideOptions", "Hide options"},
    {"TNoLowerCaseOption", "The primers can't match the lowercase typed nucl. of the target sequence"},
    {"TLowerCaseEndOption",
     "The 3' end of the primer (x nucl) must match with lowercase typed nucleotides of the target"},
    {"TCheckProducts", "Count the products of each pair on the whole target"},
    {"TOnlySpecificPairs", "Show only specific pairs (one product)"},
    {"BDesignFind", "Find"},
    {"BAddToPrimerList", "Add to Primer List"},
    {"BExportDesign", "Export..."},
    {"TDesignInfos", "Search information"},
    {"TDesignResults", "Designed primer pairs"},
    {"MDesignIncreaseFont", "Increase font size"},
    {"MDesignDecreaseFont", "Decrease font size"},
    {"MDesignCopy", "Copy"},
    {"BDesignStop", "Stop"},
    {"TDesignNoTarget", "Load a target sequence first."},
    {"TDesignPleaseWait", "Please wait"},
    {"TCheckingProducts", "Checking the products of each pair"},
    {"TExportDesignTitle", "Export the primer pairs"},

    // dCAPS window
    {"TdCAPSWindowTitle", "dCAPS design"},
    {"wCAPS_HEAD_NAME", "Name"},
    {"wCAPS_HEAD_SITE", "RE site"},
    {"wCAPS_HEAD_TGT", "Target seq."},
    {"wCAPS_HEAD_ANALYSIS", "Analysis type"},
    {"wCAPS_HEAD_VERSION", "Version"},
    {"wCAPS_HEAD_STRAND", "Strand"},
    {"wCAPS_HEAD_PRIMER", "Suggested primer"},
    {"wCAPS_HEAD_NEXT_UPSTRM_SITE", "Next up"},
    {"wCAPS_HEAD_NEXT_DWNSTRM_SITE", "Next Dwn"},
    {"TdCAPSMsg1", "Put here what is the substitution (##SUBST##) of ##WTN## at position ##POSMUT## of the "
                   "target sequence."},
    {"TdCAPSWarningNonAuthorized",
     "You typed: ' ##INPUT## ' but you can only choose a single nucleotide substitution with  ##NUCL##."},
    {"TdCAPSTargetTooLongWarning", "You have to trim the target sequence to a length between 200 and 3000 "
                                   "nucl. Take care to have the edited nucleotide (the one subject to the "
                                   "polymorphism/mutation) approximately in the middle of the sequence."},
    {"TdCAPSWarningNoLowerCase",
     "To use dCAPS design feature you need to mark the nucleotide of interest (ie the SNP) in lowercase."},
    {"TdCAPSOups", "Oops! Something went wrong!"},
    {"TCAPS", "Found enzymes that can discriminate WT and MUT versions of the sequence (CAPS analysis)"},
    {"TdCAPS", "Enzymes that allow a dCAPS analysis"},
    {"SCapsResultAmoce",
     "@CAPS@ primer designed against  @TARGETNAME@ @STRAND@ @MUT@ Restriction Enz. @RE@ (@SITE@)"},
    {"BdCAPSExport", "Export to table..."},
    {"TdCAPSExportPrompt", "Export dCAPS results in csv format"},
    {"Tcantsave", "Can't save: a file with the same name must already be open in another application"},
    {"MdCAPSRun", "dCAPS"},
    {"MdCAPSWindowMenu", "dCAPS"},
    {"MdCAPSCopy", "Copy"},
    {"MdCAPSEditMenu", "Edit"},
    {"MdCAPSSavePicture", "Save picture as..."},
    {"TdCAPSSavePicture", "Save the dCAPS picture"},
    {"TdCAPSResults", "dCAPS results"},
    {"TdCAPSDetails", "Selected result"},
    {"TdCAPSDrawing", "Drawing of the selected result"},
    {"TdCAPSGel", "Predicted bands"},
    {"TREsite", "Recognition site: "},
    {"TTargetSite", "Target site: "},
    {"TWTversion", "WT version"},
    {"TMUTversion", "MUT version"},
    {"TFWDstrand", "fwd(+) strand"},
    {"TREVstrand", "rev(-) strand"},
    {"TSuggesteddCAPSprimer", "Suggested dCAPS primer: "},
    {"TdCAPSBandsHeading", "Predicted bands after digestion (product of the pair below):"},
    {"TdCAPSNoBands", "No partner primer found for a product of 100 to 300 bases."},
    {"TdCAPSPartner", "Partner primer: "},
    {"TdCAPSPair", "Primer pair: "},
};
} // namespace

// Returns a span over the whole table, with its length taken from the array size, so adding an
// entry needs no count updated here. kTexts has static storage, so the span stays valid for the
// whole program.
std::span<const KeyedText> DesignTexts() {
    return kTexts;
}

} // namespace kelvora::gui
