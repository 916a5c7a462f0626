#include "app/main_window/target_panel.h"

namespace kelvora::gui {

TargetPanel::TargetPanel(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("TargetPanel"));
}

} // namespace kelvora::gui
