// The list search of many primers in one pass over the target.
//
// Searching primer after primer looks every seed up across the whole target,
// so the candidate sites are visited in scattered order, one primer at a time.
// Here the target is read once from start to end: each window of SeedSize
// bases is looked up among the seeds of all primers, and the candidate starts
// it gives are graded while the target around them is still in cache. A fast
// walk of the priming region (the scorer's own first steps) rejects most
// candidates before the full scorer runs.
//
// The result is the one of TargetMatcher::ListSearch for each primer: the same
// candidate starts are graded (each once per primer and direction), and the
// accepted sites are put back into the list search's order (seed by seed,
// variant by variant, then by position).
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "matching/match_preset.h"
#include "matching/primer_match.h"

#include <span>
#include <string_view>
#include <vector>

namespace kelvora {

// For each row, the elements its list search appends (without brothers), in
// the list search's order. Rows over the degeneracy limit get none. threads
// splits the target between worker threads (same result for any number).
// On cancellation the rows hold what was found so far and cancelled is set.
// Throws InputError for a primer holding a character outside the nucleotide
// code table. The scan's progress goes from progressFrom to progressTo.
std::vector<std::vector<PrimerMatchQueueElement>>
SearchPrimersInOnePass(std::string_view upper, std::span<const CheckedPrimer> rows,
                       const MATCH_preset& preset, const QualityParameters& quality, RunControl& control,
                       int threads, bool& cancelled, int progressFrom = 0, int progressTo = 99);

} // namespace kelvora
