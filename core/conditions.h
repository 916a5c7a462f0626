// Reaction conditions under which a melting temperature or a free energy is
// computed: salts, strand concentrations, co-solvents and the salt-correction
// method, with the named profiles the program ships.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// How the ions enter the computation.
//   SantaLucia1998: entropy term 0.368 (N-1) ln[Na_eq] (SantaLucia 1998), with
//                   Na_eq = Na + K + Tris/2 + 120 sqrt(Mg - dNTP) (von Ahsen
//                   2001; the Mg term only when dNTP < Mg).
//   Owczarzy2004:   1/Tm term in ln[Na_eq] and the GC fraction (Owczarzy 2004).
//   Owczarzy2008:   1/Tm term in free Mg2+ and monovalent ions (Owczarzy 2008),
//                   free Mg2+ after dNTP binding (Ka 3e4 /M).
//   Primer3:        SantaLucia 1998 entropy term with K_eq = Na + K +
//                   120 sqrt(Mg - dNTP) (Tris not counted; dNTP above Mg counts
//                   as equal to it) and the strand term R ln(C/4).
enum class SaltMethod { SantaLucia1998, Owczarzy2004, Owczarzy2008, Primer3 };

enum class FormamideUnit { Percent, Molar };

struct ReactionConditions {
    std::string name;      // profile name; empty for values given one by one
    double na = 50;        // mM
    double k = 0;          // mM
    double tris = 0;       // mM
    double mg = 0;         // mM
    double dntp = 0;       // mM, all four together
    double primerNM = 75;  // nM
    double templateNM = 0; // nM
    double dmso = 0;       // % (v/v)
    double formamide = 0;  // in formamideUnit
    FormamideUnit formamideUnit = FormamideUnit::Percent;
    SaltMethod method = SaltMethod::SantaLucia1998;

    bool operator==(const ReactionConditions&) const = default;
};

// "santalucia1998", "owczarzy2004", "owczarzy2008", "primer3".
std::string_view SaltMethodName(SaltMethod method);
std::optional<SaltMethod> ParseSaltMethod(std::string_view name);
// "%" or "M".
std::string_view FormamideUnitName(FormamideUnit unit);

// The profiles the program ships, the first being the program's standard
// conditions (those of TMmethodNN: 50 mM Na+, 75 nM primer).
const std::vector<ReactionConditions>& BuiltInConditionProfiles();
// The profile of that name among profiles (exact name), or nullptr.
const ReactionConditions* FindConditionProfile(const std::vector<ReactionConditions>& profiles,
                                               std::string_view name);

// The first fault of the values as one sentence naming the value, or an
// empty text when they can be used.
std::string ConditionsProblem(const ReactionConditions& conditions);
// Throws InputError with ConditionsProblem's sentence when there is one.
void RequireValidConditions(const ReactionConditions& conditions);

} // namespace kelvora
