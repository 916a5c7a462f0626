// Control of a long run on a worker thread: the caller may cancel it, and it
// reports its progress, both through atomics so that no lock is needed. The
// worker checks cancelled() at every loop step and, when asked to stop,
// returns what it has found so far (or nothing, where a partial answer would
// mislead).
#pragma once

#include <atomic>

namespace kelvora {

struct RunControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0}; // percent, 0..100

    bool cancelled() const noexcept { return cancel.load(std::memory_order_relaxed); }
    void setProgress(int percent) noexcept { progress.store(percent, std::memory_order_relaxed); }
};

} // namespace kelvora
