/*
 * Stores and checks the user's reaction-condition profiles next to the built-in ones.
 * ConditionProfilesText writes each profile as a "<profile>" element of XMLentry children, and
 * ParseConditionProfiles reads them back with parseXML. A profile is kept only when every value
 * parses and UserProfileProblem finds no fault against the profiles already kept. Name checks all
 * go through nameTaken, which counts built-in names as taken, so an accepted user profile never
 * shares a name with a built-in one or with an earlier user profile.
 */
#include "documents/condition_profiles.h"

#include "documents/preferences.h"
#include "documents/xml_text.h"

#include <charconv>
#include <cmath>

namespace kelvora {

namespace {

// std::to_chars with no format gives the shortest text that reads back to the same double, e.g.
// 0.1 becomes "0.1", so a save and load cycle keeps values exactly.
std::string numberText(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// The element's number; false when it is missing or not a number.
bool readNumber(std::string_view name, std::string_view text, double& into) {
    const std::string value = parseXML(name, text);
    if (value.empty()) return false;
    double v = 0;
    // The whole text must be the number: "50mM" stops at "m" and is refused, and leading blanks or
    // "+" are refused by from_chars; "inf" and "nan" parse but fail isfinite.
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !std::isfinite(v)) return false;
    into = v;
    return true;
}

// self is the index of the profile being edited, so it may keep its own name; -1 matches no index
// and checks against every user profile.
bool nameTaken(std::string_view name, const std::vector<ReactionConditions>& userProfiles, int self) {
    if (IsBuiltInConditionProfile(name)) return true;
    for (std::size_t i = 0; i < userProfiles.size(); ++i)
        if (static_cast<int>(i) != self && userProfiles[i].name == name) return true;
    return false;
}

} // namespace

std::string ConditionProfilesText(const std::vector<ReactionConditions>& profiles) {
    std::string out;
    for (const auto& c : profiles)
        out += "<profile>" + XMLentry("name", c.name) + XMLentry("na", numberText(c.na)) +
               XMLentry("k", numberText(c.k)) + XMLentry("tris", numberText(c.tris)) +
               XMLentry("mg", numberText(c.mg)) + XMLentry("dntp", numberText(c.dntp)) +
               XMLentry("primer_nM", numberText(c.primerNM)) +
               XMLentry("template_nM", numberText(c.templateNM)) + XMLentry("dmso", numberText(c.dmso)) +
               XMLentry("formamide", numberText(c.formamide)) +
               XMLentry("formamide_unit", FormamideUnitName(c.formamideUnit)) +
               XMLentry("method", SaltMethodName(c.method)) + "</profile>";
    return out;
}

std::vector<ReactionConditions> ParseConditionProfiles(std::string_view text) {
    std::vector<ReactionConditions> out;
    // Each parseXML call moves p past the element it returns; when p stays where it was there is
    // no further "<profile>", and the loop ends.
    for (int p = 0;;) {
        const int before = p;
        const std::string e = parseXML("profile", text, p);
        if (p == before) break;
        ReactionConditions c;
        c.name = parseXML("name", e);
        // The && chain stops at the first missing or bad number, and the fields after it keep
        // their constructed values, but ok is false then, so the profile is dropped anyway.
        bool ok = readNumber("na", e, c.na) && readNumber("k", e, c.k) && readNumber("tris", e, c.tris) &&
                  readNumber("mg", e, c.mg) && readNumber("dntp", e, c.dntp) &&
                  readNumber("primer_nM", e, c.primerNM) && readNumber("template_nM", e, c.templateNM) &&
                  readNumber("dmso", e, c.dmso) && readNumber("formamide", e, c.formamide);
        // "M" selects molar; "%" leaves formamideUnit as constructed; any other text, an empty one
        // included, rejects the profile.
        const std::string unit = parseXML("formamide_unit", e);
        if (unit == "M")
            c.formamideUnit = FormamideUnit::Molar;
        else if (unit != "%")
            ok = false;
        const auto method = ParseSaltMethod(parseXML("method", e));
        if (method)
            c.method = *method;
        else
            ok = false;
        // Checking against out, the profiles kept so far, means that of two profiles with one name
        // only the first survives.
        if (ok && UserProfileProblem(c, out, -1).empty()) out.push_back(std::move(c));
    }
    return out;
}

std::vector<ReactionConditions> AllConditionProfiles(const Preferences& prefs) {
    std::vector<ReactionConditions> all = BuiltInConditionProfiles();
    all.insert(all.end(), prefs.UserConditionProfiles.begin(), prefs.UserConditionProfiles.end());
    return all;
}

// Built-in profiles are searched first, so a chosen name that is also a user profile's resolves to
// the built-in one.
ReactionConditions ChosenConditions(const Preferences& prefs) {
    const auto& builtIn = BuiltInConditionProfiles();
    if (const auto* p = FindConditionProfile(builtIn, prefs.ChosenConditionProfile)) return *p;
    if (const auto* p = FindConditionProfile(prefs.UserConditionProfiles, prefs.ChosenConditionProfile))
        return *p;
    return builtIn.front();
}

bool IsBuiltInConditionProfile(std::string_view name) {
    return FindConditionProfile(BuiltInConditionProfiles(), name) != nullptr;
}

std::string UserProfileProblem(const ReactionConditions& profile,
                               const std::vector<ReactionConditions>& userProfiles, int self) {
    if (profile.name.empty()) return "The profile needs a name.";
    if (profile.name.find_first_of("<>") != std::string::npos)
        return "The profile name \"" + profile.name + "\" may not hold \"<\" or \">\".";
    if (nameTaken(profile.name, userProfiles, self))
        return "A profile called \"" + profile.name + "\" exists already.";
    return ConditionsProblem(profile);
}

std::string UnusedProfileName(const std::string& base, const std::vector<ReactionConditions>& userProfiles) {
    // Example: base "Custom" with "Custom" and "Custom 2" taken gives "Custom 3"; numbering starts
    // at 2.
    if (!nameTaken(base, userProfiles, -1)) return base;
    for (int n = 2;; ++n) {
        const std::string name = base + " " + std::to_string(n);
        if (!nameTaken(name, userProfiles, -1)) return name;
    }
}

} // namespace kelvora
