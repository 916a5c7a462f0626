/*
 * Scores every couple of a large primer set cheaply by preparing each primer once. Preparation
 * keeps an upper-cased copy, an upper-cased complement() as the partner, a bitset of every plain
 * 4-base word in the partner, and the 3'-end seeds as raw 4-byte keys with their own word bitset.
 * EndDimerScore first rejects a couple by the same-sequence test and by the intersection of the
 * two bitsets. It then scans the partner for exact key hits of each seed, turns each hit into an
 * alignment offset, scores each offset once with PrimingRegionScore, and keeps the best score at
 * or above the threshold.
 */
#include "core/end_dimer_score.h"

#include "core/nucleotides.h"

#include <cstring>

namespace kelvora {

namespace {

// Four bases give 4^4 = 256 words, exactly the 4 x 64 bits of the word bitsets.
constexpr long kSeed = 4;

// 0..3 for an upper-case A, C, G, T; -1 otherwise.
int plainCode(char c) {
    switch (c) {
    case 'A':
        return 0;
    case 'C':
        return 1;
    case 'G':
        return 2;
    case 'T':
        return 3;
    default:
        return -1;
    }
}

// The word number of 4 upper-case plain bases, or -1.
int wordOf(const char* p) {
    // Builds a base-4 number with the first base most significant: "ACGT" gives ((0*4+1)*4+2)*4+3
    // = 27.
    int w = 0;
    for (int k = 0; k < 4; ++k) {
        const int c = plainCode(p[k]);
        if (c < 0) return -1;
        w = w * 4 + c;
    }
    return w;
}

void setWord(std::array<std::uint64_t, 4>& words, int w) {
    // w >> 6 picks one of the four 64-bit words and w & 63 the bit within it: word 27 is bit 27 of
    // words[0], word 200 is bit 8 of words[3].
    words[static_cast<std::size_t>(w >> 6)] |= std::uint64_t{1} << (w & 63);
}

std::uint32_t keyOf(const char* p) {
    std::uint32_t key;
    // memcpy avoids an unaligned or aliasing read. Both sides of every key comparison are built
    // this way, so equal keys mean equal 4 characters whatever the byte order.
    std::memcpy(&key, p, 4);
    return key;
}

// Offsets already scored in one call, as bits.
class OffsetSet {
  public:
    // Offsets are stored relative to lowest. Up to 8 x 64 = 512 of them fit the inline array; more
    // allocate count / 64 + 1 words, so 600 offsets give 10.
    OffsetSet(long lowest, long count) : lowest_(lowest) {
        if (count > static_cast<long>(local_.size()) * 64)
            heap_.assign(static_cast<std::size_t>(count / 64 + 1), 0);
    }
    // True when the offset was not in the set yet.
    bool insert(long offset) {
        // The offset must lie in [lowest, lowest + count) given at construction.
        const auto i = static_cast<std::size_t>(offset - lowest_);
        std::uint64_t* bits = heap_.empty() ? local_.data() : heap_.data();
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        if (bits[i >> 6] & bit) return false;
        bits[i >> 6] |= bit;
        return true;
    }

