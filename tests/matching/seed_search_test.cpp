// Target cleaning, windows, seeds, and the seed index against the plain scan.
#include "matching/match_preset.h"
#include "matching/primer_match.h"
#include "matching/seed_index.h"
#include "matching/seed_search.h"
#include "matching/target.h"
#include "support/matching_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(MatchPreset, StandardPresetsInOrder) {
    const auto& p = StandardPresets();
    ASSERT_EQ(p.size(), 3u);
    struct Row {
        const char* name;
        int size, slide, weak, strong, priming;
    };
    // Columns: seed size, seed slide, weak cut-off, strong cut-off and priming length.
    const Row rows[] = {
        {"Smart", 6, 7, 50, 80, 16}, {"Classic", 6, 1, 50, 90, 18}, {"Fast and furious", 9, 1, 80, 95, 20}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(p[i].Name, rows[i].name);
        EXPECT_EQ(p[i].SeedSize, rows[i].size);
        EXPECT_EQ(p[i].SeedSlide, rows[i].slide);
        EXPECT_EQ(p[i].WeakCutOff, rows[i].weak);
        EXPECT_EQ(p[i].StrongCutOff, rows[i].strong);
        EXPECT_EQ(p[i].PrimingLength, rows[i].priming);
    }
    EXPECT_EQ(p[0].Comment.substr(0, 40), "A preset with high sensitivity allowing ");
    // Lookup ignores case but needs the whole name: "Smartest" finds nothing.
    EXPECT_EQ(StandardPreset("fast AND furious")->SeedSize, 9);
    EXPECT_FALSE(StandardPreset("Smartest"));
}

TEST(MatchPreset, WeightTableFollowsPrimingLength) {
    const auto smart = PresetScoringTables(*StandardPreset("Smart"));
    EXPECT_EQ(smart.presetPrimingLength, 16);
    // The penalty table has 0.3 at index PrimingLength - 1 and 0 from PrimingLength on. For Smart
    // that is 15 and 16; for "Fast and furious" it is 19 and 20.
    EXPECT_FLOAT_EQ(smart.penality[15], 0.3f);
    EXPECT_FLOAT_EQ(smart.penality[16], 0.0f);
    const auto fast = PresetScoringTables(*StandardPreset("Fast and furious"));
    EXPECT_FLOAT_EQ(fast.penality[19], 0.3f);
    EXPECT_FLOAT_EQ(fast.penality[20], 0.0f);
}

TEST(TrimTarget, KeepsTheAllowedCharacters) {
    struct Case {
        const char* in;
        bool degenerate;
        const char* out;
    };
    // U and u become T and t, and letters keep their case. Spaces, line ends and digits are
    // dropped. N is kept only when degenerate is true.
    const Case cases[] = {
        {"ACGU ugca\r\n12", false, "ACGTtgca"},
        {"ACNRi Iwxyz-", true, "ACNRIwy"},
        {"acgtn", false, "acgt"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        XqFastString buffer{std::string(c.in)};
        EXPECT_EQ(trimTarget(buffer, c.degenerate), c.out) << c.in;
        // The buffer is rewritten in place as well as the result being returned.
        EXPECT_EQ(buffer.GetString(), c.out);
    }
}

TEST(PerfectMatch, FirstOccurrenceAtOrAfterStart) {
    const std::string t = "ACGTACGTAC";
    // Positions are 1-based; a start of 0 acts as 1. A start past the last occurrence, or beyond
    // the text, gives 0.
    EXPECT_EQ(perfect_match(t, 0, "ACG"), 1);
    EXPECT_EQ(perfect_match(t, 1, "ACG"), 1);
    EXPECT_EQ(perfect_match(t, 2, "ACG"), 5);
    EXPECT_EQ(perfect_match(t, 6, "ACG"), 0);
    EXPECT_EQ(perfect_match(t, 1, "acg"), 0); // case-sensitive
    // In ACGTACGTAC, TAC starts at base 8, so a start equal to the occurrence still finds it.
    EXPECT_EQ(perfect_match(t, 8, "TAC"), 8);
    EXPECT_EQ(perfect_match(t, 20, "A"), 0);
    EXPECT_EQ(perfect_match("", 1, "A"), 0);
}

TEST(AlignedTargetWindow, SpacesOutsideTheTarget) {
    const std::string t = "ACGTACGTAC"; // N = 10
    // The window starts at a 1-based position. Position 0 and negative positions count as places,
    // so (-1, 5) covers -1, 0, 1, 2 and 3: two spaces, then ACG.
    EXPECT_EQ(AlignedTargetWindow(t, 3, 4), "GTAC");
    EXPECT_EQ(AlignedTargetWindow(t, -1, 5), "  ACG");
    EXPECT_EQ(AlignedTargetWindow(t, 8, 5), "TAC  ");
    EXPECT_EQ(AlignedTargetWindow(t, -2, 15), "   ACGTACGTAC  ");
    // A window wholly past the end is all spaces, one per requested base.
    EXPECT_EQ(AlignedTargetWindow(t, 12, 3), "   ");
    EXPECT_EQ(AlignedTargetWindow("", 1, 2), "  ");
}

TEST(Seeds, OffsetsOfBothDirections) {
    const auto smart = *StandardPreset("Smart");
    const std::string p = "ACCAGACACCCATCAACAG"; // 19 bases
    const auto f = ForwardSeeds(p, smart, 256);
    // With 19 bases and a seed size of 6, the 3'-end seed starts at 14. Seeds start at each base
    // from 14 - 7 = 7 to 14, giving 8 seeds.
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f.front().offset, 7);
    EXPECT_EQ(f.back().offset, 14); // ends at the 3' base
    EXPECT_EQ(f.back().variants.at(1), "CAACAG");
    const auto b = BackwardSeeds(p, smart, 256);
    ASSERT_EQ(b.size(), 7u); // the seed SeedSlide bases from the 3' end is not tried
    EXPECT_EQ(b.front().offset, 1);
    // The first backward seed's variant is the reverse complement of the 3'-end six bases, CAACAG.
    EXPECT_EQ(b.front().variants.at(1), "CTGTTG");
    // Short primers: fewer seeds, none below the seed size.
    EXPECT_EQ(ForwardSeeds("ACGTACGT", smart, 256).size(), 3u);
    EXPECT_EQ(BackwardSeeds("ACGTACGT", smart, 256).size(), 2u);
    EXPECT_TRUE(ForwardSeeds("ACGTA", smart, 256).empty());
    // Six bases give one forward seed but no backward seed, matching the 7-for-8 difference above.
    EXPECT_TRUE(BackwardSeeds("ACGTAC", smart, 256).empty());
    // Lower-case and degenerate bases seed as upper-case variants.
    const auto d = ForwardSeeds("acgtna", *StandardPreset("Classic"), 256);
    ASSERT_EQ(d.size(), 1u);
    // One N gives five entries; entry 1 is upper-cased and has T in place of the N.
    EXPECT_EQ(d[0].variants.size(), 5u);
    EXPECT_EQ(d[0].variants[1], "ACGTTA");
}

