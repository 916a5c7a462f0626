#include "design/ui/design_ui_support.h"

#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/sequence_view.h"

#include <QMainWindow>

namespace kelvora::gui {

DesignTools DesignToolsOf(const AppContext& context) {
    DesignTools t;
    if (context.preferences) {
        t.preset = ChosenPreset(*context.preferences);
        t.quality = QualityParametersOf(*context.preferences);
    } else {
        t.preset = StandardPresets().front();
    }
    return t;
}

TargetSelectionRange TargetSelection(const AppContext& context) {
    if (!context.mainWindow) return {};
    const auto* field = context.mainWindow->findChild<SequenceView*>(QStringLiteral("TargetField"));
    if (!field) return {};
    return {static_cast<int>(field->selectionStart()), static_cast<int>(field->selectionLength())};
}

std::string DesignTargetName(const std::string& targetName) {
    return targetName.empty() ? toStd(Tx("TPasDeNom")) : targetName;
}

} // namespace kelvora::gui
