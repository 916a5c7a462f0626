/*
 * Designs primer pairs on a target. It completes the search windows, checks an imposed primer,
 * collects the candidates of each strand, then pairs them and keeps the best-scored pairs.
 * SearchPrimerPairs runs the stages in order (forward, reverse, pairs), reports the stage and
 * progress through RunControl, and returns a cancelled result when control asks. Both pairing
 * paths rely on candidates coming out in ascending position order. They offer pairs to a Ranking
 * that keeps the top scores; pairFast also skips pairs that cannot enter it. With MaxPerPrimer
 * set, the ranking is lengthened and filtered until enough pairs pass.
 */
#include "design/pair_design.h"
#include "core/text.h"

#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/scoring.h"
#include "core/tm.h"
#include "matching/composition.h"
#include "matching/primer_match.h"
#include "matching/target.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cstdlib>

namespace kelvora {

// ---- Windows and candidate tests ----------------------------------------------

void CompleteDesignWindows(DesignParameters& p, int L, int ampFieldMin, int ampFieldMax) {
    // A negative ampFieldMax stands for the target length.
    if (ampFieldMax < 0) ampFieldMax = L;
    int &xFmin = p.xFmin, &xFmax = p.xFmax, &xBmin = p.xBmin, &xBmax = p.xBmax;
    int &ampMin = p.LAmpMin, &ampMax = p.LAmpMax;
    // Only the size fields are set, so the windows span the whole target. For example, L = 1000
    // and ampMin = 100 give xFmin 1, xFmax 901, xBmin 100, xBmax 1000.
    if (ampMin >= 1 && ampMax >= ampMin && xFmin == 0 && xFmax == 0 && xBmin == 0 && xBmax == 0) {
        xFmin = 1;
        xBmax = L;
        xFmax = L - ampMin + 1;
        xBmin = ampMin;
    } else if (xFmin >= 1 && xBmax >= xFmin && xFmax == 0 && xBmin == 0) {
        // Only the outer bounds are set, and the maximum size is capped at their span. For
        // example, xFmin = 10, xBmax = 500 and ampMin = 100 give ampMax 491, xFmax 401 and xBmin
        // 109.
        ampMax = ampMax == 0 ? xBmax - xFmin + 1 : std::min(ampMax, xBmax - xFmin + 1);
        if (ampMin == 0) ampMin = ampFieldMin;
        xFmax = xBmax - ampMin + 1;
        xBmin = ampMin + xFmin - 1;
    } else if (xFmin >= 1 && xFmax >= xFmin && xBmin == 0 && xBmax == 0) {
        if (ampMax == 0) ampMax = ampFieldMax - xFmin + 1;
        if (ampMin == 0) ampMin = ampFieldMin;
        // Only the forward window is set. The reverse window is placed from it, and xBmax is kept
        // at most L - 1.
        xBmin = xFmin + ampMin - 1;
        xBmax = std::min(L - 1, xFmax + ampMax - 1);
    } else if (xBmin >= 1 && xBmax >= xBmin && xFmin == 0 && xFmax == 0) {
        // Only the reverse window is set. An empty ampMax defaults to xBmax + 1, and the forward
        // window starts at 1.
        if (ampMax == 0) ampMax = xBmax + 1;
        if (ampMin == 0) ampMin = ampFieldMin;
        xFmin = 1;
        xFmax = xBmax - ampMin - 1;
    } else {
        // Mixed case: each empty bound is filled from the others, then each size is reset when it
        // is empty or lies outside the span the windows allow.
        if (xFmin == 0) xFmin = std::max(1, xBmin - ampMax + 1);
        if (xFmax == 0) xFmax = std::max(L - ampMin, xBmax - ampMin + 1);
        if (xBmin == 0) xBmin = xFmin + ampMin - 1;
        if (xBmax == 0) xBmax = std::min(xFmax + ampMax - 1, L);
        // The allowed span for ampMin is xBmin - xFmax + 1 to xBmax - xFmin + 1. For example,
        // windows 1..100 and 150..400 allow sizes 50..400.
        if (ampMin == 0 || ampMin < xBmin - xFmax + 1 || ampMin > xBmax - xFmin + 1)
            ampMin = std::max(xBmin - xFmax + 1, ampFieldMin);
        if (ampMax == 0 || ampMax > xBmax - xFmin + 1 || ampMax < xBmin - xFmax + 1)
            ampMax = std::min(xBmax - xFmin + 1, ampFieldMax);
    }
}

// Returns the product of a factor per base over the last gcClamp bases: G gives 1, C gives 2, any
// other base gives 0. So the result is 0 unless those bases are all G or C. For example, "...GC"
// with clamp 2 gives 2. A clamp longer than s uses all of s.
int GCclampIsOK(std::string_view s, int gcClamp) {
    // A clamp of 0 or less always passes.
    if (gcClamp <= 0) return 1;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(gcClamp), s.size());
    int product = 1;
    for (char c : s.substr(s.size() - n)) {
        const char u = upperAscii(c);
        product *= u == 'G' ? 1 : u == 'C' ? 2 : 0;
    }
    return product;
}

