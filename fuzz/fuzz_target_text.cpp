// Text target files: GenBank, EMBL, GCG, FASTA and rough text, after the
// decoding of byte order marks.
#include "core/file_io.h"
#include "documents/target_file.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    const TargetFile target = ParseTargetText(DecodeText(fuzz::asText(data, size)), "fuzz.txt");
    if (target.sequence.find_first_not_of("acgtmrwsykvhdbnACGTMRWSYKVHDBN") != std::string::npos)
        std::abort();
    return 0;
}
