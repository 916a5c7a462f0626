#include "matching/virtual_pcr.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/tm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kelvora {

namespace {

long long roundHalfAway(double v) { return static_cast<long long>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Start and length of the range from start for length positions, with a start
// below 1 moved to 1 (shortening the length by as much) and stopped at the end.
std::pair<long, long> clipRange(long start, long length, long n) {
    if (start < 1) {
        length -= 1 - start;
        start = 1;
    }
    if (length <= 0 || start > n) return {1, 0};
    return {start, std::min(length, n - start + 1)};
}

} // namespace

MATCH_preset PresetForRun(const MATCH_preset& preset, std::size_t primerCount, std::size_t targetLength) {
    MATCH_preset p = preset;
    if (primerCount > 2000 && targetLength > 300000) p.SeedSize = std::max(p.SeedSize, 10);
    return p;
}

PcrRunResult RunPCR_Thread(std::string_view upper, const std::vector<CheckedPrimer>& rows, const MATCH_preset& preset,
                           const QualityParameters& quality, RunControl& control, const PcrOptions& options) {
    for (const auto& row : rows)
        for (char c : row.SEQ)
            if (iupacIndex(c) < 0)
                throw InputError("The primer \"" + row.ID + "\" holds a character that is not a nucleotide code.");

    PcrRunResult result;
    result.preset = PresetForRun(preset, rows.size(), upper.size());
    TargetMatcher matcher(upper, result.preset, quality, options.useSeedIndex);
    const std::size_t c = rows.size();
    for (std::size_t r = 0; r < c; ++r) {
        if (control.cancelled()) {
            result.cancelled = true;
            return result;
        }
        control.setProgress(static_cast<int>((r + 1) * 100 / c));
        const int first = static_cast<int>(result.queue.size());
        matcher.ListSearch(rows[r], result.queue, &control);
        const int last = static_cast<int>(result.queue.size());
        if (last > first) {
            std::vector<int> brothers;
            brothers.reserve(static_cast<std::size_t>(last - first));
            for (int i = first; i < last; ++i) brothers.push_back(i);
            for (int i = first; i < last; ++i) result.queue[static_cast<std::size_t>(i)].brothers = brothers;
        }
        if (control.cancelled()) {
            result.cancelled = true;
            return result;
        }
        if (options.maxMatches > 0 && last - 1 > options.maxMatches) {
            result.warning = "Too much matches ! Skip " + std::to_string(c - 1 - r) + " last checked primers!";
            break;
        }
    }
    PrimerMatchQueueElement marker;
    marker.PrimerGeneralInfo = std::string(kEndOfQueueMarker);
    result.queue.push_back(std::move(marker));
    return result;
}

std::span<const PrimerMatchQueueElement> MatchesOf(const MatchQueue& queue) {
    if (queue.size() <= 1) return {};
    std::size_t end = 1;
    while (end < queue.size() && queue[end].PrimerGeneralInfo != kEndOfQueueMarker) ++end;
    return std::span<const PrimerMatchQueueElement>(queue).subspan(1, end - 1);
}

std::vector<Amplicon> CreateAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit,
                                      std::string_view upper) {
    // GC counts by prefix so that each amplicon costs the same whatever its size.
    const long n = static_cast<long>(upper.size());
    std::vector<int> gcBefore(static_cast<std::size_t>(n) + 1, 0);
    for (long i = 0; i < n; ++i) {
        const char ch = upper[static_cast<std::size_t>(i)];
        gcBefore[static_cast<std::size_t>(i) + 1] =
            gcBefore[static_cast<std::size_t>(i)] + ((ch == 'G' || ch == 'C' || ch == 'g' || ch == 'c') ? 1 : 0);
    }
    // Backward matches by start, so that each forward match visits only the
    // backward matches within the limit; those are then taken in match order.
    std::vector<std::pair<int, int>> backward; // (start, match index)
    for (int b = 0; b < static_cast<int>(matches.size()); ++b)
        if (matches[static_cast<std::size_t>(b)].direction == "B")
            backward.emplace_back(matches[static_cast<std::size_t>(b)].targetStartMatch, b);
    std::sort(backward.begin(), backward.end());

    std::vector<Amplicon> out;
    std::vector<int> partners;
    for (int f = 0; f < static_cast<int>(matches.size()); ++f) {
        const auto& fm = matches[static_cast<std::size_t>(f)];
        if (fm.direction != "F") continue;
        const long lo = fm.targetStartMatch; // exclusive
        const long hi = static_cast<long>(fm.targetStartMatch) + limit;
        partners.clear();
        for (auto it = std::upper_bound(backward.begin(), backward.end(), std::make_pair(fm.targetStartMatch, INT_MAX));
             it != backward.end() && it->first <= hi; ++it)
            if (it->first > lo) partners.push_back(it->second);
        std::sort(partners.begin(), partners.end());
        for (int b : partners) {
            const auto& bm = matches[static_cast<std::size_t>(b)];
            Amplicon a;
            a.PrimerF = f;
            a.PrimerB = b;
            a.MatchStart = fm.targetStartMatch;
            a.MatchEnd = bm.targetStartMatch + static_cast<int>(bm.sequence.size());
            const auto [start, length] = clipRange(a.MatchStart, static_cast<long>(a.MatchEnd) - a.MatchStart, n);
            if (length > 0) {
                const int gc = gcBefore[static_cast<std::size_t>(start + length - 1)] - gcBefore[static_cast<std::size_t>(start - 1)];
                a.GCpercent = static_cast<float>(gc * 100.0 / static_cast<double>(length));
            }
            out.push_back(std::move(a));
        }
    }
    return out;
}

