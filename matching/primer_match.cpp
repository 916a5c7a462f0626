/*
 * Finds where a primer anneals on an upper-cased target and records each accepted site as a queue
 * element. searchDirection takes the primer's forward or backward seeds and lets
 * ForEachCandidateStart list candidate starts, through the seed index or a plain scan. Each
 * start's window is cut from the target, with overhangs padded by spaces, reverse-complemented for
 * the backward strand and then scored. An accept callback appends the site with NewMatchQueue or
 * NewMatchQueueLite, and every queue keeps a placeholder at index 0. A matcher reuses its scratch
 * buffers from one start to the next, so one matcher serves one thread at a time.
 */
#include "matching/primer_match.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/tm.h"
#include "matching/target.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace kelvora {

namespace {

// Rounds half away from zero: 2.5 -> 3, -2.5 -> -3, 2.4 -> 2.
long long roundHalfAway(double v) {
    return static_cast<long long>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Reverses a UTF-8 text symbol by symbol (the identity symbols are not all one byte).
std::string reverseSymbols(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t end = s.size();
    while (end > 0) {
        // A symbol starts at the nearest byte before end that is not a 10xxxxxx continuation byte,
        // so a multibyte symbol is copied with its bytes in their own order.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        out.append(s.substr(start, end - start));
        end = start;
    }
    return out;
}

// Number of characters of a UTF-8 text (identifiers may hold accented letters).
long charLength(std::string_view s) {
    // Counts the bytes that are not continuation bytes, one per symbol, so a two-byte accented
    // letter adds 1.
    long n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Reverse complement into a reused buffer, with the rules of `complement`.
void reverseComplementInto(std::string_view s, std::string& out) {
    // The table is built once, on the first call, from complementChar for all 256 byte values; a
    // byte whose entry is zero is dropped below, so out can end up shorter than s.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = complementChar(static_cast<char>(c));
        return t;
    }();
    out.resize(s.size());
    std::size_t k = 0;
    // Walks s from its last byte so out comes out reversed; k counts the kept bytes and the final
    // resize trims the unused tail.
    for (std::size_t i = s.size(); i-- > 0;)
        if (const char c = table[static_cast<unsigned char>(s[i])]) out[k++] = c;
    out.resize(k);
}

// Fills w with the length characters facing target positions p..p+length-1 (1-based), leaving
// spaces where they fall outside 1..n. Example: p = -1, length 5, n = 10 gives first 1 and last 3,
// so w is two spaces followed by upper[0..2].
void alignedWindowInto(std::string_view upper, int p, int length, std::string& w) {
    w.assign(static_cast<std::size_t>(length), ' ');
    const long n = static_cast<long>(upper.size());
    const long first = std::max<long>(p, 1);
    const long last = std::min<long>(static_cast<long>(p) + length - 1, n);
    // first > last when the window lies wholly outside the target; w then stays all spaces.
    if (first <= last)
        w.replace(
            static_cast<std::size_t>(first - p), static_cast<std::size_t>(last - first + 1),
            upper.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

} // namespace

// Copies an optional sign, the digits and at most one point into number, stopping at the first
// other character, and converts only that prefix: "58(66)" gives 58, "-.5" gives -0.5.
double NumericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.push_back(text[i++]);
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            number.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            number.push_back(c);
        } else {
            break;
        }
    }
    // A text with a sign or a point but no digit, such as "." or "-", yields 0 without conversion.
    if (!digits) return 0;
    return std::strtod(number.c_str(), nullptr);
}

// Works in rounded tenths: 0.25 gives tenths 3, whole 0 and frac 3, so ".3"; -1.26 gives -13, so
// "-1.3".
std::string PrimerMatchQueueElement::GetTMasString(float value) {
    const long long tenths = roundHalfAway(static_cast<double>(value) * 10.0);
    const long long whole = std::llabs(tenths) / 10, frac = std::llabs(tenths) % 10;
    // The sign is taken from the rounded tenths, so -0.04 rounds to 0 and prints ".0" with no
    // minus.
    std::string out = tenths < 0 ? "-" : "";
    if (whole != 0) out += std::to_string(whole);
    out += '.';
    out += static_cast<char>('0' + frac);
    return out;
}

