/*
 * Runs the in-silico PCR and derives its amplicons. RunPCR_Thread checks the primers and the
 * target size. It then fills a match queue in row order, each primer's matches followed by the
 * next primer's. The queue ends with an end marker, which MatchesOf uses to take the matches back
 * out. CreateAmplicons pairs forward matches with later backward matches within a length limit,
 * and GcCounter supplies the amplicons' GC share. ComputeAmpliconValues or AmpliconScore then fill
 * in Ta, dimer report and score, with CompositionSource caching composition samples taken every 21
 * positions. For circular targets, CircularSearchText extends the searched text past the origin,
 * and FoldCircularRun maps the run and its amplicons back onto the circle.
 */
#include "matching/virtual_pcr.h"
#include "core/parallel.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/tm.h"
#include "matching/target_scan.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvora {

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long long roundHalfAway(double v) {
    return static_cast<long long>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Start and length of the range from start for length positions, with a start
// below 1 moved to 1 (shortening the length by as much) and stopped at the end.
std::pair<long, long> clipRange(long start, long length, long n) {
    // Example: start -2 with length 10 becomes start 1 with length 7. With n 100, start 95 and
    // length 10 give {95, 6}.
    if (start < 1) {
        length -= 1 - start;
        start = 1;
    }
    // An empty or wholly out-of-range request gives length 0, which callers test before reading.
    if (length <= 0 || start > n) return {1, 0};
    return {start, std::min(length, n - start + 1)};
}

} // namespace

// atStep_[k] holds the count of G and C, in either case, among the first k*kStep bytes. Bytes
// after the last full block get no entry and are read by before().
GcCounter::GcCounter(std::string_view text) : text_(text) {
    const long n = static_cast<long>(text.size());
    atStep_.resize(static_cast<std::size_t>(n / kStep) + 1);
    std::uint32_t gc = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (long k = 0; k < n / kStep; ++k) {
        std::uint32_t block = 0;
#if defined(__SSE2__)
        // G, C, g and c among the 64 bytes, 16 at a time.
        const __m128i G = _mm_set1_epi8('G'), C = _mm_set1_epi8('C'), g = _mm_set1_epi8('g'),
                      c = _mm_set1_epi8('c');
        // Steps by 16 bytes, so each block is covered exactly when kStep is a multiple of 16.
        for (long j = k * kStep; j < (k + 1) * kStep; j += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, G), _mm_cmpeq_epi8(v, C)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, g), _mm_cmpeq_epi8(v, c)));
            // The movemask has one bit per matching byte, so its popcount is the block's number of
            // G and C bytes.
            block += static_cast<std::uint32_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(hit))));
        }
#else
        for (long j = k * kStep; j < (k + 1) * kStep; ++j)
            block += kGC[bytes[j]];
#endif
        gc += block;
        atStep_[static_cast<std::size_t>(k) + 1] = gc;
    }
}

// Counts G and C among text_[0, i): the stored count at the last block boundary, plus a scan of
// fewer than kStep bytes. With kStep 64, i 130 reads atStep_[2] and then bytes 128 and 129.
long GcCounter::before(long i) const {
    const long k = i / kStep;
    long gc = atStep_[static_cast<std::size_t>(k)];
    for (long j = k * kStep; j < i; ++j)
        gc += isGC(text_[static_cast<std::size_t>(j)]);
    return gc;
}

// Raises the seed size to at least 10 only for runs with more than 2000 primers and more than
// 300000 target bases. Any other run keeps the preset as given.
MATCH_preset PresetForRun(const MATCH_preset& preset, std::size_t primerCount, std::size_t targetLength) {
    MATCH_preset p = preset;
    if (primerCount > 2000 && targetLength > 300000) p.SeedSize = std::max(p.SeedSize, 10);
    return p;
}

namespace {

// Rows searched in one pass over the target: the first block of a capped run,
// and the largest block.
constexpr std::size_t kFirstSearchBlock = 256;
constexpr std::size_t kLargestSearchBlock = 65536;

// Appends one primer's elements (already in search order) to the run's queue
// with their brothers.
void appendPrimerMatches(PcrRunResult& result, std::vector<PrimerMatchQueueElement>& found) {
    const int first = static_cast<int>(result.queue.size());
    const BrotherIndexes brothers{first, static_cast<int>(found.size())};
    for (auto& e : found) {
        e.brothers = brothers;
        result.queue.push_back(std::move(e));
    }
    found.clear();
}

} // namespace

