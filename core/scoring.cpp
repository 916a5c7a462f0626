/*
 * Scores a primer against a window position by position from the 3' end, and builds the end
 * primer-dimer search and the all-pairs dimer check on that scorer. matchQuality_v6 reuses the
 * PrimingRegionScore walk, recording each position's class and a flag. It then extends toward the
 * 5' end until unpaired or mismatched positions cluster, and takes the Tm and note of the annealed
 * 3' part. endDimerSearch looks for 4-base seeds from primer2's 3' end in the upper-cased
 * complement of primer1, lines up a window for each offset and scores it at priming length 14.
 * CheckDimers runs every ordered pair, one first primer per task, joining rows in index order.
 */
#include "core/scoring.h"
#include "core/parallel.h"

#include "core/errors.h"
#include "core/quality.h"
#include "core/tm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kelvora {

namespace {

// Zero-filled per-position array, on the stack for primer-sized windows.
class PositionArray {
  public:
    // Up to 256 entries use the member array; larger sizes use a zeroed vector. data_ points at
    // whichever storage is in use.
    explicit PositionArray(std::size_t n) {
        if (n > local_.size()) {
            heap_.assign(n, 0);
            data_ = heap_.data();
        } else {
            std::fill_n(local_.data(), n, static_cast<signed char>(0));
            data_ = local_.data();
        }
    }
    // There is no bounds check: callers index 0 to n - 1.
    signed char& operator[](long i) { return data_[i]; }

  private:
    std::array<signed char, 256> local_;
    std::vector<signed char> heap_;
    signed char* data_ = nullptr;
};

// Class 11 selects the unpaired symbol in StadhoudersAlignmentRep. Because of the flag weights,
// one unpaired position (10) alone passes the run limit of 2 tested below, while it takes three
// mismatches (1 each).
constexpr int kUnpairedClass = 11;
constexpr signed char kUnpairedFlag = 10;
constexpr signed char kMismatchFlag = 1;

// Compares ASCII letters without regard to case; other bytes must match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

constexpr std::size_t kMaxIndent = 254;

// The clamp keeps large offsets from building huge strings; a negative n gives an empty string.
std::string spaces(long n) {
    return std::string(static_cast<std::size_t>(std::clamp(n, 0L, long{kMaxIndent})), ' ');
}

} // namespace

ScoreClass matchQuality_v6(std::string_view primer, std::string_view window, int primingLength, int cutOff,
                           const ScoringTables& tables, const QualityParameters& quality) {
    const long L = static_cast<long>(window.size());
    const long qLen = static_cast<long>(primer.size());
    // A priming length of 0 takes the preset. For example, L 20 and w 16 make s 5, so positions
    // 5..20 form the priming region; w 30 clamps s to 1.
    const long w = primingLength == 0 ? tables.presetPrimingLength : primingLength;
    // First position of the priming region (the last min(w, L) positions); L + 1
    // when a priming length below 1 leaves the region empty.
    const long s = std::clamp(L - w + 1, 1L, L + 1);
    // Primer character facing window position i (1-based); none past the primer's end.
    auto primerAt = [&](long i) { return i <= qLen ? primer[static_cast<std::size_t>(i - 1)] : '\0'; };
    const MismatchClassMatrix& classes = MismatchClassTableMatrix();
    auto classOf = [&](char p, char t) -> int {
        return classes[static_cast<unsigned char>(p)][static_cast<unsigned char>(t)];
    };

    // Index 0 is unused because positions are 1-based.
    PositionArray cls(static_cast<std::size_t>(L) + 1);
    PositionArray flag(static_cast<std::size_t>(L) + 4); // f(i+1..i+3) past the 3' end read as 0

    const double score = PrimingRegionScore(
        primer, L, [&](long i) { return window[static_cast<std::size_t>(i - 1)]; }, primingLength, cutOff,
        tables,
        [&](long i, int c) {
            // Records what the scoring walk saw; positions of class 0 keep the zero fill.
            if (c == kNoMismatchClass) {
                cls[i] = kUnpairedClass;
                flag[i] = kUnpairedFlag;
            } else if (c > 0) {
                cls[i] = static_cast<signed char>(c);
                flag[i] = kMismatchFlag;
            }
        });
    // The negated test also rejects NaN. A rejected site returns here, before any string is built.
    if (!(score >= cutOff)) return {};

    ScoreClass r;
    // The score was already truncated, so converting it to int loses nothing.
    r.ANS = static_cast<int>(score);

    // The 5' part, walked from the priming region towards the 5' end until the
    // pairing breaks off.
    std::string fivePrime(static_cast<std::size_t>(s - 1), ' ');
    // If no break is found, the whole primer counts as annealed.
    long annealed = qLen;
    for (long i = s - 1; i >= 1; --i) {
        const int c = classOf(window[static_cast<std::size_t>(i - 1)], primerAt(i));
        char symbol = '/';
        if (c == kNoMismatchClass) {
            symbol = ' ';
            flag[i] = kUnpairedFlag;
        } else if (c > 0) {
            symbol = ' ';
            flag[i] = kMismatchFlag;
        }
        fivePrime[static_cast<std::size_t>(i - 1)] = symbol;
        // Sums the flags of four consecutive positions from i toward the 3' end. One unpaired
        // position or three mismatches (for example at i, i+1 and i+3) stop the extension.
        if (flag[i] + flag[i + 1] + flag[i + 2] + flag[i + 3] > 2) {
            fivePrime[static_cast<std::size_t>(i - 1)] = '*';
            // The positions after the break stay annealed: L 20 with a break at 6 leaves 14 bases,
            // capped at the primer length.
            annealed = std::min(qLen, L - i);
            break;
        }
    }

    r.identitySequence = std::move(fivePrime);
    for (long i = s; i <= L; ++i)
        r.identitySequence += StadhoudersAlignmentRep[static_cast<std::size_t>(cls[i])];

    // The annealed part is taken from the primer's 3' end, so its Tm and note describe the bases
    // that stay paired.
    const std::string_view part = primer.substr(static_cast<std::size_t>(qLen - annealed));
    r.matchingTM = TMmethodNN(part, false, quality.DegAnalysisLimit);
    // minNote 0 means the note is never cut short.
    r.matchingPrimerQualtity = PassPrimerQuality(part, r.matchingTM, 0, quality);
    return r;
}

