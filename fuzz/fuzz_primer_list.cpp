// Kelvora primer lists (.kpl) as the desktop program opens them: quality kept
// when the stored parameters match, recomputed otherwise.
#include "core/quality_parameters.h"
#include "documents/primer_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    PrimerList list;
    const auto result = LoadPrimerList(fuzz::asText(data, size), "fuzz.kpl", QualityParameters{}, list);
    if (result.status == PrimerListLoadStatus::Loaded) {
        // What was read can be written again and read back.
        PrimerList again;
        LoadPrimerList(PrimerListText(list, list.PrimerListQualityParameter), "again.kpl", std::string(), {},
                       again);
    }
    return 0;
}
