// Candidate sites of one primer on the target: exact seeds taken near the
// primer's 3' end are looked up on the upper-cased target, and every hit gives
// the target position facing the primer's first base.
//
// Forward ("F"): seeds of P itself at 1-based offsets
// j = max(1, a - SeedSize - SeedSlide + 1) .. a - SeedSize + 1, candidate start
// p = h - j + 1. Backward ("B"): seeds of the reverse complement R of P at
// offsets k = 1 .. min(SeedSlide, a - SeedSize), candidate start p = h - k + 1.
// Within one direction each start is reported once, at its first hit, in the
// order seed by seed, variant by variant, hit by hit.
#pragma once

#include "core/nucleotides.h"
#include "matching/match_preset.h"
#include "matching/seed_index.h"
#include "matching/target.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// One seed offset of a primer with its plain-base variants (upper case).
struct SeedOffset {
    int offset = 0; // 1-based offset j (forward, in P) or k (backward, in R)
    std::vector<std::string> variants;
};

// The seeds of a primer for one direction, in search order. degLimit bounds
// the expansion of degenerate seeds (the primer has passed that limit already).
// Throws InputError for a character outside the nucleotide code table.
std::vector<SeedOffset> ForwardSeeds(std::string_view primer, const MATCH_preset& preset, long degLimit);
std::vector<SeedOffset> BackwardSeeds(std::string_view primer, const MATCH_preset& preset, long degLimit);

// Marks of the starts already examined in one direction, reusable from primer
// to primer: clearing costs only what was marked.
class ExaminedStarts {
  public:
    // Starts may range from -(maxPrimerLength) to targetLength.
    void prepare(int targetLength, int maxPrimerLength) {
        offset_ = maxPrimerLength + 1;
        const std::size_t bits =
            static_cast<std::size_t>(targetLength) + 2 * static_cast<std::size_t>(offset_) + 2;
        if (words_.size() * 64 < bits) words_.assign(bits / 64 + 1, 0);
        clear();
    }
    // True when p was not yet marked (and marks it).
    bool mark(int p) {
        const std::size_t i = static_cast<std::size_t>(p + offset_);
        std::uint64_t& word = words_[i >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        if (word & bit) return false;
        if (word == 0) touched_.push_back(i >> 6);
        word |= bit;
        return true;
    }
    // Hint that p will be marked soon (the marks of a long target do not stay in cache).
    void prefetch(int p) const noexcept {
#if defined(__GNUC__)
        __builtin_prefetch(words_.data() + (static_cast<std::size_t>(p + offset_) >> 6));
#else
        (void)p;
#endif
    }
    void clear() {
        for (auto w : touched_)
            words_[w] = 0;
        touched_.clear();
    }

  private:
    int offset_ = 0;
    std::vector<std::uint64_t> words_;
    std::vector<std::size_t> touched_;
};

// Every occurrence of a plain-base seed, found by the repeated perfect_match
// scan (the reference behaviour).
struct ScanOccurrences {
    std::string_view upper;
    template <class Fn, class Ahead = SeedIndex::NoAhead>
    void operator()(std::string_view seed, Fn&& fn, Ahead&& = Ahead{}) const {
        for (int h = perfect_match(upper, 1, seed); h != 0; h = perfect_match(upper, h + 1, seed))
            fn(h);
    }
};

// The same occurrences from a seed index built for the seed size.
struct IndexOccurrences {
    const SeedIndex& index;
    template <class Fn, class Ahead = SeedIndex::NoAhead>
    void operator()(std::string_view seed, Fn&& fn, Ahead&& ahead = Ahead{}) const {
        index.forEachOccurrence(seed, fn, ahead);
    }
};

// Calls onStart(p) for each new candidate start of the seeds, in search order.
// keepGoing() is asked before each seed variant and each hit; when it returns
// false the walk stops.
template <class Occurrences, class KeepGoing, class OnStart>
void ForEachCandidateStart(const std::vector<SeedOffset>& seeds, Occurrences&& occurrences,
                           ExaminedStarts& examined, KeepGoing&& keepGoing, OnStart&& onStart) {
    examined.clear();
    for (const auto& seed : seeds) {
        for (std::size_t v = 1; v < seed.variants.size(); ++v) {
            if (!keepGoing()) return;
            bool stop = false;
            occurrences(
                seed.variants[v],
                [&](int h) {
                    if (stop) return;
                    if (!keepGoing()) {
                        stop = true;
                        return;
                    }
                    const int p = h - seed.offset + 1;
                    if (examined.mark(p)) onStart(p);
                },
                [&](int h) { examined.prefetch(h - seed.offset + 1); });
            if (stop) return;
        }
    }
}

} // namespace kelvora
