/*
 * Tests grouping primer pairs into multiplex pools: pair interactions (dimer scores of primer
 * couples and overlapping products), the partition and its conflicts, repairing an earlier
 * partition, placing products by virtual PCR, and reading pair tables. ComputePoolInteractions is
 * computed once per pair set and then passed to PartitionPools, PoolConflicts, FirstFitPools,
 * RepairPools and PoolWorstInteractions. The helpers build synthetic pair sets from a
 * deterministic base generator: a tiling scheme whose neighbouring products overlap, with dimers
 * planted only between pairs of opposite parity. They also build the real primer list from the
 * test data. Several tests first check that a known partition exists and then that the optimiser
 * finds it or does no worse than first-fit.
 */
#include "design/pools.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/nucleotides.h"
#include "core/text.h"
#include "design/pool_pairs.h"
#include "design/product_check.h"
#include "documents/target_file.h"
#include "matching/match_preset.h"
#include "support/expect_throw.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelvora;

namespace {

// Bases from a fixed linear congruential generator: the same on every platform.
std::string randomBases(std::size_t n, unsigned& x) {
    std::string s;
    while (s.size() < n) {
        // The state lives in the caller's x, so successive calls continue one stream and the same
        // seed gives the same bases.
        x = x * 1103515245u + 12345u;
        // Bits 16 and 17 of the state pick one of the four bases.
        s += "ACGT"[(x >> 16) & 3];
    }
    return s;
}

PoolPair pairOf(const std::string& name, const std::string& f, const std::string& r) {
    PoolPair p;
    p.name = name;
    // Each pair gets one forward and one reverse primer, named after the pair with _LEFT and
    // _RIGHT suffixes.
    p.forward.push_back({name + "_LEFT", f});
    p.reverse.push_back({name + "_RIGHT", r});
    return p;
}

// A tiling scheme: pair i amplifies 1000 i + 1 .. 1000 i + 1400, so each
// product overlaps its neighbours only; planted dimers (the second primer's
// 14 3' bases complementary to a stretch of the first) join pairs of opposite
// parity. Keeping odd and even pairs apart is then free of conflicts, and
// nothing else is.
std::vector<PoolPair> tilingScheme(int count, const std::vector<std::pair<int, int>>& dimers) {
    // A fixed seed keeps the scheme identical from run to run.
    unsigned x = 13;
    std::vector<PoolPair> pairs;
    for (int i = 0; i < count; ++i) {
        PoolPair p = pairOf("amp" + std::to_string(i + 1), randomBases(20, x), randomBases(20, x));
        // Pair 0 covers 1..1401 and pair 1 covers 1001..2401, which overlap. Pair 2 starts at
        // 2001, which is not below 1401, so it does not overlap pair 0.
        p.products.push_back({"chr", 1000LL * i + 1, 1000LL * i + 1401});
        p.placed = true;
        pairs.push_back(std::move(p));
    }
    // For each {a, b}, a's forward primer becomes 6 random bases plus the complement of the 14 3'
    // bases of b's reverse primer.
    for (const auto& [a, b] : dimers) {
        const std::string& query = pairs[static_cast<std::size_t>(b)].reverse[0].sequence;
        pairs[static_cast<std::size_t>(a)].forward[0].sequence =
            randomBases(6, x) + complement(query.substr(query.size() - 14));
    }
    return pairs;
}

bool overlapInAPool(const std::vector<PoolPair>& pairs, const std::vector<int>& poolOf) {
    for (std::size_t a = 0; a < pairs.size(); ++a)
        for (std::size_t b = a + 1; b < pairs.size(); ++b)
            if (poolOf[a] == poolOf[b])
                for (const auto& pa : pairs[a].products)
                    for (const auto& pb : pairs[b].products)
                        if (pa.record == pb.record && pa.start < pb.end && pb.start < pa.end) return true;
    return false;
}

std::vector<PoolPair> realPairs() {
    std::vector<PoolPrimer> primers;
    std::istringstream in(readTextFile(testdata::dataPath("primers.tsv")));
    std::string line;
    while (std::getline(in, line)) {
        const auto a = line.find('\t');
        // The sequence runs up to the second tab; without one, the count wraps past the string's
        // end and substr takes the rest of the line.
        primers.push_back({line.substr(0, a), line.substr(a + 1, line.find('\t', a + 1) - a - 1)});
    }
    // PrimE shares its forward primer with PrimD: a pair set holds it once.
    primers.erase(primers.begin() + 8, primers.begin() + 10);
    return PoolPairsFromPrimers(primers, "primers.tsv");
}

} // namespace

