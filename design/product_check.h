// Specificity of designed pairs: how many amplicons each pair gives on the
// whole target, by the virtual PCR of just its two primers (the preset in
// force, no cap on the matches, amplicons up to the given size limit).
// 1 means the pair is specific.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "design/pair_design.h"
#include "matching/match_preset.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Product count of every pair, in pair order. upper is the upper-cased whole
// target; limit the amplicon size limit (the design's largest amplicon). One
// seed index serves every pair, and each distinct primer is searched once.
// A cancelled check returns the counts found so far and -1 for the others.
// threads: primers searched side by side (the same counts for any number).
std::vector<int> CountPairProducts(std::string_view upper, const std::vector<DesignPair>& pairs, int limit,
                                   const MATCH_preset& preset, const QualityParameters& quality,
                                   RunControl* control = nullptr, int threads = 1);

// The product counts of every pair on a genome of records (each record a
// target of its own, as CountPairProducts counts it), summed; a sum past the
// largest int stays there. readRecord(r, upper) puts record r, upper-cased,
// into upper. A cancelled check returns -1 for every pair (the records not
// read would make any sum too small).
std::vector<int> CountPairProductsOnRecords(std::size_t records,
                                            const std::function<void(std::size_t, std::string&)>& readRecord,
                                            const std::vector<DesignPair>& pairs, int limit,
                                            const MATCH_preset& preset, const QualityParameters& quality,
                                            RunControl* control = nullptr, int threads = 1);

// The same count for one pair through the virtual PCR run itself
// (RunPCR_Thread of the two primers, then CreateAmplicons); the reference the
// shared-index count must equal.
int CountProductsByVirtualPcr(std::string_view upper, std::string_view forward, std::string_view reverse,
                              int limit, const MATCH_preset& preset, const QualityParameters& quality);

} // namespace kelvora
