// What the information panel shows of one primer under reaction conditions:
// its Tm, its most stable hairpin and its most stable homodimer, each with a
// quality class (0 good, 1 borderline, 2 poor: the indexes of Appreciations).
#pragma once

#include "core/quality_parameters.h"
#include "core/scoring.h"
#include "core/thermo_fold.h"
#include "core/thermo_tm.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Free-energy bounds of the classes (kcal/mol at 37 degrees C): a structure
// below the first is borderline, below the second poor.
inline constexpr double kHairpinBorderlineDG = -3;
inline constexpr double kHairpinPoorDG = -6;
inline constexpr double kSelfDimerBorderlineDG = -6;
inline constexpr double kSelfDimerPoorDG = -9;

// 2 below poor, 1 below borderline, else 0.
int FreeEnergyClass(double dG, double borderline, double poor);

struct PrimerThermo {
    std::string problem; // why nothing could be computed (then every other field is empty)
    ThermoTmResult tm;   // of the whole sequence, as the tm command with conditions gives it
    int tmClass = 0;     // against the quality's Tm range, as the TM column is judged
    FoldResult hairpin;
    int hairpinClass = 0;
    FoldResult homodimer;
    int homodimerClass = 0;
};

// The same values as ThermoTm(sequence, ConditionsTm(conditions), limit),
// ThermoFolder(conditions, 37).hairpin(sequence) and .dimer(sequence,
// sequence). A sequence outside IUPAC, shorter than 2 bases or too degenerate
// gives the engine's sentence in problem.
PrimerThermo ComputePrimerThermo(std::string_view sequence, const ReactionConditions& conditions,
                                 const QualityParameters& quality);

// One couple of a dimer test: primers a <= b (0-based indexes; a == b for a
// primer with itself), the best 3'-end score of the couple (both orders:
// EndPrimerDimerMatch, or SelfDimerMatch for a primer with itself) and the
// dimer free energy (ThermoFolder::dimerDG, 0 when nothing pairs).
struct CoupleEnergy {
    int a = 0, b = 0;
    int score = 0;
    double dG = 0;
};

// Every couple of primers, the most stable first (then by score, highest
// first, then in primer order).
std::vector<CoupleEnergy> CoupleEnergies(const std::vector<NamedPrimer>& primers, const ScoringTables& tables,
                                         const QualityParameters& quality, const ThermoFolder& folder);

} // namespace kelvora
