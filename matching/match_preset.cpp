/*
 * Holds the three standard match presets and looks one up by name. The preset list is built once,
 * on the first call, and every later call returns the same vector.
 */
#include "matching/match_preset.h"
#include "core/text.h"

#include <algorithm>

namespace kelvora {

// Function-local static, so each caller shares one vector and its references stay valid for the
// whole run.
const std::vector<MATCH_preset>& StandardPresets() {
    static const std::vector<MATCH_preset> presets = {
        {"Smart", 6, 7, 50, 80,
         "A preset with high sensitivity allowing dCAPS analysis and optimal 'primer recycling'.\n"
         "Can be slow with very long template (>100kb) or with a huge number of primers to be tested.\n"
         "Adjust parameters to fit your needs.",
         16},
        {"Classic", 6, 1, 50, 90,
         "The classic and fast way for searching for primers that match perfectly at the 3' end and that "
         "should work on any PCR reaction",
         18},
        {"Fast and furious", 9, 1, 80, 95,
         "A very fast algorithm to search for nearly perfecting matching primers. Very useful for searching "
         "into long genomic templates and/or huge primer library.",
         20},
    };
    return presets;
}

// Walks the presets in list order and returns a copy of the first name match, or nullopt when none
// matches.
std::optional<MATCH_preset> StandardPreset(std::string_view name) {
    for (const auto& p : StandardPresets())
        if (equalsNoCase(p.Name, name)) return p;
    return std::nullopt;
}

} // namespace kelvora
