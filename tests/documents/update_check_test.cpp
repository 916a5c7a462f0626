/*
 * Checks the update logic. ParseVersion and CompareVersions read dotted version numbers and
 * compare them number by number. JudgeUpdateResponse turns a server answer, measured against the
 * running version "2.1.1", into a status and a user message; this is driven through a
 * parameterized table. The test also covers which update addresses are accepted and the text shown
 * when the address cannot be reached.
 */
#include "documents/update_check.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(UpdateCheck, VersionsCompareByNumber) {
    // Dereferences the parsed optional, so it is used only with strings that parse.
    const auto v = [](const char* s) { return *ParseVersion(s); };
    EXPECT_EQ(CompareVersions(v("2.1.10"), v("2.1.9")), 1); // not text order
    // Missing trailing parts count as zero, so "2.1" equals "2.1.0".
    EXPECT_EQ(CompareVersions(v("2.1"), v("2.1.0")), 0);
    EXPECT_EQ(CompareVersions(v("1.9.9"), v("2.0")), -1);
    EXPECT_FALSE(ParseVersion("2..1"));
    EXPECT_FALSE(ParseVersion("v2.1"));
    EXPECT_FALSE(ParseVersion(""));
    // Blanks and a line end around the number are accepted.
    EXPECT_TRUE(ParseVersion(" 2.2.0\n"));
}

struct VerdictCase {
    const char* label;
    const char* body;
    UpdateStatus status;
    const char* message;
};

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, Table) {
    const auto& c = GetParam();
    // Every table row is judged against the running version 2.1.1, so "2.0" counts as up to date
    // and "2.2.0" as newer.
    const UpdateVerdict v = JudgeUpdateResponse(c.body, "2.1.1");
    EXPECT_EQ(v.status, c.status) << c.label;
    EXPECT_EQ(v.message, c.message) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VerdictTest,
    ::testing::Values(
        VerdictCase{"tagged newer", "<Version>2.2.0</Version><URL>https://x.org/k</URL>", UpdateStatus::Newer,
                    "Kelvora 2.2.0 is available (this is 2.1.1). Get it from https://x.org/k"},
        VerdictCase{"plain same", "2.1.1\nnotes", UpdateStatus::UpToDate, "Kelvora 2.1.1 is up to date."},
        VerdictCase{"older", "<version>2.0</version>", UpdateStatus::UpToDate,
                    "Kelvora 2.1.1 is up to date."},
        VerdictCase{"html page", "<html><body>Not found</body></html>", UpdateStatus::BadAnswer,
                    "The update address answered, but not with a version number."},
        VerdictCase{"empty", "", UpdateStatus::BadAnswer,
                    "The update address answered, but not with a version number."}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so a label like "tagged newer"
        // becomes "tagged_newer".
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(UpdateCheck, AddressesAndUnreachable) {
    EXPECT_TRUE(IsAcceptableUpdateAddress(kDefaultUpdateAddress));
    EXPECT_TRUE(IsAcceptableUpdateAddress("http://127.0.0.1:8080/v"));
    EXPECT_FALSE(IsAcceptableUpdateAddress("http://kelvora.org/v")); // plain http only to this machine
    EXPECT_FALSE(IsAcceptableUpdateAddress("ftp://x"));
    EXPECT_EQ(UnreachableUpdateMessage("https://a.b/v", "Host not found"),
              "The update address \"https://a.b/v\" cannot be reached: Host not found.");
}

} // namespace
} // namespace kelvora
