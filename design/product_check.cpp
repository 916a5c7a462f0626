/*
 * Counts, for each primer pair, the products a virtual PCR would form on a target, without running
 * one PCR per pair. CountPairProducts searches each distinct primer once with a TargetMatcher (one
 * copy per extra worker) and reduces each search to forward and backward match starts, which
 * countAmplicons then pairs. CountProductsByVirtualPcr runs the full virtual PCR for a single
 * pair. CountPairProductsOnRecords adds up CountPairProducts over records read one at a time. A
 * count of -1 means the run was cancelled before that pair was counted.
 */
#include "design/product_check.h"

#include "core/parallel.h"
#include "matching/primer_match.h"
#include "matching/virtual_pcr.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace kelvora {

namespace {

// The matches of one primer reduced to what the pairing reads.
struct Sites {
    std::vector<int> forward, backward; // match starts, in search order
};

// Amplicons CreateAmplicons forms from the matches of two primers searched in
// this order: every forward match f with every backward match b such that
// 0 < b - f <= limit. Backward starts are sorted once per pair.
long countAmplicons(const Sites& a, const Sites& b, int limit) {
    // The backward starts of both primers are merged, because a forward match of either primer can
    // close on a backward match of either.
    std::vector<int> backward = a.backward;
    backward.insert(backward.end(), b.backward.begin(), b.backward.end());
    std::sort(backward.begin(), backward.end());
    long n = 0;
    auto count = [&](const std::vector<int>& forward) {
        for (int f : forward) {
            // lo is the first backward start above f and hi the first above f + limit, so the
            // range holds f < b <= f + limit. For example, with backward starts {5, 12, 30}, f =
            // 10 and limit 15, lo points at 12 and hi at 30, which counts 1. The sum is taken as
            // long long, so f + limit cannot overflow.
            const auto lo = std::upper_bound(backward.begin(), backward.end(), f);
            const auto hi = std::upper_bound(lo, backward.end(), static_cast<long long>(f) + limit,
                                             [](long long v, int x) { return v < x; });
            n += hi - lo;
        }
    };
    count(a.forward);
    count(b.forward);
    return n;
}

} // namespace

std::vector<int> CountPairProducts(std::string_view upper, const std::vector<DesignPair>& pairs, int limit,
                                   const MATCH_preset& preset, const QualityParameters& quality,
                                   RunControl* control, int threads) {
    // Every count starts at -1 and keeps that value when a cancel leaves one of the pair's primers
    // unsearched.
    std::vector<int> counts(pairs.size(), -1);
    if (pairs.empty()) return counts;
    std::vector<std::string> primers;
    for (const auto& p : pairs) {
        primers.push_back(p.forward.seq);
        primers.push_back(p.reverse.seq);
    }
    // Sorting and removing duplicates means each sequence is searched only once. It also lets
    // sitesOf find a primer's slot by binary search.
    std::sort(primers.begin(), primers.end());
    primers.erase(std::unique(primers.begin(), primers.end()), primers.end());

    // A run of two primers never raises the seed size; PresetForRun keeps the
    // count identical to a real run should that rule change.
    const MATCH_preset runPreset = PresetForRun(preset, 2, upper.size());
    TargetMatcher matcher(upper, runPreset, quality, primers);
    // Each distinct primer is searched once, side by side on the threads
    // (each with its own matcher sharing the index).
    const int t = static_cast<int>(
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), 1, primers.size()));
    std::vector<std::unique_ptr<TargetMatcher>> copies;
    for (int k = 1; k < t; ++k)
        copies.push_back(std::make_unique<TargetMatcher>(matcher));
    std::vector<std::optional<Sites>> sites(primers.size());
    ForEachInOrder<Sites>(
        primers.size(), t,
        [&](int slot, std::size_t i) {
            // Slot 0 uses the original matcher, and slot k uses copy k - 1, so no two workers
            // share a matcher.
            TargetMatcher& m = slot == 0 ? matcher : *copies[static_cast<std::size_t>(slot - 1)];
            CheckedPrimer row;
            row.SEQ = primers[i];
            row.ID = "P";
            MatchQueue queue = EmptyMatchQueue();
            m.ListSearch(row, queue, control);
            Sites s;
            for (std::size_t q = 1; q < queue.size(); ++q)
                (queue[q].direction == "F" ? s.forward : s.backward).push_back(queue[q].targetStartMatch);
            return s;
        },
        [&](std::size_t i, Sites&& s) {
            // Returning false stops the in-order delivery. Any primer not stored by then keeps an
            // empty entry in sites.
            if (control && control->cancelled()) return false; // the search may have stopped early
            sites[i] = std::move(s);
            if (control) control->setProgress(static_cast<int>((i + 1) * 100 / primers.size()));
            return true;
        },
        [&] { return control && control->cancelled(); });
    // Every pair primer is in the sorted list, so lower_bound lands exactly on its slot.
    auto sitesOf = [&](const std::string& seq) -> const std::optional<Sites>& {
        return sites[static_cast<std::size_t>(std::lower_bound(primers.begin(), primers.end(), seq) -
                                              primers.begin())];
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& f = sitesOf(pairs[i].forward.seq);
        const auto& r = sitesOf(pairs[i].reverse.seq);
        if (!f || !r) continue;
        const long n = countAmplicons(*f, *r, limit);
        // The count is capped at the largest int, so a huge count cannot wrap around.
        counts[i] = n > 2147483647L ? 2147483647 : static_cast<int>(n);
    }
    return counts;
}

int CountProductsByVirtualPcr(std::string_view upper, std::string_view forward, std::string_view reverse,
                              int limit, const MATCH_preset& preset, const QualityParameters& quality) {
    std::vector<CheckedPrimer> rows(2);
    rows[0].SEQ = std::string(forward);
    rows[0].ID = "F";
    rows[1].SEQ = std::string(reverse);
    rows[1].ID = "R";
    // A local RunControl is used, so the caller can neither follow nor cancel this run.
    RunControl control;
    PcrOptions options;
    options.maxMatches = 0;
    const PcrRunResult run = RunPCR_Thread(upper, rows, preset, quality, control, options);
    return static_cast<int>(CreateAmplicons(MatchesOf(run.queue), limit, upper).size());
}

std::vector<int> CountPairProductsOnRecords(std::size_t records,
                                            const std::function<void(std::size_t, std::string&)>& readRecord,
                                            const std::vector<DesignPair>& pairs, int limit,
                                            const MATCH_preset& preset, const QualityParameters& quality,
                                            RunControl* control, int threads) {
    std::vector<int> products(pairs.size(), 0);
    std::string upper;
    for (std::size_t r = 0; r < records; ++r) {
        // On a cancel, all partial sums are dropped and every pair gets -1.
        if (control && control->cancelled()) return std::vector<int>(pairs.size(), -1);
        readRecord(r, upper);
        const auto counts = CountPairProducts(upper, pairs, limit, preset, quality, control, threads);
        if (control && control->cancelled()) return std::vector<int>(pairs.size(), -1);
        for (std::size_t i = 0; i < counts.size(); ++i)
            products[i] = static_cast<int>(
                std::min<long long>(2147483647LL, static_cast<long long>(products[i]) + counts[i]));
    }
    return products;
}

} // namespace kelvora
