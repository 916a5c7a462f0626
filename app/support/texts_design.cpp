// Keyed texts of the pair design, enzyme catalogue and dCAPS windows.
#include "app/support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TRestrictionEnzymes", "Restriction enzymes"},
};
} // namespace

std::span<const KeyedText> DesignTexts() { return kTexts; }

} // namespace kelvora::gui
