// The best score of the 3'-end dimer search without its report: the number
// EndPrimerDimerMatch(first, second).score gives, found with no allocation
// per couple, for scoring every couple of a large set of primers.
#pragma once

#include "core/quality_parameters.h"
#include "core/scoring.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// One primer made ready to be searched either as the first primer (its
// upper-case reverse complement is the partner) or as the second (its 3'-end
// seeds are the query). Built once per primer.
struct PreparedDimerPrimer {
    std::string sequence;    // as given (letter case kept): the query of the scorer
    std::string upper;       // upper-cased, for the "same primer" test
    std::string partner;     // upper-cased reverse complement
    bool searchable = false; // as second primer: degeneracy within the limit and seeds made of codes
    struct Seed {
        std::uint32_t key; // the 4 bytes of one plain variant
        int start;         // 1-based seed start in the query
    };
    std::vector<Seed> seeds; // in the order the search takes them
    // Every plain 4-base word of the seeds (as second primer) and of the
    // partner (as first primer), one bit per word: two primers can only give a
    // score when the second's seed words meet the first's partner words.
    std::array<std::uint64_t, 4> seedWords{};
    std::array<std::uint64_t, 4> partnerWords{};
};

PreparedDimerPrimer PrepareDimerPrimer(std::string_view sequence, const QualityParameters& quality);

// EndPrimerDimerMatch(first.sequence, second.sequence, ...).score.
int EndDimerScore(const PreparedDimerPrimer& first, const PreparedDimerPrimer& second,
                  const ScoringTables& tables, const QualityParameters& quality);

} // namespace kelvora
