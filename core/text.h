// Small text helpers shared by every part: ASCII letter case (sequence data
// and the program's own tags are ASCII; other bytes are left as they are),
// splitting, and 1-based positions (0 means "not found").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

inline char lowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char upperAscii(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
void makeUpperAscii(std::string& text) noexcept;

// ASCII case-insensitive search of needle in hay from the 0-based index from;
// std::string::npos when absent.
std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0) noexcept;
bool equalsNoCase(std::string_view a, std::string_view b) noexcept;
bool endsWithNoCase(std::string_view text, std::string_view suffix) noexcept;
bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept;
// Lexicographic order of the lower-cased texts, bytes compared unsigned.
bool lessNoCase(std::string_view a, std::string_view b) noexcept;

// The parts between separators, empty ones included: always at least one
// part ("" gives {""}, "a;" gives {"a", ""}). The views point into text.
std::vector<std::string_view> splitOn(std::string_view text, char separator);
// The same with a separator matched without regard to case, as copies.
std::vector<std::string> splitOnNoCase(std::string_view text, std::string_view separator);

// 1-based position of a 0-based index; 0 for npos (nothing found).
inline int position1(std::size_t index) noexcept {
    return index == std::string_view::npos ? 0 : static_cast<int>(index) + 1;
}
// Characters start..start+length-1 (1-based), clipped: a start below 1
// becomes 1 and shortens the length by the same amount; the range stops at
// the end; empty when nothing is left. The view points into text.
std::string_view midView(std::string_view text, long start, long length) noexcept;

} // namespace kelvora
