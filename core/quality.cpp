/*
 * Builds a primer's quality report and its note out of 100, starting from 100 and deducting points
 * for each measure. The measures are Tm and GC deviation from the configured ranges, the G/C count
 * among the last six bases, triplet complexity, and the self end-dimer score. Each measure also
 * maps to a class index into Appreciations. NewPrimerQuality judges Tm and GC on the analysed part
 * from AnalysedPart, but the other measures on the whole sequence, and writes tagged elements.
 * PassPrimerQuality makes the same deductions without text and stops early below a minimum. The
 * helpers clamp reals into integers so the subtractions stay in range.
 */
#include "core/quality.h"

#include "core/nucleotides.h"
#include "core/scoring.h"
#include "core/tm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kelvora {

namespace {

// Deviation given to a value off a range whose bounds are equal (no half-width).
constexpr double kEqualBoundsDeviation = 4.0;

// A real stored into an integer: fraction dropped, kept within int range so that
// absurd bounds cannot overflow the conversion.
int dropFraction(double v) {
    // The negated comparison sends NaN to the lower clamp, because every comparison with NaN is
    // false. Converting an out-of-range double to int is undefined behaviour, so the clamp must
    // come first.
    if (!(v > -1e9)) return -1000000000; // also NaN
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

// Displayed temperatures: nearest integer, halves away from zero.
long roundTm(float tm) {
    // Rounding is done in double before the clamp, so the bounds test sees the value that will be
    // stored; NaN gets the same treatment as in dropFraction.
    const double r = std::round(static_cast<double>(tm));
    if (!(r > -1e9)) return -1000000000;
    if (r > 1e9) return 1000000000;
    return static_cast<long>(r);
}

int endStabilityClass(int gcInLastSix) {
    // Three G/C among the last six is the ideal, and one off is still class 0: 2 or 4 give 0, 1 or
    // 5 give 1, 0 or 6 give 2.
    return std::max(0, std::abs(gcInLastSix - 3) - 1);
}

int complexityClass(int complexity) {
    // The input is the percent of distinct triplets: 59 gives class 2, 79 gives class 1, and 80 or
    // more gives class 0.
    if (complexity < 60) return 2;
    if (complexity < 80) return 1;
    return 0;
}

int dimerClass(int excess) {
    // The excess is the dimer score beyond the threshold: 0 gives class 0, 1 to 9 give class 1,
    // and 10 or more give class 2.
    if (excess == 0) return 0;
    if (excess < 10) return 1;
    return 2;
}

std::string_view lastSix(std::string_view s) {
    // A sequence of six or fewer characters is returned whole, so a 4-base primer has its end G/C
    // counted over all 4 bases.
    return s.size() > 6 ? s.substr(s.size() - 6) : s;
}

// Best score of the self end-dimer search (the primer against itself).
int selfEndDimerScore(std::string_view s, const QualityParameters& quality) {
    static const ScoringTables tables; // never consulted: equal primers are not searched
    return EndPrimerDimerMatch(s, s, {}, {}, tables, quality).score;
}

// Writes the tag, value and class text exactly as given.
void appendElement(std::string& out, std::string_view tag, std::string_view value, std::string_view cls) {
    out += '<';
    out += tag;
    out += "><Value>";
    out += value;
    out += "</Value><Class>";
    out += cls;
    out += "</Class></";
    out += tag;
    out += '>';
}

// Upper-cases ASCII only, whatever the locale; bytes outside a..z pass through unchanged.
unsigned char upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

} // namespace

double QualityDeviation(double value, int lo, int hi) {
    // With lo 50 and hi 68 the half-width is 9, so 45 gives (50 - 45) / 9 ≈ 0.56 and 77 gives
    // exactly 1.
    if (value >= lo && value <= hi) return 0;
    const float half = static_cast<float>((static_cast<double>(hi) - lo) * 0.5);
    if (half == 0) return kEqualBoundsDeviation;
    if (value < lo) return (lo - value) / static_cast<double>(half);
    return (value - hi) / static_cast<double>(half);
}

int DeviationClass(double deviation) {
    // For example, 0.56 and 1.0 both give class 1, while 1.01 gives class 2.
    if (deviation == 0) return 0;
    if (deviation <= 1) return 1;
    return 2;
}

int SequenceComplexity(std::string_view s) {
    const std::size_t n = s.size();
    if (n < 3) return 0;
    const std::size_t triplets = n - 2;

    // Plain bases only (the usual case): one bit per triplet in 64.
    static const std::array<signed char, 256> code = [] {
        // Maps A, C, G, T and their lower-case forms to 0..3 and every other byte to -1; b[i] + 32
        // is the ASCII lower-case letter.
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* b = "ACGT";
        for (int i = 0; i < 4; ++i) {
            t[static_cast<unsigned char>(b[i])] = static_cast<signed char>(i);
            t[static_cast<unsigned char>(b[i] + 32)] = static_cast<signed char>(i);
        }
        return t;
    }();
    std::uint64_t seen = 0;
    bool plain = true;
    for (std::size_t i = 0; i < triplets && plain; ++i) {
        const int a = code[static_cast<unsigned char>(s[i])], b = code[static_cast<unsigned char>(s[i + 1])],
                  c = code[static_cast<unsigned char>(s[i + 2])];
        // Any unmapped character makes at least one code negative, so the OR is negative; the loop
        // then stops and all triplets are recounted by sorting.
        if ((a | b | c) < 0)
            plain = false;
        else
            seen |= std::uint64_t{1} << (a * 16 + b * 4 + c);
    }
    std::size_t distinct = 0;
    if (plain) {
        distinct = static_cast<std::size_t>(std::popcount(seen));
    } else {
        // Other characters: sort the upper-cased triplets (on the stack for primer lengths).
        std::array<std::uint32_t, 128> local;
        std::vector<std::uint32_t> heap;
        std::uint32_t* keys = local.data();
        // Up to 128 triplets fit in the stack array; longer sequences use the vector.
        if (triplets > local.size()) {
            heap.resize(triplets);
            keys = heap.data();
        }
        for (std::size_t i = 0; i < triplets; ++i)
            keys[i] =
                (std::uint32_t{upper(s[i])} << 16) | (std::uint32_t{upper(s[i + 1])} << 8) | upper(s[i + 2]);
        std::sort(keys, keys + triplets);
        distinct = static_cast<std::size_t>(std::unique(keys, keys + triplets) - keys);
    }
    // For example, ACGTACGT has 6 triplets, 4 of them distinct (ACG, CGT, GTA, TAC), giving 400 /
    // 6 = 66.
    return static_cast<int>(distinct * 100 / triplets);
}

std::string_view AnalysedPart(std::string_view primer) {
    const int n = static_cast<int>(primer.size());
    if (n == 0) return primer;
    // Position of the first change of case (n + 1 when the case never changes).
    const int b = SearchNextLowerAndUppercaseBoundary(primer, !CharCase(primer), 1);
    // b is 1-based, so the tail from b has n - b + 1 characters. With n = 20, a change at 5 leaves
    // 16 characters, which are kept; a change at 10 leaves 11, so the whole primer is used.
    if (b <= n && n - b + 1 > 13) return primer.substr(static_cast<std::size_t>(b - 1));
    return primer;
}

std::string NewPrimerQuality(std::string_view sequence, std::string& tmText,
                             const QualityParameters& quality) {
    const std::string_view part = AnalysedPart(sequence);
    std::string report;
    report.reserve(400);

    // A part with two or more variants is not scored: every element gets ND, and the note becomes
    // "deg", or "?" past 35 characters.
    if (getdegeneracy(part, quality.DegAnalysisLimit) >= 2) {
        for (const char* tag :
             {"Complexity", "GC", "EndStability", "TM", "Triplet", "SelfDimer", "SelfEndDimer"})
            appendElement(report, tag, "ND", "ND");
        report += part.size() <= 35 ? "<GlobalNote>deg</GlobalNote>" : "<GlobalNote>?</GlobalNote>";
        return report;
    }

    const float tm = TMmethodNN(part, false, quality.DegAnalysisLimit);
    tmText = std::to_string(roundTm(tm));
    // When a case boundary trimmed the primer, the whole sequence's Tm follows in parentheses, for
    // example 58(64).
    if (part.size() < sequence.size())
        tmText.append("(")
            .append(std::to_string(roundTm(TMmethodNN(sequence, true, quality.DegAnalysisLimit))))
            .append(")");

    int note = 100;
    const double tmDeviation = QualityDeviation(tm, quality.TMmin, quality.TMmax);
    // Each unit of deviation costs 30 points, truncated toward zero: a deviation of 0.56 takes
    // 16.8 points, leaving 83.
    note = dropFraction(note - 30 * tmDeviation);
    appendElement(report, "TM", std::to_string(roundTm(tm)), Appreciations[DeviationClass(tmDeviation)]);

    // The GC percent is truncated before it is judged, so 59.9 is judged as 59.
    const int gc = dropFraction(GCcomposition(part));
    const double gcDeviation = QualityDeviation(gc, quality.GCmin, quality.GCmax);
    note = dropFraction(note - 30 * gcDeviation);
    appendElement(report, "GC", std::to_string(gc), Appreciations[DeviationClass(gcDeviation)]);

    // End stability, complexity and dimer use the whole sequence, not the analysed part.
    const int endGc = GCnumber(lastSix(sequence));
    const int endClass = endStabilityClass(endGc);
    note -= 10 * endClass;
    appendElement(report, "EndStability", std::to_string(endGc), Appreciations[endClass]);

    const int complexity = SequenceComplexity(sequence);
    const int cClass = complexityClass(complexity);
    note -= 10 * cClass;
    appendElement(report, "Complexity", std::to_string(complexity), Appreciations[cClass]);

    const int dimer = selfEndDimerScore(sequence, quality);
    // Only the score above the threshold is deducted, one point per unit.
    const int excess = std::max(0, dimer - quality.EndDimerScoreThreshold);
    note -= excess;
    appendElement(report, "SelfEndDimer", std::to_string(dimer), Appreciations[dimerClass(excess)]);

    // The running note can fall below zero; the report floors it at 0.
    report.append("<GlobalNote>").append(std::to_string(std::max(0, note))).append("</GlobalNote>");
    return report;
}

int PassPrimerQuality(std::string_view s, float tm, int minNote, const QualityParameters& quality) {
    // The deductions follow NewPrimerQuality's order. Checking after each one lets a poor Tm skip
    // the GC count, the complexity sort and the dimer search.
    int note = dropFraction(100 - 30 * QualityDeviation(tm, quality.TMmin, quality.TMmax));
    if (note < minNote) return 0;
    const int gc = dropFraction(GCcomposition(s));
    note = dropFraction(note - 30 * QualityDeviation(gc, quality.GCmin, quality.GCmax));
    if (note < minNote) return 0;
    note -= 10 * endStabilityClass(GCnumber(lastSix(s)));
    if (note < minNote) return 0;
    note -= 10 * complexityClass(SequenceComplexity(s));
    if (note < minNote) return 0;
    const int excess = std::max(0, selfEndDimerScore(s, quality) - quality.EndDimerScoreThreshold);
    return std::max(0, note - excess);
}

std::string QualityparametersAsString(const QualityParameters& q) {
    return std::to_string(q.GCmin) + "/" + std::to_string(q.GCmax) + "/" + std::to_string(q.TMmin) + "/" +
           std::to_string(q.TMmax);
}

} // namespace kelvora
