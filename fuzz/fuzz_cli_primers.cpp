// Primer files given to kelvora-cli: tab-separated, FASTA or a primer list.
#include "core/errors.h"
#include "fuzz_support.h"
#include "tools/cli/primer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    try {
        cli::readPrimerFile(fuzz::scratchFile(data, size, ".txt"));
    } catch (const InputError&) {
    } catch (const FileError&) {
    }
    return 0;
}
