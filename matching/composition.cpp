#include "matching/composition.h"

#include "core/nucleotides.h"

#include <algorithm>
#include <cstdint>

namespace kelvora {

namespace {

int windowComplexity(std::string_view w) {
    const int len = static_cast<int>(w.size());
    if (len <= 2) return 0;
    // At most 19 triplets in the usual window: a short linear set is fastest.
    std::vector<std::uint32_t> seen;
    seen.reserve(static_cast<std::size_t>(len - 2));
    for (int i = 0; i + 2 < len; ++i) {
        const std::uint32_t code = (static_cast<std::uint32_t>(static_cast<unsigned char>(w[i])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(w[i + 1])) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(w[i + 2]));
        if (std::find(seen.begin(), seen.end(), code) == seen.end()) seen.push_back(code);
    }
    return static_cast<int>(static_cast<long>(seen.size()) * 100 / (len - 2));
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
    return {static_cast<int>(GCcomposition(w)), windowComplexity(w)};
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