TEST(Pools, FindsThePlantedTwoPoolTiling) {
    // Every planted dimer joins an even and an odd pair: 0-3, 5-8, 6-11 and 9-2.
    const auto pairs = tilingScheme(12, {{0, 3}, {5, 8}, {6, 11}, {9, 2}});
    const QualityParameters quality;
    const PoolInteractions in = ComputePoolInteractions(pairs, ScoringTables(), quality);
    std::vector<int> parity;
    for (int i = 0; i < 12; ++i)
        parity.push_back(i % 2);
    for (const auto& c : PoolConflicts(in, parity, kPoolCutoffDefault))
        ADD_FAILURE() << "the planted partition has a conflict: " << c.a << " " << c.b << " " << c.reason;
    // First-fit must give the same pools on repeated calls.
    ASSERT_EQ(FirstFitPools(12, in, 2, kPoolCutoffDefault), FirstFitPools(12, in, 2, kPoolCutoffDefault));

    // A pool count of 0 asks the partition to find the smallest count, which here must also be 2.
    for (const int asked : {2, 0}) { // given, and the smallest count found
        PoolOptions options;
        options.pools = asked;
        const PoolResult r = PartitionPools(pairs, in, options);
        EXPECT_EQ(r.poolCount, 2);
        EXPECT_TRUE(r.conflicts.empty());
        EXPECT_TRUE(r.redesign.empty());
        EXPECT_FALSE(overlapInAPool(pairs, r.poolOf));
        // Neighbouring products overlap, so consecutive pairs must never share a pool.
        for (int i = 1; i < 12; ++i)
            EXPECT_NE(r.poolOf[static_cast<std::size_t>(i)], r.poolOf[static_cast<std::size_t>(i - 1)]);
    }
}

TEST(Pools, NamesThePairThatConflictsWithEveryOther) {
    auto pairs = tilingScheme(8, {});
    for (int i = 0; i < 8; ++i) // disjoint products...
        pairs[static_cast<std::size_t>(i)].products[0] = {"chr", 2000LL * i + 1, 2000LL * i + 1001};
    pairs[5].products[0] = {"chr", 1, 16001}; // ...but one spans them all
    const PoolInteractions in = ComputePoolInteractions(pairs, ScoringTables(), QualityParameters());
    PoolOptions options;
    options.pools = 2;
    const PoolResult r = PartitionPools(pairs, in, options);
    ASSERT_FALSE(r.conflicts.empty());
    for (const auto& c : r.conflicts) {
        EXPECT_TRUE(c.a == 5 || c.b == 5);
        EXPECT_NE(c.reason.find("overlapping products"), std::string::npos) << c.reason;
    }
    // The one pair that conflicts with all the others is the one proposed for redesign.
    EXPECT_EQ(r.redesign, std::vector<int>{5});
    EXPECT_FALSE(overlapInAPool(pairs, std::vector<int>(r.poolOf.begin(), r.poolOf.end())) &&
                 r.conflicts.empty());
}

