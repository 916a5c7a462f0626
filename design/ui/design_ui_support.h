// What the design windows read from the application: the match preset and
// quality settings in force, and the selection of the target.
#pragma once

#include "core/quality_parameters.h"
#include "matching/match_preset.h"

#include <string>

namespace kelvora::gui {

struct AppContext;

struct DesignTools {
    MATCH_preset preset;
    QualityParameters quality;
};
// The chosen preset and the quality settings of the preferences (the standard
// ones without preferences).
DesignTools DesignToolsOf(const AppContext& context);

// Selection of the target (the target document's, which the target field and
// the map show): 0-based start and length; the caret and 0 without a
// selection; 0, 0 without a target document.
struct TargetSelectionRange {
    int start = 0, length = 0;
};
TargetSelectionRange TargetSelection(const AppContext& context);

// The name a design takes from its target, as the main window's name field
// shows it: "No title sequence" for a sequence without a name.
std::string DesignTargetName(const std::string& targetName);

} // namespace kelvora::gui
