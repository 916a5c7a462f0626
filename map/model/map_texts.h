// Texts of the map: tool tips, the one-line summary of the hovered object
// (InfoClipboard), the information text of a click, the copy notice, the
// accessible names, and the product of an amplicon with its styled ranges.
#pragma once

#include "matching/virtual_pcr.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::map {

// The labels the texts are built from (English defaults; the desktop program
// fills them from its keyed texts).
struct MapWords {
    std::string fragmentSize = "Amplified fragment size";
    std::string suggestedTA = "Suggested annealing temperature";
    std::string forwardPrimer = "Forward primer";
    std::string reversePrimer = "Reverse primer";
    std::string ampliconScore = "Amplicon score: ";
    std::string copied = " nucleotides copied into the clipboard.";
    std::string colon = ": ";
};

// A number formatted with "#": rounded half away from zero, nothing for 0.
std::string FormatHash(double value);

// Tool tip of a match: its PrimerID. Of an amplicon: its caption ("157 bp").
std::string MatchToolTip(const PrimerMatchQueueElement& match);
std::string AmpliconToolTip(const Amplicon& amplicon);
// Summary of a match: "Pr0001 (123)"; of an amplicon: "Pr0001+Pr0002 (157 nucl.53%GC)".
std::string MatchSummary(const PrimerMatchQueueElement& match);
std::string AmpliconSummary(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches);
// Accessible names: "Pr0001 (123)" and "Pr0001+Pr0002 157 bp".
std::string MatchAccessibleName(const PrimerMatchQueueElement& match);
std::string AmpliconAccessibleName(const Amplicon& amplicon,
                                   std::span<const PrimerMatchQueueElement> matches);

// Information text of a clicked amplicon (TA and score already computed; a
// score not computed reads as 0), without its dimer report.
std::string AmpliconInfo(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                         const MapWords& words = {});
// "40 nucleotides copied into the clipboard."
std::string CopyNotice(const Amplicon& amplicon, const MapWords& words = {});

// The product of an amplicon: the forward primer as written, the target
// between the primers as typed, the reverse complement of the backward
// primer; the primers are emphasised (italic, underlined). Byte offsets.
struct StyledText {
    struct Range {
        std::size_t start = 0;
        std::size_t length = 0;
        bool operator==(const Range&) const = default;
    };
    std::string text;
    std::vector<Range> emphasised;
};
// The middle part never takes a negative length (then the product is the two
// primers only) and never reads outside the target. circle: the length of a
// circular target (0: linear), whose products may run across the origin.
StyledText ProductOf(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                     std::string_view targetText, long long circle = 0);
// The product as FASTA (">F+B size bp" then lines of 60).
std::string ProductFasta(const Amplicon& amplicon, std::span<const PrimerMatchQueueElement> matches,
                         std::string_view targetText, long long circle = 0);

} // namespace kelvora::map
