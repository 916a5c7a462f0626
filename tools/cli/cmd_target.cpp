/*
 * Registers the target subcommand, which either lists the records of a sequence file or loads one
 * record, optionally a region of it, and prints it as text or JSON. The options are bound to
 * fields of a shared Args object that the registered callback also holds, so CLI11 parsing fills
 * those fields before the callback reads them. --records excludes both --record and --region, so
 * the listing path and the loading path never mix.
 */
#include "tools/cli/commands.h"

#include "documents/target_file.h"
#include "documents/target_records.h"

#include <memory>

namespace kelvora::cli {

void addTargetCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string file, record, region;
        bool records = false;
    };
    // Held by shared_ptr because both the option bindings and the callback captured below refer to
    // these fields after this function has returned.
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("target", "A target sequence file loaded and cleaned as the GUI loads it");
    sub->add_option("FILE", args->file, "GenBank, EMBL, GCG, FASTA, rough text or DNA Strider file")
        ->required();
    auto* records =
        sub->add_flag("--records", args->records,
                      "List the records of the file (number, name, length, format) instead of reading one");
    addRecordOption(sub, args->record);
    records->excludes("--record");
    addRegionOption(sub, args->region);
    records->excludes("--region");
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        if (args->records) {
            const TargetInput input(args->file);
            const auto list = input.run([&] { return ListTargetRecords(input.path()); });
            if (common.json) {
                // Written record by record: a file may hold many thousands.
                out << "{\"records\":[";
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const auto& r = list[i];
                    // A comma goes before each entry except the first, so three records give
                    // [a,b,c] with no trailing comma.
                    out << (i ? "," : "")
                        << nlohmann::ordered_json{{"number", r.number},
                                                  {"name", r.name},
                                                  {"length", r.length},
                                                  {"format", std::string(TargetFormatName(r.format))}}
                               .dump();
                }
                out << "]}\n";
                return;
            }
            // One record prints "1 record", and any other count, zero included, prints "N
            // records"; the header row follows only when at least one record exists.
            out << list.size() << (list.size() == 1 ? " record" : " records") << '\n';
            if (!list.empty()) out << "number\tname\tlength\tformat\n";
            for (const auto& r : list)
                out << r.number << '\t' << r.name << '\t' << r.length << '\t' << TargetFormatName(r.format)
                    << '\n';
            return;
        }
        const TargetFile target = loadTargetChoice(args->file, args->record, args->region);
        // Only the name goes through the JSON encoder to be escaped; the format name is placed
        // between the quotes as it is.
        if (common.json) {
            // The sequence (nucleotide code letters only) is written as it stands,
            // without a copy inside a JSON document.
            out << "{\"name\":" << nlohmann::json(target.name).dump() << ",\"format\":\""
                << TargetFormatName(target.format) << "\",\"length\":" << target.sequence.size()
                << ",\"sequence\":\"";
            out.write(target.sequence.data(), static_cast<std::streamsize>(target.sequence.size()));
            out << "\"}\n";
            return;
        }
        // Text output gives the import message, then the name and the length, and then the whole
        // sequence on one line.
        out << TargetImportMessage(target) << '\n'
            << "Name: " << target.name << '\n'
            << "Length: " << target.sequence.size() << '\n'
            << target.sequence << '\n';
    });
}

} // namespace kelvora::cli