// The interactions of the real primer list equal the report search of every
// ordered primer couple, whatever the number of threads; the same seed gives
// the same pools; each pool's worst interaction is the report search's score
// of its primer couple and the best of the pool.
TEST(Pools, InteractionsRepeatAndEqualTheDimerSearchOnRealPrimers) {
    const auto pairs = realPairs();
    const QualityParameters quality;
    const ScoringTables tables(16);
    // The last argument is the thread count; both runs must store the same couples in the same
    // order.
    const PoolInteractions one = ComputePoolInteractions(pairs, tables, quality, nullptr, 1);
    const PoolInteractions two = ComputePoolInteractions(pairs, tables, quality, nullptr, 2);
    ASSERT_EQ(one.couples.size(), two.couples.size());
    for (std::size_t k = 0; k < one.couples.size(); ++k) {
        EXPECT_EQ(std::tie(one.couples[k].a, one.couples[k].b, one.couples[k].score, one.couples[k].first,
                           one.couples[k].second),
                  std::tie(two.couples[k].a, two.couples[k].b, two.couples[k].score, two.couples[k].first,
                           two.couples[k].second));
    }
    // Brute force: the best over both orders of every primer couple of two pairs.
    const int n = static_cast<int>(pairs.size());
    // An n-by-n table in which only the upper triangle, min * n + max, is filled.
    std::vector<int> best(static_cast<std::size_t>(n * n), 0);
    for (std::size_t i = 0; i < one.primers.size(); ++i)
        for (std::size_t j = 0; j < one.primers.size(); ++j) {
            const int a = one.pairOfPrimer[i], b = one.pairOfPrimer[j];
            // Primers of the same pair are not scored against each other.
            if (a == b) continue;
            const int s =
                EndPrimerDimerMatch(one.primers[i].sequence, one.primers[j].sequence, "", "", tables, quality)
                    .score;
            int& cell = best[static_cast<std::size_t>(std::min(a, b) * n + std::max(a, b))];
            cell = std::max(cell, s);
        }
    std::size_t stored = 0;
    for (const auto& c : one.couples) {
        // Indexing by c.a * n + c.b matches the table only when a is below b.
        EXPECT_EQ(c.score, best[static_cast<std::size_t>(c.a * n + c.b)]);
        EXPECT_EQ(EndPrimerDimerMatch(one.primers[static_cast<std::size_t>(c.first)].sequence,
                                      one.primers[static_cast<std::size_t>(c.second)].sequence, "", "",
                                      tables, quality)
                      .score,
                  c.score);
        ++stored;
    }
    // Only couples with a positive score are stored.
    EXPECT_EQ(stored,
              static_cast<std::size_t>(std::count_if(best.begin(), best.end(), [](int s) { return s > 0; })));

    for (const std::uint64_t seed : {1u, 99u}) {
        PoolOptions options;
        options.pools = 3;
        options.seed = seed;
        options.cutoff = 30;
        const PoolResult a = PartitionPools(pairs, one, options);
        const PoolResult b = PartitionPools(pairs, two, options);
        // The same seed gives the same pools whichever interaction set was built, on one thread or
        // two.
        EXPECT_EQ(a.poolOf, b.poolOf);
        EXPECT_EQ(a.badness, b.badness);
        const auto worst = PoolWorstInteractions(one, a.poolOf, 3);
        for (int q = 0; q < 3; ++q) {
            int expected = 0;
            for (int x = 0; x < n; ++x)
                for (int y = x + 1; y < n; ++y)
                    if (a.poolOf[static_cast<std::size_t>(x)] == q &&
                        a.poolOf[static_cast<std::size_t>(y)] == q)
                        expected = std::max(expected, best[static_cast<std::size_t>(x * n + y)]);
            const PoolWorst& w = worst[static_cast<std::size_t>(q)];
            EXPECT_EQ(w.score, expected);
            // A negative w.a marks a pool with no scoring couple, which has no primers to rescore.
            if (w.a >= 0)
                EXPECT_EQ(EndPrimerDimerMatch(one.primers[static_cast<std::size_t>(w.first)].sequence,
                                              one.primers[static_cast<std::size_t>(w.second)].sequence, "",
                                              "", tables, quality)
                              .score,
                          w.score);
        }
    }
}

