// Keyed texts of the dialogs of the main window (preferences, import and export, find,
// colour codes, help, printing).
#include "app/support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TPreset", "Preset"},
};
} // namespace

std::span<const KeyedText> DialogTexts() { return kTexts; }

} // namespace kelvora::gui
