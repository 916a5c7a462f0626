// Keyed texts of the shell, the primer list window and the preferences.
#include "app/support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    {"BOK", "OK"},
    {"BCancel", "Cancel"},
    {"TYes", "Yes"},
    {"TNo", "Non"},
    {"TContinue", "Continue"},
    {"TForceUnlock", "Force unlock"},
    {"TCancelActionMessage", "The previous task has been canceled. It's possible that you have partial or weird results."},
    {"TUserHasCancel", "cancelled by the user"},
    {"TPLeaseWait", "Please wait until the previous task ends"},
    {"TExceptionOccurs", "An unexpected problem has just occured! Kelvora has to close itself. Please tell the developer what you were doing when it happened."},
};
} // namespace

std::span<const KeyedText> MainTexts() { return kTexts; }

} // namespace kelvora::gui
