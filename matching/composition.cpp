#include "matching/composition.h"

#include "core/nucleotides.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace kelvora {

namespace {

const std::array<signed char, 256>& baseCodes() {
    static const std::array<signed char, 256> t = [] {
        std::array<signed char, 256> a{};
        a.fill(-1);
        a['A'] = 0;
        a['C'] = 1;
        a['G'] = 2;
        a['T'] = 3;
        return a;
    }();
    return t;
}

// trunc(GCcomposition(w)), computed the same way.
int gcPercent(std::string_view w) {
    if (w.empty()) return 0;
    int gc = 0;
    for (char c : w) gc += (c == 'C' || c == 'G' || c == 'c' || c == 'g') ? 1 : 0;
    return static_cast<int>(static_cast<float>(gc * 100.0 / static_cast<double>(w.size())));
}

int windowComplexity(std::string_view w) {
    const int len = static_cast<int>(w.size());
    if (len <= 2) return 0;
    // Plain bases: the 64 possible triplets as bits of one word.
    const auto& code = baseCodes();
    std::uint64_t mask = 0;
    bool plain = true;
    int triplet = 0;
    for (int i = 0; i < len; ++i) {
        const int b = code[static_cast<unsigned char>(w[static_cast<std::size_t>(i)])];
        if (b < 0) {
            plain = false;
            break;
        }
        triplet = ((triplet << 2) | b) & 63;
        if (i >= 2) mask |= std::uint64_t{1} << triplet;
    }
    if (plain) return static_cast<int>(static_cast<long>(std::popcount(mask)) * 100 / (len - 2));
    // Other letters: windows hold at most 19 triplets: a short linear set on the stack is fastest.
    std::array<std::uint32_t, 24> seen{};
    std::size_t count = 0;
    for (int i = 0; i + 2 < len; ++i) {
        const std::uint32_t code = (static_cast<std::uint32_t>(static_cast<unsigned char>(w[i])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(w[i + 1])) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(w[i + 2]));
        if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(count), code) == seen.begin() + static_cast<std::ptrdiff_t>(count))
            seen[count++] = code;
    }
    return static_cast<int>(static_cast<long>(count) * 100 / (len - 2));
}

// Positions start..start+length-1 with a start below 1 moved to 1 (shortening
// the length by as much) and a range past the end stopped there.
std::string_view clippedWindow(std::string_view upper, long start, long length) {
    if (start < 1) {
        length -= 1 - start;
        start = 1;
    }
    const long n = static_cast<long>(upper.size());
    if (length <= 0 || start > n) return {};
    length = std::min(length, n - start + 1);
    return upper.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

} // namespace

CompositionValue CompositionAt(std::string_view upper, int i) {
    const long n = static_cast<long>(upper.size());
    if (i < 1 || i > n) return {};
    std::string_view w;
    if (i <= n - 11) {
        w = clippedWindow(upper, static_cast<long>(i) - 10, 21);
    } else {
        const long a = 20 - (i - (n - 10));
        const double start = static_cast<double>(i) - static_cast<double>(a) / 2.0;
        w = clippedWindow(upper, static_cast<long>(start), a);
    }
    return {gcPercent(w), windowComplexity(w)};
}

CompositionArrays ComputeCompositionArrays(std::string_view upper, RunControl* control) {
    CompositionArrays out;
    const int n = static_cast<int>(upper.size());
    out.TargetGCcompositionArray.assign(static_cast<std::size_t>(n) + 1, 0);
    out.TargetComplexityArray.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        if (control) {
            if (control->cancelled()) return out;
            if ((i & 0xFFFF) == 0) control->setProgress(static_cast<int>(static_cast<long long>(i) * 100 / n));
        }
        const auto v = CompositionAt(upper, i);
        out.TargetGCcompositionArray[static_cast<std::size_t>(i)] = v.gc;
        out.TargetComplexityArray[static_cast<std::size_t>(i)] = v.complexity;
    }
    if (control) control->setProgress(100);
    out.complete = true;
    return out;
}

} // namespace kelvora