PcrRunResult RunPCR_Thread(std::string_view upper, const std::vector<CheckedPrimer>& rows,
                           const MATCH_preset& preset, const QualityParameters& quality, RunControl& control,
                           const PcrOptions& options) {
    // Every primer is checked before any search, so a bad character fails the whole run rather
    // than stopping it part way.
    for (const auto& row : rows)
        for (char c : row.SEQ)
            if (iupacIndex(c) < 0)
                throw InputError("The primer \"" + row.ID +
                                 "\" holds a character that is not a nucleotide code.");

    if (upper.size() > static_cast<std::size_t>(kMaxSearchedTarget))
        throw InputError("The target holds " + std::to_string(upper.size()) +
                         " bases; Kelvora searches targets of at most " + std::to_string(kMaxSearchedTarget) +
                         " bases.");
    PcrRunResult result;
    // The run's preset is stored, so later steps see the seed size the search used.
    result.preset = PresetForRun(preset, rows.size(), upper.size());
    if (options.useSeedIndex) {
        // The primers in one pass over the target, a block of rows at a
        // time, then their matches in row order. A capped run usually stops
        // within its first rows: blocks start small and grow, so that what a
        // block holds (its primers' seeds, its matches) stays bounded however
        // many primers follow.
        const std::size_t c = rows.size();
        std::size_t from = 0;
        // A capped run takes blocks of 256, 512, 1024 rows and so on, up to 65536. An uncapped run
        // starts at 65536.
        std::size_t block = options.maxMatches > 0 ? kFirstSearchBlock : kLargestSearchBlock;
        bool cancelled = false, capped = false;
        while (from < c && !cancelled && !capped) {
            const std::size_t to = std::min(c, from + block);
            // The scan reports progress from the block's first share to just under its last share;
            // with 1000 rows, rows 256 to 768 report 25 to 76. The assembly below then raises it
            // to (r+1)*100/c.
            auto perRow =
                SearchPrimersInOnePass(upper, std::span<const CheckedPrimer>(rows).subspan(from, to - from),
                                       result.preset, quality, control, options.threads, cancelled,
                                       static_cast<int>(from * 100 / c), static_cast<int>(to * 99 / c));
            std::size_t total = 0;
            for (const auto& found : perRow)
                total += found.size();
            result.queue.reserve(result.queue.size() + total + 2);
            // If the scan was cancelled, none of the block's rows are appended.
            for (std::size_t r = from; r < to && !cancelled; ++r) {
                control.setProgress(static_cast<int>((r + 1) * 100 / c));
                appendPrimerMatches(result, perRow[r - from]);
                // Swapping with an empty vector frees the storage that clear() in
                // appendPrimerMatches left behind.
                std::vector<PrimerMatchQueueElement>().swap(perRow[r - from]); // only its storage was left
                const int lastIndex = static_cast<int>(result.queue.size()) - 1;
                // The cap is checked after a whole primer is appended, so the queue may exceed
                // maxMatches. The warning counts the rows never appended: with 10 rows and a stop
                // at row 3, 6 are skipped.
                if (options.maxMatches > 0 && lastIndex > options.maxMatches) {
                    result.warning =
                        "Too much matches ! Skip " + std::to_string(c - 1 - r) + " last checked primers!";
                    capped = true;
                    break;
                }
            }
            from = to;
            block = std::min(block * 2, kLargestSearchBlock);
        }
        // A cancelled run returns without the end marker.
        if (cancelled) {
            result.cancelled = true;
            return result;
        }
        PrimerMatchQueueElement marker;
        marker.PrimerGeneralInfo = std::string(kEndOfQueueMarker);
        result.queue.push_back(std::move(marker));
        return result;
    }
    // Fallback path: each primer is searched separately with TargetMatcher::ListSearch.
    std::vector<std::string> sequences;
    sequences.reserve(rows.size());
    for (const auto& row : rows)
        sequences.push_back(row.SEQ);
    TargetMatcher matcher = options.useSeedIndex ? TargetMatcher(upper, result.preset, quality, sequences)
                                                 : TargetMatcher(upper, result.preset, quality, false);
    const std::size_t c = rows.size();
    // Uses at least one thread and never more threads than rows.
    const int threads = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(options.threads, 1)), std::max<std::size_t>(c, 1)));

    // With several threads the rows are searched ahead of the assembly, which
    // takes them strictly in row order; each thread has its own matcher.
    std::vector<std::unique_ptr<TargetMatcher>> copies;
    // Slot 0 uses the original matcher, and each further slot uses its own copy.
    for (int t = 1; t < threads; ++t)
        copies.push_back(std::make_unique<TargetMatcher>(matcher));
    auto search = [&](int slot, std::size_t r) {
        TargetMatcher& m = slot == 0 ? matcher : *copies[static_cast<std::size_t>(slot - 1)];
        MatchQueue scratch = EmptyMatchQueue(); // ListSearch appends after a placeholder
        m.ListSearch(rows[r], scratch, &control);
        // Element 0 of the scratch queue is the placeholder, so only what ListSearch appended
        // after it is kept.
        return std::vector<PrimerMatchQueueElement>(std::make_move_iterator(scratch.begin() + 1),
                                                    std::make_move_iterator(scratch.end()));
    };
    bool tooMany = false;
    // Returning false stops ForEachInOrder. The row's matches are appended before the cancel
    // check, so the queue holds each row assembled so far.
    auto assemble = [&](std::size_t r, std::vector<PrimerMatchQueueElement>&& found) {
        appendPrimerMatches(result, found);
        if (control.cancelled()) return false;
        control.setProgress(static_cast<int>((r + 1) * 100 / c));
        const int lastIndex = static_cast<int>(result.queue.size()) - 1;
        if (options.maxMatches > 0 && lastIndex > options.maxMatches) {
            result.warning =
                "Too much matches ! Skip " + std::to_string(c - 1 - r) + " last checked primers!";
            tooMany = true;
            return false;
        }
        return true;
    };
    const bool complete = ForEachInOrder<std::vector<PrimerMatchQueueElement>>(
        c, threads, search, assemble, [&] { return control.cancelled(); });
    // A stop caused by the cap is not a cancellation, so a capped run still gets its end marker.
    if (!complete && !tooMany) result.cancelled = true;
    if (result.cancelled) return result;
    PrimerMatchQueueElement marker;
    marker.PrimerGeneralInfo = std::string(kEndOfQueueMarker);
    result.queue.push_back(std::move(marker));
    return result;
}

