#include "matching/target_scan.h"
#include "core/parallel.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/scoring.h"
#include "matching/seed_search.h"
#include "matching/target.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kelvora {

namespace {

// One primer in one direction.
struct Slot {
    std::size_t row = 0;
    bool backward = false;
    std::string_view primer;
    std::vector<SeedOffset> seeds;
    // The quick test: 16 window bytes compared with the bases they face
    // (forward: the window's last 16, backward: its first 16, where the
    // reverse complement of the primer faces the window). keep marks the
    // bytes compared: plain primer bases inside the priming region.
    bool quick = false;
    std::uint64_t expect[2] = {0, 0};
    std::uint64_t keep[2] = {0, 0};
};

// Bit k set when byte k of x is not zero.
inline unsigned nonZeroBytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t high = (((x & low7) + low7) | x) & ~low7;
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Bit k set when byte k of the 16 bytes at `at` differs from expect's byte k
// while keep's byte k is 0xFF (keep bytes are 0 or 0xFF).
inline unsigned mismatchBits(const char* at, const std::uint64_t expect[2], const std::uint64_t keep[2]) {
#if defined(__SSE2__)
    const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(expect));
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(window, want), mask)));
#else
    return nonZeroBytes((load8(at) ^ expect[0]) & keep[0]) |
           (nonZeroBytes((load8(at + 8) ^ expect[1]) & keep[1]) << 8);
#endif
}

// Whether a priming region whose mismatches (of the quick test's 16 bytes)
// are the set bits of mask may still score above the cut-off: each mismatch
// counted with the smallest class, 1, and the terms that only grow left
// out, which gives a lower bound of the scorer's penalty sum.
std::vector<std::uint64_t> passTable(bool backward, const ScoringTables& tables, int cutOff) {
    const WeightTable& pen = tables.penality;
    const WeightTable& dbl = DoublemismatchPenalityCoeff();
    auto weight = [](const WeightTable& t, long index) {
        return index >= 0 && index < static_cast<long>(t.size())
                   ? static_cast<double>(t[static_cast<std::size_t>(index)])
                   : 0.0;
    };
    const double w = tables.presetPrimingLength;
    std::vector<std::uint64_t> pass((1 << 16) / 64,
                                    0); // one bit a mask: the table stays in the first-level cache
    for (unsigned mask = 0; mask < (1u << 16); ++mask) {
        double S = 0;
        long count = 0, d1 = 0, d2 = 0;
        for (long d = 1; d <= 16; ++d) { // from the 3' end
            const unsigned byte = backward ? static_cast<unsigned>(d - 1) : static_cast<unsigned>(16 - d);
            if (!((mask >> byte) & 1)) continue;
            S += weight(pen, d) + weight(dbl, d - d1) * weight(pen, d1) +
                 weight(dbl, d - d2) * weight(pen, d2);
            d2 = d1;
            d1 = d;
            ++count;
        }
        S += static_cast<double>(std::max(0L, count - 1)) * 16 / w;
        // The scorer accepts only 100 - 10 S >= cutOff + 1; a small margin
        // covers rounding differences of this sum.
        if (100 - 10 * S >= cutOff + 1 - 1e-6) pass[mask >> 6] |= std::uint64_t{1} << (mask & 63);
    }
    return pass;
}

// A seed variant of a slot: the code of its bases (2 bits a base, first base
// highest) and where a hit puts the primer's start.
struct Entry {
    std::uint64_t code = 0;
    std::uint32_t slot = 0;
    std::int32_t offset = 0; // candidate start p = h - offset + 1
};

struct Accepted {
    std::uint32_t slot = 0;
    int p = 0;
    ScoreClass score;
};

// Marks of the starts graded for one slot. The starts of one slot met at
// target position h lie within h - 16 .. h (seed offsets span at most 16), so
// 64 marks sliding along the target are enough.
struct RecentStarts {
    long base = -(1L << 40);
    std::uint64_t bits = 0;
    bool mark(long p) {
        if (p < base) return true; // not expected; grading twice only costs time
        if (p - base >= 64) {
            const long newBase = p - 32;
            const long shift = newBase - base;
            bits = shift >= 64 ? 0 : bits >> shift;
            base = newBase;
        }
        const std::uint64_t bit = std::uint64_t{1} << (p - base);
        if (bits & bit) return false;
        bits |= bit;
        return true;
    }
};

