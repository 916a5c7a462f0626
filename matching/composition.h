// Composition of the target around each position: GC percentage and sequence
// complexity of a window of about 21 bases, read by the map's tracks and by
// the amplicon score.
//
// Positions are 1-based. For i = 1 .. N - 11 the window is target positions
// i - 10 .. i + 10, clipped at position 1. For j = N - 10 .. N the window is
// a = 20 - (j - (N - 10)) positions long (20 down to 10) starting at
// trunc(j - a / 2), clipped at both ends of the target. Complexity: distinct
// three-letter substrings x 100 / (length - 2), fraction dropped (0 for a
// window of two bases or fewer); GC: GCcomposition of the window, fraction
// dropped.
#pragma once

#include "core/run_control.h"

#include <string_view>
#include <vector>

namespace kelvora {

struct CompositionValue {
    int gc = 0;
    int complexity = 0;
};

// The value at position i (1..N) of the upper-cased target; {0, 0} outside.
CompositionValue CompositionAt(std::string_view upper, int i);

struct CompositionArrays {
    // Indexes 0..N; index 0 is unused (0).
    std::vector<int> TargetGCcompositionArray;
    std::vector<int> TargetComplexityArray;
    bool complete = false; // false when the run was cancelled
};

// Fills both arrays for every position; stops early (complete = false) when
// control is cancelled; progress in percent of the positions done.
CompositionArrays ComputeCompositionArrays(std::string_view upper, RunControl* control = nullptr);

} // namespace kelvora