// Returns the matches between the placeholder at index 0 and the end marker, or to the queue's end
// if there is no marker. Match indices in amplicons are positions in this span, one below their
// queue index.
std::span<const PrimerMatchQueueElement> MatchesOf(const MatchQueue& queue) {
    if (queue.size() <= 1) return {};
    std::size_t end = 1;
    while (end < queue.size() && queue[end].PrimerGeneralInfo != kEndOfQueueMarker)
        ++end;
    return std::span<const PrimerMatchQueueElement>(queue).subspan(1, end - 1);
}

// Pairs each forward match with every backward match that starts after it and within limit
// positions. With forward start 100 and limit 500, backward starts from 101 to 600 qualify. Output
// is ordered by forward match index, then backward match index.
std::vector<Amplicon> CreateAmplicons(std::span<const PrimerMatchQueueElement> matches, int limit,
                                      std::string_view upper, std::size_t maxAmplicons, bool* stopped,
                                      const GcCounter* gcCounter) {
    if (stopped) *stopped = false;
    const long n = static_cast<long>(upper.size());
    std::optional<GcCounter> own;
    // Without a supplied counter, one is built here over the whole target.
    if (!gcCounter) gcCounter = &own.emplace(upper);
    const GcCounter& gc = *gcCounter;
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
        // The upper bound of (start, INT_MAX) skips every backward match starting at or before the
        // forward start.
        for (auto it = std::upper_bound(backward.begin(), backward.end(),
                                        std::make_pair(fm.targetStartMatch, INT_MAX));
             it != backward.end() && it->first <= hi; ++it)
            if (it->first > lo) partners.push_back(it->second);
        // Restores match order among the partners, which were found in start order.
        std::sort(partners.begin(), partners.end());
        for (int b : partners) {
            const auto& bm = matches[static_cast<std::size_t>(b)];
            Amplicon a;
            a.PrimerF = f;
            a.PrimerB = b;
            a.MatchStart = fm.targetStartMatch;
            // The product ends after the backward match: a backward match at 400 with 20 bases
            // gives MatchEnd 420.
            a.MatchEnd = bm.targetStartMatch + static_cast<int>(bm.sequence.size());
            const auto [start, length] =
                clipRange(a.MatchStart, static_cast<long>(a.MatchEnd) - a.MatchStart, n);
            // A product wholly outside the target keeps its default GCpercent.
            if (length > 0)
                a.GCpercent = static_cast<float>(static_cast<double>(gc.count(start, length)) * 100.0 /
                                                 static_cast<double>(length));
            // The cap is checked before adding, so stopped is set only when a further amplicon
            // existed beyond maxAmplicons.
            if (maxAmplicons > 0 && out.size() == maxAmplicons) {
                if (stopped) *stopped = true;
                return out;
            }
            out.push_back(std::move(a));
        }
    }
    return out;
}