// complementChar as a table (0: no complement).
const std::array<char, 256>& complementTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = complementChar(static_cast<char>(c));
        return t;
    }();
    return table;
}

// Bases that differ between two words of 2-bit codes, counted only where
// low (one bit a base, the lower of its two) is set.
inline int differingBases(std::uint64_t a, std::uint64_t b, std::uint64_t low) {
    std::uint64_t x = a ^ b;
    x = (x | (x >> 1)) & low;
    // Fields of two bits hold 0 or 1: add them up in place.
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// Set bits of x (std::popcount may be a library call without a target option).
inline std::uint32_t bitCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::uint32_t>((x * 0x0101010101010101ULL) >> 56);
}

inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The pre-test of four seed entries at once (see the scan).
struct alignas(64) DenseCode {
    std::uint64_t expect[4];
    std::uint64_t low[4];
};

// Bit 4 l set when lane l of code differs from word in at most `most` of
// its compared bases.
inline unsigned denseSurvivors(const DenseCode& code, std::uint64_t word, int most) {
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi64x(static_cast<long long>(word));
    const __m128i m33 = _mm_set1_epi8(0x33), m0f = _mm_set1_epi8(0x0F), zero = _mm_setzero_si128();
    auto counts = [&](const std::uint64_t* expect, const std::uint64_t* low) {
        __m128i x = _mm_xor_si128(w, _mm_load_si128(reinterpret_cast<const __m128i*>(expect)));
        x = _mm_and_si128(_mm_or_si128(x, _mm_srli_epi64(x, 1)),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(low)));
        x = _mm_add_epi64(_mm_and_si128(x, m33), _mm_and_si128(_mm_srli_epi64(x, 2), m33));
        x = _mm_and_si128(_mm_add_epi64(x, _mm_srli_epi64(x, 4)), m0f);
        return _mm_sad_epu8(x, zero); // each half's count in its low 16 bits
    };
    const __m128i c = _mm_packs_epi32(counts(code.expect, code.low), counts(code.expect + 2, code.low + 2));
    const __m128i pass = _mm_cmplt_epi16(c, _mm_set1_epi16(static_cast<short>(most + 1)));
    return static_cast<unsigned>(_mm_movemask_epi8(pass)) & 0x1111u;
#else
    unsigned bits = 0;
    for (unsigned lane = 0; lane < 4; ++lane)
        if (differingBases(word, code.expect[lane], code.low[lane]) <= most) bits |= 1u << (4 * lane);
    return bits;
#endif
}

// The most mismatches of the quick test's 16 bytes that a pass table lets
// through.
int mostPassingMismatches(const std::vector<std::uint64_t>& pass) {
    int most = 0;
    for (unsigned mask = 0; mask < (1u << 16); ++mask)
        if ((pass[mask >> 6] >> (mask & 63)) & 1) most = std::max(most, static_cast<int>(bitCount(mask)));
    return most;
}

std::uint64_t codeOf(std::string_view bases) {
    std::uint64_t code = 0;
    for (char c : bases)
        code = (code << 2) | static_cast<std::uint64_t>(SeedIndex::baseCode(c));
    return code;
}

// The tables of the quick test depend on the priming length and the cut-off
// only: built once for a run over many records.
struct PassTables {
    std::vector<std::uint64_t> forward, backward;
    int mostForward = 0, mostBackward = 0; // mismatches they let through at most
};

const PassTables& passTablesFor(int primingLength, int cutOff) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, PassTables> cache;
    std::lock_guard lock(mutex);
    auto [it, added] = cache.try_emplace({primingLength, cutOff});
    if (added) {
        const ScoringTables tables(primingLength);
        PassTables& t = it->second;
        t.forward = passTable(false, tables, cutOff);
        t.backward = passTable(true, tables, cutOff);
        t.mostForward = mostPassingMismatches(t.forward);
        t.mostBackward = mostPassingMismatches(t.backward);
    }
    return it->second;
}

// What the scan reads for each hit, packed: the entries' slot and offset
// (codes only when seeds are longer than the bucket) and each slot's quick test.
// Before the quick test, a cheaper one on the bases themselves: the scan
// keeps the 2-bit codes of the 32 bases from 15 before to 16 after the
// seed's last base in one word (anything but A, C, G, T as one of their
// codes), and each entry holds the codes its slot expects there for the
// bytes of its quick test, placed where they face that word. More
// differing bases than any mask of the pass table holds means the quick
// test rejects the start too (a letter other than A, C, G or T differs
// in the quick test, in the word it may not: the count is never higher).
struct HotEntry {
    std::uint64_t expect; // the expected codes
    std::uint64_t low;    // the lower bit of each compared base (0: no test)
    std::uint32_t slot;
    std::int32_t offset;
    std::int32_t length; // of the primer
    std::int32_t most;   // differing bases the quick test may let through
};