bool SeqContainsLowerCase(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return upperAscii(c) != c; });
}

// Any character that upperAscii leaves unchanged counts as upper case.
bool SeqContainsUpperCase(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return upperAscii(c) == c; });
}

// ---- Imposed primer -------------------------------------------------------------

ImposedPrimerCheck TestImposedPrimer(std::string_view primer, bool forward, std::string_view upperTarget,
                                     int Qmin, const MATCH_preset& preset, const QualityParameters& quality) {
    ImposedPrimerCheck out;
    TargetMatcher matcher(upperTarget, preset, quality);
    const MatchQueue queue = matcher.FindThisPrimerMatch(primer);
    // The queue's first element is not counted as a match, and an empty queue means none.
    const std::size_t matches = queue.empty() ? 0 : queue.size() - 1;
    if (matches == 0) {
        out.refusal = ImposedRefusal::NoMatch;
        out.message = kImposedNoMatch;
        return out;
    }
    if (matches > 1) {
        out.refusal = ImposedRefusal::MultipleMatches;
        out.message = kImposedMultipleMatches;
        return out;
    }
    const PrimerMatchQueueElement& m = queue[1];
    // A forward primer must match on "F" and a reverse primer on "B".
    if (m.direction != (forward ? "F" : "B")) {
        out.refusal = ImposedRefusal::WrongStrand;
        out.message = kImposedWrongStrand;
        return out;
    }
    // TM is truncated to int. An out-of-range TM or a quality below Qmin only adds a caution; the
    // primer is still accepted.
    const int t = static_cast<int>(m.TM);
    if (t < quality.TMmin || t > quality.TMmax) out.cautions.emplace_back(kImposedTmCaution);
    const int q = m.matchScore.ANS;
    if (q < Qmin) out.cautions.emplace_back(kImposedQualityCaution);
    out.accepted = true;
    out.candidate.seq = std::string(primer);
    // A reverse candidate is placed by the rightmost base it covers.
    out.candidate.pos =
        forward ? m.targetStartMatch : m.targetStartMatch + static_cast<int>(primer.size()) - 1;
    out.candidate.Quality = q;
    out.candidate.TM = t;
    return out;
}

// ---- Search ------------------------------------------------------------------------

