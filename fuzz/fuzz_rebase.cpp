// REBASE-layout enzyme resources.
#include "design/restriction_enzymes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    // No exception is caught here, so any exception from the parse or the cut search ends the run
    // as a failure.
    const EnzymeCatalogue catalogue = ParseREBaseText(fuzz::asText(data, size));
    for (const auto& e : catalogue.REArray)
        REcutFirstAt(e.recognition_sequence, "ACGTACGTGAATTCGGATCCAAGCTT");
    return 0;
}