void PrimerMatchQueueElement::ConstructPrimerGeneralInfo() {
    const bool forward = direction == "F";
    const int t = targetStartMatch;
    const int a = static_cast<int>(sequence.size());
    const std::string label = PrimerID + (forward ? " " : "[compl.] ");
    const std::string tText = std::to_string(t), aText = std::to_string(a);
    const std::string primerText = forward ? "(1) 5' " + sequence + " 3' (" + aText + ")"
                                           : "(" + aText + ") 3' " + complement(sequence) + " 5' (1)";
    // Columns are counted in characters, not bytes.
    const long labelLen = charLength(label);
    // g shifts the target line so its sequence starts in the primer sequence's column. Text before
    // the target sequence is 11 + g + tLen + 6 characters. For F the primer's is 11 + labelLen +
    // 7, so g = labelLen - tLen + 1; for B it is 11 + labelLen + aLen + 6. Example: label "P1 "
    // (3) at t = 5 gives g = 3, so the target line gets 3 spaces. When g < 1 the primer and symbol
    // lines are padded by -g instead.
    const long g = forward ? labelLen - static_cast<long>(tText.size()) + 1
                           : labelLen + static_cast<long>(aText.size()) - static_cast<long>(tText.size());
    // 17 + symbolIndent equals the columns before the primer sequence on the primer line, so the
    // identity symbols start under the primer's first base.
    const long symbolIndent = forward ? labelLen + 1 : labelLen + static_cast<long>(aText.size());
    const char eol = '\n';
    const auto pad = [](std::string& out, long n) {
        if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
    };

    std::string info;
    info.reserve(160 + 3 * (sequence.size() + PrimerID.size()) + matchScore.identitySequence.size() +
                 targetSequence.size());
    info.append("Primer:    ").append(label);
    if (g < 1) pad(info, -g);
    info.append(primerText).push_back(eol);
    pad(info, 17 + symbolIndent);
    if (g < 1) pad(info, -g);
    info.append(matchScore.identitySequence).push_back(eol);
    info.append("Cible :    ");
    if (g >= 1) pad(info, g);
    info.append("(").append(tText).append(") 5' ").append(targetSequence).append(" 3' (");
    // Last target position covered: a 20-base primer at 5 ends at 24.
    info.append(std::to_string(static_cast<long>(a) + t - 1)).append(")").push_back(eol);
    info.append("Score: ");
    // ANS scaled by the matching primer quality as a percentage and rounded, then the primer's own
    // quality: ANS 80 at quality 50 prints 40.
    info.append(std::to_string(
        roundHalfAway(static_cast<double>(matchScore.ANS) * matchScore.matchingPrimerQualtity / 100.0)));
    info.append("->").append(std::to_string(PrimerQuality)).push_back(eol);
    info.append("TM: ")
        .append(GetTMasString(matchScore.matchingTM))
        .append("->")
        .append(GetTMasString(TM))
        .push_back(eol);
    // The extra line end leaves an empty line after the description.
    info.push_back(eol);
    PrimerGeneralInfo = std::move(info);
}

void NewMatchQueue(MatchQueue& queue, std::string_view direction, const CheckedPrimer& row,
                   std::string_view window, const ScoreClass& score, int targetStart) {
    // A fresh queue gets its index-0 placeholder first, so the first match lands at index 1.
    if (queue.empty()) queue.emplace_back();
    PrimerMatchQueueElement e;
    e.direction = std::string(direction);
    e.PrimerID = row.ID;
    e.sequence = row.SEQ;
    e.targetSequence = std::string(window);
    e.matchScore = score;
    // For B the scorer's symbols follow the reverse-complemented window; reversing them symbol by
    // symbol makes them read along the top-strand targetSequence.
    if (direction == "B") e.matchScore.identitySequence = reverseSymbols(score.identitySequence);
    e.targetStartMatch = targetStart;
    // Only each text's leading number is kept: TM "58(66)" gives 58, quality "deg" gives 0.
    e.TM = static_cast<float>(NumericValue(row.TM));
    e.MatchColorAsText = row.Cat;
    e.PrimerUID = row.UID;
    e.PrimerQuality = static_cast<int>(NumericValue(row.Q));
    e.ConstructPrimerGeneralInfo();
    // brothers is left empty here; ListSearch does not set it either.
    queue.push_back(std::move(e));
}

