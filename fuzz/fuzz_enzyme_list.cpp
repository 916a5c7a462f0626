// Enzyme list files (.krl).
#include "core/errors.h"
#include "design/restriction_enzymes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    EnzymeCatalogue catalogue;
    try {
        // Only a list the reader accepts has its recognition sequences tried against a fixed
        // sequence; an InputError counts as an ordinary rejection.
        if (ReadREListText(fuzz::asText(data, size), catalogue)) {
            for (const auto& e : catalogue.REArray)
                REcutFirstAt(e.recognition_sequence, "ACGTACGTGAATTCGGATCCAAGCTT");
        }
    } catch (const InputError&) {
    }
    return 0;
}
