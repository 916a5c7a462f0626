#include "matching/seed_index.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/errors.h"

namespace kelvora {

namespace {
// Buckets are chosen by at most this many leading bases (4^10 buckets);
// longer seeds compare their remaining bases with the target.
constexpr int kMaxBucketBases = 10;
} // namespace

SeedIndex::SeedIndex(std::string_view upper, int seedSize) {
    build(upper, seedSize, nullptr);
}

SeedIndex::SeedIndex(std::string_view upper, int seedSize, const std::vector<std::string>& wanted) {
    build(upper, seedSize, &wanted);
}

void SeedIndex::build(std::string_view upper, int seedSize, const std::vector<std::string>* wanted) {
    if (seedSize < 1 || seedSize > 32) throw std::invalid_argument("seed size out of range");
    if (upper.size() >= 0xFFFFFFFFu)
        throw InputError("The target holds " + std::to_string(upper.size()) +
                         " bases; a seed index covers at most 4294967294 bases.");
    upper_ = upper;
    seedSize_ = seedSize;
    bucketBases_ = std::min(seedSize, kMaxBucketBases);
    const int b = bucketBases_;
    const std::uint32_t codes = 1u << (2 * b);
    const std::uint32_t mask = codes - 1;

    std::uint32_t slots = codes;
    restricted_ = wanted != nullptr;
    if (restricted_) {
        wanted_.assign(codes / 64 + 1, 0);
        for (const auto& seed : *wanted) {
            if (static_cast<int>(seed.size()) < b) continue;
            std::uint32_t code = 0;
            bool plain = true;
            for (int i = 0; i < b && plain; ++i) {
                const int c = baseCode(seed[static_cast<std::size_t>(i)]);
                plain = c >= 0;
                code = (code << 2) | static_cast<std::uint32_t>(c & 3);
            }
            if (plain) wanted_[code >> 6] |= std::uint64_t{1} << (code & 63);
        }
        rank_.assign(wanted_.size(), 0);
        std::uint32_t total = 0;
        for (std::size_t w = 0; w < wanted_.size(); ++w) {
            rank_[w] = total;
            total += static_cast<std::uint32_t>(std::popcount(wanted_[w]));
        }
        slots = total;
    }
    auto slotAt = [&](std::uint32_t code, std::uint32_t& slot) {
        if (!restricted_) {
            slot = code;
            return true;
        }
        if (!wantedBucket(code)) return false;
        slot = slotOf(code);
        return true;
    };

    starts_.allocate(static_cast<std::size_t>(slots) + 1);
    std::fill(starts_.data(), starts_.data() + starts_.size(), 0u);
    const std::size_t n = upper.size();
    // Calls visit(slot, i) for every window of b plain bases ending at byte i
    // whose code has a slot.
    auto forEachWindow = [&](auto&& visit) {
        std::uint32_t code = 0, slot = 0;
        int valid = 0; // plain bases in a row ending here
        for (std::size_t i = 0; i < n; ++i) {
            const int c = baseCode(upper[i]);
            if (c < 0) {
                valid = 0;
                code = 0;
                continue;
            }
            code = ((code << 2) | static_cast<std::uint32_t>(c)) & mask;
            if (++valid >= b && slotAt(code, slot)) visit(slot, i);
        }
    };
    // Pass 1: count the windows of b plain bases per slot.
    forEachWindow([&](std::uint32_t slot, std::size_t) { ++starts_[slot + 1]; });
    for (std::uint32_t k = 1; k <= slots; ++k)
        starts_[k] += starts_[k - 1];
    positions_.allocate(static_cast<std::size_t>(starts_[slots]) + 1);
    // Pass 2: fill, advancing each slot's start as its positions come (in
    // increasing order); the starts then sit one slot late and move back.
    forEachWindow([&](std::uint32_t slot, std::size_t i) {
        positions_[starts_[slot]++] = static_cast<std::uint32_t>(i + 1 - static_cast<std::size_t>(b));
    });
    std::copy_backward(starts_.data(), starts_.data() + slots, starts_.data() + slots + 1);
    starts_[0] = 0;
}

} // namespace kelvora