void NewMatchQueueLite(MatchQueue& queue, std::string_view direction, std::string_view primerID,
                       std::string_view primer, std::string_view window, const ScoreClass& score,
                       int targetStart, long degAnalysisLimit) {
    if (queue.empty()) queue.emplace_back();
    PrimerMatchQueueElement e;
    e.direction = std::string(direction);
    e.PrimerID = std::string(primerID);
    e.sequence = std::string(primer);
    e.targetSequence = std::string(window);
    e.matchScore = score;
    if (direction == "B") e.matchScore.identitySequence = reverseSymbols(score.identitySequence);
    e.targetStartMatch = targetStart;
    // TM comes from TMmethodNN on the primer, not from a row text, and no description is built.
    e.TM = TMmethodNN(primer, false, degAnalysisLimit);
    queue.push_back(std::move(e));
}

// The scorer's tables are built from PrimingLength once per matcher. SeedSize below 1 or
// useSeedIndex false leaves index_ null, and searches then scan the target.
TargetMatcher::TargetMatcher(std::string_view upper, const MATCH_preset& preset,
                             const QualityParameters& quality, bool useSeedIndex)
    : upper_(upper), preset_(preset), quality_(quality), tables_(preset.PrimingLength) {
    if (useSeedIndex && preset.SeedSize >= 1)
        index_ = std::make_shared<const SeedIndex>(upper_, preset.SeedSize);
}

// The index keeps only the buckets of the seeds that ListSearch would look up for these primers.
TargetMatcher::TargetMatcher(std::string_view upper, const MATCH_preset& preset,
                             const QualityParameters& quality, const std::vector<std::string>& primers)
    : upper_(upper), preset_(preset), quality_(quality), tables_(preset.PrimingLength) {
    if (preset.SeedSize >= 1)
        index_ = std::make_shared<const SeedIndex>(upper_, preset.SeedSize,
                                                   SeedsOfPrimers(primers, preset, quality));
}

std::vector<std::string> SeedsOfPrimers(const std::vector<std::string>& primers, const MATCH_preset& preset,
                                        const QualityParameters& quality) {
    std::vector<std::string> seeds;
    for (const auto& p : primers) {
        // The same degeneracy test as ListSearch, so the index holds no seeds of a primer that a
        // list search skips.
        if (getdegeneracy(p, quality.DegAnalysisLimit) > quality.DegAnalysisLimit) continue;
        for (const auto& list : {ForwardSeeds(p, preset, quality.DegAnalysisLimit),
                                 BackwardSeeds(p, preset, quality.DegAnalysisLimit)})
            for (const auto& seed : list)
                for (std::size_t v = 1; v < seed.variants.size(); ++v)
                    seeds.push_back(seed.variants[v]);
    }
    return seeds;
}

// Copies the settings and shares the const seed index, while examined_, window_, reversed_ and
// masked_ start empty, so two matchers never write to the same buffers.
TargetMatcher::TargetMatcher(const TargetMatcher& other)
    : upper_(other.upper_), preset_(other.preset_), quality_(other.quality_), tables_(other.tables_),
      index_(other.index_) {}