namespace {

constexpr const char* kCancelled = " cancelled by the user";
constexpr std::string_view kStageLabels[] = {"Searching forward primers", "Searching reverse primers",
                                             "Searching primer pairs"};

// Candidates of one strand; false when cancelled.
bool searchCandidates(std::string_view target, const DesignParameters& p, const QualityParameters& quality,
                      bool reverse, RunControl& control, std::vector<PrimerClass>& out) {
    const int N = static_cast<int>(target.size());
    const int from = reverse ? p.xBmin : p.xFmin;
    const int to = reverse ? p.xBmax : p.xFmax;
    // At least 1, so that a single-position window does not divide by zero.
    const int span = std::max(1, to - from);
    std::string rc;
    for (int pos = from; pos <= to; ++pos) {
        if (control.cancelled()) return false;
        control.setProgress(static_cast<int>(static_cast<long long>(pos - from) * 100 / span));
        // Reverse candidates end at pos and forward candidates start at pos; each length from Lmin
        // to Lmax is tried in turn.
        for (int len = p.Lmin; len <= p.Lmax; ++len) {
            std::string_view cand;
            if (reverse) {
                const int start = pos - len + 1;
                if (pos > N || start < 1) break; // longer candidates run further past the start
                rc = complement(
                    target.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
                cand = rc;
            } else {
                if (pos < 1 || pos + len - 1 > N) break;
                cand = target.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(len));
            }
            // A candidate over an N (or another code) of the target is no primer.
            if (std::any_of(cand.begin(), cand.end(), [](char c) { return !IsPlainBase(c); })) continue;
            if (p.noLowerCaseOption && SeqContainsLowerCase(cand)) continue;
            if (p.OnlyLowercaseAttheEndOption) {
                // The last x bases (x clamped to 0..length) must hold no upper-case base. For
                // example, x = 3 rejects "...acG".
                const std::size_t x = std::min<std::size_t>(
                    static_cast<std::size_t>(std::max(0, p.LowerCaseAtEndXvalue)), cand.size());
                if (SeqContainsUpperCase(cand.substr(cand.size() - x))) continue;
            }
            const int t = static_cast<int>(TMmethodNN(cand, false, quality.DegAnalysisLimit));
            // Above TMmax, the remaining longer candidates at this position are not tried; below
            // TMmin, only this length is skipped.
            if (t > quality.TMmax) break;
            if (t < quality.TMmin) continue;
            if (GCclampIsOK(cand, p.GCclamp) < 1) continue;
            const int q = PassPrimerQuality(cand, static_cast<float>(t), p.Qmin, quality);
            // Quality must be strictly above Qmin to keep the candidate.
            if (q <= p.Qmin) continue;
            out.push_back(PrimerClass{std::string(cand), pos, q, t});
        }
    }
    return true;
}

// The best Npairs pairs, best first; a new pair goes before kept pairs of the
// same score, and a full list admits only a score above its lowest.
class Ranking {
  public:
    // f and r index into the forward and reverse candidate lists.
    struct Entry {
        int score;
        std::size_t f, r;
    };
    // A negative n gives a capacity of 0, and offer then ignores everything. The reserve is capped
    // at 65536 entries.
    explicit Ranking(int n) : n_(static_cast<std::size_t>(std::max(0, n))) {
        kept_.reserve(std::min<std::size_t>(n_ + 1, std::size_t{1} << 16));
    }
    bool full() const { return kept_.size() >= n_; }
    // A score must be above this to enter (only meaningful when full).
    int lowest() const { return kept_.back().score; }
    void offer(int score, std::size_t f, std::size_t r) {
        // Pairs with a negative score never enter.
        if (score < 0 || n_ == 0) return;
        if (full() && score <= lowest()) return;
        // Inserting before the first entry whose score is not higher keeps the list descending,
        // with the new pair ahead of equal scores. For example, 80 into [90, 80] gives [90, 80
        // new, 80 old].
        auto at = std::find_if(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.score <= score; });
        kept_.insert(at, Entry{score, f, r});
        if (kept_.size() > n_) kept_.pop_back();
    }
    const std::vector<Entry>& kept() const { return kept_; }

  private:
    std::size_t n_;
    std::vector<Entry> kept_;
};

// Composition values of positions from..to (0 outside the target).
struct CompositionWindow {
    // Target position of index 0 of both vectors.
    int from = 1;
    std::vector<int> gc, complexity;
};

CompositionWindow compositionBetween(std::string_view upper, int from, int to) {
    CompositionWindow w;
    w.from = from;
    // A window with to below from gets empty vectors.
    const std::size_t n = to >= from ? static_cast<std::size_t>(to - from + 1) : 0;
    w.gc.resize(n);
    w.complexity.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CompositionValue v = CompositionAt(upper, from + static_cast<int>(i));
        w.gc[i] = v.gc;
        w.complexity[i] = v.complexity;
    }
    return w;
}

// What the end-dimer search needs of a reverse primer (the query): the codes of
// its 4-base seeds within its last 9 bases.
struct QueryInfo {
    // The seeds start at positions max(1, L-8) to L-3, so there are at most six. For example, L =
    // 20 gives seeds starting at 12..17, each coded in base 4 as a value from 0 to 255.
    std::array<int, 6> seeds{};
    int seedCount = 0;
    bool plain = true;       // only A, C, G, T (either case)
    int threePrimeStart = 0; // target position of its 3' base; 0 = do not share its dimer score
};

