/*
 * Tests TMmethodNN, the float nearest-neighbour Tm, against quoted values and against referenceTm,
 * a plain recomputation that reads each stack from the NearestNeighbourParameters text. Further
 * tests cover case, the GC formula above 100 bases, degenerate averaging over
 * ResolveDegeneratePrimer's variants, and empty or odd input. Most comparisons demand exact float
 * equality, so referenceTm must round each sum to float in the same order.
 */
#include "core/nucleotides.h"
#include "core/tm.h"
#include "support/test_primers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kelvora {
namespace {

// The nearest-neighbour computation written out plainly: each dinucleotide is
// looked up by a text search in the parameter text, every sum is stored in a
// float. Only for plain A/C/G/T sequences of at most 100 bases.
float referenceTm(const std::string& seq) {
    // The parameter text and each dinucleotide are upper-cased so the search ignores case on both
    // sides.
    std::string text(NearestNeighbourParameters);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    float dH = 0, dS = 0;
    for (std::size_t j = 0; j + 1 < seq.size(); ++j) {
        std::string di = seq.substr(j, 2);
        for (char& c : di)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The first occurrence is taken as the entry, assumed to read dinucleotide, dH, dS up to
        // the next semicolon.
        const auto at = text.find(di);
        const std::string entry = text.substr(at, text.find(';', at) - at);
        const auto c1 = entry.find(','), c2 = entry.find(',', c1 + 1);
        // Each addition is cast to float so rounding matches a float accumulator step by step.
        dH = static_cast<float>(dH + std::strtod(entry.c_str() + c1 + 1, nullptr));
        dS = static_cast<float>(dS + std::strtod(entry.c_str() + c2 + 1, nullptr));
    }
    // An A/T end adds 2.3 to dH and 4.1 to dS; a G/C end adds 0.1 and -2.8.
    for (char end : {seq.front(), seq.back()}) {
        const bool at = std::string("ATat").find(end) != std::string::npos;
        dH = static_cast<float>(dH + (at ? 2.3 : 0.1));
        dS = static_cast<float>(dS + (at ? 4.1 : -2.8));
    }
    // The denominator adds a salt term of 0.368 (N-1) ln 0.05 and a concentration term of R ln
    // 7.5e-8; the factor 1000 turns kcal into cal.
    return static_cast<float>(
        1000.0 * dH / (dS + 0.368 * (seq.size() - 1.0) * std::log(0.05) + 1.987 * std::log(7.5e-8)) - 273.15);
}

// Lower case must give the bit-identical value, and a plain sequence in degenerate mode is its
// only variant.
TEST(TMmethodNN, QuotedValuesAndCase) {
    struct Row {
        const char* seq;
        double tm;
    } rows[] = {
        {"ACGTACGTACGTACGTACGT", 55.5},
        {"AGCTTGCATGCCTGCAGGTC", 60.4},
        {"ATATATATATATATATATAT", 26.6},
        {"GCGCGCGCGCGCGCGCGCGC", 79.4},
    };
    for (const auto& r : rows) {
        const float tm = TMmethodNN(r.seq, false);
        EXPECT_NEAR(tm, r.tm, 0.05) << r.seq;
        std::string lower = r.seq;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(TMmethodNN(lower, false), tm) << lower;
        EXPECT_EQ(TMmethodNN(r.seq, true), tm) << "a plain sequence is its only variant";
    }
}

TEST(TMmethodNN, StackingTableMatchesListedValues) {
    // Every plain dinucleotide occurs in these 5-mers; the table must give what the
    // text search gives.
    const char* bases = "ACGT";
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c) {
                // With the pattern a b c a c, the ab pair runs over all 16 dinucleotides.
                const std::string s{bases[a], bases[b], bases[c], bases[a], bases[c]};
                EXPECT_EQ(TMmethodNN(s, false), referenceTm(s)) << s;
            }
}

