// Melting temperature of a primer under given reaction conditions (nearest
// neighbour, unified parameters of SantaLucia 1998, the salt correction the
// conditions name). The program's own TMmethodNN is separate and unchanged.
#pragma once

#include "core/conditions.h"

#include <string_view>

namespace kelvora {

// The conditions turned into the terms every sequence shares. Build it once
// (RequireValidConditions is called) and use it for any number of sequences,
// from any thread.
class ConditionsTm {
  public:
    explicit ConditionsTm(const ReactionConditions& conditions);

    // Tm in degrees C of a sequence of plain bases (A, C, G, T, any case), at
    // least 2 long; not rounded. Other characters must have been refused or
    // resolved by the caller (ThermoTm does both).
    double plainTm(std::string_view sequence) const;

    const ReactionConditions& conditions() const { return c_; }

  private:
    ReactionConditions c_;
    double strandTerm_ = 0; // R ln(k), k the effective strand concentration (M)
    double lnSalt_ = 0;     // ln of the monovalent equivalent (M) of the entropy/1/Tm terms
    double lnMg_ = 0;       // ln of free Mg2+ (M), Owczarzy 2008
    int mgRegime_ = 0;      // Owczarzy 2008: 0 monovalent form, 1 adjusted Mg form, 2 Mg form
    double a_ = 0, d_ = 0, g_ = 0;
};

// Tm of a primer that may be degenerate: every plain-base variant is
// computed; mean, lowest and highest are given (all three equal for a plain
// primer).
struct ThermoTmResult {
    double tm = 0; // mean over the variants
    double min = 0;
    double max = 0;
    long variants = 1;
};

// Throws InputError naming the character when the sequence holds one outside
// the IUPAC codes, when it is shorter than 2 bases, or when it has more
// variants than degAnalysisLimit.
ThermoTmResult ThermoTm(std::string_view sequence, const ConditionsTm& model, long degAnalysisLimit = 256);

// Throws InputError naming the first character outside the IUPAC codes (what
// names the sequence in the sentence, e.g. "primer").
void RequireIupacSequence(std::string_view sequence, std::string_view what = "sequence");

} // namespace kelvora
