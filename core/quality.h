// Quality evaluation of a primer: Tm, GC content, 3'-end stability, sequence
// complexity and self end-dimer, each with a value and a class, and a global
// note 0..100.
#pragma once

#include "core/quality_parameters.h"

#include <string>
#include <string_view>

namespace kelvora {

// Deviation of a value from the good range [lo, hi]: 0 inside, otherwise the
// distance to the nearer bound in half-widths ((hi - lo) / 2, single
// precision). Equal bounds: 0 at the bound, 4 elsewhere (class 2, and enough
// to take the whole note).
double QualityDeviation(double value, int lo, int hi);
// 0 for a deviation of exactly 0, 1 up to 1, 2 above.
int DeviationClass(double deviation);

// Distinct triplets (case-insensitive) x 100 / (N - 2), fraction dropped; 0 for
// fewer than 3 characters.
int SequenceComplexity(std::string_view sequence);

// The part of a primer on which Tm and GC are judged: from its first change of
// letter case to the 3' end when that segment has at least 14 characters,
// otherwise the whole primer.
std::string_view AnalysedPart(std::string_view primer);

// The full quality report of a primer (tagged text, elements TM, GC,
// EndStability, Complexity, SelfEndDimer, GlobalNote; or the "ND" report with
// GlobalNote "deg" / "?" for a degenerate analysed part). tmText receives the
// rounded Tm of the analysed part, followed by "(" + the rounded Tm of the
// whole primer + ")" when the analysed part is shorter; it is left untouched
// for a degenerate primer. Never throws for odd characters: a sequence that
// is not a set of variants is evaluated as written.
std::string NewPrimerQuality(std::string_view sequence, std::string& tmText,
                             const QualityParameters& quality);

// The global note of a whole sequence with a Tm the caller already computed,
// or 0 as soon as the running note falls below minNote (the last, self
// end-dimer deduction is not compared again). Allocation-free.
int PassPrimerQuality(std::string_view sequence, float tm, int minNote, const QualityParameters& quality);

// "GCmin/GCmax/TMmin/TMmax", e.g. "40/60/50/68".
std::string QualityparametersAsString(const QualityParameters& quality);

} // namespace kelvora
