/*
 * Lays out one result as text pieces and lines for the window to paint in order. Each text is
 * placed at a running x that moves past it by its measured width, so the colours of a line follow
 * one another left to right. The drawing has a heading, the site over the target site, the
 * suggested primer, a map scaled so that its first bases fill W, and a scale bar.
 */
#include "design/dcaps_drawing.h"

#include "matching/primer_match.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {
// Colours are 0xRRGGBB, as in DrawText.
constexpr std::uint32_t kBlack = 0x000000, kEnzyme = 0x1F6ED3, kCaps = 0xBB1FD3, kDcaps = 0xD31FD3,
                        kMarked = 0x2AD31F, kMismatch = 0xF10930, kPrimer = 0x2E9C08;
} // namespace

DcapsPicture LayoutDcapsPicture(const dCAPS_result& r, const DcapsRow& row, int targetLength, double W,
                                double H, const TextMeasure& measure, const DcapsPictureTexts& texts) {
    DcapsPicture pic;
    const DrawFont arial16b{DrawFont::Arial, 16, true}, arial14b{DrawFont::Arial, 14, true},
        arial12{DrawFont::Arial, 12, false}, courier14{DrawFont::Courier, 14, false},
        arial9{DrawFont::Arial, 9, false};
    double x = 0;
    // Appends a text piece at x and moves x past it.
    auto piece = [&](std::string text, const DrawFont& font, std::uint32_t rgb, double y) {
        if (text.empty()) return;
        const double w = measure(text, font);
        pic.texts.push_back({x, y, std::move(text), font, rgb});
        x += w;
    };
    auto line = [&](double x1, double y1, double x2, double y2, std::uint32_t rgb) {
        pic.lines.push_back({x1, y1, x2, y2, rgb});
    };

    // Heading.
    double y = 20;
    x = 5;
    piece(r.EnzName, arial16b, kEnzyme, y);
    // x is reset past the enzyme name, which was drawn from 5, so the analysis type starts 10
    // pixels after it.
    x = measure(r.EnzName, arial16b) + 15;
    piece(row[3], arial14b, row[3] == "CAPS" ? kCaps : kDcaps, y);

    // Site and target lines; the marked base is at d (1-based).
    const std::size_t d = static_cast<std::size_t>(std::max(r.deltaEditedNuclPos, 1));
    const std::string& site = r.EnzSite;
    y = 42;
    x = 20;
    piece(texts.recognitionSite, arial12, kBlack, y);
    piece(site.substr(0, std::min(d - 1, site.size())), courier14, kBlack, y);
    if (d <= site.size()) {
        piece(site.substr(d - 1, 1), courier14, kMarked, y);
        piece(site.substr(d), courier14, kBlack, y);
    }

    y = 56;
    // When the target label is the shorter one, starting it later by the difference makes both
    // runs of letters begin at the same x.
    x = 20 + std::fabs(measure(texts.recognitionSite, arial12) - measure(texts.targetSite, arial12));
    piece(texts.targetSite, arial12, kBlack, y);
    const std::string& t = r.TargetSite;
    std::vector<int> mism = r.deltaUnmatchingPos;
    // Sorting lets the letters be drawn in one left-to-right pass. Indexes out of range, or
    // already drawn, are skipped.
    std::sort(mism.begin(), mism.end());
    std::size_t done = 0; // letters of t drawn so far
    for (int m : mism) {
        const std::size_t i = static_cast<std::size_t>(m);
        if (i < 1 || i > t.size() || i <= done) continue;
        piece(t.substr(done, i - 1 - done), courier14, kBlack, y);
        piece(t.substr(i - 1, 1), courier14, kMismatch, y);
        done = i;
    }
    if (d <= t.size() && d > done) {
        piece(t.substr(done, d - 1 - done), courier14, kBlack, y);
        piece(t.substr(d - 1, 1), courier14, kMarked, y);
        done = d;
    }
    if (done < t.size()) piece(t.substr(done), courier14, kBlack, y);
    // A 10-pixel gap separates the letters from the version and strand.
    x += 10;
    piece((r.WTversion ? texts.wtVersion : texts.mutVersion) + " " +
              (r.ForwardStrand ? texts.fwdStrand : texts.revStrand),
          arial12, kBlack, y);

    const std::string& primer = row[6];
    if (!primer.empty()) {
        y += 20;
        x = 40;
        piece(texts.suggestedPrimer, arial12, kBlack, y);
        piece(primer, courier14, kBlack, y);
    }

    // Map of the first 1000 bases; nothing to scale on an emptied target.
    const int N = std::min(1000, targetLength);
    if (N < 1) return pic;
    y += 20;
    // s is pixels per base. For W = 800 and a target of 1000 bases or more, s is 0.8.
    const float s = static_cast<float>(W / N);
    line(0, y, N * s, y, kBlack);
    const double p = r.position;
    if (!primer.empty()) {
        const double m = static_cast<double>(primer.size());
        // The arrow covers the primer's bases and ends at the site window with a head at its 3'
        // end: pointing right for forward, left for reverse.
        if (r.ForwardStrand) {
            line(s * (p - m), y - 5, s * p, y - 5, kPrimer);
            line(s * p, y - 5, s * p - 4, y - 9, kPrimer);
        } else {
            line(s * p, y - 5, s * (p + m), y - 5, kPrimer);
            line(s * p, y - 5, s * p + 4, y - 9, kPrimer);
        }
    }
    auto tick = [&](double at, std::uint32_t rgb) {
        line(at, y, at, y + 4, rgb);
        const double w = measure(r.EnzName, arial9);
        // The enzyme name is centred under its tick.
        pic.texts.push_back({at - w / 2, y + 12, r.EnzName, arial9, rgb});
    };
    const double x0 = std::trunc(s * p);
    tick(x0, kEnzyme);
    // Values below 1 draw no tick. The downstream distance is drawn right of the site, the
    // upstream one left of it.
    const double down = NumericValue(row[8]), up = NumericValue(row[7]);
    if (down >= 1) tick(std::trunc(x0 + s * down), kBlack);
    if (up >= 1) tick(std::trunc(x0 - s * up), kBlack);

    // Scale bar.
    const double sy = H - 25;
    // The bar is 100 bases long and ends 10 pixels from the right edge, 25 above the bottom. With
    // s = 0.8 and W = 800, it runs from 710 to 790.
    const double sx = std::trunc(W - 100 * s - 10);
    line(sx, sy, sx + 100 * s, sy, kBlack);
    const double w = measure(texts.scale, arial9);
    pic.texts.push_back({sx + 50 * s - w / 2, sy + 15, texts.scale, arial9, kBlack});
    return pic;
}

} // namespace kelvora
