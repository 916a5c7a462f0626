// An index of the positions of the upper-cased target by the seed of
// `seedSize` plain bases (A, C, G, T) starting there, built once per run.
//
// Looking a plain-base seed up gives exactly the positions that a repeated
// perfect_match scan gives (every occurrence, overlapping ones included), in
// increasing order, so a search may use either and produce the same results.
// An index built for a given set of seeds keeps only the positions of those
// (much smaller for a run of many primers on a long target); any other seed is
// then found by the scan.
#pragma once

#include "matching/large_buffer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class SeedIndex {
  public:
    SeedIndex() = default;
    // Every seed of the target. upper must outlive the index; seedSize is 1..32.
    SeedIndex(std::string_view upper, int seedSize);
    // Only the seeds listed (others are still found, by a scan).
    SeedIndex(std::string_view upper, int seedSize, const std::vector<std::string>& wanted);

    int seedSize() const noexcept { return seedSize_; }

    // Calls fn(h) for every 1-based position h where seed occurs in the target,
    // in increasing order. The seed must be seedSize characters long; a seed
    // holding anything other than A, C, G, T occurs nowhere.
    // ahead(h) is told of hits a few steps before fn sees them, so that the
    // caller can fetch what it will need for them early (no effect on results).
    struct NoAhead {
        void operator()(int) const noexcept {}
    };
    template <class Fn, class Ahead = NoAhead>
    void forEachOccurrence(std::string_view seed, Fn&& fn, Ahead&& ahead = Ahead{}) const {
        if (static_cast<int>(seed.size()) != seedSize_ || seedSize_ == 0) return;
        std::uint32_t code = 0;
        for (int i = 0; i < bucketBases_; ++i) {
            const int b = baseCode(seed[static_cast<std::size_t>(i)]);
            if (b < 0) return;
            code = (code << 2) | static_cast<std::uint32_t>(b);
        }
        const std::string_view rest = seed.substr(static_cast<std::size_t>(bucketBases_));
        for (char c : rest)
            if (baseCode(c) < 0) return;
        std::uint32_t bucket = code;
        if (restricted_) {
            if (!wantedBucket(code)) {
                // Not indexed: the plain scan.
                for (std::size_t h = upper_.find(seed); h != std::string_view::npos;
                     h = upper_.find(seed, h + 1))
                    fn(static_cast<int>(h) + 1);
                return;
            }
            bucket = slotOf(code);
        }
        const std::uint32_t first = starts_[bucket], last = starts_[bucket + 1];
        constexpr std::uint32_t kAhead = 8; // hits are scattered over the target: fetch their windows early
        for (std::uint32_t k = first; k < last && k < first + kAhead; ++k) {
            prefetch(positions_[k]);
            ahead(static_cast<int>(positions_[k]) + 1);
        }
        for (std::uint32_t k = first; k < last; ++k) {
            if (k + kAhead < last) {
                prefetch(positions_[k + kAhead]);
                ahead(static_cast<int>(positions_[k + kAhead]) + 1);
            }
            const std::uint32_t pos = positions_[k]; // 0-based
            if (!rest.empty()) {
                const std::size_t from = pos + static_cast<std::size_t>(bucketBases_);
                if (from + rest.size() > upper_.size() || upper_.compare(from, rest.size(), rest) != 0)
                    continue;
            }
            fn(static_cast<int>(pos) + 1);
        }
    }

    // 0..3 for A, C, G, T; -1 for anything else.
    static int baseCode(char c) noexcept { return kBaseCodes[static_cast<unsigned char>(c)]; }

  private:
    static constexpr auto kBaseCodes = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        t['A'] = 0;
        t['C'] = 1;
        t['G'] = 2;
        t['T'] = 3;
        return t;
    }();
    void prefetch(std::uint32_t pos) const noexcept {
#if defined(__GNUC__)
        __builtin_prefetch(upper_.data() + pos);
#else
        (void)pos;
#endif
    }
    void build(std::string_view upper, int seedSize, const std::vector<std::string>* wanted);
    bool wantedBucket(std::uint32_t code) const noexcept {
        return (wanted_[code >> 6] >> (code & 63)) & 1u;
    }
    // Rank of a wanted bucket among the wanted buckets.
    std::uint32_t slotOf(std::uint32_t code) const noexcept {
        const std::uint64_t below = wanted_[code >> 6] & ((std::uint64_t{1} << (code & 63)) - 1);
        return rank_[code >> 6] + static_cast<std::uint32_t>(std::popcount(below));
    }

    std::string_view upper_;
    int seedSize_ = 0;
    int bucketBases_ = 0; // leading bases that select the bucket
    bool restricted_ = false;
    std::vector<std::uint64_t> wanted_;    // restricted: one bit per bucket code
    std::vector<std::uint32_t> rank_;      // restricted: wanted buckets before each word
    LargeBuffer<std::uint32_t> starts_;    // bucket (or slot) b holds positions_[starts_[b] .. starts_[b+1])
    LargeBuffer<std::uint32_t> positions_; // filled completely by the constructor
};

} // namespace kelvora
