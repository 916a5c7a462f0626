// Match parameters of the primer-to-target search, with the three standard presets.
#pragma once

#include "core/scoring.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct MATCH_preset {
    std::string Name;       // shown in menus; identifies the preset
    int SeedSize = 6;       // length of the exact seeds taken near the 3' end (3..18)
    int SeedSlide = 7;      // further one-base shifts of the seed towards the 5' end (1..15)
    int WeakCutOff = 50;    // minimal score of a match (1..100)
    int StrongCutOff = 80;  // a score above this is a strong match (1..100)
    std::string Comment;    // description shown in the preferences
    int PrimingLength = 16; // number of 3' positions scored in full (10..30)

    bool operator==(const MATCH_preset&) const = default;
};

// "Smart", "Classic" and "Fast and furious", in that order.
const std::vector<MATCH_preset>& StandardPresets();
// The standard preset of that name (compared without regard to case).
std::optional<MATCH_preset> StandardPreset(std::string_view name);

// The site scorer's tables for this preset: mismatch weights by distance from
// the 3' end built from its PrimingLength, which a priming length of 0 stands for.
inline ScoringTables PresetScoringTables(const MATCH_preset& preset) {
    return ScoringTables(preset.PrimingLength);
}

} // namespace kelvora
