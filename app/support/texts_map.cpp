// Keyed texts of the sequence map.
#include "app/support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TAmplicons", "Amplicons"},
};
} // namespace

std::span<const KeyedText> MapTexts() { return kTexts; }

} // namespace kelvora::gui
