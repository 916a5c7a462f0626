/*
 * Stores the GC and complexity values of a target as running sums per block of kBlock positions,
 * and answers range sums by combining one stored sum with values recomputed through CompositionAt.
 * Build walks the target itself and can be cancelled, while FromArrays takes full value arrays;
 * both fill the two prefix vectors through fillPrefixes. sum clips its range and subtracts two
 * prefix results. Because prefix recomputes values inside a block from the text, each object keeps
 * a shared pointer to the upper-cased target for as long as it lives.
 */
#include "map/model/composition_tracks.h"

#include <algorithm>

namespace kelvora::map {

namespace {

template <class ValueAt>
void fillPrefixes(long long n, std::vector<std::uint64_t>& gc, std::vector<std::uint64_t>& cx,
                  ValueAt&& valueAt, RunControl* control, bool& cancelled) {
    // Only whole blocks get a stored sum; the tail positions after blocks * kBlock are recomputed
    // by prefix when asked for.
    const long long blocks = n / CompositionTracks::kBlock;
    gc.assign(static_cast<std::size_t>(blocks) + 1, 0);
    cx.assign(static_cast<std::size_t>(blocks) + 1, 0);
    std::uint64_t sgc = 0, scx = 0;
    for (long long i = 1; i <= blocks * CompositionTracks::kBlock; ++i) {
        const CompositionValue v = valueAt(i);
        sgc += static_cast<std::uint64_t>(v.gc);
        scx += static_cast<std::uint64_t>(v.complexity);
        if (i % CompositionTracks::kBlock == 0) {
            const auto k = static_cast<std::size_t>(i / CompositionTracks::kBlock);
            gc[k] = sgc;
            cx[k] = scx;
            // The check runs on every 1024th block, that is every 32 768 positions, so
            // cancellation and progress cost little per position.
            if (control && (k & 0x3FF) == 0) {
                if (control->cancelled()) {
                    cancelled = true;
                    return;
                }
                control->setProgress(static_cast<int>(i * 100 / n));
            }
        }
    }
}

} // namespace

std::shared_ptr<const CompositionTracks> CompositionTracks::Build(std::shared_ptr<const std::string> upper,
                                                                  std::uint64_t generation,
                                                                  RunControl* control) {
    auto t = std::make_shared<CompositionTracks>();
    // A null target becomes an empty string, giving n_ = 0 and prefix vectors holding only the 0
    // at index 0.
    t->upper_ = upper ? std::move(upper) : std::make_shared<const std::string>();
    t->generation_ = generation;
    t->n_ = static_cast<long long>(t->upper_->size());
    bool cancelled = false;
    // The view points into the string owned by t, so it stays valid for the whole walk.
    const std::string_view text = *t->upper_;
    fillPrefixes(
        t->n_, t->gcPrefix_, t->cxPrefix_,
        [&](long long i) { return CompositionAt(text, static_cast<int>(i)); }, control, cancelled);
    if (cancelled) return nullptr;
    if (control) control->setProgress(100);
    return t;
}

std::shared_ptr<const CompositionTracks>
CompositionTracks::FromArrays(std::shared_ptr<const std::string> upper, std::uint64_t generation,
                              const CompositionArrays& arrays) {
    auto t = std::make_shared<CompositionTracks>();
    t->upper_ = upper ? std::move(upper) : std::make_shared<const std::string>();
    t->generation_ = generation;
    t->n_ = static_cast<long long>(t->upper_->size());
    // Positions past the end of the shorter array read as zero values instead of indexing beyond
    // it.
    const auto last = static_cast<long long>(std::min(arrays.TargetGCcompositionArray.size(),
                                                      arrays.TargetComplexityArray.size())) -
                      1;
    bool cancelled = false;
    fillPrefixes(
        t->n_, t->gcPrefix_, t->cxPrefix_,
        [&](long long i) {
            if (i > last) return CompositionValue{};
            return CompositionValue{arrays.TargetGCcompositionArray[static_cast<std::size_t>(i)],
                                    arrays.TargetComplexityArray[static_cast<std::size_t>(i)]};
        },
        nullptr, cancelled);
    return t;
}

CompositionValue CompositionTracks::at(long long position) const {
    // Positions outside 1..n_ give a default CompositionValue instead of reading outside the text.
    if (position < 1 || position > n_) return {};
    return CompositionAt(*upper_, static_cast<int>(position));
}

long long CompositionTracks::prefix(long long i, bool complexity) const {
    // Example with kBlock = 32: i = 100 takes p[3] (positions 1..96) and adds 97..100; i = 120
    // takes p[4] (1..128) and subtracts 121..128.
    i = std::clamp(i, 0LL, n_);
    const auto& p = complexity ? cxPrefix_ : gcPrefix_;
    const long long lastBlock = static_cast<long long>(p.size()) - 1;
    long long k = i / kBlock;
    // Walk from the nearer block boundary that has a stored sum.
    const bool up = (i % kBlock) > kBlock / 2 && k + 1 <= lastBlock;
    if (up) ++k;
    auto sum = static_cast<long long>(p[static_cast<std::size_t>(k)]);
    const auto value = [&](long long pos) {
        const CompositionValue v = CompositionAt(*upper_, static_cast<int>(pos));
        return complexity ? v.complexity : v.gc;
    };
    if (up) {
        for (long long pos = i + 1; pos <= k * kBlock; ++pos)
            sum -= value(pos);
    } else {
        for (long long pos = k * kBlock + 1; pos <= i; ++pos)
            sum += value(pos);
    }
    return sum;
}

long long CompositionTracks::sum(long long first, long long last, bool complexity) const {
    // Example: first = 5 and last = 3 after clipping give 0, and first is at least 1, so prefix is
    // never asked for below 0.
    first = std::max(first, 1LL);
    last = std::min(last, n_);
    if (last < first) return 0;
    return prefix(last, complexity) - prefix(first - 1, complexity);
}

std::size_t CompositionTracks::memoryBytes() const noexcept {
    // Counts the object and the prefix vectors' capacity, not the shared target text.
    return sizeof(*this) + (gcPrefix_.capacity() + cxPrefix_.capacity()) * sizeof(std::uint64_t);
}

} // namespace kelvora::map
