/*
 * Implements the 1-based search, slicing and filtering operations of the byte-string wrapper over
 * its std::string buffer mb. Positions convert to zero-based offsets only at this boundary. The
 * mid of both classes goes through midText, so the DNA subclass just wraps the same slice in its
 * own type.
 */
#include "core/xqfaststring.h"
#include "core/text.h"

#include <algorithm>
#include <array>

namespace kelvora {

namespace {

// Zero-based [first, first + count) of a 1-based mid() request.
std::pair<std::size_t, std::size_t> clampRange(int start, int length, std::size_t size) {
    // A start below 1 uses up part of the length. Start -2 with length 5 covers positions -2..2,
    // so it becomes start 1 with length 2.
    if (start < 1) {
        length -= 1 - start;
        start = 1;
    }
    // An empty result comes from a non-positive length or a start past the last byte.
    if (length <= 0 || static_cast<std::size_t>(start) > size) return {0, 0};
    const std::size_t first = static_cast<std::size_t>(start) - 1;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), size - first);
    return {first, count};
}

std::array<bool, 256> byteSet(std::string_view set) {
    std::array<bool, 256> in{};
    for (char c : set)
        in[static_cast<unsigned char>(c)] = true;
    return in;
}

} // namespace

int XqFastString::inStr(int start, std::string_view text) const noexcept {
    if (start < 1) start = 1;
    // A start one past the end is still searched, where only an empty text can be found.
    if (static_cast<std::size_t>(start) > mb.size() + 1) return 0;
    const auto pos = mb.find(text, static_cast<std::size_t>(start) - 1);
    return position1(pos);
}

int XqFastString::CharSetCount(std::string_view set) const noexcept {
    const auto in = byteSet(set);
    int n = 0;
    for (char c : mb)
        n += in[static_cast<unsigned char>(c)];
    return n;
}

XqFastString XqFastString::mid(int start, int length) const {
    return XqFastString(midText(start, length));
}

std::string XqFastString::midText(int start, int length) const {
    const auto [first, count] = clampRange(start, length, mb.size());
    return mb.substr(first, count);
}

void XqFastString::RestrictToCharSet(std::string_view set) {
    const auto in = byteSet(set);
    std::size_t out = 0;
    // Compacts in place: out never passes the read position, so a kept byte only overwrites bytes
    // that were already read.
    for (char c : mb)
        if (in[static_cast<unsigned char>(c)]) mb[out++] = c;
    mb.resize(out);
}

void XqFastString::ReplaceAll(std::string_view find, std::string_view replacement) {
    // An empty find would match at every position without advancing.
    if (find.empty()) return;
    std::string out;
    out.reserve(mb.size());
    std::size_t pos = 0;
    for (;;) {
        const auto hit = mb.find(find, pos);
        if (hit == std::string::npos) break;
        out.append(mb, pos, hit - pos);
        out.append(replacement);
        // The search resumes after the match, so inserted text is never rescanned. Replacing "a"
        // by "aa" in "aaa" gives "aaaaaa".
        pos = hit + find.size();
    }
    out.append(mb, pos, std::string::npos);
    mb = std::move(out);
}

XqFastDNA XqFastDNA::mid(int start, int length) const {
    return XqFastDNA(midText(start, length));
}

} // namespace kelvora
