/*
 * Builds the map's user-facing strings from a run's matches and amplicons: tool tips, summaries,
 * accessible names, the click information text, the copy notice, and an amplicon's product as
 * styled text or FASTA. Primer indexes held by an amplicon are looked up through at and idOf, so
 * an index outside the match list gives an empty name and no info line or sequence. ProductFasta
 * wraps ProductOf, which calls itself once on the joined sequence when a product crosses a
 * circular origin.
 */
#include "map/model/map_texts.h"

#include "core/nucleotides.h"
#include "matching/pcr_session.h"

#include <algorithm>
#include <cmath>

namespace kelvora::map {

// Rounds half away from zero: 52.5 gives 53 and -52.5 gives -53. Anything that rounds to zero,
// such as 0.4 or -0.4, gives an empty string, so an uncomputed TA reads as a bare "°C".
std::string FormatHash(double value) {
    const double r = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    if (r == 0) return {};
    return std::to_string(static_cast<long long>(r));
}

std::string MatchToolTip(const PrimerMatchQueueElement& match) {
    return match.PrimerID;
}

std::string AmpliconToolTip(const Amplicon& amplicon) {
    return amplicon.caption();
}

std::string MatchSummary(const PrimerMatchQueueElement& match) {
    return match.PrimerID + " (" + std::to_string(match.targetStartMatch) + ")";
}

namespace {
// Bounds-checked lookup, so -1 or a stale index gives null instead of reading out of range.
const PrimerMatchQueueElement* at(std::span<const PrimerMatchQueueElement> matches, int i) {
    return i >= 0 && i < static_cast<int>(matches.size()) ? &matches[static_cast<std::size_t>(i)] : nullptr;
}
std::string idOf(std::span<const PrimerMatchQueueElement> matches, int i) {
    const auto* m = at(matches, i);
    return m ? m->PrimerID : std::string();
}
} // namespace

std::string AmpliconSummary(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches) {
    return idOf(matches, amplicon.PrimerF) + "+" + idOf(matches, amplicon.PrimerB) + " (" +
           std::to_string(amplicon.size()) + " nucl." + FormatHash(amplicon.GCpercent) + "%GC)";
}

std::string MatchAccessibleName(const PrimerMatchQueueElement& match) {
    return MatchSummary(match);
}

std::string AmpliconAccessibleName(const Amplicon& amplicon,
                                   std::span<const PrimerMatchQueueElement> matches) {
    return idOf(matches, amplicon.PrimerF) + "+" + idOf(matches, amplicon.PrimerB) + " " + amplicon.caption();
}

std::string AmpliconInfo(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                         const MapWords& words) {
    std::string out;
    out += words.fragmentSize + words.colon + std::to_string(amplicon.size()) + " nucl.\n";
    out += "GC%" + words.colon + FormatHash(amplicon.GCpercent) + "%\n";
    out += words.suggestedTA + words.colon + FormatHash(amplicon.TA) + "°C\n";
    out += words.forwardPrimer + words.colon + idOf(matches, amplicon.PrimerF) + "\n";
    out += words.reversePrimer + words.colon + idOf(matches, amplicon.PrimerB) + "\n";
    // General info lines are added only for primers that resolve, so a missing primer leaves out
    // its line.
    if (const auto* f = at(matches, amplicon.PrimerF)) out += f->PrimerGeneralInfo + "\n";
    if (const auto* b = at(matches, amplicon.PrimerB)) out += b->PrimerGeneralInfo + "\n";
    // A score not yet computed (see MapScene::ensureAmpliconValues) prints as 0.
    out += words.ampliconScore + std::to_string(amplicon.AmpliconScore.value_or(0)) + "\n";
    return out;
}

std::string CopyNotice(const Amplicon& amplicon, const MapWords& words) {
    // A negative size is clamped so the notice never reports a negative count.
    return std::to_string(std::max(0, amplicon.size())) + words.copied;
}

StyledText ProductOf(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                     std::string_view targetText, long long circle) {
    // Takes the circular route only when circle matches the text length and the product ends past
    // the target's end; otherwise it reads the linear target.
    if (circle > 0 && circle == static_cast<long long>(targetText.size()) && amplicon.MatchStart >= 1 &&
        amplicon.MatchEnd - 1 > circle) {
        // Across the origin: the same, read in the joined product.
        const std::string joined = AmpliconProduct(amplicon, targetText, true);
        Amplicon inJoined = amplicon;
        inJoined.MatchStart = 1;
        // Re-expresses the amplicon as spanning the whole joined string. The recursive call leaves
        // circle at 0, so it cannot recurse again.
        inJoined.MatchEnd = 1 + static_cast<int>(joined.size());
        return ProductOf(inJoined, matches, joined);
    }
    StyledText out;
    const auto* f = at(matches, amplicon.PrimerF);
    const auto* b = at(matches, amplicon.PrimerB);
    const std::string fw = f ? f->sequence : std::string();
    const std::string rc = b ? complement(b->sequence) : std::string();
    out.text = fw;
    out.emphasised.push_back({0, fw.size()});
    // Target positions MatchStart + P .. MatchEnd - 1 - len(c): the stretch between the primers.
    const long long p = static_cast<long long>(fw.size());
    long long from = static_cast<long long>(amplicon.MatchStart) + p; // 1-based
    // Example: MatchStart 100, MatchEnd 260 and two 20-base primers give from 120 and count 120,
    // so the product is 20 + 120 + 20 = 160 bases, which equals MatchEnd - MatchStart.
    long long count = static_cast<long long>(amplicon.MatchEnd) - amplicon.MatchStart - p -
                      static_cast<long long>(rc.size());
    const auto n = static_cast<long long>(targetText.size());
    if (from < 1) {
        count -= 1 - from;
        from = 1;
    }
    // Keeps the read inside the target. If from lies past the end, count becomes negative and
    // nothing is appended, leaving only the two primers.
    count = std::min(count, n - from + 1);
    if (count > 0)
        out.text.append(
            targetText.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count)));
    // The second range starts at the current length, before rc is appended, so it covers exactly
    // the backward primer's bases.
    out.emphasised.push_back({out.text.size(), rc.size()});
    out.text += rc;
    return out;
}

std::string ProductFasta(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                         std::string_view targetText, long long circle) {
    const StyledText p = ProductOf(amplicon, matches, targetText, circle);
    std::string out(1, '>');
    out.append(idOf(matches, amplicon.PrimerF)).append(1, '+').append(idOf(matches, amplicon.PrimerB));
    out.append(1, ' ').append(std::to_string(p.text.size())).append(" bp\n");
    for (std::size_t i = 0; i < p.text.size(); i += 60)
        out.append(p.text, i, 60).push_back('\n');
    return out;
}

} // namespace kelvora::map