template <class Accept>
void TargetMatcher::searchDirection(std::string_view primer, bool backward, int cutOff,
                                    const RunControl* control, Accept&& accept) {
    const auto seeds = backward ? BackwardSeeds(primer, preset_, quality_.DegAnalysisLimit)
                                : ForwardSeeds(primer, preset_, quality_.DegAnalysisLimit);
    // No seeds (for example a primer shorter than SeedSize) means no candidate start and nothing
    // scored.
    if (seeds.empty()) return;
    const int a = static_cast<int>(primer.size());
    examined_.prepare(static_cast<int>(upper_.size()), a);
    // A null control never cancels.
    auto keepGoing = [control] { return control == nullptr || !control->cancelled(); };
    const long n = static_cast<long>(upper_.size());
    auto onStart = [&](int p) {
        // Windows inside the target are read in place; only overhanging ones are built.
        std::string_view w;
        if (p >= 1 && static_cast<long>(p) + a - 1 <= n) {
            w = upper_.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(a));
        } else {
            // window_ is overwritten at the next start, so w is valid only during this call;
            // accept has to copy it, as both queue builders do.
            alignedWindowInto(upper_, p, a, window_);
            w = window_;
        }
        std::string_view scored = w;
        // The backward strand is scored on the window's reverse complement, while accept still
        // gets the top-strand w.
        if (backward) {
            reverseComplementInto(w, reversed_);
            scored = reversed_;
        }
        scored = ScoredTargetWindow(scored, masked_);
        const ScoreClass score = matchQuality_v6(primer, scored, 0, preset_.WeakCutOff, tables_, quality_);
        // Kept only when ANS is strictly above cutOff.
        if (score.ANS > cutOff) accept(w, score, p);
    };
    // Both branches give the same starts; only the source of seed occurrences differs.
    if (index_)
        ForEachCandidateStart(seeds, IndexOccurrences{*index_}, examined_, keepGoing, onStart);
    else
        ForEachCandidateStart(seeds, ScanOccurrences{upper_}, examined_, keepGoing, onStart);
}

int TargetMatcher::ListSearch(const CheckedPrimer& row, MatchQueue& queue, const RunControl* control) {
    if (queue.empty()) queue.emplace_back();
    // Over the degeneracy limit nothing is searched and 0 is returned, after the placeholder is
    // ensured.
    if (getdegeneracy(row.SEQ, quality_.DegAnalysisLimit) > quality_.DegAnalysisLimit) return 0;
    const std::size_t before = queue.size();
    for (const bool backward : {false, true}) {
        const char* dir = backward ? "B" : "F";
        searchDirection(
            row.SEQ, backward, preset_.WeakCutOff, control,
            [&](std::string_view w, const ScoreClass& s, int p) { NewMatchQueue(queue, dir, row, w, s, p); });
    }
    // Counted from the size before the search, so a cancelled search reports only what it
    // appended.
    return static_cast<int>(queue.size() - before);
}

MatchQueue TargetMatcher::FindThisPrimerMatch(std::string_view primer) {
    MatchQueue queue = EmptyMatchQueue();
    for (const bool backward : {false, true}) {
        const char* dir = backward ? "B" : "F";
        // Cut-off 0 keeps any site with positive ANS; a null control means this search is never
        // cancelled.
        searchDirection(primer, backward, 0, nullptr, [&](std::string_view w, const ScoreClass& s, int p) {
            NewMatchQueueLite(queue, dir, kImposedPrimerID, primer, w, s, p, quality_.DegAnalysisLimit);
        });
    }
    // Every element comes from this one primer, so all are brothers from index 1; with no match
    // the count is 0 and the loop does not run.
    const BrotherIndexes all{1, static_cast<int>(queue.size()) - 1};
    for (std::size_t i = 1; i < queue.size(); ++i)
        queue[i].brothers = all;
    return queue;
}

std::vector<int> TargetMatcher::CandidateStarts(std::string_view primer, bool backward) {
    std::vector<int> starts;
    const auto seeds = backward ? BackwardSeeds(primer, preset_, quality_.DegAnalysisLimit)
                                : ForwardSeeds(primer, preset_, quality_.DegAnalysisLimit);
    examined_.prepare(static_cast<int>(upper_.size()), static_cast<int>(primer.size()));
    // Same enumeration as searchDirection but without cancellation or scoring, so the index and
    // the scan can be compared start by start.
    auto keepGoing = [] { return true; };
    auto onStart = [&](int p) { starts.push_back(p); };
    if (index_)
        ForEachCandidateStart(seeds, IndexOccurrences{*index_}, examined_, keepGoing, onStart);
    else
        ForEachCandidateStart(seeds, ScanOccurrences{upper_}, examined_, keepGoing, onStart);
    return starts;
}

} // namespace kelvora
