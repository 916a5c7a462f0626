// The picture of one dCAPS result, laid out without a graphics library: the
// enzyme and the analysis type, the recognition site above the target site
// with the marked base and the mismatches coloured, the version and strand,
// the suggested primer, a one-line map of the target (first 1000 bases) with
// the primer, the site and the next sites of the enzyme, and a 100-base scale
// bar. The window paints the pieces as they come.
//
// Coordinates are pixels from the top left of the canvas; a text's y is its
// baseline, its x its left edge. Font sizes are pixel sizes.
#pragma once

#include "design/dcaps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct DrawFont {
    enum Family { Arial, Courier } family = Arial;
    int pixelSize = 12;
    bool bold = false;
    bool operator==(const DrawFont&) const = default;
};

struct DrawText {
    double x = 0, y = 0;
    std::string text;
    DrawFont font;
    std::uint32_t rgb = 0; // 0xRRGGBB
};

struct DrawLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t rgb = 0;
};

struct DcapsPicture {
    std::vector<DrawText> texts;
    std::vector<DrawLine> lines;
};

// The labels of the picture in the user's language.
struct DcapsPictureTexts {
    std::string recognitionSite = "Recognition site: ";
    std::string targetSite = "Target site: ";
    std::string wtVersion = "WT version", mutVersion = "MUT version";
    std::string fwdStrand = "fwd(+) strand", revStrand = "rev(-) strand";
    std::string suggestedPrimer = "Suggested dCAPS primer: ";
    std::string scale = "100 nucl.";
};

// Width in pixels of a text in a font.
using TextMeasure = std::function<double(std::string_view text, const DrawFont& font)>;

// The picture of result r with its list row, on a canvas of width W and
// height H, for a target of targetLength bases (the target the analysis ran
// on). A target of no base gives the texts without map and scale.
DcapsPicture LayoutDcapsPicture(const dCAPS_result& r, const DcapsRow& row, int targetLength, double W,
                                double H, const TextMeasure& measure, const DcapsPictureTexts& texts = {});

} // namespace kelvora