// Values below 1 mean the whole target length. Values above the int range are held at its maximum,
// and other values are truncated.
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
    // Only the Tm text before its first '(' is parsed; if there is no '(', the whole text is
    // parsed.
    p.TM = static_cast<int>(NumericValue(std::string_view(tmText).substr(0, tmText.find('('))));
    return p;
}

namespace {

// The integer Tm TAcalculation takes for a match.
long taTmOf(const PrimerMatchQueueElement& match) {
    // Unlike ToPrimerClass, this parses the whole Tm text.
    return static_cast<long>(NumericValue(PrimerMatchQueueElement::GetTMasString(match.TM)));
}

// Ta = round(0.34 * lower primer Tm + 0.46 * product Tm), which is stored in the amplicon and
// returned. Primer Tms of 60 and 58 with a product Tm of 80 give 19.72 + 36.8 = 56.52, so Ta is
// 57. The 1-based clipped start is turned into a 0-based offset for substr.
float taFromTms(Amplicon& amplicon, long t1, long t2, std::string_view targetText, long degAnalysisLimit,
                const GcCounter* gc = nullptr) {
    const auto [start, length] =
        clipRange(amplicon.MatchStart, static_cast<long>(amplicon.MatchEnd) - amplicon.MatchStart,
                  static_cast<long>(targetText.size()));
    const std::string_view product =
        length > 0 ? targetText.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length))
                   : std::string_view{};
    // A long product's Tm depends on its GC count only, which the counter
    // gives without reading the product.
    const long tp = static_cast<long>(
        gc && length > 100 ? LongSequenceTm(gc->count(start, length), static_cast<std::size_t>(length))
                           : TMmethodNN(product, false, degAnalysisLimit));
    amplicon.TA = static_cast<float>(
        roundHalfAway(0.34 * static_cast<double>(std::min(t1, t2)) + 0.46 * static_cast<double>(tp)));
    return amplicon.TA;
}

// The backward match of an amplicon where the product ends: past the origin of
// a circular target (see FoldCircularRun) its start is counted on from the
// target's length; otherwise the match as it stands.
PrimerClass backwardRecordOf(const Amplicon& amplicon, PrimerClass backward) {
    // After folding, a backward match past the origin is replaced by its copy near the start. Its
    // position is then counted on past the target end: with MatchEnd 1030 and 20 bases, pos
    // becomes 1010.
    if (backward.pos <= amplicon.MatchStart) // a linear product's backward match starts after the forward one
        backward.pos = amplicon.MatchEnd - static_cast<int>(backward.seq.size());
    return backward;
}

