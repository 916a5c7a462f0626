// Small thread pools for the engine's loops. Work on the calling thread
// counts as one of the threads; every call returns once all its threads are
// done, so the results never depend on how many ran.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace kelvora {

// Calls fn(k, from, to) for each of the `threads` contiguous shares
// [n*k/threads, n*(k+1)/threads) of [0, n), share 0 on the calling thread,
// the others on threads of their own. threads below 1 counts as 1.
template <typename Index, typename Fn> void ForEachShare(Index n, int threads, Fn&& fn) {
    const Index t = static_cast<Index>(threads < 1 ? 1 : threads);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(t) - 1);
    for (Index k = 1; k < t; ++k)
        pool.emplace_back([&fn, n, t, k] { fn(k, n * k / t, n * (k + 1) / t); });
    fn(Index{0}, Index{0}, n / t);
    for (auto& th : pool)
        th.join();
}

// Calls fn(i) for every i in [0, n) on up to `threads` threads, handing the
// indexes out one at a time in increasing order, so uneven items balance
// themselves. Before each index a thread asks stopped(); once it answers true
// that thread takes no more. Returns false when stopped() ended any thread.
template <typename Fn, typename Stopped> bool ForEachIndex(int n, int threads, Fn&& fn, Stopped&& stopped) {
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        for (;;) {
            if (stopped()) {
                stop = true;
                return;
            }
            const int i = next.fetch_add(1);
            if (i >= n) return;
            fn(i);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& th : pool)
        th.join();
    return !stop;
}

} // namespace kelvora
