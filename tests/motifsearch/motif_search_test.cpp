#include "tools/motifsearch/lib/motif_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace kelvora {
namespace {

using Positions = std::vector<std::pair<long, long>>;

TEST(MotifSearch, Cases) {
    struct Row {
        const char* sequence;
        const char* motif;
        Positions expected;
    } rows[] = {
        {"AGAATTCA", "G^AATTC", {{2, 4}}},
        {"AGAATTC", "G^AATTC", {}}, // a motif ending on the last character is not examined
        {"agaattca", "g^aaTTc", {{2, 4}}},
        {"GCAGCxGCCGCxGCGGCxGCTGCxGCNGCx", "GCNGC", {{1, 1}, {7, 7}, {13, 13}, {19, 19}}},
        {"ACGT", "", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}}, // an empty motif matches every start
        {"ACG", "ACGTA", {}},
        {"AAIAAA", "AIA", {}},       // I has no pairing entry
        {"ANAAAA", "AAA", {{3, 3}}}, // N in the sequence matches nothing
        {"AC\nGTT", "CG", {}},       // line breaks break matches
        {"GAATTCGAATTCG", "^GAATTC", {{1, 2}, {7, 8}}},
        {"AAAAAA", "A^A^A", {}}, // only the first ^ marks the cut; a second one pairs with nothing
    };
    for (const auto& r : rows) {
        const auto search = MotifSearch::fromText(r.sequence, r.motif);
        EXPECT_EQ(search.MatchPositions(), r.expected) << r.sequence << " / " << r.motif;
        EXPECT_EQ(search.MatchPositionsByDictionary(), r.expected) << r.sequence << " / " << r.motif;
    }
}

TEST(MotifSearch, FastScanAgreesWithDictionary) {
    std::mt19937 rng(7);
    const std::string alphabet = "ACGTacgtN\n";
    std::string seq(20000, 'A');
    for (char& c : seq)
        c = alphabet[rng() % alphabet.size()];
    const char* motifs[] = {"GCNGC", "G^AATTC", "RGCGCY", "NNNN", "WSMKHBVD", "A"};
    for (const char* m : motifs) {
        const auto s = MotifSearch::fromText(seq, m);
        EXPECT_EQ(s.MatchPositions(), s.MatchPositionsByDictionary()) << m;
    }
    // Motifs longer than a machine word take the plain scan.
    const std::string longMotif(70, 'N');
    const auto s = MotifSearch::fromText(std::string(200, 'a'), longMotif);
    EXPECT_EQ(s.MatchPositions(), s.MatchPositionsByDictionary());
    EXPECT_EQ(s.MatchPositions().size(), 130u);
}

TEST(MotifSearch, MissingFileGivesNothing) {
    const MotifSearch s("/nonexistent/file.txt", "ACGT");
    EXPECT_TRUE(s.Matches().empty());
    EXPECT_EQ(joinMotifLines(s.Matches()), "");
    EXPECT_EQ(joinMotifLines({"1;1", "5;5"}), "1;1\r5;5");
}

} // namespace
} // namespace kelvora