int AmpliconLimitFromText(std::string_view text, int targetLength) {
    const double v = NumericValue(text);
    if (v < 1) return targetLength;
    return v > 2147483647.0 ? 2147483647 : static_cast<int>(v);
}

PrimerClass ToPrimerClass(const PrimerMatchQueueElement& match) {
    PrimerClass p;
    p.seq = match.sequence;
    p.pos = match.targetStartMatch;
    p.Quality = match.matchScore.ANS;
    const std::string tmText = PrimerMatchQueueElement::GetTMasString(match.TM);
    p.TM = static_cast<int>(NumericValue(std::string_view(tmText).substr(0, tmText.find('('))));
    return p;
}

float TAcalculation(Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                    std::string_view targetText, long degAnalysisLimit) {
    if (amplicon.TA > 0) return amplicon.TA;
    auto tmOf = [&](int index) {
        const std::string text = PrimerMatchQueueElement::GetTMasString(matches[static_cast<std::size_t>(index)].TM);
        return static_cast<long>(NumericValue(text));
    };
    const long t1 = tmOf(amplicon.PrimerF), t2 = tmOf(amplicon.PrimerB);
    const auto [start, length] = clipRange(amplicon.MatchStart, static_cast<long>(amplicon.MatchEnd) - amplicon.MatchStart,
                                           static_cast<long>(targetText.size()));
    const std::string_view product =
        length > 0 ? targetText.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)) : std::string_view{};
    const long tp = static_cast<long>(TMmethodNN(product, false, degAnalysisLimit));
    amplicon.TA = static_cast<float>(roundHalfAway(0.34 * static_cast<double>(std::min(t1, t2)) + 0.46 * static_cast<double>(tp)));
    return amplicon.TA;
}

CompositionValue CompositionSource::at(int position) const {
    if (arrays_) {
        const auto i = static_cast<std::size_t>(position);
        if (position < 1 || i >= arrays_->TargetGCcompositionArray.size()) return {};
        return {arrays_->TargetGCcompositionArray[i], arrays_->TargetComplexityArray[i]};
    }
    const long offset = static_cast<long>(position) - runStart_;
    if (run_.empty() || offset < 0 || offset % 21 != 0 || offset / 21 > static_cast<long>(run_.size())) {
        runStart_ = position;
        run_.clear();
        run_.push_back(CompositionAt(upper_, position));
        return run_.back();
    }
    const auto k = static_cast<std::size_t>(offset / 21);
    if (k == run_.size()) run_.push_back(CompositionAt(upper_, position));
    return run_[k];
}

int PrimerPairAmpliconCorrectionScore(const PrimerClass& forward, const PrimerClass& backward, std::string& report,
                                      const CompositionSource& composition, const ScoringTables& tables,
                                      const QualityParameters& quality) {
    const DimerResult dimer = EndPrimerDimerMatch(forward.seq, backward.seq, "", "", tables, quality);
    report = dimer.report;
    const long base = std::labs(static_cast<long>(forward.TM) - backward.TM) * 5 + dimer.score;
    long g = 0, x = 0, k = 0, bad = 0;
    for (long pos = std::max(1, forward.pos); pos <= static_cast<long>(backward.pos) - 10; pos += 21) {
        const auto v = composition.at(static_cast<int>(pos));
        g += v.gc;
        x += v.complexity;
        ++k;
        if (v.gc < 20 || v.gc > 80 || v.complexity < 20) ++bad;
    }
    long penalty = base;
    if (k > 0) penalty += 5 * std::max(0L, g / k - quality.GCmax) + 5 * std::max(0L, 60 - x / k) + 5 * bad;
    return static_cast<int>(std::max(0L, penalty));
}

int AmpliconScore(Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                  const CompositionSource& composition, const ScoringTables& tables,
                  const QualityParameters& quality) {
    if (amplicon.AmpliconScore) return *amplicon.AmpliconScore;
    const PrimerClass f = ToPrimerClass(matches[static_cast<std::size_t>(amplicon.PrimerF)]);
    const PrimerClass b = ToPrimerClass(matches[static_cast<std::size_t>(amplicon.PrimerB)]);
    const int correction = PrimerPairAmpliconCorrectionScore(f, b, amplicon.PrimerDimerinfo, composition, tables, quality);
    amplicon.AmpliconScore = (f.Quality + b.Quality - correction) / 2;
    return *amplicon.AmpliconScore;
}

} // namespace kelvora
