#include "core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace kelvora {
namespace {

TEST(Parallel, SharesCoverEveryIndexOnceInOrder) {
    for (const long n : {0L, 1L, 7L, 1000L})
        for (const int threads : {0, 1, 2, 3, 8}) {
            std::vector<int> hits(static_cast<std::size_t>(n), 0);
            std::vector<std::pair<long, long>> shares(static_cast<std::size_t>(threads < 1 ? 1 : threads));
            ForEachShare(n, threads, [&](long k, long from, long to) {
                shares[static_cast<std::size_t>(k)] = {from, to};
                for (long i = from; i < to; ++i)
                    ++hits[static_cast<std::size_t>(i)];
            });
            for (int h : hits)
                EXPECT_EQ(h, 1) << n << " on " << threads;
            long expectedFrom = 0;
            for (const auto& [from, to] : shares) {
                EXPECT_EQ(from, expectedFrom);
                expectedFrom = to;
            }
            EXPECT_EQ(expectedFrom, n);
        }
}

TEST(Parallel, IndexesAreTakenOnceAndStopWhenAsked) {
    for (const int threads : {1, 2, 4}) {
        std::vector<std::atomic<int>> hits(500);
        EXPECT_TRUE(ForEachIndex(
            500, threads, [&](int i) { ++hits[static_cast<std::size_t>(i)]; }, [] { return false; }));
        for (const auto& h : hits)
            EXPECT_EQ(h.load(), 1);

        std::atomic<int> taken{0};
        EXPECT_FALSE(ForEachIndex(
            500, threads, [&](int) { ++taken; }, [&] { return taken.load() >= 10; }));
        EXPECT_GE(taken.load(), 10);
        EXPECT_LT(taken.load(), 10 + threads);
    }
}

} // namespace
} // namespace kelvora
