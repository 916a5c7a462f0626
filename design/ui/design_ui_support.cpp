#include "design/ui/design_ui_support.h"

#include "app/support/app_context.h"
#include "documents/preferences.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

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
    QTextCursor cursor;
    if (auto* plain = context.mainWindow->findChild<QPlainTextEdit*>(QStringLiteral("TargetField")))
        cursor = plain->textCursor();
    else if (auto* rich = context.mainWindow->findChild<QTextEdit*>(QStringLiteral("TargetField")))
        cursor = rich->textCursor();
    else
        return {};
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

} // namespace kelvora::gui