// The correction score once the pair's dimer is known.
int correctionWithDimer(const PrimerClass& forward, const PrimerClass& backward, int dimerScore,
                        const CompositionSource& composition, const QualityParameters& quality) {
    // Samples composition every 21 positions, from the forward start (at least 1) to 10 positions
    // before the backward start.
    const auto sums = composition.samples(std::max(1, forward.pos), static_cast<long>(backward.pos) - 10);
    const long withoutDimer = PairPenaltyWithoutDimer(
        std::labs(static_cast<long>(forward.TM) - backward.TM),
        PairCompositionPenalty(sums.gc, sums.complexity, sums.count, sums.bad, quality.GCmax));
    return static_cast<int>(PairPenalty(withoutDimer, dimerScore));
}

} // namespace

float TAcalculation(Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                    std::string_view targetText, long degAnalysisLimit) {
    // A Ta already above zero is returned as is.
    if (amplicon.TA > 0) return amplicon.TA;
    return taFromTms(amplicon, taTmOf(matches[static_cast<std::size_t>(amplicon.PrimerF)]),
                     taTmOf(matches[static_cast<std::size_t>(amplicon.PrimerB)]), targetText,
                     degAnalysisLimit);
}

void ComputeAmpliconValues(std::vector<Amplicon>& amplicons, std::span<const PrimerMatchQueueElement> matches,
                           std::string_view upper, std::string_view targetText, const ScoringTables& tables,
                           const QualityParameters& quality, int threads, const GcCounter* gcCounter) {
    // What depends on one match only is taken once per match: its primer
    // record, its integer Tm for Ta and a number for its sequence, which keys
    // the dimer results (they depend on the two sequences only).
    const std::size_t m = matches.size();
    std::vector<PrimerClass> records(m);
    std::vector<long> taTms(m);
    std::vector<std::uint32_t> sequenceIds(m);
    {
        // Only matches used by some amplicon get records, Tms and ids.
        std::vector<char> used(m, 0);
        for (const auto& a : amplicons)
            used[static_cast<std::size_t>(a.PrimerF)] = used[static_cast<std::size_t>(a.PrimerB)] = 1;
        // Equal sequences get the same id. The keys view the matches' own strings, which outlive
        // the map.
        std::unordered_map<std::string_view, std::uint32_t> ids;
        for (std::size_t i = 0; i < m; ++i) {
            if (!used[i]) continue;
            records[i] = ToPrimerClass(matches[i]);
            taTms[i] = taTmOf(matches[i]);
            sequenceIds[i] =
                ids.emplace(matches[i].sequence, static_cast<std::uint32_t>(ids.size())).first->second;
        }
    }
    // Contiguous shares: amplicons of one forward match follow each other and
    // sample the same composition positions.
    std::optional<GcCounter> own;
    if (!gcCounter) gcCounter = &own.emplace(targetText);
    const GcCounter& gc = *gcCounter;
    auto work = [&](std::size_t from, std::size_t to) {
        // CompositionSource and the dimer cache change as they are used, so each share of work
        // builds its own.
        const CompositionSource composition(upper);
        std::unordered_map<std::uint64_t, DimerResult> dimers;
        for (std::size_t i = from; i < to; ++i) {
            Amplicon& a = amplicons[i];
            const auto f = static_cast<std::size_t>(a.PrimerF), b = static_cast<std::size_t>(a.PrimerB);
            // Ta is computed only when not already set. The score below is computed only when
            // missing, so values set earlier are kept.
            if (!(a.TA > 0)) taFromTms(a, taTms[f], taTms[b], targetText, quality.DegAnalysisLimit, &gc);
            if (a.AmpliconScore) continue;
            // The key is ordered: forward id in the high 32 bits, backward id in the low 32 bits.
            // So the reversed pair is a separate entry.
            const std::uint64_t key = (static_cast<std::uint64_t>(sequenceIds[f]) << 32) | sequenceIds[b];
            auto found = dimers.find(key);
            if (found == dimers.end())
                found = dimers
                            .emplace(key, EndPrimerDimerMatch(records[f].seq, records[b].seq, "", "", tables,
                                                              quality))
                            .first;
            a.PrimerDimerinfo = found->second.report;
            const int correction = correctionWithDimer(records[f], backwardRecordOf(a, records[b]),
                                                       found->second.score, composition, quality);
            a.AmpliconScore = static_cast<int>(PairScore(records[f].Quality, records[b].Quality, correction));
        }
    };
    const std::size_t n = amplicons.size();
    // Threads are held to 1..64, and fewer than 256 amplicons are scored on the calling thread.
    const std::size_t t = static_cast<std::size_t>(std::clamp(threads, 1, 64));
    if (t == 1 || n < 256) {
        work(0, n);
        return;
    }
    ForEachShare(n, static_cast<int>(t),
                 [&](std::size_t, std::size_t from, std::size_t to) { work(from, to); });
}

