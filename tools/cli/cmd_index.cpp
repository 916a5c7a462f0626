// index: the persistent genome index that `pcr --index` and
// `design --check-products --index` read.
#include "tools/cli/commands.h"

#include "documents/genome_index.h"

#include <memory>

namespace kelvora::cli {

// Registers the index subcommand. Both GENOME and --out are required, so the handler runs only
// after both paths are filled.
void addIndexCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string genome, out;
    };
    // The parsed values live behind a shared_ptr because the lambda given to registry.add captures
    // it and reads them later, after this function has returned.
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand(
        "index", "Index a genome (every record of a target file) once, for pcr --index and design --index");
    sub->add_option("GENOME", args->genome, "Genome file: FASTA or any target format, one or more records")
        ->required();
    sub->add_option("--out", args->out, "The index file to write (GENOME.kix, say)")->required();
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        // BuildGenomeIndex writes the index file and returns the counts that both answer forms
        // report.
        const GenomeIndexSummary s = BuildGenomeIndex(args->genome, args->out);
        if (common.json) {
            printJson(out, {{"records", s.records},
                            {"bases", s.bases},
                            {"other_letter_runs", s.otherLetterRuns},
                            {"lower_case_runs", s.lowerCaseRuns},
                            {"bytes", s.fileBytes}});
            return;
        }
        // The noun follows the count: 1 gives "record", while 0 or 3 give "records".
        out << "Indexed " << s.records << (s.records == 1 ? " record, " : " records, ") << s.bases
            << " bases, into \"" << args->out << "\" (" << s.fileBytes << " bytes).\n";
    });
}

} // namespace kelvora::cli
