/*
 * Runs one virtual PCR search and pairs its forward and backward matches into amplicons, on a
 * linear target or on a circle. It also writes the products and the amplicon table as text.
 * RunPcrSession first searches the target text, then, for a circle, folds the run back onto the
 * circle. It then pairs the matches and keeps the doubled target in the result for later values.
 * Every amplicon stores its primers as indexes into the match span it was paired from, so the
 * formatting functions need that same span.
 */
#include "matching/pcr_session.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace kelvora {

namespace {

// Backward match starts with their indexes, by start.
std::vector<std::pair<int, int>> backwardByStart(std::span<const PrimerMatchQueueElement> matches) {
    // Pairs of (start, match index). Sorting orders them by start and, within one start, by index;
    // the binary searches and the forward scans below depend on that order.
    std::vector<std::pair<int, int>> backward;
    for (int b = 0; b < static_cast<int>(matches.size()); ++b)
        if (matches[static_cast<std::size_t>(b)].direction == "B")
            backward.emplace_back(matches[static_cast<std::size_t>(b)].targetStartMatch, b);
    std::sort(backward.begin(), backward.end());
    return backward;
}

// Backward matches starting in (start, start + limit], as a range of backward.
std::pair<std::size_t, std::size_t> partnerRange(const std::vector<std::pair<int, int>>& backward, int start,
                                                 int limit) {
    const long hi = static_cast<long>(start) + limit;
    // Searching with (start, INT_MAX) skips every pair whose start is at most start. With start
    // 100 and limit 50, a is the first start above 100 and b the first above 150, so the range
    // covers starts 101..150.
    const auto a = std::upper_bound(backward.begin(), backward.end(), std::make_pair(start, INT_MAX));
    // The min keeps start + limit from overflowing int. The max at the return gives an empty
    // range, not a reversed one, when limit is negative.
    const auto b = std::upper_bound(backward.begin(), backward.end(),
                                    std::make_pair(static_cast<int>(std::min<long>(hi, INT_MAX)), INT_MAX));
    return {static_cast<std::size_t>(a - backward.begin()),
            static_cast<std::size_t>(std::max(a, b) - backward.begin())};
}

} // namespace

AmpliconSet PairAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit, std::string_view upper,
                          int cap) {
    AmpliconSet set;
    const auto backward = backwardByStart(matches);
    for (const auto& m : matches) {
        if (m.direction != "F") continue;
        const auto [a, b] = partnerRange(backward, m.targetStartMatch, limit);
        // Only counts partners here. CreateAmplicons gets a cap of 0 (none) when cap < 1 or when
        // every pair fits.
        set.total += static_cast<long long>(b - a);
    }
    // Too many: the first cap pairs, in the same order.
    set.amplicons = CreateAmplicons(matches, limit, upper,
                                    cap < 1 || set.total <= cap ? 0 : static_cast<std::size_t>(cap));
    return set;
}

AmpliconSet PairCircularAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit,
                                  std::string_view twice, int cap) {
    AmpliconSet set;
    // twice holds the target twice, so n is the circle length; an empty target gives an empty set.
    const long n = static_cast<long>(twice.size() / 2);
    if (n < 1) return set;
    const GcCounter gc(twice);
    const auto backward = backwardByStart(matches);
    std::vector<int> partners;
    for (int f = 0; f < static_cast<int>(matches.size()); ++f) {
        const auto& fm = matches[static_cast<std::size_t>(f)];
        if (fm.direction != "F") continue;
        const long s = fm.targetStartMatch;
        if (s < 1 || s > n) continue; // a folded run holds none of these
        const long hi = s + limit;    // the last start a partner may have, counted on past the origin
        auto length = [&](int b) {
            return static_cast<long>(matches[static_cast<std::size_t>(b)].sequence.size());
        };
        partners.clear();
        // Downstream before the origin: starts in (s, s + limit], the product no longer than the circle.
        for (auto it = std::upper_bound(backward.begin(), backward.end(),
                                        std::make_pair(static_cast<int>(s), INT_MAX));
             it != backward.end() && it->first <= hi; ++it)
            if (it->first + length(it->second) - s <= n) partners.push_back(it->second);
        // Across the origin: start q + n in (s, s + limit], the product (q + n + length - s bases) no
        // longer than the circle.
        for (auto it = backward.begin(); it != backward.end() && it->first <= s && it->first + n <= hi; ++it)
            if (it->first > s - n && it->first + length(it->second) <= s) partners.push_back(it->second);
        // Partners from both scans are sorted by match index, so each forward match's amplicons
        // come out in index order.
        std::sort(partners.begin(), partners.end());
        // total counts every partner, even after the cap stops building amplicons.
        set.total += static_cast<long long>(partners.size());
        for (int b : partners) {
            if (cap > 0 && set.amplicons.size() >= static_cast<std::size_t>(cap)) break;
            const auto& bm = matches[static_cast<std::size_t>(b)];
            Amplicon a;
            a.PrimerF = f;
            a.PrimerB = b;
            a.MatchStart = static_cast<int>(s);
            // A partner starting at or before s was found across the origin, so n is added. In the
            // example, MatchEnd = 50 + 1000 + 20 = 1070, one past the last base.
            a.MatchEnd = bm.targetStartMatch + (bm.targetStartMatch <= s ? static_cast<int>(n) : 0) +
                         static_cast<int>(bm.sequence.size());
            const long size = a.MatchEnd - s;
            // The size check avoids dividing by zero; otherwise GCpercent keeps its default.
            if (size > 0)
                a.GCpercent = static_cast<float>(static_cast<double>(gc.count(s, size)) * 100.0 /
                                                 static_cast<double>(size));
            set.amplicons.push_back(std::move(a));
        }
    }
    return set;
}

