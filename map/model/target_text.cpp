/*
 * Text operations on the target: case-run lists, feature selection, origin rotation, find, and the
 * selection description. Positions are 1-based, while Selection starts are 0-based. FindInTarget
 * is meant to be called repeatedly with the remembered value it returns, so that each call
 * continues after the previous hit.
 */
#include "map/model/target_text.h"
#include "core/text.h"

#include "core/nucleotides.h"
#include "core/quality.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace kelvora::map {

CaseRuns CaseRuns::Of(std::string_view text) {
    if (text.empty()) return {};
    return FromList(FindUpperAndLowercasesBoundaries(text));
}

CaseRuns CaseRuns::FromList(std::string_view list) {
    CaseRuns runs;
    if (list.empty()) return runs;
    // The list is a case letter followed by comma-separated run ends. For example, "U,12,40" gives
    // firstUpper true and ends {12, 40}.
    runs.firstUpper = list[0] == 'U' || list[0] == 'u';
    std::size_t pos = list.find(',');
    while (pos != std::string_view::npos) {
        const std::size_t next = list.find(',', pos + 1);
        const std::string_view field =
            list.substr(pos + 1, next == std::string_view::npos ? std::string_view::npos : next - pos - 1);
        long long v = 0;
        // If a field does not parse, from_chars leaves v at 0, so a 0 end is recorded for it.
        std::from_chars(field.data(), field.data() + field.size(), v);
        runs.ends.push_back(v);
        pos = next;
    }
    return runs;
}

std::size_t CaseRuns::runAt(long long p) const noexcept {
    // The first run whose end is past p.
    return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), p) - ends.begin());
}

Selection FeatureSelect(const CaseRuns& runs, long long p) {
    // Positions at or past the last stored end select nothing. The result is a 0-based start d - 1
    // and a length e - d.
    if (runs.ends.empty() || p < 1 || p >= runs.ends.back()) return {};
    const std::size_t k = runs.runAt(p);
    const long long d = runs.runStart(k);
    const long long e = runs.ends[k];
    return {d - 1, e - d};
}

OriginChange SetOrigin(std::string_view text, long long a, Selection selection) {
    const auto n = static_cast<long long>(text.size());
    OriginChange out;
    if (a < 1 || a >= n) {
        out.text = std::string(text);
        out.selection = selection;
        return out;
    }
    out.text.reserve(text.size());
    out.text.append(text.substr(static_cast<std::size_t>(a)));
    out.text.append(text.substr(0, static_cast<std::size_t>(a)));
    out.selection.length = selection.length;
    // Rotation makes 0-based character a the first one. With n 10 and a 3, start 1 becomes 8 and
    // start 5 becomes 2; the length is kept.
    out.selection.start = selection.start < a ? selection.start + n - a : selection.start - a;
    return out;
}

namespace {

// 1-based position of needle in hay from 1-based start, without regard to case; 0 when absent.
long long findNoCase1(std::string_view hay, std::string_view needle, long long start) {
    if (needle.empty() || start < 1) return 0;
    const std::size_t at = findNoCase(hay, needle, static_cast<std::size_t>(start - 1));
    return at == std::string_view::npos ? 0 : static_cast<long long>(at) + 1;
}

int roundHalfAway(double v) {
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// Returns the text between the first <tag> and the next </tag>, or an empty string if either is
// missing.
std::string tagValue(std::string_view report, std::string_view tag) {
    const std::string open = std::string(1, '<').append(tag).append(1, '>');
    const std::string close = std::string("</").append(tag).append(1, '>');
    const auto a = report.find(open);
    if (a == std::string_view::npos) return {};
    const auto b = report.find(close, a + open.size());
    if (b == std::string_view::npos) return {};
    return std::string(report.substr(a + open.size(), b - a - open.size()));
}

} // namespace

FindResult FindInTarget(std::string_view target, std::string_view text, long long remembered, bool restart,
                        bool bothStrands) {
    FindResult out;
    if (restart) remembered = 0;
    out.remembered = remembered;
    if (text.empty()) return out; // EmptyText: nothing is looked up
    // The search begins one past the previous hit's 1-based start, so overlapping occurrences are
    // found in turn.
    const long long from = remembered + 1;
    const long long f = findNoCase1(target, text, from);
    long long r = 0;
    std::string rc;
    if (bothStrands) {
        rc = complement(text);
        r = findNoCase1(target, rc, from);
    }
    long long found = 0;
    long long length = 0;
    // When both strands match, the earlier position wins. On a tie the forward text wins and its
    // length is used.
    if (f > 0 && (r == 0 || f <= r)) {
        found = f;
        length = static_cast<long long>(text.size());
    } else if (r > 0) {
        found = r;
        length = static_cast<long long>(rc.size());
    }
    if (found == 0) {
        // On a miss, remembered keeps its old value, so the next call repeats the same search.
        out.status = remembered == 0 ? FindResult::Status::NotFound : FindResult::Status::NoMore;
        out.message = remembered == 0 ? std::string(1, '"').append(text).append("\" was not found!")
                                      : std::string("No more found occurence");
        return out;
    }
    out.status = FindResult::Status::Found;
    out.remembered = found;
    out.selection = {found - 1, length};
    return out;
}

std::string SelectionDescription(std::string_view target, Selection selection,
                                 const QualityParameters& quality) {
    const auto n = static_cast<long long>(target.size());
    // Clamps into the target. For example, n 100, start 95 and length 10 become 5 nucleotides,
    // "From: 96 to 100".
    const long long s = std::clamp(selection.start, 0LL, n);
    const long long l = std::clamp(selection.length, 0LL, n - s);
    if (l <= 0) return "No selection";
    std::string out = std::to_string(l) + " " + (l == 1 ? "selected nucleotide" : "selected nucleotides") +
                      " (From: " + std::to_string(s + 1) + " to " + std::to_string(s + l) + ")";
    if (l < 60) {
        const std::string_view part = target.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(l));
        std::string tm;
        // For selections under 60 nucleotides, NewPrimerQuality writes the Tm into its out
        // parameter and returns a report. Only its GlobalNote tag is shown, for the part and for
        // its complement.
        const std::string forward = NewPrimerQuality(part, tm, quality);
        std::string tmReverse;
        const std::string reverse = NewPrimerQuality(complement(part), tmReverse, quality);
        out += " TM: " + tm + " Quality: Forward=" + tagValue(forward, "GlobalNote") +
               " - Reverse=" + tagValue(reverse, "GlobalNote") +
               " GC%=" + std::to_string(roundHalfAway(GCcomposition(part)));
    }
    return out;
}

} // namespace kelvora::map