TEST(TMmethodNN, SameAsPlainComputationOnRealPrimers) {
    int compared = 0;
    for (const auto& p : testdata::realPrimers()) {
        // referenceTm handles only plain sequences of at most 100 bases, so the others are
        // skipped.
        if (getdegeneracy(p.sequence, 256) != 1 || p.sequence.size() > 100) continue;
        EXPECT_EQ(TMmethodNN(p.sequence, false), referenceTm(p.sequence)) << p.id << ' ' << p.sequence;
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

TEST(TMmethodNN, LongSequencesUseTheGcFormula) {
    std::string s;
    for (int i = 0; i < 101; ++i)
        s += "ACGTG"[i % 5]; // 101 bases
    // Above 100 bases the value comes from the GC formula with the same 0.05 salt: 675 / 101 for
    // this length.
    const double expected = 81.5 + 16.6 * std::log10(0.05) + 0.41 * GCcomposition(s) - 675.0 / 101;
    EXPECT_FLOAT_EQ(TMmethodNN(s, false), static_cast<float>(expected));
    // 100 bases still use the stacks.
    const std::string hundred = s.substr(0, 100);
    EXPECT_EQ(TMmethodNN(hundred, false), referenceTm(hundred));
}

TEST(TMmethodNN, DegenerateSequences) {
    const float a = TMmethodNN("ACGTACGTACGTACGTACGT", false);
    const float g = TMmethodNN("ACGTGCGTACGTACGTACGT", false);
    // One R gives two variants, A and G; their mean is taken in double, then cast.
    EXPECT_EQ(TMmethodNN("ACGTRCGTACGTACGTACGT", true), static_cast<float>((g + a) / 2.0));
    // Four N give 4^4 = 256 variants: above a limit of 100 the result is -1, while a limit of 256
    // still allows it.
    EXPECT_EQ(TMmethodNN("ACGTNNNNACGT", true, 100), -1.0f);
    EXPECT_NE(TMmethodNN("ACGTNNNNACGT", true, 256), -1.0f);
    // X is no degeneracy code, so the degenerate path returns 0.
    EXPECT_EQ(TMmethodNN("ACGTXACGT", true), 0.0f) << "not a set of variants";
}

TEST(TMmethodNN, DegenerateMeanAsOverTheExpandedVariants) {
    // The mean over ResolveDegeneratePrimer's list, summed in its order.
    auto expandedMean = [](const std::string& s, long limit) {
        // The loop and divisor skip element 0, which is not counted as a variant.
        const auto variants = ResolveDegeneratePrimer(s, limit);
        float sum = 0;
        for (std::size_t k = 1; k < variants.size(); ++k)
            sum += TMmethodNN(variants[k], false);
        return static_cast<float>(static_cast<double>(sum) / static_cast<double>(variants.size() - 1));
    };
    int compared = 0;
    for (const auto& p : testdata::realPrimers()) {
        const long count = getdegeneracy(p.sequence, 256);
        // Only primers with 2 to 256 variants are compared, within the limit of 256.
        if (count < 2 || count > 256) continue;
        EXPECT_EQ(TMmethodNN(p.sequence, true), expandedMean(p.sequence, 256)) << p.id << ' ' << p.sequence;
        ++compared;
    }
    EXPECT_GE(compared, 5);
    std::string longDegenerate;
    for (int i = 0; i < 150; ++i)
        longDegenerate += "ACGTTACGGTC"[i % 11];
    longDegenerate[10] = 'R';
    longDegenerate[70] = 'y';
    // 2 x 2 x 4 = 16 variants, each longer than 100 bases, so every variant uses the GC formula.
    longDegenerate[140] = 'N'; // 16 variants of 150 bases
    EXPECT_EQ(TMmethodNN(longDegenerate, true), expandedMean(longDegenerate, 256));
}

TEST(TMmethodNN, ShortAndOddSequences) {
    // Empty input gives 0 in both modes.
    EXPECT_EQ(TMmethodNN("", false), 0.0f);
    EXPECT_EQ(TMmethodNN("", true), 0.0f);
    // One base: both end terms, no salt term.
    EXPECT_FLOAT_EQ(TMmethodNN("A", false),
                    static_cast<float>(1000.0 * 4.6 / (8.2 + 1.987 * std::log(7.5e-8)) - 273.15));
    EXPECT_FLOAT_EQ(TMmethodNN("G", false),
                    static_cast<float>(1000.0 * 0.2 / (-5.6 + 1.987 * std::log(7.5e-8)) - 273.15));
    // A dinucleotide holding a non-plain character adds nothing; the end terms stay.
    const float withN = TMmethodNN("ACGTNACGT", false);
    EXPECT_TRUE(std::isfinite(withN));
    // The T-N and N-A stacks add nothing, so the value differs from ACGTACGT's.
    EXPECT_NE(withN, TMmethodNN("ACGTACGT", false));
    // Dashes, spaces and digits still give a finite value.
    EXPECT_TRUE(std::isfinite(TMmethodNN("AC-GT 12", false)));
}

} // namespace
} // namespace kelvora
