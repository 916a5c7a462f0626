/*
 * Checks the ASCII text helpers of core/text.h: case conversion that leaves non-letters and high
 * bytes alone, case-insensitive equality, ordering, prefix, suffix and search, splitting that
 * keeps empty parts, and one-based positions and substrings.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

TEST(Text, LetterCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(toUpperAscii("acgtn-Zz09\xe9"), "ACGTN-ZZ09\xe9");
    EXPECT_EQ(toLowerAscii("ACGTN-Zz09\xc9"), "acgtn-zz09\xc9");
    std::string s = "EcoRI";
    makeUpperAscii(s);
    EXPECT_EQ(s, "ECORI");
}

TEST(Text, CaseInsensitiveComparisons) {
    struct Case {
        std::string_view a, b;
        bool equal, aLess;
    };
    // A shorter prefix sorts first, as "ab" before "AB c". Bytes above 0x7F are not letters and
    // compare as unsigned, so "\xe9" is not less than "z".
    const Case cases[] = {
        {"EcoRI", "ecori", true, false}, {"", "", true, false},
        {"abc", "ABD", false, true},     {"ab", "AB c", false, true},
        {"B", "a", false, false},        {"\xe9", "z", false, false}, // bytes unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(lessNoCase(c.a, c.b), c.aLess) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(startsWithNoCase("HTTPS://x", "https://"));
    EXPECT_FALSE(startsWithNoCase("http", "https://"));
    EXPECT_TRUE(endsWithNoCase("list.XLS", ".xls"));
    EXPECT_FALSE(endsWithNoCase("xls", ".xls"));
    // The third argument is the start offset; starting at 2 skips the match at 1 and finds the
    // lower-case one at 12.
    EXPECT_EQ(findNoCase("a<NextItem>b<nextitem>c", "<NEXTITEM>", 2), 12u);
    // An empty needle matches at the start offset itself, even at the end; a start past the end
    // gives npos.
    EXPECT_EQ(findNoCase("abc", "", 3), 3u);
    EXPECT_EQ(findNoCase("abc", "x"), std::string_view::npos);
    EXPECT_EQ(findNoCase("abc", "c", 7), std::string_view::npos);
}

// n separators give n+1 parts, so empty text yields one empty part.
TEST(Text, SplitKeepsEmptyParts) {
    const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> cases = {
        {"", {""}}, {"a", {"a"}}, {"a;", {"a", ""}}, {";;b", {"", "", "b"}}, {"N;B;K", {"N", "B", "K"}}};
    for (const auto& [text, parts] : cases)
        EXPECT_EQ(splitOn(text, ';'), parts) << text;
    // The separator matches in any case, and a trailing separator leaves a final empty part.
    EXPECT_EQ(splitOnNoCase("x<nextitem>y<NextItem>", "<NextItem>"),
              (std::vector<std::string>{"x", "y", ""}));
    EXPECT_EQ(splitOnNoCase("", ","), (std::vector<std::string>{""}));
}

TEST(Text, OneBasedPositions) {
    // position1 adds one to an offset and maps npos to 0.
    EXPECT_EQ(position1(0), 1);
    EXPECT_EQ(position1(41), 42);
    EXPECT_EQ(position1(std::string_view::npos), 0);
    struct Case {
        long start, length;
        std::string_view expected;
    };
    // Starts are one-based and windows are clipped: start 0 with length 3 keeps two bases, start
    // -2 with length 3 keeps none, and 10 bases from 3 stop at the end.
    const Case cases[] = {{1, 3, "ACG"}, {3, 10, "GTAC"}, {0, 3, "AC"}, {-2, 3, ""},
                          {6, 1, "C"},   {7, 1, ""},      {2, 0, ""},   {2, -1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(midView("ACGTAC", c.start, c.length), c.expected) << c.start << "," << c.length;
}

} // namespace
} // namespace kelvora
