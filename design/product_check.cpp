#include "design/product_check.h"

#include "matching/primer_match.h"
#include "matching/virtual_pcr.h"

#include <algorithm>
#include <map>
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
    std::vector<int> backward = a.backward;
    backward.insert(backward.end(), b.backward.begin(), b.backward.end());
    std::sort(backward.begin(), backward.end());
    long n = 0;
    auto count = [&](const std::vector<int>& forward) {
        for (int f : forward) {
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
                                   RunControl* control) {
    std::vector<int> counts(pairs.size(), -1);
    if (pairs.empty()) return counts;
    std::vector<std::string> primers;
    for (const auto& p : pairs) {
        primers.push_back(p.forward.seq);
        primers.push_back(p.reverse.seq);
    }
    std::sort(primers.begin(), primers.end());
    primers.erase(std::unique(primers.begin(), primers.end()), primers.end());

    // A run of two primers never raises the seed size; PresetForRun keeps the
    // count identical to a real run should that rule change.
    const MATCH_preset runPreset = PresetForRun(preset, 2, upper.size());
    TargetMatcher matcher(upper, runPreset, quality, primers);
    std::map<std::string, Sites, std::less<>> sites;
    auto sitesOf = [&](const std::string& seq) -> const Sites& {
        auto it = sites.find(seq);
        if (it != sites.end()) return it->second;
        CheckedPrimer row;
        row.SEQ = seq;
        row.ID = "P";
        MatchQueue queue = EmptyMatchQueue();
        matcher.ListSearch(row, queue, control);
        Sites s;
        for (std::size_t i = 1; i < queue.size(); ++i)
            (queue[i].direction == "F" ? s.forward : s.backward).push_back(queue[i].targetStartMatch);
        return sites.emplace(seq, std::move(s)).first->second;
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (control && control->cancelled()) break;
        const Sites& f = sitesOf(pairs[i].forward.seq);
        const Sites& r = sitesOf(pairs[i].reverse.seq);
        if (control && control->cancelled()) break;
        const long n = countAmplicons(f, r, limit);
        counts[i] = n > 2147483647L ? 2147483647 : static_cast<int>(n);
        if (control) control->setProgress(static_cast<int>((i + 1) * 100 / pairs.size()));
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
    RunControl control;
    PcrOptions options;
    options.maxMatches = 0;
    const PcrRunResult run = RunPCR_Thread(upper, rows, preset, quality, control, options);
    return static_cast<int>(CreateAmplicons(MatchesOf(run.queue), limit, upper).size());
}

} // namespace kelvora