namespace {
// The end-dimer search of EndPrimerDimerMatch, also for a primer against itself.
DimerResult endDimerSearch(std::string_view primer1, std::string_view primer2, std::string_view name1,
                           std::string_view name2, const ScoringTables& tables,
                           const QualityParameters& quality) {
    DimerResult result;
    const std::string_view q = primer2;
    const long L = static_cast<long>(q.size());
    // A primer2 with more variants than the limit is dropped before any other work.
    if (getdegeneracy(q, quality.DegAnalysisLimit) > quality.DegAnalysisLimit) return result;

    // Upper-casing the target lets the byte comparison below match the upper-case seed variants.
    std::string target = complement(primer1);
    for (char& c : target)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const long targetLen = static_cast<long>(target.size());

    constexpr long kSeed = 4;
    std::vector<long> scoredOffsets;
    std::string drawings;
    int best = 0;
    bool found = false;

    // Scores the alignment at one offset (query position k faces target position
    // k + offset - 1), once per offset.
    auto scoreOffset = [&](long offset) {
        // Several seeds can land on the same offset; this list makes each offset scored and drawn
        // once.
        if (std::find(scoredOffsets.begin(), scoredOffsets.end(), offset) != scoredOffsets.end()) return;
        scoredOffsets.push_back(offset);

        std::string aligned(static_cast<std::size_t>(L), ' ');
        for (long p = 1; p <= L; ++p) {
            // Offset 1 aligns query 1 with target 1; offset 3 puts query 1 against target 3.
            // Positions that face no target base stay spaces.
            const long t = p + offset - 1;
            if (t >= 1 && t <= targetLen)
                aligned[static_cast<std::size_t>(p - 1)] = target[static_cast<std::size_t>(t - 1)];
        }
        // A score below EndDimerScoreThreshold gives ANS 0, so the offset adds nothing.
        const ScoreClass r = matchQuality_v6(q, aligned, 14, quality.EndDimerScoreThreshold, tables, quality);
        if (r.ANS <= 0) return;
        found = true;
        best = std::max(best, r.ANS);

        // The shift indents the query and its symbol line when the offset is 2 or more, and the
        // pad indents the target when the offset is 0 or less, so facing bases line up.
        const std::string shift = offset >= 2 ? spaces(offset - 1) : std::string();
        const std::string pad = offset < 1 ? spaces(1 - offset) : std::string();
        drawings.append("5'").append(shift).append(q).append(" 3'\n");
        drawings.append("  ").append(shift).append(r.identitySequence).append("\n");
        drawings.append("3'").append(pad).append(target).append(" 5'(complement)\n\n");
    };
    // Every occurrence of a 4-letter variant in the target, byte for byte, in
    // order; overlapping occurrences count.
    auto findVariant = [&](const char* variant, long seedStart) {
        std::uint32_t key;
        // Both sides are copied into integers, so four bytes compare at once; the byte order
        // cannot matter because both use the same layout.
        std::memcpy(&key, variant, 4);
        for (long pos = 0; pos + kSeed <= targetLen; ++pos) {
            std::uint32_t here;
            std::memcpy(&here, target.data() + pos, 4);
            // Target position pos + 1 (1-based) must face query position seedStart. For example, a
            // seed at 12 found at pos 3 gives offset 3 + 1 - 12 + 1 = -7.
            if (here == key) scoreOffset(pos + 1 - seedStart + 1);
        }
    };

    // Seed starts run from L - 8 to L - 3, so L 20 gives starts 12..17, covering the last 9 bases.
    for (long i = std::max(1L, L - (kSeed + 4)); i <= L - (kSeed - 1); ++i) {
        const std::string_view seed = q.substr(static_cast<std::size_t>(i - 1), kSeed);
        char plain[kSeed];
        bool isPlain = true;
        for (long k = 0; k < kSeed && isPlain; ++k) {
            const int idx = iupacIndex(seed[static_cast<std::size_t>(k)]);
            isPlain = idx >= 0 && idx < 4;
            if (isPlain) plain[k] = IUPAC_codes[static_cast<std::size_t>(idx)];
        }
        if (isPlain) { // a plain seed is its only variant, upper-cased
            findVariant(plain, i);
            continue;
        }
        // Not a set of variants. Checked letter by letter: the degeneracy count
        // stops at the limit, before a later non-code letter.
        for (const char c : seed)
            if (iupacIndex(c) < 0) return {};
        const std::vector<std::string> variants = ResolveDegeneratePrimer(seed, quality.DegAnalysisLimit);
        for (std::size_t k = 1; k < variants.size(); ++k)
            findVariant(variants[k].data(), i);
    }
    // The header and drawings are written only when at least one offset passed the cut-off.
    if (found) {
        result.report.append("End Primer Dimer : ")
            .append(name2)
            .append(" versus ")
            .append(name1)
            .append("\n");
        result.report += drawings;
        result.score = best;
    }
    return result;
}

} // namespace

