// DNA Strider files (.xdna).
#include "core/errors.h"
#include "documents/target_file.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    try {
        const TargetFile target = LoadStriderFile(fuzz::scratchFile(data, size, ".xdna"));
        // A sequence longer than the input size minus 112 bytes aborts, so such a result is
        // reported rather than passed over.
        if (target.sequence.size() + 112 > size) std::abort();
    } catch (const InputError&) {
    }
    return 0;
}