// The primers' side of a search: their slots, seed entries and the tables
// that find them, the same for every target. A run over the records of a
// genome searches the same primers record after record: the last plan is
// kept and used again while the primers, the preset and the degeneracy
// limit stay the same (plans of very many primers are not kept: they are
// large).
struct Plan {
    MATCH_preset preset;
    long degLimit = 0;
    std::vector<std::string> sequences; // the rows' primers, which the slots view
    std::vector<Slot> slots;
    int restShift = 0;
    std::uint64_t buckets = 0;
    std::vector<std::uint64_t> present;
    std::vector<std::uint32_t> ranks, codeStarts, starts;
    bool byRank = false;
    // The entries with their pre-test (for targets where the quick test applies).
    std::vector<HotEntry> hot;
    std::vector<std::uint64_t> codes;
    // The four-lane pre-test (see the scan), and the seed ends where every
    // entry's primer lies inside a target of n bases: denseFrom .. n + denseToLess.
    bool denseCapable = false;
    std::vector<DenseCode> denseCodes;
    std::vector<std::uint16_t> denseLanes; // bits 0, 4, 8, 12: the lanes in use
    long denseFrom = 0, denseToLess = -1;
};

constexpr std::size_t kMostRowsOfAKeptPlan = 8192;

std::shared_ptr<const Plan> planFor(std::span<const CheckedPrimer> rows, const MATCH_preset& preset,
                                    const QualityParameters& quality) {
    static std::mutex mutex;
    static std::shared_ptr<const Plan> kept;
    {
        std::lock_guard lock(mutex);
        if (kept && kept->preset == preset && kept->degLimit == quality.DegAnalysisLimit &&
            std::equal(rows.begin(), rows.end(), kept->sequences.begin(), kept->sequences.end(),
                       [](const CheckedPrimer& row, const std::string& seq) { return row.SEQ == seq; }))
            return kept;
    }
    auto plan = std::make_shared<Plan>(); // filled in place: the slots view its strings
    plan->preset = preset;
    plan->degLimit = quality.DegAnalysisLimit;
    plan->sequences.reserve(rows.size());
    for (const auto& row : rows)
        plan->sequences.push_back(row.SEQ);
    const int s = preset.SeedSize;
    const long w = preset.PrimingLength;
    auto setUpQuickTest = [&](Slot& slot) {
        const long a = static_cast<long>(slot.primer.size());
        if (a < 16 || w < 1) return;
        const std::string facing = slot.backward ? complement(slot.primer) : std::string(slot.primer);
        if (static_cast<long>(facing.size()) != a) return;
        const long lo = slot.backward ? 0 : a - 16;
        unsigned char bytes[16], keep[16];
        for (int k = 0; k < 16; ++k) {
            char c = facing[static_cast<std::size_t>(lo + k)];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            const long d = slot.backward ? k + 1 : 16 - k;
            const bool plain = c == 'A' || c == 'C' || c == 'G' || c == 'T';
            bytes[k] = static_cast<unsigned char>(c);
            keep[k] = plain && d <= w ? 0xFF : 0;
        }
        std::memcpy(slot.expect, bytes, 16);
        std::memcpy(slot.keep, keep, 16);
        slot.quick = true;
    };

    // Slots and their seed entries.
    std::vector<Slot>& slots = plan->slots;
    std::vector<Entry> entries;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& seq = plan->sequences[r];
        if (getdegeneracy(seq, quality.DegAnalysisLimit) > quality.DegAnalysisLimit) continue;
        for (const bool backward : {false, true}) {
            Slot slot{r, backward, seq,
                      backward ? BackwardSeeds(seq, preset, quality.DegAnalysisLimit)
                               : ForwardSeeds(seq, preset, quality.DegAnalysisLimit)};
            if (slot.seeds.empty()) continue;
            setUpQuickTest(slot);
            const auto id = static_cast<std::uint32_t>(slots.size());
            for (const auto& seed : slot.seeds)
                for (std::size_t v = 1; v < seed.variants.size(); ++v) {
                    bool plain = true;
                    for (char c : seed.variants[v])
                        plain = plain && SeedIndex::baseCode(c) >= 0;
                    if (plain) entries.push_back({codeOf(seed.variants[v]), id, seed.offset});
                }
            slots.push_back(std::move(slot));
        }
    }
    if (entries.empty()) return plan;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.code != b.code ? a.code < b.code : a.slot != b.slot ? a.slot < b.slot : a.offset < b.offset;
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) {
                                  return a.code == b.code && a.slot == b.slot && a.offset == b.offset;
                              }),
                  entries.end());
    // Buckets by the leading bases (at most 10) of a seed, with one presence
    // bit each so that most target positions cost one bit test. The entries
    // of the codes present start at codeStarts[rank of the code among them];
    // where the codes are few (short seeds) a table by code spares the rank.
    const int b = std::min(s, 10);
    const int restShift = plan->restShift = 2 * (s - b);
    const std::uint64_t buckets = plan->buckets = std::uint64_t{1} << (2 * b);
    std::vector<std::uint64_t>& present = plan->present;
    present.assign(buckets / 64 + 1, 0);
    for (const auto& e : entries) {
        const std::uint64_t k = e.code >> restShift;
        present[k >> 6] |= std::uint64_t{1} << (k & 63);
    }
    std::vector<std::uint32_t>& ranks = plan->ranks;
    ranks.assign(present.size() + 1, 0);
    for (std::size_t w = 0; w < present.size(); ++w)
        ranks[w + 1] = ranks[w] + static_cast<std::uint32_t>(std::popcount(present[w]));
    auto rankOf = [&](std::uint64_t k) {
        return ranks[k >> 6] + bitCount(present[k >> 6] & ((std::uint64_t{1} << (k & 63)) - 1));
    };
    std::vector<std::uint32_t>& codeStarts = plan->codeStarts;
    codeStarts.assign(ranks.back() + std::size_t{1}, 0);
    for (const auto& e : entries)
        ++codeStarts[rankOf(e.code >> restShift) + 1];
    for (std::size_t j = 1; j < codeStarts.size(); ++j)
        codeStarts[j] += codeStarts[j - 1];
    const bool byRank = plan->byRank = buckets > 65536; // a table by code would not stay in the cache
    std::vector<std::uint32_t>& starts = plan->starts;
    if (!byRank) {
        starts.resize(buckets + 1);
        for (std::uint64_t k = 0; k <= buckets; ++k)
            starts[k] = codeStarts[k == buckets ? codeStarts.size() - 1 : rankOf(k)];
    }

    const PassTables& passTables = passTablesFor(preset.PrimingLength, preset.WeakCutOff);
    const bool checkCodes = restShift > 0;
    std::vector<HotEntry>& hot = plan->hot;
    hot.reserve(entries.size());
    for (const auto& e : entries) {
        const Slot& slot = slots[e.slot];
        HotEntry he{0,
                    0,
                    e.slot,
                    e.offset,
                    static_cast<std::int32_t>(slot.primer.size()),
                    slot.backward ? passTables.mostBackward : passTables.mostForward};
        if (slot.quick) {
            const long shift = slot.backward ? 0 : static_cast<long>(slot.primer.size()) - 16;
            unsigned char want[16], keep[16];
            std::memcpy(want, slot.expect, 16);
            std::memcpy(keep, slot.keep, 16);
            for (long k = 0; k < 16; ++k) {
                // Byte k faces the base (14 + s + offset - shift - k) places before the word's newest.
                const long d = 14 + s + e.offset - shift - k;
                if (!keep[k] || d < 0 || d > 31) continue; // a base left out only lowers the count
                he.expect |= static_cast<std::uint64_t>(SeedIndex::baseCode(static_cast<char>(want[k])))
                             << (2 * d);
                he.low |= std::uint64_t{1} << (2 * d);
            }
        }
        hot.push_back(he);
        if (checkCodes) plan->codes.push_back(e.code);
    }

    // Short seeds of many primers leave few codes without entries, and the
    // number of entries a hit brings varies: the branches of the entry loop
    // are then hard to predict. There the pre-test runs on the first four
    // entries of the code at once, without branches, and the entry loop only
    // for the codes where one of them passes (a code of more entries: its
    // fourth lane always passes). The lanes share the larger of the two
    // directions' limits, and run only where every entry's primer lies
    // inside the target.
    plan->denseCapable = restShift == 0 && s <= 7 && hot.size() * 4 >= buckets;
    if (plan->denseCapable) {
        plan->denseCodes.assign(buckets, DenseCode{});
        plan->denseLanes.assign(buckets, 0);
        for (std::uint64_t k = 0; k < buckets; ++k) {
            const std::uint32_t first = starts[k], count = starts[k + 1] - first;
            for (std::uint32_t lane = 0; lane < 4 && lane < count; ++lane) {
                const HotEntry& he = hot[first + lane];
                const bool open = lane == 3 && count > 4; // stands for the entries after the third
                plan->denseCodes[k].expect[lane] = open ? 0 : he.expect;
                plan->denseCodes[k].low[lane] = open ? 0 : he.low;
                plan->denseLanes[k] = static_cast<std::uint16_t>(plan->denseLanes[k] | (1u << (4 * lane)));
            }
        }
        for (const HotEntry& he : hot) {
            // Start p - 1 = i - s + 2 - offset >= 0; end p - 1 + length <= n.
            plan->denseFrom = std::max<long>(plan->denseFrom, s - 2 + he.offset);
            plan->denseToLess = std::min<long>(plan->denseToLess, s - 2 + he.offset - he.length);
        }
    }
    if (rows.size() <= kMostRowsOfAKeptPlan) {
        std::lock_guard lock(mutex);
        kept = plan;
    }
    return plan;
}

} // namespace

