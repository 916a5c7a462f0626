// What the design windows read from the application: the match preset and
// quality settings in force, and the selection of the main window's target
// field.
#pragma once

#include "core/quality_parameters.h"
#include "matching/match_preset.h"

namespace kelvora::gui {

struct AppContext;

struct DesignTools {
    MATCH_preset preset;
    QualityParameters quality;
};
// The chosen preset and the quality settings of the preferences (the standard
// ones without preferences).
DesignTools DesignToolsOf(const AppContext& context);

// Selection of the target field ("TargetField" of the main window): 0-based
// start and length; 0, 0 when there is none.
struct TargetSelectionRange {
    int start = 0, length = 0;
};
TargetSelectionRange TargetSelection(const AppContext& context);

} // namespace kelvora::gui
