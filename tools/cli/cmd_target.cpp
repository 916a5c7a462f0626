#include "tools/cli/commands.h"

#include "documents/target_file.h"

#include <memory>

namespace kelvora::cli {

void addTargetCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string file;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("target", "A target sequence file loaded and cleaned as the GUI loads it");
    sub->add_option("FILE", args->file, "GenBank, EMBL, GCG, FASTA, rough text or DNA Strider file")->required();
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        const TargetFile target = LoadTarget(args->file);
        if (common.json) {
            printJson(out, {{"name", target.name},
                            {"format", std::string(TargetFormatName(target.format))},
                            {"length", target.sequence.size()},
                            {"sequence", target.sequence}});
            return;
        }
        out << TargetImportMessage(target) << '\n'
            << "Name: " << target.name << '\n'
            << "Length: " << target.sequence.size() << '\n'
            << target.sequence << '\n';
    });
}

} // namespace kelvora::cli
