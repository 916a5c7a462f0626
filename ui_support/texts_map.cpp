// Keyed texts of the sequence map.
#include "ui_support/keyed_texts.h"

namespace kelvora::gui {

namespace {
// TcopiedNucleotides starts with a space and TAmpliconScore ends with one; these spaces are part
// of the stored text.
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TAmplicons", "Amplicons"},
    {"HzoomIn", "Zoom in"},
    {"HZoomOut", "Zoom out"},
    {"HBaseScale", "Show the bases"},
    {"TInitDrawingScale", "Whole target"},
    {"HScrollMap", "Scroll the map"},
    {"LSetOrigin", "Set origin here"},
    {"LSetOriginSelect", "Set origin at start of selection"},
    {"TAmplifiedFragmentSize", "Amplified fragment size"},
    {"TSuggestedTA", "Suggested annealing temperature"},
    {"TForwardPrimer", "Forward primer"},
    {"TReversePrimer", "Reverse primer"},
    {"TAmpliconScore", "Amplicon score: "},
    {"TcopiedNucleotides", " nucleotides copied into the clipboard."},
    {"TMapLegendUpper", "upper case"},
    {"TMapLegendLower", "lower case"},
    {"TMapLegendGood", "GC / complexity good"},
    {"TMapLegendBorderline", "borderline"},
    {"TMapLegendPoor", "poor"},
    {"TMapTrackGC", "GC %"},
    {"TMapTrackComplexity", "Complexity"},
};
} // namespace

// Returns the map table as a span whose length is the array's element count.
std::span<const KeyedText> MapTexts() {
    return kTexts;
}

} // namespace kelvora::gui
