// The target sequence as the searches read it, and the cleaning of sequence text.
//
// Positions are 1-based; a search that finds nothing returns 0.
#pragma once

#include "core/xqfaststring.h"

#include <string>
#include <string_view>

namespace kelvora {

// Cleans pasted or loaded sequence text: every "u" becomes "t" and every "U"
// becomes "T", then only the characters of "ACGTMRWSYKVHDBNIacgtmrwsykvhdbn"
// (degenerate allowed) or of "aAcCgGtT" are kept, compared case-sensitively
// (upper-case I is kept, lower-case i is not). The buffer is changed too.
std::string trimTarget(XqFastString& buffer, bool degenerateAllowed);

// Position of the first exact, case-sensitive occurrence of text in upper at or
// after start (a start below 1 searches from 1); 0 when there is none or when
// text is empty.
int perfect_match(std::string_view upper, int start, std::string_view text);

// The target facing a primer of length `length` whose first base lies at
// target position p (any integer): exactly `length` characters, positions
// outside 1..N given as spaces.
std::string AlignedTargetWindow(std::string_view upper, int p, int length);

} // namespace kelvora
