// The primer pairs of a pool partition, read from a pairs table or taken two
// by two from a primer list. Every reader checks what the partition relies
// on and throws InputError with a sentence naming the row otherwise.
#pragma once

#include "design/pools.h"

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace kelvora {

// Primers known by ID (from a primer file): a pairs table may name them
// instead of giving sequences.
using PoolPrimerLookup = std::map<std::string, PoolPrimer, std::less<>>;

// A tab-separated table, one pair a line: name, forward, reverse (more
// columns are ignored). Forward and reverse are primer IDs of lookup (when
// given) or sequences; a sequence given as such is named NAME_LEFT or
// NAME_RIGHT. Blank lines and lines starting with '#' are skipped, and so is
// a first line whose second and third cells read "forward" and "reverse".
std::vector<PoolPair> ReadPoolPairsTsv(std::istream& in, const std::string& sourceName,
                                       const PoolPrimerLookup* lookup = nullptr);

// Primers taken two by two in order (forward, then reverse), as the pair
// design adds its pairs to a list; the pair is named FORWARD+REVERSE. An odd
// count is refused.
std::vector<PoolPair> PoolPairsFromPrimers(const std::vector<PoolPrimer>& primers,
                                           const std::string& sourceName);

// The pair name of a primer.bed primer name: the part before its last
// "_LEFT" or "_RIGHT" (any case; what follows, such as "_alt1", is the
// primer's own). Empty when the name holds neither.
std::string PrimerBedPairName(const std::string& primerName);

// One primer of a scheme (a primer.bed row): 0-based half-open position.
struct SchemePrimer {
    std::string chrom;
    long long start = 0, end = 0;
    std::string name;
    std::string sequence;
    std::size_t line = 0; // 1-based line of the file
};

// The pairs of a primer.bed scheme, in the order of their first row: LEFT
// primers are forward, RIGHT primers reverse (alternatives join their pair).
// Each pair is placed at the product its primers span (chrom of its first
// row; start of the leftmost LEFT to the end of the rightmost RIGHT). A name
// without LEFT or RIGHT, or a pair without one of them, is refused.
std::vector<PoolPair> PoolPairsFromPrimerBed(const std::vector<SchemePrimer>& rows,
                                             const std::string& sourceName);

// Refuses two pairs of one name, a primer (same sequence, any case) in two
// pairs, a pair without a forward or reverse primer and a sequence holding a
// letter that is not a nucleotide code.
void CheckPoolPairs(const std::vector<PoolPair>& pairs, const std::string& sourceName);

} // namespace kelvora
