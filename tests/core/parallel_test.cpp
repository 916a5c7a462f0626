/*
 * Exercises the thread helpers over a spread of thread counts, including 0, for which the tests
 * size their per-share and per-slot vectors as one. ForEachShare splits a range into contiguous
 * shares, ForEachIndex hands out single indexes until done or stopped, ForEachInOrder produces
 * items on worker slots and consumes them in index order on the calling thread, and
 * RunWhilePolling runs work while calling a poll function. Counters touched by several callbacks
 * at once are atomic.
 */
#include "core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kelvora {
namespace {

TEST(Parallel, SharesCoverEveryIndexOnceInOrder) {
    for (const long n : {0L, 1L, 7L, 1000L})
        for (const int threads : {0, 1, 2, 3, 8}) {
            std::vector<int> hits(static_cast<std::size_t>(n), 0);
            // Shares are stored by their index k, so this vector requires k to stay below max(1,
            // threads). A share that is never called keeps {0, 0}, which passes the contiguity
            // check only while expectedFrom is still 0.
            std::vector<std::pair<long, long>> shares(static_cast<std::size_t>(threads < 1 ? 1 : threads));
            ForEachShare(n, threads, [&](long k, long from, long to) {
                shares[static_cast<std::size_t>(k)] = {from, to};
                for (long i = from; i < to; ++i)
                    ++hits[static_cast<std::size_t>(i)];
            });
            for (int h : hits)
                EXPECT_EQ(h, 1) << n << " on " << threads;
            // Each share must start where the previous one ended, and the last must end at n. For
            // n = 7 on 3 threads, a split such as [0,3) [3,5) [5,7) passes, but any gap or overlap
            // fails.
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
        // The stop function is asked while indexes are handed out, so each worker may take at most
        // one index after taken reaches 10. On 1 thread exactly 10 are taken; on 4 threads, 10 to
        // 13.
        EXPECT_GE(taken.load(), 10);
        EXPECT_LT(taken.load(), 10 + threads);
    }
}

TEST(Parallel, ItemsAreConsumedInOrderOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{300}})
        for (const int threads : {0, 1, 2, 4}) {
            std::vector<std::atomic<int>> produced(n);
            // Each slot counts its current users. A nonzero value before fetch_add means two
            // threads shared a slot.
            std::vector<std::atomic<int>> busy(static_cast<std::size_t>(threads < 1 ? 1 : threads));
            std::vector<std::size_t> order;
            bool elsewhere = false;
            const bool complete = ForEachInOrder<std::string>(
                n, threads,
                [&](int slot, std::size_t i) {
                    // No slot is ever used by two threads at once.
                    EXPECT_EQ(busy[static_cast<std::size_t>(slot)].fetch_add(1), 0);
                    // Every seventh item is slowed so later items can finish first, yet the
                    // consumer must still see them in index order.
                    if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    ++produced[i];
                    busy[static_cast<std::size_t>(slot)].fetch_sub(1);
                    return std::to_string(i);
                },
                [&](std::size_t i, std::string&& item) {
                    elsewhere |= std::this_thread::get_id() != caller;
                    EXPECT_EQ(item, std::to_string(i));
                    order.push_back(i);
                    return true;
                },
                [] { return false; });
            EXPECT_TRUE(complete);
            ASSERT_EQ(order.size(), n) << threads;
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_EQ(order[i], i);
                EXPECT_EQ(produced[i].load(), 1);
            }
            EXPECT_FALSE(elsewhere);
        }
}

TEST(Parallel, OrderedLoopStopsOnConsumerOrStopRequest) {
    for (const int threads : {1, 2, 4}) {
        // The consumer ends it: nothing is consumed after its refusal.
        std::vector<std::size_t> order;
        EXPECT_FALSE(ForEachInOrder<int>(
            200, threads, [](int, std::size_t i) { return static_cast<int>(i); },
            [&](std::size_t i, int) {
                order.push_back(i);
                // Indexes 0 to 8 return true and index 9 returns false, so exactly 10 items are
                // consumed and the loop returns false.
                return i < 9;
            },
            [] { return false; }));
        EXPECT_EQ(order.size(), 10u) << threads;

        // A stop request ends it; every claimed index was still produced once.
        std::atomic<int> made{0};
        std::vector<std::atomic<int>> produced(200);
        std::size_t consumed = 0;
        EXPECT_FALSE(ForEachInOrder<int>(
            200, threads,
            [&](int, std::size_t i) {
                ++produced[i];
                return static_cast<int>(made.fetch_add(1));
            },
            [&](std::size_t, int) { return ++consumed, true; }, [&] { return made.load() >= 20; }));
        EXPECT_GE(made.load(), 20);
        // Each worker may start at most one more production after made reaches 20, hence 20 to 19
        // + threads. Items made but not yet consumed when the stop arrives are simply left over.
        EXPECT_LT(made.load(), 20 + threads);
        EXPECT_LE(consumed, static_cast<std::size_t>(made.load()));
        for (const auto& p : produced)
            EXPECT_LE(p.load(), 1);
    }
}

TEST(Parallel, PollingRunReturnsTheResultOrThrowsTheFailure) {
    std::atomic<bool> release{false};
    int polls = 0;
    // The work spins until the third poll sets release, so it ends only if polls keep coming while
    // it runs. release is atomic because the work's loop and the poll may run on different
    // threads.
    const int value = RunWhilePolling(
        [&] {
            while (!release)
                std::this_thread::yield();
            return 42;
        },
        [&] {
            if (++polls == 3) release = true;
        },
        std::chrono::milliseconds(1));
    EXPECT_EQ(value, 42);
    EXPECT_GE(polls, 3);

    int quickPolls = 0;
    EXPECT_EQ(RunWhilePolling([] { return 1; }, [&] { ++quickPolls; }, std::chrono::milliseconds(1000)), 1);
    EXPECT_EQ(quickPolls, 1); // asked once at once, even when the work is already over

    EXPECT_THROW(RunWhilePolling([]() -> int { throw std::runtime_error("bad"); }, [] {},
                                 std::chrono::milliseconds(1)),
                 std::runtime_error);
}

} // namespace
} // namespace kelvora