TEST(SeedIndex, SameOccurrencesAsTheScan) {
    const std::string t = "NNACGTACGTACNGTACGTTTTTTACGTA";
    // Seeds for the restricted index. They cover lengths shorter and longer than some k, and one
    // contains an N-free stretch across the N.
    const std::vector<std::string> wanted = {"ACGT", "TTTTTTACGTA", "GTACGTTTTTTA", "A", "GTACG", "ACG"};
    for (int k : {1, 3, 4, 11, 12}) {
        for (bool restricted : {false, true}) {
            const SeedIndex index = restricted ? SeedIndex(t, k, wanted) : SeedIndex(t, k);
            // Every k-long window of the text is queried, including windows holding N.
            for (std::size_t at = 0; at + static_cast<std::size_t>(k) <= t.size(); ++at) {
                const std::string seed = t.substr(at, static_cast<std::size_t>(k));
                std::vector<int> fromIndex, fromScan;
                index.forEachOccurrence(seed, [&](int h) { fromIndex.push_back(h); });
                ScanOccurrences{t}(seed, [&](int h) { fromScan.push_back(h); });
                // The index reports nothing for seeds containing N, so the scan's hits for them
                // are dropped before comparing.
                if (seed.find('N') != std::string::npos) fromScan.clear(); // only plain-base seeds occur
                EXPECT_EQ(fromIndex, fromScan) << seed << (restricted ? " restricted" : "");
            }
        }
    }
}

// The index must propose the same candidate starts, in the same order, as the
// perfect_match scan, for many primers and every preset, on real targets.
TEST(SeedIndex, CandidateStartsEqualTheScanOnRealTargets) {
    QualityParameters q;
    std::vector<MATCH_preset> presets = StandardPresets();
    MATCH_preset longSeeds = presets[2];
    // 12 is longer than any SeedSize of the standard presets.
    longSeeds.SeedSize = 12; // seeds longer than the index buckets
    longSeeds.SeedSlide = 3;
    presets.push_back(longSeeds);
    for (const char* file : {"lambda_virus.fasta", "ECOLAC.gcg"}) {
        const std::string upper = testdata::loadTargetUpper(file);
        ASSERT_GT(upper.size(), 7000u);
        const auto primers = testdata::manyPrimers(upper, 150, 42);
        std::vector<std::string> sequences;
        for (const auto& row : primers)
            sequences.push_back(row.SEQ);
        for (const auto& preset : presets) {
            // The fourth argument chooses the seed index (true) or the plain scan (false).
            TargetMatcher fast(upper, preset, q, true), plain(upper, preset, q, false);
            // An index of the seeds of half of the primers: the others fall back to the scan.
            const std::vector<std::string> half(sequences.begin(),
                                                sequences.begin() + static_cast<long>(sequences.size() / 2));
            // The restricted matcher indexes only the seeds of these sequences. The other primers
            // must still get the same starts.
            TargetMatcher restricted(upper, preset, q, half);
            long total = 0;
            for (const auto& row : primers)
                for (bool backward : {false, true}) {
                    const auto a = fast.CandidateStarts(row.SEQ, backward);
                    ASSERT_EQ(a, plain.CandidateStarts(row.SEQ, backward))
                        << file << " " << preset.Name << " " << row.SEQ << (backward ? " B" : " F");
                    ASSERT_EQ(a, restricted.CandidateStarts(row.SEQ, backward))
                        << file << " " << preset.Name << " " << row.SEQ << (backward ? " B" : " F")
                        << " restricted";
                    total += static_cast<long>(a.size());
                }
            // More than half as many starts as primers, summed over both directions, so the
            // equality checks are not run on empty lists.
            EXPECT_GT(total, static_cast<long>(primers.size()) / 2) << file << " " << preset.Name;
        }
    }
}

TEST(ExaminedStarts, MarksOncePerPrimer) {
    ExaminedStarts e;
    e.prepare(10, 5);
    // A start is new the first time it is marked and already seen the second time. Both -4 and 10
    // are accepted after this prepare call.
    EXPECT_TRUE(e.mark(-4));
    EXPECT_FALSE(e.mark(-4));
    EXPECT_TRUE(e.mark(10));
    // clear forgets all marks, so the next primer can mark -4 again.
    e.clear();
    EXPECT_TRUE(e.mark(-4));
}

} // namespace
} // namespace kelvora
