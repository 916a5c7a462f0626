// Small thread pools for the engine's loops. Work on the calling thread
// counts as one of the threads; every call returns once all its threads are
// done, so the results never depend on how many ran. An exception thrown by
// the work on any thread (std::bad_alloc on a large target, say) stops the
// others from taking more and is thrown again on the calling thread once
// they have all finished.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvora {

// The threads a run uses unless told otherwise: every core the machine
// reports (1 when it reports none).
inline int DefaultThreadCount() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace parallel_detail {

// The first exception thrown by any thread of one call.
class FirstFailure {
  public:
    template <typename Fn> void run(Fn&& fn) noexcept {
        try {
            fn();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
        }
    }
    bool failed() const { return failed_.load(); }
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    std::mutex mutex_;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
};

} // namespace parallel_detail

// Calls fn(k, from, to) for each of the `threads` contiguous shares
// [n*k/threads, n*(k+1)/threads) of [0, n), share 0 on the calling thread,
// the others on threads of their own. threads below 1 counts as 1.
template <typename Index, typename Fn> void ForEachShare(Index n, int threads, Fn&& fn) {
    const Index t = static_cast<Index>(threads < 1 ? 1 : threads);
    parallel_detail::FirstFailure failure;
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(t) - 1);
    for (Index k = 1; k < t; ++k)
        pool.emplace_back([&, k] { failure.run([&] { fn(k, n * k / t, n * (k + 1) / t); }); });
    failure.run([&] { fn(Index{0}, Index{0}, n / t); });
    for (auto& th : pool)
        th.join();
    failure.rethrow();
}

// Calls fn(i) for every i in [0, n) on up to `threads` threads, handing the
// indexes out one at a time in increasing order, so uneven items balance
// themselves. Before each index a thread asks stopped(); once it answers true
// that thread takes no more. Returns false when stopped() ended any thread.
template <typename Fn, typename Stopped> bool ForEachIndex(int n, int threads, Fn&& fn, Stopped&& stopped) {
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    parallel_detail::FirstFailure failure;
    auto work = [&] {
        failure.run([&] {
            for (;;) {
                if (failure.failed()) return;
                if (stopped()) {
                    stop = true;
                    return;
                }
                const int i = next.fetch_add(1);
                if (i >= n) return;
                fn(i);
            }
        });
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& th : pool)
        th.join();
    failure.rethrow();
    return !stop;
}

// Produces the items 0..n-1 on up to `threads` threads, ahead of need, and
// hands each to consume(i, T&&) on the calling thread strictly in increasing
// order. produce(slot, i) -> T is told which thread runs it (slot 0 is the
// calling thread, 1..threads-1 the others; never two calls with the same slot
// at once), so each can keep scratch state of its own. Before claiming an
// index, and before consuming one, a thread asks stopped(); an index once
// claimed is always produced, so produce should itself give up early when
// stopped. While the next item is not ready the calling thread produces too.
// Returns true when every item was consumed; false when stopped() answered
// true or consume returned false (nothing is consumed after that).
template <typename T, typename Produce, typename Consume, typename Stopped>
bool ForEachInOrder(std::size_t n, int threads, Produce&& produce, Consume&& consume, Stopped&& stopped) {
    const std::size_t t =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), std::max<std::size_t>(n, 1));
    if (t == 1) {
        for (std::size_t i = 0; i < n; ++i) {
            if (stopped()) return false;
            if (!consume(i, produce(0, i))) return false;
        }
        return true;
    }

    std::vector<std::optional<T>> items(n);
    std::vector<char> ready(n, 0); // guarded by mutex; set also when producing failed
    std::mutex mutex;
    std::condition_variable itemDone;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> finished{false};
    parallel_detail::FirstFailure failure;
    auto produceOne = [&](int slot, std::size_t i) {
        failure.run([&] {
            T item = produce(slot, i);
            std::lock_guard lock(mutex);
            items[i].emplace(std::move(item));
        });
        {
            std::lock_guard lock(mutex);
            ready[i] = 1;
        }
        itemDone.notify_all();
    };

    std::vector<std::thread> pool;
    pool.reserve(t - 1);
    for (std::size_t k = 1; k < t; ++k)
        pool.emplace_back([&, slot = static_cast<int>(k)] {
            for (;;) {
                if (finished.load() || failure.failed()) return;
                bool stop = true;
                failure.run([&] { stop = stopped(); });
                if (stop) return;
                const std::size_t i = next.fetch_add(1);
                if (i >= n) return;
                produceOne(slot, i);
            }
        });

    bool complete = true;
    failure.run([&] {
        for (std::size_t i = 0; i < n && complete; ++i) {
            for (;;) {
                {
                    std::lock_guard lock(mutex);
                    if (ready[i]) break;
                }
                if (failure.failed() || stopped()) {
                    complete = false;
                    break;
                }
                const std::size_t own = next.fetch_add(1);
                if (own < n) {
                    produceOne(0, own);
                } else {
                    // Every index is claimed, item i included: its thread will finish it.
                    std::unique_lock lock(mutex);
                    itemDone.wait(lock, [&] { return ready[i] != 0; });
                    break;
                }
            }
            if (!complete || failure.failed() || stopped()) {
                complete = false;
                break;
            }
            T item = std::move(*items[i]);
            items[i].reset();
            if (!consume(i, std::move(item))) complete = false;
        }
    });
    finished = true;
    for (auto& th : pool)
        th.join();
    failure.rethrow();
    return complete;
}

// Runs work() on a thread of its own and calls poll() on the calling thread
// at once and then every `interval` until work has returned. Returns what
// work returned, or throws here what it threw.
template <typename Work, typename Poll>
auto RunWhilePolling(Work&& work, Poll&& poll, std::chrono::milliseconds interval) {
    using R = std::invoke_result_t<Work&>;
    std::packaged_task<R()> task([&work]() -> R { return work(); });
    std::future<R> result = task.get_future();
    std::thread worker(std::move(task));
    do
        poll();
    while (result.wait_for(interval) != std::future_status::ready);
    worker.join();
    return result.get();
}

} // namespace kelvora