std::string CircularValuesText(std::string_view upper) {
    std::string twice;
    twice.reserve(upper.size() * 2);
    twice.append(upper);
    twice.append(upper);
    return twice;
}

PcrSessionResult RunPcrSession(const PcrSessionInput& input, RunControl& control) {
    PcrSessionResult result;
    result.generation = input.generation;
    result.limit = input.limit;
    if (input.circular && !input.upper.empty()) {
        // Searched as kelvora-cli pcr --circular searches: the target followed by
        // as much of its start as a product of the limit and the longest primer reach.
        std::size_t longest = 0;
        for (const auto& r : input.rows)
            longest = std::max(longest, r.SEQ.size());
        const std::string text = CircularSearchText(input.upper, input.limit, longest);
        result.run = RunPCR_Thread(text, input.rows, input.preset, input.quality, control, input.options);
        // Either flag marks the result cancelled. The amplicons stay empty.
        if (result.run.cancelled || control.cancelled()) {
            result.run.cancelled = true;
            return result;
        }
        // The folding gets no amplicons; pairing happens afterwards on the folded matches.
        std::vector<Amplicon> none;
        result.circle = static_cast<long>(input.upper.size());
        FoldCircularRun(result.run, none, result.circle);
        result.circularUpper = std::make_shared<const std::string>(CircularValuesText(input.upper));
        result.amplicons =
            PairCircularAmplicons(result.matches(), input.limit, *result.circularUpper, input.ampliconCap);
        return result;
    }
    result.run = RunPCR_Thread(input.upper, input.rows, input.preset, input.quality, control, input.options);
    if (result.run.cancelled || control.cancelled()) {
        result.run.cancelled = true;
        return result;
    }
    result.amplicons = PairAmplicons(result.matches(), input.limit, input.upper, input.ampliconCap);
    return result;
}

long AmpliconLastBase(const Amplicon& amplicon, long circle) {
    // On a circle of 1000, MatchEnd 1070 gives last 1069, reported as 69. A linear target (circle
    // 0) keeps 1069.
    const long last = static_cast<long>(amplicon.MatchEnd) - 1;
    return circle > 0 && last > circle ? last - circle : last;
}

std::string AmpliconProduct(const Amplicon& amplicon, std::string_view targetText, bool circular) {
    const long n = static_cast<long>(targetText.size());
    // Across the origin: the start lies on the target, the last base lies past n, and the product
    // fits the circle. With n = 1000, start 900 and MatchEnd 1070, this joins bases 900..1000
    // (101) with 1..69 (69), giving 170.
    if (circular && n > 0 && amplicon.MatchStart >= 1 && amplicon.MatchStart <= n &&
        amplicon.MatchEnd - 1 > n && amplicon.size() <= n) {
        // Across the origin: from the start to the end of the target, then from its first base.
        std::string product(targetText.substr(static_cast<std::size_t>(amplicon.MatchStart - 1)));
        product.append(targetText.substr(0, static_cast<std::size_t>(amplicon.MatchEnd - 1 - n)));
        return product;
    }
    // Linear case: start is clipped to 1 and end to n + 1. A product wholly outside the target
    // gives an empty string.
    const long start = std::max<long>(1, amplicon.MatchStart);
    const long end = std::min<long>(n + 1, amplicon.MatchEnd); // one past the product
    if (end <= start) return {};
    return std::string(
        targetText.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start)));
}

std::string AmpliconProductFasta(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                                 std::string_view targetText, bool circular) {
    // PrimerF and PrimerB are indexes into matches, so this must be the span the amplicon was
    // paired from.
    const auto& f = matches[static_cast<std::size_t>(amplicon.PrimerF)];
    const auto& b = matches[static_cast<std::size_t>(amplicon.PrimerB)];
    return ">" + f.PrimerID + "+" + b.PrimerID + " " + std::to_string(amplicon.MatchStart) + ".." +
           std::to_string(AmpliconLastBase(amplicon, circular ? static_cast<long>(targetText.size()) : 0)) +
           " " + amplicon.caption() + "\n" + AmpliconProduct(amplicon, targetText, circular) + "\n";
}

std::string AmpliconTableText(std::span<const Amplicon> amplicons,
                              std::span<const PrimerMatchQueueElement> matches, char sep, long circle) {
    auto fixed1 = [](float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
        return std::string(buffer);
    };
    std::string out;
    // Header names are joined by sep, with none before the first.
    for (const char* h : {"forward", "reverse", "start", "end", "size", "GC", "Ta", "score"}) {
        if (!out.empty()) out += sep;
        out += h;
    }
    out += '\n';
    for (const auto& a : amplicons) {
        out += matches[static_cast<std::size_t>(a.PrimerF)].PrimerID;
        out += sep;
        out += matches[static_cast<std::size_t>(a.PrimerB)].PrimerID;
        for (const std::string& v :
             {std::to_string(a.MatchStart), std::to_string(AmpliconLastBase(a, circle)),
              std::to_string(a.size()), fixed1(a.GCpercent), std::to_string(static_cast<int>(a.TA)),
              std::to_string(a.AmpliconScore.value_or(0))}) {
            out += sep;
            out += v;
        }
        out += '\n';
    }
    return out;
}

} // namespace kelvora
