/*
 * Checks XqFastString's one-based mid, which clamps its start and length to the text, and its
 * search, count, character-set, replace and append edits against expected strings and lengths.
 */
#include "core/xqfaststring.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(XqFastString, MidClampsToTheText) {
    const XqFastString s("ACGTACGT");
    EXPECT_EQ(s.mid(3, 4).GetString(), "GTAC");
    EXPECT_EQ(s.mid(0, 3).GetString(), "AC"); // start 0 becomes 1 and shortens the length
    // Raising start -5 to 1 takes six off the length, which leaves nothing.
    EXPECT_EQ(s.mid(-5, 3).GetString(), "");
    EXPECT_EQ(s.mid(7, 10).GetString(), "GT");
    EXPECT_EQ(s.mid(20, 3).GetString(), "");
    EXPECT_EQ(XqFastDNA("acgt").mid(2, 2).GetString(), "cg");
}

TEST(XqFastString, EditsKeepCounts) {
    XqFastString s("AC GT\nac");
    EXPECT_EQ(s.inStr(1, "GT"), 4);
    // inStr searches from the given one-based position and returns 0 when the text only occurs
    // before it.
    EXPECT_EQ(s.inStr(5, "GT"), 0);
    EXPECT_EQ(s.CharSetCount("ACGT"), 4);
    s.RestrictToCharSet("ACGTacgt");
    EXPECT_EQ(s.GetString(), "ACGTac");
    EXPECT_EQ(s.Length(), 6);
    s.ReplaceAll("ac", "TTT");
    EXPECT_EQ(s.GetString(), "ACGTTTT");
    s += "G";
    EXPECT_EQ(s.TotalLength(), 8);
}

} // namespace
} // namespace kelvora