// What it needs of a forward primer (the partner): the 4-base words of its
// reverse complement.
struct PartnerInfo {
    std::bitset<256> words;
    bool plain = true;
};

QueryInfo queryInfo(const PrimerClass& r, bool searched) {
    QueryInfo qi;
    const int L = static_cast<int>(r.seq.size());
    for (char c : r.seq)
        if (PlainBaseCode(c) < 0) qi.plain = false;
    // A primer with another base code gets no seeds; the pairing then calls the full dimer search.
    if (!qi.plain) return qi;
    for (int i = std::max(1, L - 8); i <= L - 3; ++i) {
        int code = 0;
        for (int j = 0; j < 4; ++j)
            code = code * 4 + PlainBaseCode(r.seq[static_cast<std::size_t>(i - 1 + j)]);
        qi.seeds[static_cast<std::size_t>(qi.seedCount++)] = code;
    }
    // The dimer score depends only on the query's last 14 bases (the scored
    // window) and on the partner, so reverse candidates taken from the target
    // with the same 3' base share it.
    if (searched && L >= 14) qi.threePrimeStart = r.pos - L + 1;
    return qi;
}

PartnerInfo partnerInfo(const PrimerClass& f) {
    PartnerInfo pi;
    const std::string rc = complement(f.seq);
    for (char c : rc)
        if (PlainBaseCode(c) < 0) pi.plain = false;
    // A sequence with another base code, or one shorter than 4 bases, gets an empty word set.
    if (!pi.plain || rc.size() < 4) return pi;
    for (std::size_t i = 0; i + 4 <= rc.size(); ++i) {
        int code = 0;
        for (std::size_t j = 0; j < 4; ++j)
            code = code * 4 + PlainBaseCode(rc[i + j]);
        pi.words.set(static_cast<std::size_t>(code));
    }
    return pi;
}

} // namespace

std::vector<PrimerClass> SearchPrimerCandidates(std::string_view target, const DesignParameters& p,
                                                const QualityParameters& quality, bool reverse,
                                                RunControl& control) {
    std::vector<PrimerClass> out;
    // A cancelled search yields no candidates.
    if (!searchCandidates(target, p, quality, reverse, control, out)) out.clear();
    return out;
}

std::string_view DesignStageLabel(int stage) {
    // Stages outside 0..2 get an empty label.
    return stage >= 0 && stage <= 2 ? kStageLabels[stage] : "";
}

