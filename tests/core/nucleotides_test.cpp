/*
 * Pins the sequence helpers and fixed tables of core/nucleotides against literal values:
 * complement and case changes, counting and expanding degenerate primers, GC content, case-run
 * boundaries, averages, the mismatch class table, position weights and the fire palette. Each case
 * doubles as a worked example of a helper's edge rules, such as empty input, U, hyphens, lower
 * case, spaces and limits on degeneracy. The tests share no state and can run in any order.
 */
#include "core/errors.h"
#include "core/nucleotides.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace kelvora {
namespace {

// complement reverses the order as well as pairing the bases.
TEST(SequenceHelpers, ComplementReverseAndCase) {
    struct Row {
        const char* in;
        const char* complement;
    } rows[] = {
        {"ACGTN-acgtn", "nacgtNACGT"}, // order reversed, hyphen dropped, case kept
        {"AUG", "CT"},                 // U has no complement
        {"AACG", "CGTT"},
        {"MRWSYKVHDBNI ", " INVHDBMRSWYK"},
        {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(complement(r.in), r.complement) << r.in;
    EXPECT_EQ(reverse("CGTT"), "TTGC");
    EXPECT_EQ(invertcase("AcGt"), "aCgT");
    EXPECT_EQ(invertcase("a-[1"), "A-[1"); // '[' (91) is lowered: nothing changes for non-letters
}

TEST(SequenceHelpers, Degeneracy) {
    EXPECT_EQ(getdegeneracy("ACGT", 256), 1);
    EXPECT_EQ(getdegeneracy("ACRYN", 256), 16);
    EXPECT_EQ(getdegeneracy("acgtn", 256), 4);
    EXPECT_EQ(getdegeneracy("ACGU", 256), 0);
    // Counting stops at limit + 1: NNNN would be 256, but with limit 100 it gives 101.
    EXPECT_EQ(getdegeneracy("NNNN", 100), 101);
    EXPECT_EQ(getdegeneracy("", 256), 1);
    EXPECT_EQ(getdegeneracy(std::string(400, 'N'), 256), 257); // stops before it can overflow
    EXPECT_EQ(getdegeneracy("I", 256), 4);
}

TEST(SequenceHelpers, ResolveDegeneratePrimerOrder) {
    // The list always starts with an empty string, followed by the variants in upper case in the
    // order shown: RR gives 1 + 2 x 2 = 5 entries.
    const auto rr = ResolveDegeneratePrimer("RR", 256);
    ASSERT_EQ(rr.size(), 5u);
    EXPECT_EQ(rr, (std::vector<std::string>{"", "GA", "AG", "GG", "AA"}));
    EXPECT_EQ(ResolveDegeneratePrimer("ACR", 256), (std::vector<std::string>{"", "ACG", "ACA"}));
    EXPECT_EQ(ResolveDegeneratePrimer("acn", 256),
              (std::vector<std::string>{"", "ACT", "ACC", "ACG", "ACA"}));

    // Over the limit: limit + 1 variants, which the caller reads as "too degenerate".
    const auto many = ResolveDegeneratePrimer("NNNNN", 100);
    // 102 entries: the leading empty string plus limit + 1 = 101 variants.
    EXPECT_EQ(many.size(), 102u);
    EXPECT_THROW(ResolveDegeneratePrimer("ACGU", 256), InputError);
    // Also when the limit is passed before the non-code letter is reached.
    EXPECT_THROW(ResolveDegeneratePrimer("NNNNU", 100), InputError);

    // Every variant appears exactly once.
    const auto all = ResolveDegeneratePrimer("NNN", 256);
    // The leading empty string is skipped; 4 x 4 x 4 gives 64 distinct variants.
    std::set<std::string> unique(all.begin() + 1, all.end());
    EXPECT_EQ(unique.size(), 64u);
}

TEST(SequenceHelpers, GcContent) {
    // Percent of G and C letters in either case; S is not counted, so ACGS gives 2 of 4 = 50, and
    // empty gives 0.
    EXPECT_FLOAT_EQ(GCcomposition("ggCC"), 100);
    EXPECT_FLOAT_EQ(GCcomposition("ATAT"), 0);
    EXPECT_FLOAT_EQ(GCcomposition("ACGS"), 50);
    EXPECT_FLOAT_EQ(GCcomposition(""), 0);
    // The value is 2/3 computed in double and narrowed to float, so exact equality holds.
    EXPECT_EQ(GCcomposition("ACG"), static_cast<float>(200.0 / 3.0));
    // Only g, G, c and C are counted here too: gGcCSs gives 4.
    EXPECT_EQ(GCnumber("gGcCSs"), 4);
}

TEST(SequenceHelpers, CaseRunBoundaries) {
    // The result is the case of the first run (U or L), then the 1-based start of each following
    // run, ending with length + 1: ACGTacgt gives lower case at 5 and the end at 9.
    EXPECT_EQ(FindUpperAndLowercasesBoundaries("ACGTacgt"), "U,5,9");
    EXPECT_EQ(FindUpperAndLowercasesBoundaries("acgtACGTAC"), "L,5,11");
    EXPECT_EQ(FindUpperAndLowercasesBoundaries("gatcGATTACA"), "L,5,12");
    EXPECT_EQ(FindUpperAndLowercasesBoundaries("ACGT"), "U,5");
    EXPECT_EQ(FindUpperAndLowercasesBoundaries("AAaaAAaa"), "U,3,5,7,9");
    // 8 is one past the last 1-based position of the seven-letter sequence.
    EXPECT_EQ(SearchNextLowerAndUppercaseBoundary("ACGrrrT", false, 1), 8);
    // CharCase is false only for lower-case letters; non-letters such as '-' count as upper.
    EXPECT_TRUE(CharCase("A"));
    EXPECT_TRUE(CharCase("-"));
    EXPECT_FALSE(CharCase("a"));
}

TEST(SequenceHelpers, Average) {
    // The bounds are inclusive indices and -1 reaches the end: {1, 2, 3, 4} over all gives 10 / 4
    // = 2.5, and indices 1 to 2 give (2 + 3) / 2 = 2.5.
    EXPECT_FLOAT_EQ(avg({1, 2, 3, 4}, 0, -1), 2.5f);
    EXPECT_FLOAT_EQ(avg({1, 2, 3, 4}, 1, 2), 2.5f);
    EXPECT_FLOAT_EQ(avg({0, 0, 0}, 0, -1), 0);
    EXPECT_FLOAT_EQ(avg({-5, 3}, 0, -1), 0); // a sum below 1 gives 0
}

TEST(NucleotideTables, MismatchClasses) {
    // Both letters are read without regard to case; N as the primer base matches everything with
    // class 0.
    EXPECT_EQ(MismatchClassTable('A', 'G'), 1);
    EXPECT_EQ(MismatchClassTable('a', 'g'), 1);
    EXPECT_EQ(MismatchClassTable('a', 'G'), 1);
    EXPECT_EQ(MismatchClassTable('N', 'A'), 0);
    EXPECT_EQ(MismatchClassTable('I', 'A'), kNoMismatchClass);
    EXPECT_EQ(MismatchClassTable('A', 'N'), kNoMismatchClass);
    EXPECT_EQ(MismatchClassTable('A', ' '), kNoMismatchClass);
    EXPECT_EQ(MismatchClassTableEntries().size(), 60u);

    // Plain keys (rows primer base, columns target base A C G T) and the
    // degenerate rows, each the smallest class over the code's bases.
    const std::pair<char, std::array<int, 4>> rows[] = {
        {'A', {0, 5, 1, 5}}, {'C', {2, 0, 5, 1}}, {'G', {1, 3, 0, 5}}, {'T', {2, 1, 2, 0}},
        {'M', {0, 0, 1, 1}}, {'R', {0, 3, 0, 5}}, {'W', {0, 1, 1, 0}}, {'S', {1, 0, 0, 1}},
        {'Y', {2, 0, 2, 0}}, {'K', {1, 1, 0, 0}}, {'V', {0, 0, 0, 1}}, {'H', {0, 0, 1, 0}},
        {'D', {0, 1, 0, 0}}, {'B', {1, 0, 0, 0}}, {'N', {0, 0, 0, 0}},
    };
    for (const auto& [primer, classes] : rows)
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(MismatchClassTable(primer, "ACGT"[t]), classes[t]) << primer << "ACGT"[t];
}

TEST(NucleotideTables, Weights) {
    // Weights indexed by position: index 0 and every index from the priming length on are 0, index
    // 1 is 1, and the weights fall to 0.3 at 15.
    const auto w16 = PenalityCoeff(16);
    EXPECT_EQ(w16[0], 0);
    EXPECT_EQ(w16[1], 1);
    EXPECT_EQ(w16[3], 0.8f);
    EXPECT_EQ(w16[6], 0.7f);
    EXPECT_EQ(w16[10], 0.5f);
    EXPECT_EQ(w16[15], 0.3f);
    EXPECT_EQ(w16[16], 0);
    EXPECT_EQ(w16[30], 0);
    // With length 8 the earlier weights are kept and zeros start at index 8.
    const auto w8 = PenalityCoeff(8); // zeros written last
    EXPECT_EQ(w8[7], 0.5f);
    EXPECT_EQ(w8[8], 0);
    // The double-mismatch weights run from 5 at index 1 down to 1 at index 4, then 0.
    EXPECT_EQ(DoublemismatchPenalityCoeff()[1], 5);
    EXPECT_EQ(DoublemismatchPenalityCoeff()[4], 1);
    EXPECT_EQ(DoublemismatchPenalityCoeff()[5], 0);
    EXPECT_EQ(StadhoudersAlignmentRep[0], "\xC7\x80");
    EXPECT_EQ(StadhoudersAlignmentRep[11], " ");
}

TEST(NucleotideTables, FirePalette) {
    // Entries are indexed 0 to 255; the last eight are all white.
    const auto& lut = FireLUT();
    EXPECT_EQ(lut[0], (RGB{0, 0, 0}));
    EXPECT_EQ(lut[8], (RGB{0, 0, 61}));
    EXPECT_EQ(lut[64], (RGB{146, 0, 210}));
    EXPECT_EQ(lut[128], (RGB{240, 79, 0}));
    EXPECT_EQ(lut[224], (RGB{255, 255, 98}));
    for (int i = 248; i < 256; ++i)
        EXPECT_EQ(lut[i], (RGB{255, 255, 255}));
    EXPECT_EQ(lut[4], (RGB{0, 0, 30})); // halfway between 0 and 61, fraction dropped
}

} // namespace
} // namespace kelvora