  private:
    long lowest_;
    std::array<std::uint64_t, 8> local_{};
    std::vector<std::uint64_t> heap_;
};

} // namespace

PreparedDimerPrimer PrepareDimerPrimer(std::string_view sequence, const QualityParameters& quality) {
    PreparedDimerPrimer p;
    p.sequence = std::string(sequence);
    p.upper = p.sequence;
    // Only ASCII a to z are upper-cased; other bytes stay as they are.
    for (char& c : p.upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    p.partner = complement(sequence);
    for (char& c : p.partner)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (long pos = 0; pos + kSeed <= static_cast<long>(p.partner.size()); ++pos) {
        const int w = wordOf(p.partner.data() + pos);
        // Windows holding anything but plain A, C, G or T get no word bit.
        if (w >= 0) setWord(p.partnerWords, w);
    }

    // The seeds exactly as the search takes them: a plain seed is its own
    // upper-cased variant; a degenerate one expands; a seed holding a letter
    // that is not a code ends the search with nothing found.
    const long L = static_cast<long>(sequence.size());
    // A primer above the degeneracy limit returns unsearchable with no seeds, but its partner
    // words are already filled for use as first primer.
    if (getdegeneracy(sequence, quality.DegAnalysisLimit) > quality.DegAnalysisLimit) return p;
    // Seed starts are 1-based, from max(1, L - 8) to L - 3, so the last seed ends at the 3' end.
    // For L = 20 that is 12 to 17, six seeds; for L under 4 there are none.
    for (long i = std::max(1L, L - (kSeed + 4)); i <= L - (kSeed - 1); ++i) {
        const std::string_view seed = sequence.substr(static_cast<std::size_t>(i - 1), kSeed);
        char plain[kSeed];
        bool isPlain = true;
        for (long k = 0; k < kSeed && isPlain; ++k) {
            // Indices 0 to 3 count as plain, and the seed takes the IUPAC_codes letter for each.
            const int idx = iupacIndex(seed[static_cast<std::size_t>(k)]);
            isPlain = idx >= 0 && idx < 4;
            if (isPlain) plain[k] = IUPAC_codes[static_cast<std::size_t>(idx)];
        }
        if (isPlain) {
            p.seeds.push_back({keyOf(plain), static_cast<int>(i)});
            setWord(p.seedWords, wordOf(plain));
            continue;
        }
        // A single non-code letter in a degenerate seed discards every seed found so far and
        // leaves the primer unsearchable.
        for (const char c : seed)
            if (iupacIndex(c) < 0) {
                p.seeds.clear();
                p.seedWords = {};
                return p;
            }
        const std::vector<std::string> variants = ResolveDegeneratePrimer(seed, quality.DegAnalysisLimit);
        // Variants are taken from the second entry on, each becoming a seed with the same start.
        for (std::size_t k = 1; k < variants.size(); ++k) {
            p.seeds.push_back({keyOf(variants[k].data()), static_cast<int>(i)});
            const int w = wordOf(variants[k].data());
            // A variant that is not all plain bases keeps its seed but adds no word bit.
            if (w >= 0) setWord(p.seedWords, w);
        }
    }
    p.searchable = true;
    return p;
}

int EndDimerScore(const PreparedDimerPrimer& first, const PreparedDimerPrimer& second,
                  const ScoringTables& tables, const QualityParameters& quality) {
    // An unsearchable second primer, or two sequences equal up to letter case, score 0; this gives
    // the matrix's zero diagonal.
    if (!second.searchable || first.upper == second.upper) return 0;
    bool meet = false;
    // Without a shared word no seed key can equal any partner window, so the couple scores 0
    // without a scan.
    for (std::size_t k = 0; k < 4 && !meet; ++k)
        meet = (second.seedWords[k] & first.partnerWords[k]) != 0;
    if (!meet) return 0;

    const std::string_view q = second.sequence;
    const std::string_view target = first.partner;
    const long L = static_cast<long>(q.size());
    const long targetLen = static_cast<long>(target.size());
    // Offsets run from 1 - (L - 3) + 1 (first target position, last seed) to
    // targetLen - 3 - 1 + 1 (last target position, first seed).
    const long lowest = 5 - L;
    OffsetSet scored(lowest, targetLen + L + 2);
    int best = 0;
    for (const auto& seed : second.seeds) {
        for (long pos = 0; pos + kSeed <= targetLen; ++pos) {
            if (keyOf(target.data() + pos) != seed.key) continue;
            // The offset maps query position k to target position k + offset - 1. A seed starting
            // at 17 that hits at 0-based pos 5 gives 5 + 1 - 17 + 1 = -10, and query base 17 then
            // maps to target position 6, which is pos 5.
            const long offset = pos + 1 - seed.start + 1;
            // Different seeds or variants can land on the same alignment; each offset is scored
            // only once.
            if (!scored.insert(offset)) continue;
            const double score = PrimingRegionScore(
                q, L,
                [&](long k) {
                    const long t = k + offset - 1;
                    // Positions outside the target read as a space.
                    return t >= 1 && t <= targetLen ? target[static_cast<std::size_t>(t - 1)] : ' ';
                },
                14, quality.EndDimerScoreThreshold, tables, [](long, int) {});
            // Scores below the threshold are ignored, so best stays 0 when none qualifies. The
            // kept score is truncated to int.
            if (score >= quality.EndDimerScoreThreshold) best = std::max(best, static_cast<int>(score));
        }
    }
    return best;
}

} // namespace kelvora