// With arrays, a position outside 1..size-1 gives a default value. Without them, run_ caches the
// values at runStart_, runStart_+21 and so on.
CompositionValue CompositionSource::at(int position) const {
    if (arrays_) {
        const auto i = static_cast<std::size_t>(position);
        if (position < 1 || i >= arrays_->TargetGCcompositionArray.size()) return {};
        return {arrays_->TargetGCcompositionArray[i], arrays_->TargetComplexityArray[i]};
    }
    const long offset = static_cast<long>(position) - runStart_;
    // A position that is not a whole number of 21-steps from runStart_, or that lies beyond the
    // next step, restarts the run there. With runStart_ 100 and three cached values, 163 extends
    // the run, but 184 restarts it.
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

// Sums the samples at start, start+21 and so on, up to last. With start 1 and last 100, k is
// 99/21+1 = 5 samples: 1, 22, 43, 64 and 85. A sample counts as bad when its GC is below 20 or
// above 80, or its complexity is below 20.
CompositionSource::Sums CompositionSource::samples(long start, long last) const {
    if (last < start) return {};
    const long k = (last - start) / 21 + 1; // samples wanted
    auto add = [](Sums s, CompositionValue v) {
        s.gc += v.gc;
        s.complexity += v.complexity;
        ++s.count;
        if (v.gc < 20 || v.gc > 80 || v.complexity < 20) ++s.bad;
        return s;
    };
    if (arrays_) {
        Sums s;
        for (long pos = start; pos <= last; pos += 21)
            s = add(s, at(static_cast<int>(pos)));
        return s;
    }
    // sums_[j] is the running total of the first j samples from sumStart_. It is kept while the
    // start is unchanged and reset when a new start is asked for.
    if (sums_.empty() || sumStart_ != start) {
        sumStart_ = start;
        sums_.assign(1, Sums{});
    }
    while (static_cast<long>(sums_.size()) <= k) {
        const long pos = start + 21 * (static_cast<long>(sums_.size()) - 1);
        sums_.push_back(add(sums_.back(), CompositionAt(upper_, static_cast<int>(pos))));
    }
    return sums_[static_cast<std::size_t>(k)];
}

// Computes the dimer afresh on each call and writes its report into report.
int PrimerPairAmpliconCorrectionScore(const PrimerClass& forward, const PrimerClass& backward,
                                      std::string& report, const CompositionSource& composition,
                                      const ScoringTables& tables, const QualityParameters& quality) {
    const DimerResult dimer = EndPrimerDimerMatch(forward.seq, backward.seq, "", "", tables, quality);
    report = dimer.report;
    return correctionWithDimer(forward, backward, dimer.score, composition, quality);
}

int AmpliconScore(Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                  const CompositionSource& composition, const ScoringTables& tables,
                  const QualityParameters& quality) {
    // A score already present is returned without recomputing, and PrimerDimerinfo is left
    // unchanged.
    if (amplicon.AmpliconScore) return *amplicon.AmpliconScore;
    const PrimerClass f = ToPrimerClass(matches[static_cast<std::size_t>(amplicon.PrimerF)]);
    const PrimerClass b =
        backwardRecordOf(amplicon, ToPrimerClass(matches[static_cast<std::size_t>(amplicon.PrimerB)]));
    const int correction =
        PrimerPairAmpliconCorrectionScore(f, b, amplicon.PrimerDimerinfo, composition, tables, quality);
    amplicon.AmpliconScore = static_cast<int>(PairScore(f.Quality, b.Quality, correction));
    return *amplicon.AmpliconScore;
}

} // namespace kelvora

