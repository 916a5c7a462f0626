/*
 * Picks the seed substrings of a primer that candidate lookups start from, each paired with its
 * 1-based offset and resolved into variants by ResolveDegeneratePrimer under degLimit. Forward
 * seeds lie at the primer's 3' end; backward seeds are taken from the start of complement(primer).
 */
#include "matching/seed_search.h"

namespace kelvora {

std::vector<SeedOffset> ForwardSeeds(std::string_view primer, const MATCH_preset& preset, long degLimit) {
    std::vector<SeedOffset> seeds;
    const int a = static_cast<int>(primer.size());
    const int size = preset.SeedSize;
    if (size < 1 || a < size) return seeds;
    // Example: length 20, SeedSize 8 and SeedSlide 2 give j = 11, 12, 13; the last seed ends on
    // base 20.
    for (int j = std::max(1, a - size - preset.SeedSlide + 1); j <= a - size + 1; ++j)
        seeds.push_back({j, ResolveDegeneratePrimer(primer.substr(static_cast<std::size_t>(j - 1),
                                                                  static_cast<std::size_t>(size)),
                                                    degLimit)});
    return seeds;
}

std::vector<SeedOffset> BackwardSeeds(std::string_view primer, const MATCH_preset& preset, long degLimit) {
    std::vector<SeedOffset> seeds;
    const std::string r = complement(primer);
    const int a = static_cast<int>(r.size());
    const int size = preset.SeedSize;
    if (size < 1) return seeds;
    // The same example gives k = 1 and 2.
    for (int k = 1; k <= std::min(preset.SeedSlide, a - size); ++k)
        seeds.push_back(
            {k, ResolveDegeneratePrimer(std::string_view(r).substr(static_cast<std::size_t>(k - 1),
                                                                   static_cast<std::size_t>(size)),
                                        degLimit)});
    return seeds;
}

} // namespace kelvora