DimerResult EndPrimerDimerMatch(std::string_view primer1, std::string_view primer2, std::string_view name1,
                                std::string_view name2, const ScoringTables& tables,
                                const QualityParameters& quality) {
    if (equalNoCase(primer1, primer2)) return {}; // a primer against itself is not searched
    return endDimerSearch(primer1, primer2, name1, name2, tables, quality);
}

DimerResult SelfDimerMatch(std::string_view primer, std::string_view name, const ScoringTables& tables,
                           const QualityParameters& quality) {
    // Calls the search directly, without EndPrimerDimerMatch's equality check.
    return endDimerSearch(primer, primer, name, name, tables, quality);
}

DimerResult CheckDimers(const std::vector<NamedPrimer>& primers, const ScoringTables& tables,
                        const QualityParameters& quality, RunControl* control, int threads) {
    // Each first primer's pairs make one piece of the report; the pieces are
    // joined in order, whichever thread made them.
    DimerResult all;
    // Counts the rows joined so far, for the progress percentage.
    std::size_t done = 0;
    // Row i pairs primer i with every primer, itself included; equal sequences add nothing,
    // because EndPrimerDimerMatch returns an empty result for them.
    auto row = [&](int, std::size_t i) {
        DimerResult r;
        const auto& a = primers[i];
        for (const auto& b : primers) {
            DimerResult d = EndPrimerDimerMatch(a.sequence, b.sequence, a.name, b.name, tables, quality);
            r.report += d.report;
            r.score = std::max(r.score, d.score);
        }
        return r;
    };
    ForEachInOrder<DimerResult>(
        primers.size(), threads, row,
        [&](std::size_t, DimerResult&& r) {
            all.report += r.report;
            all.score = std::max(all.score, r.score);
            // This runs only after a row exists, so the size is never 0: with 4 primers the
            // progress reads 25, 50, 75 and 100.
            if (control) control->setProgress(static_cast<int>(++done * 100 / primers.size()));
            return true;
        },
        [&] { return control && control->cancelled(); });
    return all;
}

} // namespace kelvora
