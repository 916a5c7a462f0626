// Keyed texts of the target field and the virtual PCR.
#include "app/support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    // Each entry: key, English default (the exact text users see).
    {"TLimitAmpliconSize", "Limit amplicon size"},
};
} // namespace

std::span<const KeyedText> TargetTexts() { return kTexts; }

} // namespace kelvora::gui
