/*
 * Turns salt methods into their text names and back, and builds the shipped condition profiles
 * once on first use. It finds a profile by exact name and checks a set of conditions, stopping at
 * the first problem. ConditionsProblem runs its checks in a fixed order (finiteness and sign, then
 * upper limits, then checks between values) and returns one sentence or an empty text.
 * RequireValidConditions turns a non-empty sentence into an InputError. Profiles are returned by
 * reference to a static vector, so pointers from FindConditionProfile stay valid for the whole
 * program.
 */
#include "core/conditions.h"

#include "core/errors.h"

#include <cmath>
#include <sstream>

namespace kelvora {

std::string_view SaltMethodName(SaltMethod method) {
    switch (method) {
    case SaltMethod::SantaLucia1998:
        return "santalucia1998";
    case SaltMethod::Owczarzy2004:
        return "owczarzy2004";
    case SaltMethod::Owczarzy2008:
        return "owczarzy2008";
    case SaltMethod::Primer3:
        return "primer3";
    }
    // Reached only for a value outside the four named cases; such a value then reads as the first
    // method.
    return "santalucia1998";
}

// Parses by trying each method's name in turn, so this is the exact inverse of SaltMethodName.
// Matching is case-sensitive: "Primer3" gives nullopt.
std::optional<SaltMethod> ParseSaltMethod(std::string_view name) {
    for (SaltMethod m : {SaltMethod::SantaLucia1998, SaltMethod::Owczarzy2004, SaltMethod::Owczarzy2008,
                         SaltMethod::Primer3})
        if (SaltMethodName(m) == name) return m;
    return std::nullopt;
}

std::string_view FormamideUnitName(FormamideUnit unit) {
    // Any unit other than Molar reads as "%".
    return unit == FormamideUnit::Molar ? "M" : "%";
}

const std::vector<ReactionConditions>& BuiltInConditionProfiles() {
    // The lambda runs once, on the first call; initialising a function-local static is thread-safe
    // in C++11 and later.
    static const std::vector<ReactionConditions> profiles = [] {
        std::vector<ReactionConditions> v;
        // Keeps every default member value: 50 mM Na+, 75 nM primer and the SantaLucia1998 method.
        ReactionConditions standard;
        standard.name = "Kelvora standard";
        v.push_back(standard);

        ReactionConditions taq;
        taq.name = "Standard Taq buffer";
        taq.na = 0;
        taq.k = 50;
        taq.mg = 1.5;
        taq.dntp = 0.8; // 0.2 mM of each of the four
        taq.primerNM = 200;
        taq.method = SaltMethod::Owczarzy2008;
        v.push_back(taq);

        ReactionConditions hifi;
        hifi.name = "High-fidelity buffer";
        hifi.na = 0;
        hifi.k = 50;
        hifi.mg = 2;
        hifi.dntp = 0.8;
        hifi.primerNM = 500;
        hifi.method = SaltMethod::Owczarzy2008;
        v.push_back(hifi);

        ReactionConditions p3;
        p3.name = "Primer3 defaults";
        p3.na = 50;
        p3.mg = 1.5;
        p3.dntp = 0.6;
        p3.primerNM = 50;
        p3.method = SaltMethod::Primer3;
        v.push_back(p3);
        return v;
    }();
    return profiles;
}

// Returns the first match in vector order, so a duplicated name yields the earlier profile. The
// pointer is into profiles and lives as long as that vector.
const ReactionConditions* FindConditionProfile(const std::vector<ReactionConditions>& profiles,
                                               std::string_view name) {
    for (const auto& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

// Default stream formatting, which gives six significant digits: 0.1234567 prints as 0.123457.
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

std::string ConditionsProblem(const ReactionConditions& c) {
    struct Value {
        const char* what;
        double v;
        const char* unit;
    };
    const std::string fmUnit(FormamideUnitName(c.formamideUnit));
    const Value values[] = {
        {"Na+ concentration", c.na, " mM"},
        {"K+ concentration", c.k, " mM"},
        {"Tris concentration", c.tris, " mM"},
        {"Mg2+ concentration", c.mg, " mM"},
        {"dNTP concentration", c.dntp, " mM"},
        {"primer concentration", c.primerNM, " nM"},
        {"template concentration", c.templateNM, " nM"},
        {"DMSO concentration", c.dmso, " %"},
        {"formamide concentration", c.formamide, c.formamideUnit == FormamideUnit::Molar ? " M" : " %"}};
    for (const auto& v : values) {
        // NaN and both infinities fail here. This check must come before the sign test, because
        // NaN < 0 is false and would otherwise pass.
        if (!std::isfinite(v.v)) return std::string("The ") + v.what + " is not a number.";
        if (v.v < 0) return std::string("The ") + v.what + " " + number(v.v) + v.unit + " is negative.";
    }
    // Entries 0, 1, 2 and 4 are Na+, K+, Tris and dNTP, each limited to 5000 mM. Mg2+ has its own
    // 1 M limit on the next line.
    for (const auto& v : {values[0], values[1], values[2], values[4]})
        if (v.v > 5000) return std::string("The ") + v.what + " " + number(v.v) + v.unit + " is above 5 M.";
    if (c.mg > 1000) return "The Mg2+ concentration " + number(c.mg) + " mM is above 1 M.";
    if (c.dmso > 50) return "The DMSO concentration " + number(c.dmso) + " % is above 50 %.";
    if (c.formamideUnit == FormamideUnit::Percent && c.formamide > 100)
        return "The formamide concentration " + number(c.formamide) + " % is above 100 %.";
    if (c.formamideUnit == FormamideUnit::Molar && c.formamide > 25)
        return "The formamide concentration " + number(c.formamide) + " M is above 25 M.";
    // Negative values were already rejected above, so this only catches exactly 0.
    if (c.primerNM <= 0) return "The primer concentration must be above 0 nM.";
    if (c.primerNM > 1e9) return "The primer concentration " + number(c.primerNM) + " nM is above 1 M.";
    // Primer3 is exempt. Otherwise, 200 nM primer with 400 nM template fails, while 399 nM passes.
    if (c.method != SaltMethod::Primer3 && c.templateNM >= 2 * c.primerNM)
        return "The template concentration " + number(c.templateNM) +
               " nM must be below twice the primer concentration (" + number(c.primerNM) + " nM).";
    // These methods need free Mg2+ after dNTP binding. The Taq profile (1.5 mM Mg2+, 0.8 mM dNTP)
    // passes, but 2 mM dNTP would fail. With no Mg2+ at all the test is skipped.
    const bool freeMg = c.method == SaltMethod::Owczarzy2008 || c.method == SaltMethod::Primer3;
    if (freeMg && c.mg > 0 && c.dntp > c.mg)
        return "The dNTP concentration " + number(c.dntp) + " mM is above the Mg2+ concentration " +
               number(c.mg) + " mM: the " + std::string(SaltMethodName(c.method)) +
               " method needs free Mg2+.";
    // Tris counts for half, except under Primer3, which ignores it. For example, 0 Na+, 50 K+ and
    // 20 Tris give 60 mM.
    const double monovalent = c.na + c.k + (c.method == SaltMethod::Primer3 ? 0 : c.tris / 2);
    if (monovalent <= 0 && c.mg <= 0)
        return "The salt concentrations are all zero: the " + std::string(SaltMethodName(c.method)) +
               " method needs Na+, K+, Tris or Mg2+.";
    // With no monovalent ions, and dNTP at or above Mg2+, nothing free is left under
    // SantaLucia1998, Owczarzy2004 and Primer3; Owczarzy2008 is let through. For example, 1 mM
    // Mg2+ with 1 mM dNTP and no Na+, K+ or Tris is rejected.
    if (monovalent <= 0 && c.mg <= c.dntp && c.method != SaltMethod::Owczarzy2008)
        return "No free ions: the Mg2+ concentration " + number(c.mg) + " mM is bound by " + number(c.dntp) +
               " mM dNTP and there is no Na+, K+ or Tris.";
    if (c.method == SaltMethod::Primer3 && c.formamide > 0 && c.formamideUnit == FormamideUnit::Percent)
        return "The primer3 method takes the formamide concentration in M, not in %.";
    // The empty text means the conditions are usable; RequireValidConditions tests for exactly
    // this.
    return {};
}

void RequireValidConditions(const ReactionConditions& conditions) {
    const std::string problem = ConditionsProblem(conditions);
    if (!problem.empty()) throw InputError(problem);
}

} // namespace kelvora
