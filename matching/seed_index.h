// An index of every position of the upper-cased target by the seed of
// `seedSize` plain bases (A, C, G, T) starting there, built once per run.
//
// Looking a plain-base seed up gives exactly the positions that a repeated
// perfect_match scan gives (every occurrence, overlapping ones included), in
// increasing order, so a search may use either and produce the same results.
#pragma once

#include "matching/large_buffer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class SeedIndex {
public:
    SeedIndex() = default;
    // upper must outlive the index. seedSize is 1..32.
    SeedIndex(std::string_view upper, int seedSize);

    int seedSize() const noexcept { return seedSize_; }

    // Calls fn(h) for every 1-based position h where seed occurs in the target,
    // in increasing order. The seed must be seedSize characters long; a seed
    // holding anything other than A, C, G, T occurs nowhere.
    template <class Fn>
    void forEachOccurrence(std::string_view seed, Fn&& fn) const {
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
        const std::uint32_t first = starts_[code], last = starts_[code + 1];
        for (std::uint32_t k = first; k < last; ++k) {
            const std::uint32_t pos = positions_[k]; // 0-based
            if (!rest.empty()) {
                const std::size_t from = pos + static_cast<std::size_t>(bucketBases_);
                if (from + rest.size() > upper_.size() || upper_.compare(from, rest.size(), rest) != 0) continue;
            }
            fn(static_cast<int>(pos) + 1);
        }
    }

    static int baseCode(char c) noexcept {
        switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'T': return 3;
        default: return -1;
        }
    }

private:
    std::string_view upper_;
    int seedSize_ = 0;
    int bucketBases_ = 0;                // leading bases that select the bucket
    LargeBuffer<std::uint32_t> starts_;    // bucket b holds positions_[starts_[b] .. starts_[b+1])
    LargeBuffer<std::uint32_t> positions_; // filled completely by the constructor
};

} // namespace kelvora
