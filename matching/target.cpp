/*
 * Cleans sequence text, finds exact occurrences in the upper-cased target and cuts out the target
 * a primer faces, all with 1-based positions.
 */
#include "matching/target.h"
#include "core/text.h"

namespace kelvora {

std::string trimTarget(XqFastString& buffer, bool degenerateAllowed) {
    // Runs before the character filter, so RNA U letters are kept as T instead of being dropped.
    buffer.ReplaceAll("u", "t");
    buffer.ReplaceAll("U", "T");
    buffer.RestrictToCharSet(degenerateAllowed ? "ACGTMRWSYKVHDBNIacgtmrwsykvhdbn" : "aAcCgGtT");
    return buffer.GetString();
}

int perfect_match(std::string_view upper, int start, std::string_view text) {
    if (text.empty()) return 0;
    // Maps 1-based start to a 0-based index, so start 5 begins the search at index 4.
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (from >= upper.size()) return 0;
    const auto at = upper.find(text, from);
    return position1(at);
}

std::string AlignedTargetWindow(std::string_view upper, int p, int length) {
    std::string w(static_cast<std::size_t>(std::max(length, 0)), ' ');
    const long n = static_cast<long>(upper.size());
    // Positions are clamped to 1..N; e.g. p = -2, length 5, N = 10 fills only w[3] and w[4], and
    // the rest stay spaces.
    const long first = std::max<long>(p, 1);
    const long last = std::min<long>(static_cast<long>(p) + length - 1, n);
    for (long pos = first; pos <= last; ++pos)
        w[static_cast<std::size_t>(pos - p)] = upper[static_cast<std::size_t>(pos - 1)];
    return w;
}

} // namespace kelvora
