// Tag-delimited text of the program's own files (primer lists, preferences):
// an element is an opening tag "<name>", its value and a closing tag
// "</name>", without escaping or attributes. The first occurrence counts and
// an absent element reads as empty text. Also the small text helpers these
// files need. Positions are 1-based; 0 means "not found" or "from the start".
#pragma once

#include "core/text.h"
#include "core/xqfaststring.h"

#include <string>
#include <string_view>

namespace kelvora {

// Every occurrence of find (case-insensitive) replaced.
std::string replaceAllNoCase(std::string_view text, std::string_view find, std::string_view replacement);
// Numeric value of the leading number of text (blanks skipped, optional sign,
// digits, optional fraction); 0 when there is none.
double textValue(std::string_view text) noexcept;
long long textIntValue(std::string_view text) noexcept;
// Integer written with at least width digits, zero-padded ("0000000" pattern).
std::string zeroPadded(long long value, int width);

// Value of element name in text (tags matched without regard to case).
std::string parseXML(std::string_view name, std::string_view text);
// The same, searching both tags from position (1-based; 0 = the start). When
// the element is found, position becomes the position just after the first
// character of its closing tag, so repeated calls walk through successive
// elements; otherwise position is left unchanged.
std::string parseXML(std::string_view name, std::string_view text, int& position);
// The same on a byte buffer with byte-exact (case-sensitive) tag search.
std::string parseXqFastStringXML(std::string_view name, const XqFastString& buffer);
std::string parseXqFastStringXML(std::string_view name, const XqFastString& buffer, int& position);
// Zero-copy form of the case-sensitive walk, used on large files: the value
// as a view into buffer; position as above (1-based).
std::string_view elementView(std::string_view name, std::string_view buffer, std::size_t& position);

std::string XMLentry(std::string_view name, std::string_view value);
std::string XMLentry(std::string_view name, long long value);

struct RGBColor {
    int r = 0, g = 0, b = 0;
    bool operator==(const RGBColor&) const = default;
};
// "R/G/B" with each component in decimal (pure red is "255/0/0").
std::string RGB2text(RGBColor colour);
// Colour from the first three "/"-separated fields, each read as a decimal
// number; missing fields read as 0 and values are kept within 0..255.
RGBColor Text2RGB(std::string_view text);

// "850 bp", "12 kb" (rounded), "5E3 kb" from a million on; empty text from
// 1 000 000 000 on.
std::string FormatBasePairNumber(long long n);

} // namespace kelvora