namespace kelvora {

// Appends the first reach bases again after the target, so matches and products crossing the
// origin can be found. reach is limit plus the longest primer, at most the target length; a limit
// below 1 repeats the whole target. With 1000 bases, limit 200 and a 25-base primer, the text has
// 1225 bases.
std::string CircularSearchText(std::string_view upper, int limit, std::size_t longestPrimer) {
    const std::size_t n = upper.size();
    const std::size_t reach = limit < 1 ? n : static_cast<std::size_t>(limit) + longestPrimer;
    std::string text;
    text.reserve(n + std::min(n, reach));
    text.append(upper);
    text.append(upper.substr(0, std::min(n, reach)));
    return text;
}

void FoldCircularRun(PcrRunResult& run, std::vector<Amplicon>& amplicons, long n) {
    MatchQueue& queue = run.queue;
    const bool marked = queue.size() > 1 && queue.back().PrimerGeneralInfo == kEndOfQueueMarker;
    // The end marker is left out of count and added back at the end.
    const std::size_t count = queue.size() - 1 - (marked ? 1 : 0); // matches at queue[1..count]
    // The matches kept: those starting on the circle. (group, direction, start) finds the
    // copy of a match that starts past the origin.
    std::vector<int> newIndex(count, -1); // 0-based match index after folding
    // Keyed by the old brothers' first index, the direction letter and the start, so a copy is
    // found within the same primer.
    std::map<std::tuple<int, char, int>, int> onCircle;
    MatchQueue folded = EmptyMatchQueue();
    for (std::size_t i = 0; i < count; ++i) {
        PrimerMatchQueueElement& e = queue[i + 1];
        // Matches starting past n lie in the repeated start of the text and are dropped.
        if (e.targetStartMatch < 1 || e.targetStartMatch > n) continue;
        newIndex[i] = static_cast<int>(folded.size()) - 1;
        onCircle.emplace(
            std::tuple{e.brothers.first, e.direction.empty() ? ' ' : e.direction[0], e.targetStartMatch},
            newIndex[i]);
        folded.push_back(std::move(e));
    }
    // Brothers counted again: a primer's matches still follow each other.
    std::map<int, BrotherIndexes> groups;
    // Each group's new first index is the first kept position of its matches, and its count is the
    // number of kept matches.
    for (std::size_t k = 1; k < folded.size(); ++k) {
        auto [it, added] =
            groups.try_emplace(folded[k].brothers.first, BrotherIndexes{static_cast<int>(k), 0});
        ++it->second.count;
    }
    for (std::size_t k = 1; k < folded.size(); ++k)
        folded[k].brothers = groups[folded[k].brothers.first];
    std::vector<Amplicon> kept;
    kept.reserve(amplicons.size());
    for (Amplicon& a : amplicons) {
        const int f = newIndex[static_cast<std::size_t>(a.PrimerF)];
        if (f < 0 || a.size() > n) continue; // a product longer than the circle
        int b = newIndex[static_cast<std::size_t>(a.PrimerB)];
        // A backward match that was dropped is replaced by its copy on the circle, found by the
        // same primer group and a start n lower. With n 1000, a start of 1010 looks for 10. An
        // amplicon whose backward match has no copy is dropped.
        if (b < 0) {
            const PrimerMatchQueueElement& bm = queue[static_cast<std::size_t>(a.PrimerB) + 1];
            if (bm.targetStartMatch <= n) continue;
            const auto copy =
                onCircle.find(std::tuple{bm.brothers.first, 'B', static_cast<int>(bm.targetStartMatch - n)});
            if (copy == onCircle.end()) continue;
            b = copy->second;
        }
        a.PrimerF = f;
        a.PrimerB = b;
        kept.push_back(std::move(a));
    }
    // The stable sort restores CreateAmplicons' order by forward index, then backward index, after
    // the remapping.
    std::stable_sort(kept.begin(), kept.end(), [](const Amplicon& x, const Amplicon& y) {
        return x.PrimerF != y.PrimerF ? x.PrimerF < y.PrimerF : x.PrimerB < y.PrimerB;
    });
    if (marked) folded.push_back(std::move(queue.back()));
    queue = std::move(folded);
    amplicons = std::move(kept);
}

} // namespace kelvora