namespace {

// The plain path: the correction score of each pair as virtual PCR computes it.
bool pairPlain(const DesignInput& in, const std::vector<PrimerClass>& F, const std::vector<PrimerClass>& B,
               const std::string& upper, const ScoringTables& tables, RunControl& control, Ranking& ranking,
               DesignResult& res) {
    const DesignParameters& p = in.parameters;
    const int nF = static_cast<int>(F.size()), nB = static_cast<int>(B.size());
    // The composition of the whole target, as the map computes it.
    const CompositionArrays whole = ComputeCompositionArrays(upper);
    const CompositionSource composition(whole);
    std::string report;
    // Kept across forward candidates: their positions rise, so the bisection start only moves
    // right.
    int lo = 1;
    for (int fi = 1; fi <= nF; ++fi) {
        if (control.cancelled()) return false;
        control.setProgress(static_cast<int>(static_cast<long long>(fi) * 100 / nF));
        const PrimerClass& f = F[static_cast<std::size_t>(fi - 1)];
        // The smallest reverse position of a valid pair: searching for
        // one more could step over reverse candidates of that position.
        const int target = f.pos + p.LAmpMin - 1;
        // Bisection over 1-based indices, narrowing l toward the last reverse candidate placed
        // before target. Candidates from l on are then filtered by size.
        int l = lo, h = nB;
        while (h - l > 1) {
            const int mid = l + static_cast<int>((h - l) * 0.5);
            if (B[static_cast<std::size_t>(mid - 1)].pos < target)
                l = mid;
            else
                h = mid;
        }
        lo = std::max(1, l);
        for (int ri = lo; ri <= nB; ++ri) {
            const PrimerClass& r = B[static_cast<std::size_t>(ri - 1)];
            const int a = r.pos - f.pos + 1;
            // The amplicon size counts both ends. For example, forward 100 and reverse 299 give
            // 200.
            if (a < p.LAmpMin || a > p.LAmpMax) continue;
            ++res.pairsInSizeRange;
            // The TM difference must be strictly below dTM.
            if (std::abs(f.TM - r.TM) >= p.dTM) continue;
            ++res.pairsScored;
            const int c = PrimerPairAmpliconCorrectionScore(f, r, report, composition, tables, in.quality);
            ranking.offer(static_cast<int>(PairScore(f.Quality, r.Quality, c)),
                          static_cast<std::size_t>(fi - 1), static_cast<std::size_t>(ri - 1));
        }
    }
    return true;
}

// The fast path: the same pairs in the same order with shared work.
bool pairFast(const DesignInput& in, const std::vector<PrimerClass>& F, const std::vector<PrimerClass>& B,
              const std::string& upper, const ScoringTables& tables, RunControl& control, Ranking& ranking,
              DesignResult& res) {
    const DesignParameters& p = in.parameters;
    const int nF = static_cast<int>(F.size());
    const int GCmax = in.quality.GCmax;
    // Composition values only where samples can fall.
    int compFrom = upper.empty() ? 1 : static_cast<int>(upper.size()), compTo = 0;
    for (const auto& f : F)
        compFrom = std::min(compFrom, std::max(1, f.pos));
    for (const auto& r : B)
        compTo = std::max(compTo, r.pos - 10);
    const CompositionWindow composition = compositionBetween(upper, compFrom, compTo);

    // The same pairs in the same order, with three kinds of shared work:
    // the reverse candidates within the size range are found by
    // bisection; composition samples accumulate as the reverse position
    // moves right; and a pair whose best possible score (no end dimer)
    // cannot enter a full ranking is not scored. Blocks of reverse
    // candidates whose best quality is too low are stepped over.
    constexpr std::size_t kBlock = 16;
    // Best reverse quality in each block of 16 candidates, used to step over whole blocks.
    std::vector<int> blockMax((B.size() + kBlock - 1) / kBlock, 0);
    int maxRQ = 0;
    for (std::size_t i = 0; i < B.size(); ++i) {
        blockMax[i / kBlock] = std::max(blockMax[i / kBlock], B[i].Quality);
        maxRQ = std::max(maxRQ, B[i].Quality);
    }
    // Dimer scores are shared only when reverse candidates were searched, not imposed.
    std::vector<QueryInfo> queries(B.size());
    for (std::size_t i = 0; i < B.size(); ++i)
        queries[i] = queryInfo(B[i], in.imposedReverse == nullptr);
    // Dimer scores shared by reverse candidates with the same 3' base, per forward candidate.
    const std::size_t memoSize = static_cast<std::size_t>(std::max(0, p.LAmpMax - p.LAmpMin + p.Lmax + 3));
    // Each slot is stamped with the forward index that wrote it, so the memo needs no clearing
    // between forward candidates.
    std::vector<int> memoValue(memoSize, 0), memoStamp(memoSize, -1);
    auto byPos = [](const PrimerClass& r, int pos) { return r.pos < pos; };
    for (int fi = 0; fi < nF; ++fi) {
        if (control.cancelled()) return false;
        // Progress is updated once every 64 forward candidates.
        if ((fi & 63) == 0) control.setProgress(static_cast<int>(static_cast<long long>(fi + 1) * 100 / nF));
        const PrimerClass& f = F[static_cast<std::size_t>(fi)];
        // first is the first reverse candidate at or after f.pos + LAmpMin - 1; end is the first
        // at or after f.pos + LAmpMax. For example, f.pos 100 with sizes 150..300 gives positions
        // 249..399.
        const std::size_t first = static_cast<std::size_t>(
            std::lower_bound(B.begin(), B.end(), f.pos + p.LAmpMin - 1, byPos) - B.begin());
        const std::size_t end = static_cast<std::size_t>(
            std::lower_bound(B.begin(), B.end(), f.pos + p.LAmpMax, byPos) - B.begin());
        if (end <= first) continue;
        res.pairsInSizeRange += end - first;
        // A pair enters a full ranking only with a score above the lowest
        // kept one, so its reverse quality must reach this.
        auto needed = [&] { return ranking.full() ? 2 * ranking.lowest() + 2 - f.Quality : -1000000; };
        // A forward candidate that no reverse candidate can complete is skipped.
        if (needed() > maxRQ) continue;

        const PartnerInfo partner = partnerInfo(f);
        // Running sums of GC, complexity, sample count and bad samples. They carry over between
        // reverse candidates because reverse positions only rise.
        long g = 0, x = 0, k = 0, bad = 0;
        // Samples start at f.pos and repeat every 21 positions up to r.pos - 10. For example,
        // f.pos 100 and r.pos 160 sample 100, 121 and 142.
        long nextSample = std::max(1, f.pos);
        const int memoBase = f.pos + p.LAmpMin - 1 - p.Lmax - 1;
        for (std::size_t ri = first; ri < end; ++ri) {
            const int need = needed();
            // Blocks are skipped only at a block start; adding 15 here plus the loop's increment
            // lands on the next block.
            if (ri % kBlock == 0 && blockMax[ri / kBlock] < need) {
                ri += kBlock - 1;
                continue;
            }
            const PrimerClass& r = B[ri];
            if (r.Quality < need) continue;
            const int dtm = std::abs(f.TM - r.TM);
            if (dtm >= p.dTM) continue;
            // Sampling depends only on r.pos and resumes at nextSample, so candidates skipped
            // earlier lose no samples.
            while (nextSample <= static_cast<long>(r.pos) - 10) {
                const auto at = static_cast<std::size_t>(nextSample - composition.from);
                const int gc = composition.gc[at];
                const int cx = composition.complexity[at];
                g += gc;
                x += cx;
                ++k;
                // A sample counts as bad when GC is below 20 or above 80, or complexity is below
                // 20.
                if (gc < 20 || gc > 80 || cx < 20) ++bad;
                nextSample += 21;
            }
            const long withoutDimer =
                PairPenaltyWithoutDimer(dtm, PairCompositionPenalty(g, x, k, bad, GCmax));
            const long best = PairScore(f.Quality, r.Quality, withoutDimer);
            // The dimer-free score is the best this pair can reach, so failing here spares the
            // dimer search.
            if (best < 0 || (ranking.full() && best <= ranking.lowest())) continue;

            ++res.pairsScored;
            const QueryInfo& q = queries[ri];
            int d = 0;
            if (equalsNoCase(f.seq, r.seq)) {
                d = 0; // the dimer search does not compare a primer with itself
            } else if (!q.plain || !partner.plain) {
                // Sequences with other base codes skip the seed screen and the memo.
                d = EndPrimerDimerMatch(f.seq, r.seq, "", "", tables, in.quality).score;
            } else {
                bool hit = false;
                // With no seed among the partner's words, d stays 0 and EndPrimerDimerMatch is not
                // called.
                for (int s = 0; s < q.seedCount && !hit; ++s)
                    hit = partner.words.test(static_cast<std::size_t>(q.seeds[static_cast<std::size_t>(s)]));
                if (hit) {
                    const long slot = static_cast<long>(q.threePrimeStart) - memoBase;
                    const bool shared =
                        q.threePrimeStart != 0 && slot >= 0 && slot < static_cast<long>(memoSize);
                    // A slot reused within the same forward candidate gives the score of an
                    // earlier reverse candidate with the same 3' base.
                    if (shared && memoStamp[static_cast<std::size_t>(slot)] == fi) {
                        d = memoValue[static_cast<std::size_t>(slot)];
                    } else {
                        d = EndPrimerDimerMatch(f.seq, r.seq, "", "", tables, in.quality).score;
                        if (shared) {
                            memoStamp[static_cast<std::size_t>(slot)] = fi;
                            memoValue[static_cast<std::size_t>(slot)] = d;
                        }
                    }
                }
            }
            const long c = PairPenalty(withoutDimer, d);
            ranking.offer(static_cast<int>(PairScore(f.Quality, r.Quality, c)), static_cast<std::size_t>(fi),
                          ri);
        }
    }
    return true;
}

} // namespace

