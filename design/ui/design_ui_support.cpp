/*
 * Small helpers that read the shared context for the design windows, each with a fallback when
 * that part of the context is absent.
 */
#include "design/ui/design_ui_support.h"

#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

namespace kelvora::gui {

DesignTools DesignToolsOf(const AppContext& context) {
    DesignTools t;
    if (context.preferences) {
        t.preset = ChosenPreset(*context.preferences);
        t.quality = QualityParametersOf(*context.preferences);
    } else {
        // Without preferences, the quality keeps DesignTools' defaults.
        t.preset = StandardPresets().front();
    }
    return t;
}

TargetSelectionRange TargetSelection(const AppContext& context) {
    if (!context.target) return {};
    const map::Selection s = context.target->selection();
    // No target document gives an empty range; the selection's start and length are narrowed to
    // int.
    return {static_cast<int>(s.start), static_cast<int>(s.length)};
}

std::string DesignTargetName(const std::string& targetName) {
    // An empty name is replaced by the keyed no-name text.
    return targetName.empty() ? toStd(Tx("TPasDeNom")) : targetName;
}

} // namespace kelvora::gui
