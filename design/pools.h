// Multiplex PCR pools: a set of primer pairs split into a few tubes so that
// no two pairs of a tube fight. Two pairs conflict when a primer of one and a
// primer of the other give a 3'-end dimer score at or above the cut-off
// (either order; the score of EndPrimerDimerMatch), or when their products on
// the target overlap (the short product between the inner primers would win).
// Interactions below the cut-off are the "badness" the partition minimises
// once the conflicts are gone.
//
// Product positions are 1-based; a product's end is one past its last base.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "core/scoring.h"
#include "matching/match_preset.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

class ThermoFolder;

struct PoolPrimer {
    std::string name;
    std::string sequence; // as given (letter case kept)
};

struct PoolProduct {
    std::string record;  // record name up to its first blank (empty for a one-record target)
    long long start = 0; // first base, 1-based
    long long end = 0;   // one past the last base
};

struct PoolPair {
    std::string name;
    std::vector<PoolPrimer> forward; // usually one; alternative primers of a scheme add more
    std::vector<PoolPrimer> reverse;
    std::vector<PoolProduct> products; // where the pair amplifies, when placed
    bool placed = false;               // products are known (from a target or a scheme)
    std::size_t line = 0;              // row of the input that named the pair (0 = none)
    std::string origin;                // where else the input named it (for messages), when line is 0
};

// Dimer scores stored as pair couples: only couples with some primer
// couple scoring above 0 are kept (a score of 0 is no interaction at all).
struct PairInteraction {
    int a = 0, b = 0;        // pair indexes, a < b
    int score = 0;           // best score over the primer couples of the two pairs, both orders
    int first = -1;          // primer numbers of that couple: EndPrimerDimerMatch(first, second)
    int second = -1;         //   gives the score (-1 when only products overlap)
    bool overlap = false;    // some product of a overlaps some product of b
    std::string overlapText; // the two overlapping products, when overlap
};

struct PoolInteractions {
    // Primers numbered pair by pair (forward primers, then reverse).
    std::vector<PoolPrimer> primers;
    std::vector<int> pairOfPrimer;
    std::vector<PairInteraction> couples; // sorted by (a, b)
    std::size_t primerCouplesScored = 0;  // ordered primer couples of different pairs
    bool complete = true;                 // false when cancelled
};

// Scores every ordered couple of primers of different pairs (up to threads
// workers, 0 = the hardware's count; the result does not depend on it) and
// finds the overlapping products. control (may be null) receives the progress
// and may cancel.
PoolInteractions ComputePoolInteractions(const std::vector<PoolPair>& pairs, const ScoringTables& tables,
                                         const QualityParameters& quality, RunControl* control = nullptr,
                                         int threads = 0);

// Lowest and highest cut-off accepted.
inline constexpr int kPoolCutoffMin = 1;
inline constexpr int kPoolCutoffMax = 100;
inline constexpr int kPoolCutoffDefault = 40;

struct PoolOptions {
    int pools = 0;     // 0 = the smallest count that reaches zero conflicts (up to maxPools)
    int maxPools = 12; // largest count tried when pools is 0
    int cutoff = kPoolCutoffDefault;
    std::uint64_t seed = 1;
};

struct PoolConflict {
    int a = 0, b = 0; // pair indexes, a < b
    std::string reason;
    int first = -1, second = -1; // primer numbers of the dimer past the cut-off (-1: products overlap only)
    std::optional<double> dg;    // heterodimer free energy of that couple, when computed
};

struct PoolWorst {
    int a = -1, b = -1; // pair indexes (-1: no interaction in the pool)
    int score = 0;
    int first = -1, second = -1; // primer numbers: EndPrimerDimerMatch(first, second).score == score
    std::optional<double> dg;    // thermodynamic dimer energy, when a model provides it
};