// The optimiser leaves fewer conflicts than first-fit on a crowded real set.
TEST(Pools, LeavesNoMoreConflictsThanFirstFit) {
    const auto pairs = realPairs();
    const PoolInteractions in = ComputePoolInteractions(pairs, ScoringTables(), QualityParameters());
    // At every cut-off the optimiser's conflict count must not exceed the first-fit one.
    for (const int cutoff : {20, 30, 40}) {
        PoolOptions options;
        options.pools = 2;
        options.cutoff = cutoff;
        const PoolResult r = PartitionPools(pairs, in, options);
        EXPECT_LE(
            r.conflicts.size(),
            PoolConflicts(in, FirstFitPools(static_cast<int>(pairs.size()), in, 2, cutoff), cutoff).size())
            << cutoff;
    }
}

TEST(Pools, RepairMovesAsFewPairsAsPossible) {
    auto pairs = tilingScheme(9, {});
    for (int i = 0; i < 9; ++i) // products apart: any balanced partition is free
        pairs[static_cast<std::size_t>(i)].products[0] = {"chr", 2000LL * i + 1, 2000LL * i + 1001};
    const QualityParameters quality;
    PoolOptions options;
    options.pools = 3;
    const PoolResult first =
        PartitionPools(pairs, ComputePoolInteractions(pairs, ScoringTables(), quality), options);
    ASSERT_TRUE(first.conflicts.empty());

    // Pair 4 replaced by one whose forward primer dimerises with a pair of its
    // own pool: moving one of the two is enough.
    const int victim = [&] {
        for (int p = 0; p < 9; ++p)
            if (p != 4 && first.poolOf[static_cast<std::size_t>(p)] == first.poolOf[4]) return p;
        return -1;
    }();
    ASSERT_GE(victim, 0);
    unsigned x = 99;
    const std::string& query = pairs[static_cast<std::size_t>(victim)].reverse[0].sequence;
    pairs[4].forward[0].sequence = randomBases(6, x) + complement(query.substr(query.size() - 14));
    const PoolInteractions in = ComputePoolInteractions(pairs, ScoringTables(), quality);
    // The old partition now has just the one new conflict.
    ASSERT_EQ(PoolConflicts(in, first.poolOf, options.cutoff).size(), 1u);
    const PoolResult repaired = RepairPools(pairs, in, first.poolOf, 3, options);
    EXPECT_TRUE(repaired.conflicts.empty());
    ASSERT_EQ(repaired.moved.size(), 1u);
    // One move of either partner clears the conflict.
    EXPECT_TRUE(repaired.moved[0] == 4 || repaired.moved[0] == victim);

    // A removed pair: nothing needs to move.
    std::vector<PoolPair> fewer(pairs.begin(), pairs.end() - 1);
    // Dropping the last pair from both the set and the old assignment leaves a valid partition.
    std::vector<int> former(repaired.poolOf.begin(), repaired.poolOf.end() - 1);
    const PoolResult removed =
        RepairPools(fewer, ComputePoolInteractions(fewer, ScoringTables(), quality), former, 3, options);
    EXPECT_TRUE(removed.moved.empty());
    // With nothing to repair, the former assignment comes back unchanged.
    EXPECT_EQ(removed.poolOf, former);
}

