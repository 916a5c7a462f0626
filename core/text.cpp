/*
 * Provides ASCII letter-case conversion, case-blind search, comparison and splitting, and clipped
 * 1-based substrings. The case-blind split is built on the case-blind search, and the prefix and
 * suffix tests are built on the case-blind equality. Bytes outside A-Z and a-z pass through
 * unchanged.
 */
#include "core/text.h"

#include <algorithm>
#include <cstring>

namespace kelvora {

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    makeUpperAscii(out);
    return out;
}

void makeUpperAscii(std::string& text) noexcept {
    for (char& c : text)
        c = upperAscii(c);
}

std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from) noexcept {
    // An empty needle matches at from itself, as long as from does not pass the end.
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    if (hay.size() < needle.size()) return std::string_view::npos;
    const char first = lowerAscii(needle[0]);
    // For a non-letter first character, firstUpper equals first, so only one memchr scan is needed
    // below.
    const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 32) : first;
    // last is the final start index where the whole needle still fits: a hay of 10 and a needle of
    // 3 give 7. When from exceeds last, the loop never runs.
    const std::size_t last = hay.size() - needle.size();
    for (std::size_t i = from; i <= last; ++i) {
        const char c = hay[i];
        if (c != first && c != firstUpper) {
            // Skip ahead to the next candidate first character.
            const char* p = static_cast<const char*>(std::memchr(hay.data() + i, first, last - i + 1));
            const char* q =
                first == firstUpper
                    ? nullptr
                    : static_cast<const char*>(std::memchr(hay.data() + i, firstUpper, last - i + 1));
            if (!p && !q) return std::string_view::npos;
            // Jumps to the earlier of the lower-case and upper-case hits.
            const char* next = !p ? q : (!q ? p : std::min(p, q));
            i = static_cast<std::size_t>(next - hay.data());
        }
        // k starts at 1 because hay[i] already matches the first character. hay[i + k] stays
        // within hay, since i <= last.
        std::size_t k = 1;
        while (k < needle.size() && lowerAscii(hay[i + k]) == lowerAscii(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

bool lessNoCase(std::string_view a, std::string_view b) noexcept {
    // When one text is a prefix of the other, the shorter one sorts first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    });
}

std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        if (at == std::string_view::npos) {
            parts.push_back(text);
            return parts;
        }
        parts.push_back(text.substr(0, at));
        // Dropping at + 1 characters also skips the separator: "a;b" yields "a", then "b".
        text.remove_prefix(at + 1);
    }
}

std::vector<std::string> splitOnNoCase(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = findNoCase(text, separator, from);
        parts.emplace_back(
            text.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from));
        if (p == std::string_view::npos) break;
        // The next search starts just past the matched separator.
        from = p + separator.size();
    }
    return parts;
}

std::string_view midView(std::string_view text, long start, long length) noexcept {
    if (start < 1) {
        // Clipping example: start -1 and length 5 become start 1 and length 3.
        length -= 1 - start;
        start = 1;
    }
    if (length <= 0 || start > static_cast<long>(text.size())) return {};
    // substr cuts the length at the end of text.
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

} // namespace kelvora
