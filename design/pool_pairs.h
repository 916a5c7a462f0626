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

// Refuses two pairs of one name, a primer (same sequence, any case) in two
// pairs, a pair without a forward or reverse primer and a sequence holding a
// letter that is not a nucleotide code.
void CheckPoolPairs(const std::vector<PoolPair>& pairs, const std::string& sourceName);

} // namespace kelvora