struct PoolResult {
    int poolCount = 0;
    std::vector<int> poolOf;             // 0-based pool of every pair
    std::vector<PoolConflict> conflicts; // conflicts left inside the pools
    std::vector<int> redesign;           // pairs proposed for redesign, when conflicts are left
    std::vector<int> moved;              // repair: pairs placed in another pool than before
    long long badness = 0;               // sum of the sub-cut-off scores inside the pools
    bool cancelled = false;
};

// Bounds of the pool sizes for n pairs in count pools: within a tenth of the
// mean (at least one pair) of it.
struct PoolSizeBounds {
    int low = 0, high = 0;
};
PoolSizeBounds PoolSizes(int pairCount, int poolCount);

// The partition: a greedy start, then simulated annealing from seed. Throws
// InputError when options.pools exceeds the number of pairs or the cut-off is
// out of range.
PoolResult PartitionPools(const std::vector<PoolPair>& pairs, const PoolInteractions& interactions,
                          const PoolOptions& options, RunControl* control = nullptr);

// The partition again after pairs were replaced, removed or added: previous
// holds the former pool of each pair (-1 for a new pair); the pool count
// stays previous's. Conflicts are removed first, moving as few former pairs
// as possible.
PoolResult RepairPools(const std::vector<PoolPair>& pairs, const PoolInteractions& interactions,
                       const std::vector<int>& previous, int poolCount, const PoolOptions& options,
                       RunControl* control = nullptr);

// First-fit: each pair in input order into the first pool where it meets no
// conflict (the last pool when none). The baseline the optimiser is measured
// against.
std::vector<int> FirstFitPools(int pairCount, const PoolInteractions& interactions, int poolCount,
                               int cutoff);

// The conflicts inside the pools of an assignment, and the worst interaction
// of each pool.
std::vector<PoolConflict> PoolConflicts(const PoolInteractions& interactions, const std::vector<int>& poolOf,
                                        int cutoff);
std::vector<PoolWorst> PoolWorstInteractions(const PoolInteractions& interactions,
                                             const std::vector<int>& poolOf, int poolCount);
long long PoolBadness(const PoolInteractions& interactions, const std::vector<int>& poolOf, int cutoff);

// Sets the dg of every reported primer couple (each pool's worst interaction,
// each conflict with a dimer): the heterodimer free energy of the couple by
// folder (kcal/mol at its temperature), only for those couples. cache (may be
// null) keeps the energies by primer couple across calls on the same
// interactions and folder.
using PoolEnergyCache = std::map<std::pair<int, int>, double>;
void AddPoolDimerEnergies(const PoolInteractions& interactions, const ThermoFolder& folder,
                          std::vector<PoolWorst>& worst, std::vector<PoolConflict>& conflicts,
                          PoolEnergyCache* cache = nullptr);

// The whole job as the command line and the desktop program run it: the
// interactions, then a partition, or a repair when former names the earlier
// pool (1-based) of pairs by name (the pool count is then options.pools, or
// the largest former pool when 0). Throws InputError on bad options.
struct PoolRun {
    PoolInteractions interactions;
    PoolResult result;
};
PoolRun FindPools(const std::vector<PoolPair>& pairs, const ScoringTables& tables,
                  const QualityParameters& quality, const PoolOptions& options,
                  const std::map<std::string, int>& former = {}, RunControl* control = nullptr,
                  int threads = 0);

// The pools as a table: a header line "pair, forward, reverse, pool", then
// one line a pair in input order (alternative primers joined by commas).
std::string PoolsTsv(const std::vector<PoolPair>& pairs, const std::vector<int>& poolOf);

// Places every pair on one target record: the products of a virtual PCR of
// just the pair's primers (preset in force, no cap on matches, amplicons up to
// limit bases). Appends to each pair's products and marks it placed.
void PlacePairProducts(std::vector<PoolPair>& pairs, std::string_view upper, const std::string& record,
                       int limit, const MATCH_preset& preset, const QualityParameters& quality,
                       RunControl* control = nullptr);

} // namespace kelvora