DesignResult SearchPrimerPairs(const DesignInput& in, RunControl& control) {
    const DesignParameters& p = in.parameters;
    DesignResult res;
    // Returns a fresh result, so info gathered before the cancellation is dropped.
    auto cancel = [&](const char* stage) {
        DesignResult c;
        c.cancelled = true;
        c.cancelText = std::string(stage) + kCancelled;
        return c;
    };
    auto enter = [&](int stage) {
        if (in.stage) in.stage->store(stage);
        control.setProgress(0);
    };

    std::vector<PrimerClass> F, B;
    if (in.imposedForward) {
        F.push_back(*in.imposedForward);
    } else {
        enter(0);
        if (!searchCandidates(in.target, p, in.quality, false, control, F))
            return cancel("Searching forward primers");
        res.info.push_back("Found " + std::to_string(F.size()) + " Forward primer");
    }
    if (in.imposedReverse) {
        B.push_back(*in.imposedReverse);
    } else if (!F.empty()) {
        enter(1);
        if (!searchCandidates(in.target, p, in.quality, true, control, B))
            return cancel("Searching reverse primers");
        res.info.push_back("Found " + std::to_string(B.size()) + "  Reverse primer");
    }
    res.forwardCandidates = F.size();
    res.reverseCandidates = B.size();

    // With a limit per primer the listed pairs are the first pairs of a longer
    // ranking (of max(4 Npairs, 400) pairs, then four times longer while the
    // walk does not fill the list, up to kMaxWalked) that respect it.
    constexpr long long kMaxWalked = 25600;
    const int limit = p.MaxPerPrimer;
    // For example, Npairs = 50 gives 400 and Npairs = 200 gives 800.
    long long capacity = limit > 0 ? std::max<long long>(4LL * p.Npairs, 400) : p.Npairs;
    for (;;) {
        // Each pass repeats the whole pairing, so the counters start again from 0.
        Ranking ranking(static_cast<int>(capacity));
        res.pairsInSizeRange = 0;
        res.pairsScored = 0;
        if (!F.empty() && !B.empty()) {
            enter(2);
            const std::string upper = toUpperAscii(in.target);
            const ScoringTables tables(in.preset.PrimingLength);
            const bool done = in.fast ? pairFast(in, F, B, upper, tables, control, ranking, res)
                                      : pairPlain(in, F, B, upper, tables, control, ranking, res);
            if (!done) return cancel("Searching primer pairs");
        }
        res.pairs.clear();
        // Without a limit the kept entries are listed as they stand.
        if (limit <= 0) {
            for (const auto& e : ranking.kept())
                res.pairs.push_back(DesignPair{F[e.f], B[e.r], B[e.r].pos - F[e.f].pos + 1, e.score});
            break;
        }
        std::vector<int> usedF(F.size(), 0), usedB(B.size(), 0);
        for (const auto& e : ranking.kept()) {
            if (static_cast<int>(res.pairs.size()) >= p.Npairs) break;
            // A pair whose forward or reverse primer has already been used limit times is left
            // out.
            if (usedF[e.f] >= limit || usedB[e.r] >= limit) continue;
            ++usedF[e.f];
            ++usedB[e.r];
            res.pairs.push_back(DesignPair{F[e.f], B[e.r], B[e.r].pos - F[e.f].pos + 1, e.score});
        }
        // A ranking that is not full already holds every scored pair, so a longer one would list
        // nothing more.
        const bool complete = !ranking.full() || static_cast<int>(res.pairs.size()) >= p.Npairs;
        if (complete || capacity >= kMaxWalked) break;
        // The capacity grows 400, 1600, 6400, 25600, then stops.
        capacity = std::min(capacity * 4, kMaxWalked);
    }
    res.info.push_back("Found " + std::to_string(res.pairs.size()) + "  primer pairs");
    return res;
}

// Tab-joined, in the same ten fields as DesignTableCells, with no product count and no line end.
std::string DesignResultRow(const DesignPair& pair) {
    const auto& f = pair.forward;
    const auto& r = pair.reverse;
    return f.seq + "\t" + std::to_string(f.pos) + "\t" + std::to_string(f.TM) + "\t" +
           std::to_string(f.Quality) + "\t" + r.seq + "\t" + std::to_string(r.pos) + "\t" +
           std::to_string(r.TM) + "\t" + std::to_string(r.Quality) + "\t" + std::to_string(pair.size) + "\t" +
           std::to_string(pair.score);
}

} // namespace kelvora
