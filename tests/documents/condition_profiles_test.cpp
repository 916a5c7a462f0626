/*
 * Checks how user reaction condition profiles and the chosen profile pass through the preference
 * file. Each check goes through the file format, because reread writes Preferences as text and
 * parses it back. Damaged or duplicate profile entries are dropped while the others are kept, and
 * a choice that names no profile falls back to the first built-in one. UserProfileProblem and
 * UnusedProfileName give the messages and free names used when a profile is edited.
 */
#include "documents/condition_profiles.h"

#include "documents/preferences.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Parses with a default PreferencesContext and records a test failure on any parse error, but
// still returns the parsed preferences.
Preferences reread(const Preferences& prefs) {
    LoadPrefResult r;
    ParsePreferences(PreferencesText(prefs), PreferencesContext{}, r);
    EXPECT_TRUE(r.error.empty()) << r.error;
    return r.prefs;
}

// Starts from built-in profile 1 and changes many of its values, so a field lost in the round trip
// shows up as a mismatch.
ReactionConditions userProfile() {
    ReactionConditions c = BuiltInConditionProfiles()[1];
    c.name = "Bench KCl";
    c.k = 52.5;
    c.tris = 10;
    c.mg = 2.25;
    c.dntp = 0.8;
    c.primerNM = 250;
    c.templateNM = 0.1; // not exact in binary: written and read back to the same double
    c.dmso = 3;
    c.formamide = 0.5;
    c.formamideUnit = FormamideUnit::Molar;
    return c;
}

TEST(ConditionProfiles, UserProfilesChoiceAndOptionsSurviveThePreferenceFile) {
    Preferences prefs;
    prefs.UserConditionProfiles = {userProfile()};
    prefs.UserConditionProfiles.push_back(BuiltInConditionProfiles()[3]);
    prefs.UserConditionProfiles.back().name = "Primer3 copy";
    prefs.ChosenConditionProfile = "Bench KCl";
    prefs.DimerTestFreeEnergies = true;
    prefs.ProfileTmColumn = true;
    const Preferences back = reread(prefs);
    EXPECT_EQ(back.UserConditionProfiles, prefs.UserConditionProfiles);
    // ChosenConditions finds the whole profile by the stored name.
    EXPECT_EQ(ChosenConditions(back), userProfile());
    EXPECT_TRUE(back.DimerTestFreeEnergies);
    EXPECT_TRUE(back.ProfileTmColumn);
}

TEST(ConditionProfiles, AFileWithoutThemReadsWithTheStandardProfileAndIsWrittenAsBefore) {
    const Preferences plain;
    const std::string text = PreferencesText(plain);
    // Preferences without profiles or the dimer option write none of their keys.
    EXPECT_EQ(text.find("Condition"), std::string::npos);
    EXPECT_EQ(text.find("DimerTestDG"), std::string::npos);
    const Preferences back = reread(plain);
    EXPECT_TRUE(back.UserConditionProfiles.empty());
    EXPECT_EQ(ChosenConditions(back), BuiltInConditionProfiles().front());
    EXPECT_FALSE(back.DimerTestFreeEnergies);
    // A chosen profile that is gone falls back to the standard one.
    Preferences gone;
    gone.ChosenConditionProfile = "Removed by hand";
    EXPECT_EQ(ChosenConditions(reread(gone)), BuiltInConditionProfiles().front());
    // A built-in profile is chosen by its name and never stored.
    Preferences builtIn;
    builtIn.ChosenConditionProfile = "High-fidelity buffer";
    EXPECT_EQ(ChosenConditions(reread(builtIn)).mg, 2);
}

TEST(ConditionProfiles, DamagedProfilesInTheFileAreLeftOutAndTheOthersKept) {
    const std::string good = ConditionProfilesText({userProfile()});
    // Replaces the first occurrence of from in one good profile text. Each damaged copy is put
    // before a good copy, so exactly one profile, equal to userProfile, must survive.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string damaged[] = {
        with("<mg>2.25</mg>", "<mg>lots</mg>"),     // not a number
        with("<mg>2.25</mg>", ""),                  // missing
        with("<dntp>0.8</dntp>", "<dntp>9</dntp>"), // above Mg2+ with owczarzy2008
        with("<method>owczarzy2008</method>", "<method>x</method>"),
        with("<formamide_unit>M</formamide_unit>", "<formamide_unit>g</formamide_unit>"),
        with("<name>Bench KCl</name>", "<name>Standard Taq buffer</name>"), // a built-in name
        with("<name>Bench KCl</name>", "<name></name>"),
    };
    for (const std::string& d : damaged) {
        const auto read = ParseConditionProfiles(d + good);
        ASSERT_EQ(read.size(), 1u) << d;
        EXPECT_EQ(read[0], userProfile());
    }
    // The second of two profiles with one name goes.
    EXPECT_EQ(ParseConditionProfiles(good + good).size(), 1u);
}

// self is the index in the user list of the profile being edited, or -1 for a new one. An empty
// message means no problem, and a taken name passes only at its own index.
TEST(ConditionProfiles, UserProfileProblemsNameTheFault) {
    const std::vector<ReactionConditions> user = {userProfile()};
    struct Case {
        const char* why;
        ReactionConditions profile;
        int self;
        std::string expected;
    };
    ReactionConditions renamed = userProfile();
    renamed.name = "Other";
    ReactionConditions negative = renamed;
    negative.na = -1;
    ReactionConditions tagged = renamed;
    tagged.name = "a<b";
    ReactionConditions unnamed = renamed;
    unnamed.name.clear();
    ReactionConditions builtInName = renamed;
    builtInName.name = "Kelvora standard";
    const Case cases[] = {
        {"its own name, edited in place", userProfile(), 0, ""},
        {"a second profile of that name", userProfile(), -1,
         "A profile called \"Bench KCl\" exists already."},
        {"a built-in name", builtInName, -1, "A profile called \"Kelvora standard\" exists already."},
        {"no name", unnamed, -1, "The profile needs a name."},
        {"a tag character", tagged, -1, "The profile name \"a<b\" may not hold \"<\" or \">\"."},
        {"the engine's own check", negative, -1, "The Na+ concentration -1 mM is negative."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserProfileProblem(c.profile, user, c.self), c.expected) << c.why;
    // A taken name, whether user or built-in, gets a space and 2 appended, while a free name comes
    // back unchanged.
    EXPECT_EQ(UnusedProfileName("Bench KCl", user), "Bench KCl 2");
    EXPECT_EQ(UnusedProfileName("Standard Taq buffer", user), "Standard Taq buffer 2");
    EXPECT_EQ(UnusedProfileName("Fresh", user), "Fresh");
}

} // namespace
} // namespace kelvora