TEST(Pools, ProductsPlacedEqualTheVirtualPcrOfEachPair) {
    auto pairs = realPairs();
    const TargetFile ecolac = LoadTarget(testdata::dataPath("ECOLAC.gcg"));
    const std::string upper = toUpperAscii(ecolac.sequence);
    const MATCH_preset preset = *StandardPreset("Smart");
    const QualityParameters quality;
    // Products are placed on the upper-case ECOLAC sequence with the Smart preset.
    PlacePairProducts(pairs, upper, "ECOLAC", 3000, preset, quality);
    int placed = 0;
    for (const auto& p : pairs) {
        EXPECT_EQ(static_cast<int>(p.products.size()),
                  CountProductsByVirtualPcr(upper, p.forward[0].sequence, p.reverse[0].sequence, 3000, preset,
                                            quality))
            << p.name;
        // Counts the pairs that got at least one product.
        placed += !p.products.empty();
    }
    EXPECT_GE(placed, 4); // the PrimA..PrimD pairs of the lac operon
}

TEST(PoolPairs, RefusesBadTablesNamingTheRow) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"missing reverse", "a\tACGTACGTACGTACGTAC\tGGCCTTAAGGCCTTAAGG\nb\tACGTACGTACGTACGTTT\n",
         "The pair \"b\" on line 2 of \"t.tsv\" has no reverse primer."},
        {"primer in two pairs",
         "a\tACGTACGTACGTACGTAC\tGGCCTTAAGGCCTTAAGG\nb\tacgtacgtacgtacgtac\tTTTTGGGGCCCCAAAATT\n",
         "is also in the pair \"a\" (line 1 of \"t.tsv\")"},
        {"same name",
         "a\tACGTACGTACGTACGTAC\tGGCCTTAAGGCCTTAAGG\na\tACGTACGTACGTACGTTT\tTTTTGGGGCCCCAAAATT\n",
         "The pair name \"a\" (line 2 of \"t.tsv\") is already used"},
        {"not a sequence", "a\tACGTJ\tGGCCTTAAGGCCTTAAGG\n",
         "The forward primer \"ACGTJ\" of the pair \"a\" on line 1"},
        {"no name", "\tACGT\tACGT\n", "The pair on line 1 of \"t.tsv\" has no name."},
    };
    // Each case is a bad table and the text its error message must carry; the "primer in two
    // pairs" case shows that a lower-case copy of another pair's primer still counts as the same
    // primer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        expectThrowMessage<InputError>([&] { ReadPoolPairsTsv(in, "t.tsv"); }, c.message);
    }
    // A header, comments and primer IDs.
    PoolPrimerLookup lookup{{"P1", {"P1", "ACGTACGTACGTACGTAC"}}};
    std::istringstream in("name\tforward\treverse\n# comment\n\nx\tP1\tGGCCTTAAGGCCTTAAGG\n");
    const auto pairs = ReadPoolPairsTsv(in, "t.tsv", &lookup);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].forward[0].name, "P1");
    // A reverse primer given as a sequence is named after its pair.
    EXPECT_EQ(pairs[0].reverse[0].name, "x_RIGHT");
    EXPECT_EQ(pairs[0].line, 4u);

    expectThrowMessage<InputError>(
        [] {
            // Three primers cannot be paired two by two, so the last one is refused.
            PoolPairsFromPrimers({{"A", "ACGT"}, {"B", "TTGA"}, {"C", "GGCA"}}, "l.tsv");
        },
        "the last one (\"C\") has no partner");
    PoolOptions options;
    options.pools = 3;
    const std::vector<PoolPair> two{pairOf("a", "ACGTACGTAC", "GGCCTTAAGG"),
                                    pairOf("b", "TTTTGGGGCC", "CCAAAATTGG")};
    expectThrowMessage<InputError>(
        [&] {
            PartitionPools(two, ComputePoolInteractions(two, ScoringTables(), QualityParameters()), options);
        },
        "The number of pools (3) is larger than the number of pairs (2).");
    options.pools = 2;
    // The cut-off must lie in 1..100.
    options.cutoff = 101;
    expectThrowMessage<InputError>(
        [&] {
            PartitionPools(two, ComputePoolInteractions(two, ScoringTables(), QualityParameters()), options);
        },
        "The cut-off 101 is out of range (1 to 100).");
}
