#include "matching/pcr_session.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace kelvora {

namespace {

// Backward match starts with their indexes, by start.
std::vector<std::pair<int, int>> backwardByStart(std::span<const PrimerMatchQueueElement> matches) {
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
    const auto a = std::upper_bound(backward.begin(), backward.end(), std::make_pair(start, INT_MAX));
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
        set.total += static_cast<long long>(b - a);
    }
    // Too many: the first cap pairs, in the same order.
    set.amplicons = CreateAmplicons(matches, limit, upper,
                                    cap < 1 || set.total <= cap ? 0 : static_cast<std::size_t>(cap));
    return set;
}

PcrSessionResult RunPcrSession(const PcrSessionInput& input, RunControl& control) {
    PcrSessionResult result;
    result.generation = input.generation;
    result.limit = input.limit;
    result.run = RunPCR_Thread(input.upper, input.rows, input.preset, input.quality, control, input.options);
    if (result.run.cancelled || control.cancelled()) {
        result.run.cancelled = true;
        return result;
    }
    result.amplicons = PairAmplicons(result.matches(), input.limit, input.upper, input.ampliconCap);
    return result;
}

std::string AmpliconProduct(const Amplicon& amplicon, std::string_view targetText) {
    const long n = static_cast<long>(targetText.size());
    const long start = std::max<long>(1, amplicon.MatchStart);
    const long end = std::min<long>(n + 1, amplicon.MatchEnd); // one past the product
    if (end <= start) return {};
    return std::string(
        targetText.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start)));
}

std::string AmpliconProductFasta(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                                 std::string_view targetText) {
    const auto& f = matches[static_cast<std::size_t>(amplicon.PrimerF)];
    const auto& b = matches[static_cast<std::size_t>(amplicon.PrimerB)];
    return ">" + f.PrimerID + "+" + b.PrimerID + " " + std::to_string(amplicon.MatchStart) + ".." +
           std::to_string(amplicon.MatchEnd - 1) + " " + amplicon.caption() + "\n" +
           AmpliconProduct(amplicon, targetText) + "\n";
}

std::string AmpliconTableText(std::span<const Amplicon> amplicons,
                              std::span<const PrimerMatchQueueElement> matches, char sep) {
    auto fixed1 = [](float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
        return std::string(buffer);
    };
    std::string out;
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
             {std::to_string(a.MatchStart), std::to_string(a.MatchEnd - 1), std::to_string(a.size()),
              fixed1(a.GCpercent), std::to_string(static_cast<int>(a.TA)),
              std::to_string(a.AmpliconScore.value_or(0))}) {
            out += sep;
            out += v;
        }
        out += '\n';
    }
    return out;
}

} // namespace kelvora
