// The records of a target file (multi-record FASTA, GenBank, EMBL; the single
// record of other formats): listed, then each one read.
#include "core/errors.h"
#include "documents/target_records.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    const std::string& path = fuzz::scratchFile(data, size, ".txt");
    try {
        for (const auto& record : ListTargetRecords(path)) {
            const TargetFile target = LoadTargetRecord(path, record);
            if (target.sequence.size() != record.length) std::abort(); // the listed length is the read one
        }
    } catch (const InputError&) {
    } catch (const FileError&) {
    }
    return 0;
}
