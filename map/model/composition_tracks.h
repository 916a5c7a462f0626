// The GC and complexity tracks of the map in little memory: per block of
// positions the running sum of each composition value, the values inside a
// block being recomputed from the target when a segment boundary falls there.
// The mean over any range is therefore exact, and a 50 Mb target needs about
// 25 MB instead of the 400 MB of two full integer arrays.
//
// Positions are 1-based (1..N), values as CompositionAt gives them.
#pragma once

#include "core/run_control.h"
#include "matching/composition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvora::map {

class CompositionTracks {
  public:
    static constexpr int kBlock = 32;

    // Walks the upper-cased target once. Cancelled: returns nullptr.
    static std::shared_ptr<const CompositionTracks>
    Build(std::shared_ptr<const std::string> upper, std::uint64_t generation, RunControl* control = nullptr);
    // From full arrays (indexes 0..N) of the same target (tests, callers that have them).
    static std::shared_ptr<const CompositionTracks> FromArrays(std::shared_ptr<const std::string> upper,
                                                               std::uint64_t generation,
                                                               const CompositionArrays& arrays);

    long long length() const noexcept { return n_; }
    std::uint64_t generation() const noexcept { return generation_; }
    CompositionValue at(long long position) const;
    // Sum of the values over positions first..last (clipped to 1..N).
    long long gcSum(long long first, long long last) const { return sum(first, last, false); }
    long long complexitySum(long long first, long long last) const { return sum(first, last, true); }
    std::size_t memoryBytes() const noexcept;

  private:
    long long sum(long long first, long long last, bool complexity) const;
    long long prefix(long long i, bool complexity) const; // sum over 1..i

    std::shared_ptr<const std::string> upper_;
    std::uint64_t generation_ = 0;
    long long n_ = 0;
    // prefix[k] = sum of positions 1..k x kBlock
    std::vector<std::uint64_t> gcPrefix_, cxPrefix_;
};

} // namespace kelvora::map
