/*
 * Checks duplicate-primer detection. DuplicateKey normalises a sequence by dropping a lower-case
 * 5' tail and upper-casing the rest. FindDuplicatePrimers groups the list indices whose keys are
 * identical or are reverse complements of each other. The table test compares each returned
 * group's kind and members in order, so both the order of groups and the order of members within a
 * group are part of the expected result.
 */
#include "documents/duplicates.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(DuplicateKey, TailAndCase) {
    EXPECT_EQ(DuplicateKey("gaattcACGTacgt"), "ACGTACGT"); // 5' tail removed, inner lower case kept as a base
    EXPECT_EQ(DuplicateKey("acgt"), "ACGT");               // all lower case: no tail, kept whole
    EXPECT_EQ(DuplicateKey("ACRYN"), "ACRYN");
}

struct DupCase {
    const char* label;
    std::vector<std::string> sequences;
    std::vector<std::pair<DuplicateKind, std::vector<int>>> groups;
};

class DuplicatesTest : public ::testing::TestWithParam<DupCase> {};

// The group count is asserted first so the loop never indexes past the expected vector, and the
// label in each message tells which table row failed.
TEST_P(DuplicatesTest, Table) {
    const auto& c = GetParam();
    const auto groups = FindDuplicatePrimers(c.sequences);
    ASSERT_EQ(groups.size(), c.groups.size()) << c.label;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].kind, c.groups[i].first) << c.label << " group " << i;
        EXPECT_EQ(groups[i].members, c.groups[i].second) << c.label << " group " << i;
    }
}

using K = DuplicateKind;
INSTANTIATE_TEST_SUITE_P(
    Table, DuplicatesTest,
    ::testing::Values(
        DupCase{"none", {"ACGGT", "TTGCA", ""}, {}},
        DupCase{"identical ignoring case and tail",
                {"ACCAGT", "ggccACCAGT", "accagt", "TTT"},
                {{K::Identical, {0, 1, 2}}}},
        // GTGATTGCTTGAGCTGGACA / TGTCCAGCTCAAGCAATCAC are reverse complements.
        DupCase{"reverse complement",
                {"AAAA", "GTGATTGCTTGAGCTGGACA", "TGTCCAGCTCAAGCAATCAC"},
                {{K::ReverseComplement, {1, 2}}}},
        DupCase{"palindrome only identical", {"GAATTC", "GAATTC"}, {{K::Identical, {0, 1}}}},
        // ACGR reverse-complements to YCGT; degenerate codes are compared as written (no expansion).
        DupCase{"degenerate as written", {"ACGR", "YCGT", "ACGA"}, {{K::ReverseComplement, {0, 1}}}},
        DupCase{"both kinds, ordered by first member",
                {"CCCA", "TGGG", "CCCA", "AAAC"},
                {{K::Identical, {0, 2}}, {K::ReverseComplement, {0, 1, 2}}}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the label becomes '_'; for example, "palindrome only identical" becomes
        // "palindrome_only_identical".
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

} // namespace
} // namespace kelvora
