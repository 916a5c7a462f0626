#include "tools/cli/cli_common.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "documents/target_records.h"

#include <algorithm>
#include <filesystem>

namespace kelvora::cli {

void printJson(std::ostream& out, const nlohmann::ordered_json& object) {
    out << object.dump() << '\n';
}

void addRecordOption(CLI::App* sub, std::string& record) {
    sub->add_option("--record", record,
                    "Record of a multi-record file: its name (up to the first blank) or its number (from 1); "
                    "default: the first record");
}

TargetFile loadTargetChoice(const std::string& path, const std::string& choice) {
    if (choice.empty()) {
        TargetRecordReader reader(path);
        TargetRecordInfo info;
        TargetFile target;
        // The record is at most as long as the file: reserving that much
        // (address space, not memory, until it is filled) spares the copies
        // of a growing text.
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec)
            target.sequence.reserve(
                static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxTargetRecordLength)));
        if (!reader.next(info, &target))
            throw InputError("The target file \"" + path + "\" holds no sequence.");
        return target;
    }
    // With a .fai index the record is reached without reading the ones before it.
    const auto records = ListTargetRecordsIndexed(path);
    const auto found = FindTargetRecord(records, choice);
    if (!found)
        throw InputError("The target file \"" + path + "\" has no record named or numbered \"" + choice +
                         "\" (it holds " + std::to_string(records.size()) +
                         (records.size() == 1 ? " record)." : " records)."));
    return LoadTargetRecord(path, *found);
}

void addRegionOption(CLI::App* sub, std::string& region) {
    sub->add_option("--region", region,
                    "Part of a record as the target: NAME:START-END, positions from 1, END included (as "
                    "samtools writes them); read through the file's .fai index when it has one")
        ->excludes("--record");
}

TargetFile loadTargetChoice(const std::string& path, const std::string& choice, const std::string& region) {
    if (region.empty()) return loadTargetChoice(path, choice);
    return LoadTargetRegion(path, region);
}

void requirePrimer(const std::string& seq, const std::string& what) {
    for (char c : seq)
        if (iupacIndex(c) < 0)
            throw InputError("The " + what + " \"" + seq + "\" holds the character '" + std::string(1, c) +
                             "', which is not a nucleotide code.");
}

} // namespace kelvora::cli
