// The preference file.
#include "documents/preferences.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    // Built once as a static and reused for every input, with folders under /nonexistent.
    static const PreferencesContext context{"/nonexistent/kelvora-fuzz", "/nonexistent/home",
                                            ScreenRect{0, 0, 1400, 900}};
    LoadPrefResult result;
    // Whatever the parse produced is then written back to text and passed to the quality and
    // preset readers.
    ParsePreferences(fuzz::asText(data, size), context, result);
    PreferencesText(result.prefs);
    QualityParametersOf(result.prefs);
    ChosenPreset(result.prefs);
    return 0;
}
