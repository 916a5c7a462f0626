/*
 * Gathers what one primer needs for display: Tm, most stable hairpin and homodimer, each with a
 * quality class, plus the ranked dimer couples of a primer set. ComputePrimerThermo runs the Tm
 * model and a 37-degree folder inside one try block. An InputError from any step therefore yields
 * a result that holds only the message. The free-energy classes are set after that block, and only
 * for structures that were found. CoupleEnergies scores each unordered couple, self-pairs
 * included, and orders them by free energy, then by score.
 */
#include "core/thermo_primer.h"

#include "core/errors.h"
#include "core/quality.h"

#include <algorithm>

namespace kelvora {

int FreeEnergyClass(double dG, double borderline, double poor) {
    // Poor is tested first because its bound lies below the borderline one. With bounds -3 and -6,
    // a dG of -7 gives 2, -4 gives 1 and -2 gives 0.
    if (dG < poor) return 2;
    if (dG < borderline) return 1;
    return 0;
}

PrimerThermo ComputePrimerThermo(std::string_view sequence, const ReactionConditions& conditions,
                                 const QualityParameters& quality) {
    PrimerThermo out;
    try {
        const ConditionsTm model(conditions);
        out.tm = ThermoTm(sequence, model, quality.DegAnalysisLimit);
        out.tmClass = DeviationClass(QualityDeviation(out.tm.tm, quality.TMmin, quality.TMmax));
        const ThermoFolder folder(conditions, 37);
        out.hairpin = folder.hairpin(sequence);
        out.homodimer = folder.dimer(sequence, sequence);
    } catch (const InputError& e) {
        // A fresh result is returned rather than out, so a partly filled Tm or hairpin never
        // reaches the caller next to the message.
        PrimerThermo refused;
        refused.problem = e.what();
        return refused;
    }
    if (out.hairpin.found)
        out.hairpinClass = FreeEnergyClass(out.hairpin.dG, kHairpinBorderlineDG, kHairpinPoorDG);
    if (out.homodimer.found)
        out.homodimerClass = FreeEnergyClass(out.homodimer.dG, kSelfDimerBorderlineDG, kSelfDimerPoorDG);
    return out;
}

std::vector<CoupleEnergy> CoupleEnergies(const std::vector<NamedPrimer>& primers, const ScoringTables& tables,
                                         const QualityParameters& quality, const ThermoFolder& folder) {
    std::vector<CoupleEnergy> out;
    const int n = static_cast<int>(primers.size());
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b) {
            const NamedPrimer& p = primers[static_cast<std::size_t>(a)];
            const NamedPrimer& q = primers[static_cast<std::size_t>(b)];
            CoupleEnergy c{a, b, 0, 0};
            if (a == b)
                c.score = SelfDimerMatch(p.sequence, p.name, tables, quality).score;
            else
                c.score = std::max(
                    EndPrimerDimerMatch(p.sequence, q.sequence, p.name, q.name, tables, quality).score,
                    EndPrimerDimerMatch(q.sequence, p.sequence, q.name, p.name, tables, quality).score);
            // The free energy is computed for self-pairs too (p and q are then the same primer).
            c.dG = folder.dimerDG(p.sequence, q.sequence);
            out.push_back(c);
        }
    // stable_sort keeps the generation order (a, then b) among couples with equal dG and score.
    std::stable_sort(out.begin(), out.end(), [](const CoupleEnergy& x, const CoupleEnergy& y) {
        if (x.dG != y.dG) return x.dG < y.dG;
        return x.score > y.score;
    });
    return out;
}

} // namespace kelvora
