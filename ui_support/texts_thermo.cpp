// Keyed texts of the reaction conditions and the free energies (preferences
// page, information panel, dimer test, dimer matrix, list column).
#include "ui_support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TConditionsTab", "Reaction conditions"},
    {"LConditionsProfile", "Profile"},
    {"HConditionsProfile",
     "The reaction conditions of the Tm (profile) and of the free energies (the TM and Q columns keep the "
     "standard conditions)"},
    {"BAddProfile", "Add"},
    {"HAddProfile", "Adds a copy of the profile shown, which you can then change"},
    {"BRemoveProfile", "Remove"},
    {"LConditionsName", "Name"},
    {"LConditionsNa", "Na+ (mM)"},
    {"LConditionsK", "K+ (mM)"},
    {"LConditionsTris", "Tris (mM)"},
    {"LConditionsMg", "Mg2+ (mM)"},
    {"LConditionsDntp", "dNTP, all four (mM)"},
    {"LConditionsPrimer", "Primer (nM)"},
    {"LConditionsTemplate", "Template (nM)"},
    {"LConditionsDmso", "DMSO (%)"},
    {"LConditionsFormamide", "Formamide"},
    {"LFormamideUnit", "Formamide unit"},
    {"LSaltMethod", "Salt correction"},
    {"TSaltSantaLucia1998", "SantaLucia 1998"},
    {"TSaltOwczarzy2004", "Owczarzy 2004"},
    {"TSaltOwczarzy2008", "Owczarzy 2008 (with Mg2+)"},
    {"TSaltPrimer3", "Primer3 (Mg2+ as monovalent equivalent)"},
    {"TBuiltInProfile", "\\1\\ (built in)"},
    {"TBuiltInProfileNote", "A built-in profile cannot be changed: Add makes a copy you can edit."},
    {"TUserProfileNote", "Your own profile: a value is checked when you leave its field."},
    {"TProfileCopyName", "\\1\\ (copy)"},
    {"TConditionsNotANumber", "The value \"\\2\\\" of \\1\\ is not a number."},
    {"LDimerTestFreeEnergies", "Add the free energies (\u0394G) to \"Test for dimers\""},
    {"TFreeEnergyClasses",
     "Free energies at 37 \u00B0C. Hairpin: below \u22123 kcal/mol Bad, below \u22126 Very bad. "
     "Self-dimer: below \u22126 kcal/mol Bad, below \u22129 Very bad."},
    {"LProfileTm", "Tm (profile)"},
    {"LHairpinDG", "Hairpin \u0394G"},
    {"LSelfDimerDG", "Self-dimer \u0394G"},
    {"LClassSuffix", "class"},
    {"LThermoStructures", "Structures"},
    {"HThermoStructures", "The most stable hairpin and self-dimer under the profile at 37 \u00B0C: ( and ) "
                          "pair in a hairpin, | joins "
                          "the two strands of a dimer"},
    {"TUnderProfile", "Under \"\\1\\\":"},
    {"TProfileTmVariants", "Mean over \\1\\ variants (lowest\u2013highest in brackets)"},
    {"THairpinStructure", "Hairpin: \u0394G \\1\\, Tm \\2\\"},
    {"TSelfDimerStructure", "Self-dimer: \u0394G \\1\\, Tm \\2\\"},
    {"TNoStructure", "none"},
    {"TNoStructureOf", "\\1\\: none"},
    {"TDimerEnergiesTitle", "Dimer free energies under \"\\1\\\" (37 \u00B0C), the most stable first:"},
    {"LPrimer1", "Primer 1"},
    {"LPrimer2", "Primer 2"},
    {"LDimerDGText", "dG kcal/mol"},
    {"HProfileTmColumn", "Melting temperature under the reaction conditions \"\\1\\\" (degrees C; the TM "
                         "column keeps the standard conditions)"},
    {"MShowProfileTm", "Show the \"Tm (profile)\" column"},
    {"HProfileTmToggle", "Shows or hides the Tm under the reaction conditions in force"},
    {"LEndScore", "3' score"},
    {"LDimerDG", "\u0394G (kcal/mol)"},
    {"HPairsEndScore", "The best 3'-end dimer score of the two primers, in either order"},
    {"HPairsDG", "The free energy of the most stable dimer of the two primers at 37 \u00B0C"},
    {"TMatrixScoresTab", "3'-end scores"},
    {"TMatrixPairsTab", "Pairs: score and \u0394G"},
    {"TMatrixHeatMapTab", "\u0394G heat map"},
    {"TMatrixConditions", "Free energies under \"\\1\\\" at 37 \u00B0C."},
    {"THeatMapLegend", "Dimer \u0394G: empty above \u22123 kcal/mol, blue to \u22126, orange to \u22129, red "
                       "below; darker is more "
                       "stable. Point at a cell for its primers and values."},
    {"TComputingDimerFreeEnergies", "Computing the dimer free energies..."},
};
} // namespace

// Hands out a read-only view over the whole thermo table, with nothing copied or allocated. Its
// size comes from the array's length, so entries added to kTexts show up with no change here. Each
// call returns a span over the same storage.
std::span<const KeyedText> ThermoTexts() {
    // The array converts implicitly to the span. Because kTexts has static storage duration, the
    // span stays valid for the whole run, and callers may store it instead of calling again.
    return kTexts;
}

} // namespace kelvora::gui
