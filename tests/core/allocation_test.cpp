// The per-primer functions that design and virtual PCR call millions of times
// must not allocate. Every operator new of this test program is counted.
#include "core/quality.h"
#include "core/scoring.h"
#include "core/tm.h"
#include "support/test_primers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kelvora {
namespace {

TEST(HotPaths, TmAndQualityNoteDoNotAllocate) {
    const auto primers = testdata::realPrimers();
    const QualityParameters q;
    const ScoringTables tables(16);
    std::vector<float> tms(primers.size());
    const std::string lowerTail = "gattacagattacaGGATCCAGTCAGTCAGTCA";
    const std::string odd = "ACGTXXACGT-ACGTNNACGT";
    const std::string p = "TGACCTGAAGCTTGAGCAAC", w = "TGACCTGAAGCTTGAGCAAT";

    // One call of each first: tables built once per program may allocate.
    TMmethodNN("ACGT", false);
    PassPrimerQuality("ACGT", 50.0f, 0, q);
    matchQuality_v6(p, w, 0, 95, tables, q);

    const long before = allocations.load();
    float sum = 0;
    int notes = 0;
    for (std::size_t i = 0; i < primers.size(); ++i) {
        tms[i] = TMmethodNN(primers[i].sequence, false);
        sum += tms[i];
        notes += PassPrimerQuality(primers[i].sequence, tms[i], 0, q);
        notes += PassPrimerQuality(primers[i].sequence, tms[i], 90, q);
    }
    sum += TMmethodNN(lowerTail, false) + TMmethodNN(odd, false) + TMmethodNN("ACGTACGTACGT", true) +
           TMmethodNN("ACGTRCGTNCGTACGTACGT", true);
    notes += PassPrimerQuality(lowerTail, 55.0f, 0, q) + PassPrimerQuality(odd, 55.0f, 0, q);
    // A rejected site costs nothing either.
    notes += matchQuality_v6(p, w, 0, 95, tables, q).ANS;
    const long after = allocations.load();

    EXPECT_EQ(after - before, 0);
    EXPECT_GT(sum, 0);
    EXPECT_GT(notes, 0);
}

} // namespace
} // namespace kelvora
