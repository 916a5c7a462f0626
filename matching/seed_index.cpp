#include "matching/seed_index.h"

#include <algorithm>
#include <stdexcept>

namespace kelvora {

namespace {
// Buckets are chosen by at most this many leading bases (4^10 buckets, 4 MB);
// longer seeds compare their remaining bases with the target.
constexpr int kMaxBucketBases = 10;
} // namespace

SeedIndex::SeedIndex(std::string_view upper, int seedSize) : upper_(upper), seedSize_(seedSize) {
    if (seedSize < 1 || seedSize > 32) throw std::invalid_argument("seed size out of range");
    if (upper.size() >= 0xFFFFFFFFu) throw std::invalid_argument("target too long for the seed index");
    bucketBases_ = std::min(seedSize, kMaxBucketBases);
    const std::uint32_t buckets = 1u << (2 * bucketBases_);
    const std::uint32_t mask = buckets - 1;
    starts_.allocate(static_cast<std::size_t>(buckets) + 1);
    std::fill(starts_.data(), starts_.data() + starts_.size(), 0u);

    const std::size_t n = upper.size();
    const int b = bucketBases_;
    // Pass 1: count the windows of b plain bases per bucket.
    {
        std::uint32_t code = 0;
        int valid = 0; // plain bases in a row ending here
        for (std::size_t i = 0; i < n; ++i) {
            const int c = baseCode(upper[i]);
            if (c < 0) {
                valid = 0;
                code = 0;
                continue;
            }
            code = ((code << 2) | static_cast<std::uint32_t>(c)) & mask;
            if (++valid >= b) ++starts_[code + 1];
        }
    }
    for (std::uint32_t k = 1; k <= buckets; ++k) starts_[k] += starts_[k - 1];
    positions_.allocate(static_cast<std::size_t>(starts_[buckets]) + 1);
    // Pass 2: fill, advancing each bucket's start as its positions come (in
    // increasing order); the starts then sit one bucket late and move back.
    std::uint32_t code = 0;
    int valid = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int c = baseCode(upper[i]);
        if (c < 0) {
            valid = 0;
            code = 0;
            continue;
        }
        code = ((code << 2) | static_cast<std::uint32_t>(c)) & mask;
        if (++valid >= b) positions_[starts_[code]++] = static_cast<std::uint32_t>(i + 1 - static_cast<std::size_t>(b));
    }
    std::copy_backward(starts_.data(), starts_.data() + buckets, starts_.data() + buckets + 1);
    starts_[0] = 0;
}

} // namespace kelvora
