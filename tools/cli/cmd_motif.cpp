/*
 * Registers the motif subcommand. It checks that FILE is a regular file, hands the file and the
 * motif to MotifSearch, and prints every match as a start and cut pair. The pairs come out either
 * as a JSON array of two-number arrays or as one "start;cut" line each.
 */
#include "tools/cli/commands.h"
#include "tools/motifsearch/lib/motif_search.h"

#include "core/errors.h"

#include <filesystem>
#include <memory>

namespace kelvora::cli {

void addMotifCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string file, motif;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("motif", "Positions of a degenerate motif in a sequence file");
    sub->add_option("FILE", args->file, "Sequence file (read as it is)")->required();
    sub->add_option("MOTIF", args->motif, "Motif, with an optional ^ at the cut position")->required();
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        std::error_code ec;
        // The error_code overload keeps is_regular_file from throwing, so a missing path, a folder
        // or a status error all end in the same FileError.
        if (!std::filesystem::is_regular_file(args->file, ec))
            throw FileError("Cannot read the file \"" + args->file + "\".");
        const MotifSearch search(args->file, args->motif);
        const auto matches = search.MatchPositions();
        if (common.json) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& [start, cut] : matches)
                list.push_back({start, cut});
            printJson(out, {{"matches", list}});
        } else {
            for (const auto& [start, cut] : matches)
                out << start << ';' << cut << '\n';
        }
    });
}

} // namespace kelvora::cli
