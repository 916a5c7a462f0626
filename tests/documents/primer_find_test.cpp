/*
 * Tests the primer-list filter and find. PrimerMatches checks one record against a text in a
 * chosen field, ignoring case, and with the complement option also tries the reverse complement
 * outside the Sequences field. FilterFieldOfCaption maps a caption to a field, falling back to
 * Everywhere. FindinPrimerList walks a list of row pointers; FindState.flagSelected keeps the
 * index of the last hit, so a call that does not restart continues after it, and a search that
 * restarts and finds nothing sets it to −1.
 */
#include "documents/primer_find.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Fills only the five columns that the filter and find read.
PrimerRecord Record(std::string seq, std::string id, std::string name = {}, std::string owner = {},
                    std::string details = {}) {
    PrimerRecord r;
    r[kColSequence] = std::move(seq);
    r[kColID] = std::move(id);
    r[kColName] = std::move(name);
    r[kColOwner] = std::move(owner);
    r[kColDetails] = std::move(details);
    return r;
}

struct MatchCase {
    const char* label;
    const char* text;
    FilterField field;
    bool complement;
    bool expected;
};

class PrimerMatchesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PrimerMatchesTest, Table) {
    // The details hold a TM tag and a comment with a %LF% marker; only the comment's text is
    // searched, never the tag names.
    const PrimerRecord r = Record("ACCAGACACCCATCAACAG", "Pr0001", "LacZ fwd", "Marie",
                                  "<TM>60</TM><COMMENT>Gata site%LF%second line</COMMENT>");
    const MatchCase& c = GetParam();
    EXPECT_EQ(PrimerMatches(r, c.text, c.field, c.complement), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Filter, PrimerMatchesTest,
    ::testing::Values(
        MatchCase{"empty text matches all", "", FilterField::IDs, false, true},
        MatchCase{"comment found everywhere, any case", "gat", FilterField::Everywhere, false, true},
        MatchCase{"comment tag names are not searched", "COMMENT", FilterField::Everywhere, false, false},
        MatchCase{"sequence lower-case text", "cccatc", FilterField::Sequences, false, true},
        MatchCase{"ID only in IDs", "pr0001", FilterField::Names, false, false},
        MatchCase{"owner", "mar", FilterField::Owners, false, true},
        MatchCase{"comment option", "second", FilterField::Comments, false, true},
        // GATGGGTG is the reverse complement of CACCCATC.
        MatchCase{"reverse complement only with the option", "GATGGGTG", FilterField::Everywhere, false, false},
        MatchCase{"reverse complement found", "GATGGGTG", FilterField::Everywhere, true, true},
        MatchCase{"complement ignored by Sequences", "GATGGGTG", FilterField::Sequences, true, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and '_', so every other character in a label is
        // replaced.
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(FilterFieldOfCaption, CaptionsAndFallback) {
    EXPECT_EQ(FilterFieldOfCaption("Sequences"), FilterField::Sequences);
    // An all-capitals caption still maps to Comments.
    EXPECT_EQ(FilterFieldOfCaption("COMMENTAIRES"), FilterField::Comments);
    EXPECT_EQ(FilterFieldOfCaption(""), FilterField::Everywhere);
    EXPECT_EQ(FilterFieldOfCaption("Search in the whole primer list"), FilterField::Everywhere);
}

class FindTest : public ::testing::Test {
protected:
    std::vector<PrimerRecord> records{Record("AAAA", "Pr1"), Record("CCCC", "Pr2"), Record("AAAT", "Pr3"),
                                      Record("GGGG", "Pr4")};
    std::vector<const PrimerRecord*> rows() const {
        std::vector<const PrimerRecord*> v;
        for (const auto& r : records) v.push_back(&r);
        return v;
    }
};

TEST_F(FindTest, HitInFirstRowEnablesFindNextAndNoMoreMessage) {
    FindState state;
    // The arguments after the text are restart, all occurrences and complement; this call restarts
    // and asks for the first hit only.
    FindOutcome a = FindinPrimerList(rows(), "aaa", true, false, false, state);
    EXPECT_EQ(a.found, std::vector<int>{0});
    EXPECT_EQ(a.message, "");
    EXPECT_EQ(state.flagSelected, 0); // a hit, distinct from "nothing found" (-1)
    FindOutcome b = FindinPrimerList(rows(), "aaa", false, false, false, state);
    EXPECT_EQ(b.found, std::vector<int>{2});
    // The third call finds nothing after row 2, reports it, and leaves flagSelected at 2.
    FindOutcome c = FindinPrimerList(rows(), "aaa", false, false, false, state);
    EXPECT_TRUE(c.found.empty());
    EXPECT_EQ(c.message, "No more found occurence");
    EXPECT_EQ(state.flagSelected, 2);
}

TEST_F(FindTest, NotFoundQuotesTheText) {
    FindState state;
    state.flagSelected = 3; // restart forgets the previous hit
    FindOutcome a = FindinPrimerList(rows(), "TTTT", true, false, false, state);
    EXPECT_TRUE(a.found.empty());
    EXPECT_EQ(a.message, "\"TTTT\" was not found!");
    EXPECT_EQ(state.flagSelected, -1);
}

TEST_F(FindTest, AllOccurrencesAndComplement) {
    FindState state;
    // With all occurrences, every matching row is returned, and flagSelected ends on the last one.
    EXPECT_EQ(FindinPrimerList(rows(), "aa", true, true, false, state).found, (std::vector<int>{0, 2}));
    EXPECT_EQ(state.flagSelected, 2);
    // CCCC found as the complement of GGGG, and GGGG itself.
    EXPECT_EQ(FindinPrimerList(rows(), "GGGG", true, true, true, state).found, (std::vector<int>{1, 3}));
}

} // namespace
} // namespace kelvora
