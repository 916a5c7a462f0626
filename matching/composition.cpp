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

// trunc(GCcomposition(w)) and the complexity of w, in one pass when w holds
// only plain bases.
CompositionValue windowValue(std::string_view w) {
    const int len = static_cast<int>(w.size());
    if (len == 0) return {};
    const auto& code = baseCodes();
    int gc = 0, plainCount = 0;
    std::uint64_t mask = 0; // the 64 possible triplets of plain bases as bits of one word
    bool plain = true;
    int triplet = 0;
    for (int i = 0; i < len; ++i) {
        const char ch = w[static_cast<std::size_t>(i)];
        gc += (ch == 'C' || ch == 'G' || ch == 'c' || ch == 'g') ? 1 : 0;
        const int b = code[static_cast<unsigned char>(ch)];
        plain = plain && b >= 0;
        plainCount += IsPlainBase(ch) ? 1 : 0;
        triplet = ((triplet << 2) | (b & 3)) & 63;
        if (i >= 2) mask |= std::uint64_t{1} << triplet;
    }
    CompositionValue v;
    // N and the other codes count as neither GC nor AT: the share is over the plain bases.
    v.gc = plainCount == 0
               ? 0
               : static_cast<int>(static_cast<float>(gc * 100.0 / static_cast<double>(plainCount)));
    if (len <= 2) return v;
    if (plain) {
        v.complexity = static_cast<int>(static_cast<long>(std::popcount(mask)) * 100 / (len - 2));
        return v;
    }
    // Other letters: at most 19 triplets in a window, a short linear set on the stack.
    std::array<std::uint32_t, 24> seen{};
    std::size_t count = 0;
    for (int i = 0; i + 2 < len; ++i) {
        const std::uint32_t t =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(w[static_cast<std::size_t>(i)])) << 16) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(w[static_cast<std::size_t>(i) + 1]))
             << 8) |
            static_cast<std::uint32_t>(static_cast<unsigned char>(w[static_cast<std::size_t>(i) + 2]));
        const auto end = seen.begin() + static_cast<std::ptrdiff_t>(count);
        if (std::find(seen.begin(), end, t) == end) seen[count++] = t;
    }
    v.complexity = static_cast<int>(static_cast<long>(count) * 100 / (len - 2));
    return v;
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
    return windowValue(w);
}

CompositionArrays ComputeCompositionArrays(std::string_view upper, RunControl* control) {
    CompositionArrays out;
    const int n = static_cast<int>(upper.size());
    out.TargetGCcompositionArray.assign(static_cast<std::size_t>(n) + 1, 0);
    out.TargetComplexityArray.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        if (control) {
            if (control->cancelled()) return out;
            if ((i & 0xFFFF) == 0)
                control->setProgress(static_cast<int>(static_cast<long long>(i) * 100 / n));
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
