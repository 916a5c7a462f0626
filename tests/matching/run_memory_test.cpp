// What a run holds: a capped run over many primers must not hold every
// primer's search at once. Every operator new of this test program is
// measured (bytes in use and their peak).
#include "matching/virtual_pcr.h"
#include "support/matching_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<long long> inUse{0}, peak{0};

void* counted(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const long long now = inUse.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return p;
}
void uncounted(void* p) noexcept {
    if (!p) return;
    inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

namespace kelvora {
namespace {

// The sample target and 60 000 primers taken from it: the default cap of 100
// matches stops the run within the first few hundred primers, so what the
// run holds at its peak must not grow with the primers that follow
// (about 3 KB a primer when all of them were searched in one pass).
TEST(RunPCR, CappedRunHoldsLittleWhateverTheNumberOfPrimers) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    const auto rows = testdata::manyPrimers(upper, 60000, 8);
    RunControl control;
    const long long before = inUse.load();
    peak = before;
    const auto run = RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, control, {});
    const long long grown = peak.load() - before;
    ASSERT_FALSE(run.warning.empty());
    EXPECT_LT(grown, 16LL << 20) << "bytes held at the peak of the run";
    // And the queue is the one of the plain search.
    PcrOptions plain;
    plain.useSeedIndex = false;
    RunControl c2;
    const auto b = RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, c2, plain);
    EXPECT_EQ(run.warning, b.warning);
    ASSERT_EQ(run.queue.size(), b.queue.size());
    for (std::size_t i = 1; i < run.queue.size(); ++i)
        EXPECT_EQ(run.queue[i].PrimerGeneralInfo, b.queue[i].PrimerGeneralInfo) << i;
}

// Runs over more rows than one block of the search: the cap reached in a
// later block, or never, gives the plain search's queue.
TEST(RunPCR, SearchInBlocksEqualsThePlainSearch) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    const auto rows = testdata::manyPrimers(upper, 1200, 9);
    for (int cap : {0, 1000, 100}) {
        PcrOptions fast, plain;
        fast.maxMatches = plain.maxMatches = cap;
        plain.useSeedIndex = false;
        RunControl c1, c2;
        const auto a = RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, c1, fast);
        const auto b = RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, c2, plain);
        EXPECT_EQ(a.warning, b.warning) << cap;
        EXPECT_EQ(a.warning.empty(), cap == 0) << cap;
        ASSERT_EQ(a.queue.size(), b.queue.size()) << cap;
        for (std::size_t i = 1; i < a.queue.size(); ++i) {
            EXPECT_EQ(a.queue[i].PrimerGeneralInfo, b.queue[i].PrimerGeneralInfo) << cap << " " << i;
            EXPECT_EQ(a.queue[i].brothers, b.queue[i].brothers) << cap << " " << i;
        }
        EXPECT_EQ(c1.progress.load(), c2.progress.load()) << cap;
    }
}

} // namespace
} // namespace kelvora