std::vector<std::vector<PrimerMatchQueueElement>>
SearchPrimersInOnePass(std::string_view upper, std::span<const CheckedPrimer> rows,
                       const MATCH_preset& preset, const QualityParameters& quality, RunControl& control,
                       int threads, bool& cancelled, int progressFrom, int progressTo) {
    cancelled = false;
    std::vector<std::vector<PrimerMatchQueueElement>> out(rows.size());
    const int s = preset.SeedSize;
    const long n = static_cast<long>(upper.size());
    if (s < 1 || s > 32 || n < s) return out;

    const std::shared_ptr<const Plan> plan = planFor(rows, preset, quality);
    if (plan->hot.empty()) return out;
    const std::vector<Slot>& slots = plan->slots;
    const int restShift = plan->restShift;
    const std::vector<std::uint64_t>& present = plan->present;
    const std::vector<std::uint32_t>& ranks = plan->ranks;
    const std::vector<std::uint32_t>& codeStarts = plan->codeStarts;
    const std::vector<std::uint32_t>& starts = plan->starts;
    const bool byRank = plan->byRank;

    // Backward windows are complemented on the fly when every target letter
    // has a complement; otherwise they go through the plain path, which drops
    // such letters as `complement` does. The quick test needs a target of
    // plain bases or of letters that score as mismatches (N and the other
    // codes); another byte faces a primer base unpaired, not mismatched.
    const std::array<char, 256>& kComplement = complementTable();
    const std::array<char, 256>& kScored = ScoredTargetBytes();
    bool allComplementable = true, allPlain = true, allScorable = true;
    // A, C, G and T all have a complement: the letters are looked up one by
    // one only in blocks of 16 that hold another letter (an N run at the
    // start of a record leaves the rest to the fast test).
    auto lookUp = [&](std::string_view letters) {
        for (char ch : letters) {
            allComplementable &= kComplement[static_cast<unsigned char>(ch)] != 0;
            const bool plain = SeedIndex::baseCode(ch) >= 0;
            allPlain &= plain;
            allScorable &= plain || kScored[static_cast<unsigned char>(ch)] == kOtherTargetCode;
        }
    };
    std::size_t plainUpTo = 0;
#if defined(__SSE2__)
    {
        const __m128i a = _mm_set1_epi8('A'), c = _mm_set1_epi8('C'), g = _mm_set1_epi8('G'),
                      t = _mm_set1_epi8('T');
        for (; plainUpTo + 16 <= upper.size(); plainUpTo += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper.data() + plainUpTo));
            const __m128i plain = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, c)),
                                               _mm_or_si128(_mm_cmpeq_epi8(v, g), _mm_cmpeq_epi8(v, t)));
            if (_mm_movemask_epi8(plain) != 0xFFFF) lookUp(upper.substr(plainUpTo, 16));
        }
    }
