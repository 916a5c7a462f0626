/*
 * Checks that CountPairProducts, which counts the products of many pairs over one target, agrees
 * pair by pair with CountProductsByVirtualPcr for each standard preset. The pairs come from
 * designOn, which runs the primer search on the target itself, so each pair has at least its own
 * product. Further tests place one designed region twice in a random target to check the size
 * limit and the count of two. They also check that any thread count gives the same vector, and
 * that a cancelled run leaves -1 for every pair.
 */
#include "design/product_check.h"

#include "core/nucleotides.h"
#include "core/text.h"
#include "documents/target_file.h"
#include "matching/match_preset.h"
#include "matching/target.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// Deterministic bases from a linear congruential step. Unsigned arithmetic wraps modulo 2^32, and
// bits 16 and 17 of each state pick one of ACGT, so one seed always gives one string and different
// seeds give unrelated flanks.
std::string randomBases(std::size_t n, unsigned seed) {
    std::string s;
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += "ACGT"[(x >> 16) & 3];
    }
    return s;
}

// Runs the pair search on the target alone with the given product size range and pair count.
// CompleteDesignWindows fills the remaining parameters from the target length before the search,
// and the fresh RunControl lets the search run to its end.
std::vector<DesignPair> designOn(const std::string& target, int ampMin, int ampMax, int pairs) {
    DesignInput in;
    in.target = target;
    in.parameters.LAmpMin = ampMin;
    in.parameters.LAmpMax = ampMax;
    in.parameters.Npairs = pairs;
    CompleteDesignWindows(in.parameters, static_cast<int>(target.size()));
    in.preset = *StandardPreset("Smart");
    RunControl control;
    return SearchPrimerPairs(in, control).pairs;
}

} // namespace

TEST(ProductCheck, SharedIndexCountsEqualTheVirtualPcrOnRealTargets) {
    for (const char* file : {"ECOLAC.gcg", "design_dcaps_lambda600.fasta"}) {
        const std::string target = LoadTarget(testdata::dataPath(file)).sequence;
        // Both counters receive the upper-case text, while the design ran on the target as loaded.
        const std::string upper = toUpperAscii(target);
        const auto pairs = designOn(target, 100, 400, 30);
        ASSERT_FALSE(pairs.empty()) << file;
        // Every standard preset.
        for (const MATCH_preset& preset : StandardPresets()) {
            const auto counts = CountPairProducts(upper, pairs, 400, preset, QualityParameters{});
            ASSERT_EQ(counts.size(), pairs.size());
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                EXPECT_EQ(counts[i],
                          CountProductsByVirtualPcr(upper, pairs[i].forward.seq, pairs[i].reverse.seq, 400,
                                                    preset, QualityParameters{}))
                    << file << " pair " << i;
                EXPECT_GE(counts[i], 1) << "a designed pair amplifies its own product";
            }
        }
    }
}

TEST(ProductCheck, RepeatedRegionAndSizeLimit) {
    // The designed region appears twice: every pair taken in it gives two products.
    const std::string region = randomBases(600, 7);
    const std::string target =
        randomBases(2000, 11) + region + randomBases(3000, 13) + region + randomBases(1000, 17);
    const auto pairs = designOn(region, 150, 300, 5);
    ASSERT_FALSE(pairs.empty());
    std::vector<DesignPair> shifted = pairs; // the designed positions do not matter to the count
    for (int limit : {300, 100}) {
        const auto counts =
            CountPairProducts(target, shifted, limit, *StandardPreset("Smart"), QualityParameters{});
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // Each pair's size is weighed against the limit: a pair of size 180 gives 2 at limit
            // 300, one product per copy of the region, and 0 at limit 100. The expectation relies
            // on the random flanks adding no product.
            EXPECT_EQ(counts[i], limit >= pairs[i].size ? 2 : 0) << "pair " << i << " limit " << limit;
            EXPECT_EQ(counts[i],
                      CountProductsByVirtualPcr(target, pairs[i].forward.seq, pairs[i].reverse.seq, limit,
                                                *StandardPreset("Smart"), QualityParameters{}));
        }
    }
}

TEST(ProductCheck, EveryThreadCountGivesTheSameCounts) {
    const std::string target = LoadTarget(testdata::dataPath("ECOLAC.gcg")).sequence;
    const std::string upper = toUpperAscii(target);
    const auto pairs = designOn(target, 100, 400, 30);
    ASSERT_FALSE(pairs.empty());
    const auto one = CountPairProducts(upper, pairs, 400, *StandardPreset("Smart"), QualityParameters{});
    for (int threads : {2, 4, 8})
        EXPECT_EQ(CountPairProducts(upper, pairs, 400, *StandardPreset("Smart"), QualityParameters{}, nullptr,
                                    threads),
                  one)
            << threads;
}

// Cancel is set before the call, so no pair is counted and every entry stays at the -1 that marks
// an uncounted pair.
TEST(ProductCheck, CancelledCheckLeavesUncountedPairsAtMinusOne) {
    const std::string target = randomBases(3000, 5);
    const auto pairs = designOn(target, 100, 300, 4);
    ASSERT_FALSE(pairs.empty());
    RunControl control;
    control.cancel = true;
    for (int c :
         CountPairProducts(target, pairs, 300, *StandardPreset("Smart"), QualityParameters{}, &control))
        EXPECT_EQ(c, -1);
}