#endif
    lookUp(upper.substr(plainUpTo));

    const ScoringTables tables(preset.PrimingLength);
    const int cutOff = preset.WeakCutOff;
    const PassTables& passTables = passTablesFor(preset.PrimingLength, cutOff);
    const std::vector<std::uint64_t>& passForward = passTables.forward;
    const std::vector<std::uint64_t>& passBackward = passTables.backward;

    struct QuickSlot {
        std::uint64_t expect[2];
        std::uint64_t keep[2];
        long length;
        long shift;                // window offset of the 16 compared bytes
        const std::uint64_t* pass; // the pass bits, or null when the quick test does not apply
    };
    const bool checkCodes = restShift > 0;
    // Where the quick test does not apply, neither does the pre-test.
    std::vector<HotEntry> untested;
    if (!allScorable) {
        untested = plan->hot;
        for (HotEntry& he : untested)
            he.expect = he.low = 0;
    }
    const std::vector<HotEntry>& hot = allScorable ? plan->hot : untested;
    const std::vector<std::uint64_t>& codes = plan->codes;
    std::vector<QuickSlot> quick(slots.size());
    for (std::size_t id = 0; id < slots.size(); ++id) {
        const Slot& slot = slots[id];
        QuickSlot& q = quick[id];
        q.expect[0] = slot.expect[0];
        q.expect[1] = slot.expect[1];
        q.keep[0] = slot.keep[0];
        q.keep[1] = slot.keep[1];
        q.length = static_cast<long>(slot.primer.size());
        q.shift = slot.backward ? 0 : q.length - 16;
        q.pass = slot.quick && allScorable ? (slot.backward ? passBackward : passForward).data() : nullptr;
    }
    const std::uint64_t mask = s == 32 ? ~std::uint64_t{0} : (std::uint64_t{1} << (2 * s)) - 1;

    // The four-lane pre-test from denseFrom to denseTo (0-based seed ends).
    const bool dense = plan->denseCapable && allScorable;
    const std::vector<DenseCode>& denseCodes = plan->denseCodes;
    const std::vector<std::uint16_t>& denseLanes = plan->denseLanes;
    const long denseFrom = dense ? plan->denseFrom : 0, denseTo = dense ? n + plan->denseToLess : -1;
    const int denseMost = std::max(passTables.mostForward, passTables.mostBackward);

    // Grades the candidate start p of a slot: the plain path of the list search
    // for overhanging windows, otherwise the fast walk first.
    auto grade = [&](const Slot& slot, long p, std::string& window, std::string& reversed,
                     std::string& masked, std::vector<Accepted>& found, std::uint32_t id) {
        const long a = static_cast<long>(slot.primer.size());
        const bool inside = p >= 1 && p + a - 1 <= n;
        if (inside && (!slot.backward || allComplementable)) {
            const char* w = upper.data() + (p - 1);
            double quick;
            if (!slot.backward && allPlain)
                quick = PrimingRegionScore(
                    slot.primer, a, [w](long i) { return w[i - 1]; }, 0, cutOff, tables, [](long, int) {});
            else if (!slot.backward)
                quick = PrimingRegionScore(
                    slot.primer, a,
                    [w, &kScored](long i) { return kScored[static_cast<unsigned char>(w[i - 1])]; }, 0,
                    cutOff, tables, [](long, int) {});
            else if (allPlain)
                quick = PrimingRegionScore(
                    slot.primer, a,
                    [w, a, &kComplement](long i) {
                        return kComplement[static_cast<unsigned char>(w[a - i])];
                    },
                    0, cutOff, tables, [](long, int) {});
            else
                quick = PrimingRegionScore(
                    slot.primer, a,
                    [w, a, &kComplement, &kScored](long i) {
                        return kScored[static_cast<unsigned char>(
                            kComplement[static_cast<unsigned char>(w[a - i])])];
                    },
                    0, cutOff, tables, [](long, int) {});
            if (!(quick > cutOff))
                return; // the full scorer gives the same ANS, and ANS must exceed the cut-off
        }
        std::string_view wv;
        if (inside) {
            wv = upper.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(a));
        } else {
            window = AlignedTargetWindow(upper, static_cast<int>(p), static_cast<int>(a));
            wv = window;
        }
        std::string_view scored = wv;
        if (slot.backward) {
            reversed = complement(wv);
            scored = reversed;
        }
        scored = ScoredTargetWindow(scored, masked);
        ScoreClass score = matchQuality_v6(slot.primer, scored, 0, cutOff, tables, quality);
        if (score.ANS > cutOff) found.push_back({id, static_cast<int>(p), std::move(score)});
    };

    // Scans the seed starts h0 .. h1 - 1 (0-based).
    auto scan = [&](long h0, long h1, std::vector<Accepted>& found, bool reportProgress) -> bool {
        std::vector<RecentStarts> recent(slots.size());
        std::string window, reversed, masked;
        // Plain local copies of what the inner loop reads: reached through the
        // captured references, each would be loaded again at every candidate.
        const char* const text = upper.data();
        const long length = n, seed = s;
        const int shift = restShift;
        const bool withCodes = checkCodes;
        const std::uint64_t seedMask = mask;
        const std::uint64_t* const presentBits = present.data();
        const std::uint32_t* const bucketStarts = starts.data();
        const std::uint32_t* const rankStarts = codeStarts.data();
        const std::uint32_t* const rankBefore = ranks.data();
        const bool rankLookUp = byRank;
        const std::uint64_t* const entryCodes = codes.data();
        const HotEntry* const entries = hot.data();
        const QuickSlot* const tests = quick.data();
        const DenseCode* const denseTable = denseCodes.data();
        const std::uint16_t* const denseUse = denseLanes.data();
        const long denseStart = denseFrom, denseEnd = denseTo;
        const int most = denseMost;
        std::uint64_t code = 0;
        long valid = 0;
        const long end = std::min(length, h1 + seed - 1);
        // The word of the pre-test: bases i - 15 .. i + 16, the newest lowest.
        // Seeds of at most 16 bases are read from it too, with a word of
        // flags for the letters other than A, C, G and T (and the bases
        // before h0, whose seeds belong to another share, or past the end).
        auto codeAt = [text, length](long q) -> std::uint64_t {
            return q < 0 || q >= length ? 0 : static_cast<std::uint64_t>(SeedIndex::baseCode(text[q]) & 3);
        };
        std::uint64_t word = 0, other = 0;
        for (long q = h0 - 16; q < h0 + 16; ++q) {
            word = (word << 2) | codeAt(q);
            other = (other << 1) | (q < h0 || q >= length || SeedIndex::baseCode(text[q]) < 0 ? 1u : 0u);
        }
        const bool seedFromWord = seed <= 16;
        const std::uint64_t otherInSeed = ((std::uint64_t{1} << seed) - 1) << 16;
        for (long i = h0; i < end; ++i) {
            const int ahead = i + 16 < length ? SeedIndex::baseCode(text[i + 16]) : -1;
            word = (word << 2) | static_cast<std::uint64_t>(ahead & 3);
            other = (other << 1) | (ahead < 0 ? 1u : 0u);
            if ((i & 0xFFFF) == 0) {
                if (control.cancelled()) return false;
                if (reportProgress)
                    control.setProgress(
                        progressFrom +
                        static_cast<int>((i - h0) * (progressTo - progressFrom) / std::max(1L, h1 - h0)));
            }
            if (seedFromWord) {
                if (rankLookUp) {
                    // The entries of the seed ending 8 bases on, from a table
                    // too large for the cache: asked for now, there when needed.
                    const std::uint64_t k8 = ((word >> 16) & seedMask) >> shift;
                    const std::uint64_t bits = presentBits[k8 >> 6];
                    if ((bits >> (k8 & 63)) & 1)
                        prefetch(entries +
                                 rankStarts[rankBefore[k8 >> 6] +
                                            bitCount(bits & ((std::uint64_t{1} << (k8 & 63)) - 1))]);
                }
                if (other & otherInSeed) continue;
                code = (word >> 32) & seedMask;
            } else {
                const int c = SeedIndex::baseCode(text[i]);
                if (c < 0) {
                    valid = 0;
                    continue;
                }
                code = ((code << 2) | static_cast<std::uint64_t>(c)) & seedMask;
                if (++valid < seed) continue;
            }
            const std::uint64_t k = code >> shift;
            if (i >= denseStart && i <= denseEnd) {
                if (!(denseSurvivors(denseTable[k], word, most) & denseUse[k])) continue;
            } else if (!((presentBits[k >> 6] >> (k & 63)) & 1)) {
                continue;
            }
            const long h = i - seed + 2; // 1-based start of the seed
            std::uint32_t first, last;
            if (rankLookUp) {
                const std::uint32_t j =
                    rankBefore[k >> 6] + bitCount(presentBits[k >> 6] & ((std::uint64_t{1} << (k & 63)) - 1));
                first = rankStarts[j];
                last = rankStarts[j + 1];
            } else {
                first = bucketStarts[k];
                last = bucketStarts[k + 1];
            }
            for (std::uint32_t e = first; e < last; ++e) {
                if (withCodes && entryCodes[e] != code) continue;
                const HotEntry& he = entries[e];
                const long p = h - he.offset + 1;
                if (differingBases(word, he.expect, he.low) > he.most && p >= 1 &&
                    p - 1 + he.length <= length)
                    continue;
                const QuickSlot& q = tests[he.slot];
                // The quick test first: a start it rejects would be rejected
                // again whichever seed found it, so only kept starts are marked.
                if (q.pass && p >= 1 && p - 1 + q.length <= length) {
                    const unsigned m = mismatchBits(text + (p - 1 + q.shift), q.expect, q.keep);
                    if (!((q.pass[m >> 6] >> (m & 63)) & 1)) continue;
                }
                if (!recent[he.slot].mark(p)) continue;
                grade(slots[he.slot], p, window, reversed, masked, found, he.slot);
            }
        }
        return true;
    };

    const long seedStarts = n - s + 1;
    const int t = static_cast<int>(std::clamp<long>(threads, 1, std::max(1L, seedStarts / 100000)));
    std::vector<std::vector<Accepted>> found(static_cast<std::size_t>(t));
    bool complete = true;
    {
        std::vector<char> done(static_cast<std::size_t>(t), 1);
        ForEachShare(seedStarts, t, [&](long k, long from, long to) {
            done[static_cast<std::size_t>(k)] = scan(from, to, found[static_cast<std::size_t>(k)], k == 0);
        });
        for (char d : done)
            complete = complete && d;
    }
    cancelled = !complete;

    // Per slot: the accepted starts once each (a start near a border between
    // two threads' shares may be graded by both), in the list search's order.
    MatchQueue scratch(1); // NewMatchQueue appends after a placeholder
    scratch.reserve(2);
    std::vector<std::vector<const Accepted*>> bySlot(slots.size());
    for (const auto& list : found)
        for (const auto& a : list)
            bySlot[a.slot].push_back(&a);
    for (std::size_t id = 0; id < slots.size(); ++id) {
        auto& list = bySlot[id];
        if (list.empty()) continue;
        const Slot& slot = slots[id];
        std::sort(list.begin(), list.end(), [](const Accepted* x, const Accepted* y) { return x->p < y->p; });
        list.erase(std::unique(list.begin(), list.end(),
                               [](const Accepted* x, const Accepted* y) { return x->p == y->p; }),
                   list.end());
        // The list search meets a start first through the earliest seed and
        // variant that hits it, and takes the hits of one variant by position.
        struct Keyed {
            std::size_t seed, variant;
            const Accepted* a;
        };
        std::vector<Keyed> keyed;
        for (const Accepted* a : list) {
            Keyed k{SIZE_MAX, SIZE_MAX, a};
            for (std::size_t si = 0; si < slot.seeds.size() && k.seed == SIZE_MAX; ++si) {
                const long h = static_cast<long>(a->p) + slot.seeds[si].offset - 1;
                if (h < 1 || h + s - 1 > n) continue;
                const std::string_view there =
                    upper.substr(static_cast<std::size_t>(h - 1), static_cast<std::size_t>(s));
                for (std::size_t v = 1; v < slot.seeds[si].variants.size(); ++v)
                    if (there == slot.seeds[si].variants[v]) {
                        k.seed = si;
                        k.variant = v;
                        break;
                    }
            }
            keyed.push_back(k);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
            return x.seed != y.seed ? x.seed < y.seed : x.variant < y.variant;
        });
        auto& rowOut = out[slot.row];
        rowOut.reserve(rowOut.size() + keyed.size());
        for (const auto& k : keyed) {
            const int a = static_cast<int>(slot.primer.size());
            NewMatchQueue(scratch, slot.backward ? "B" : "F", rows[slot.row],
                          AlignedTargetWindow(upper, k.a->p, a), k.a->score, k.a->p);
            rowOut.push_back(std::move(scratch.back()));
            scratch.pop_back(); // the placeholder NewMatchQueue expects stays
        }
    }
    // Forward elements of a row come before its backward ones: slots were
    // made forward first, and each row's slots are consecutive.
    return out;
}

} // namespace kelvora
