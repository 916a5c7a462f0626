#include "tools/cli/commands.h"

#include "core/errors.h"
#include "design/dcaps.h"
#include "design/restriction_enzymes.h"
#include "documents/target_file.h"

#include <iostream>
#include <memory>

namespace kelvora::cli {

namespace {

// The catalogue of a command: the built-in one, or an enzyme list file. A list
// file the program does not support gives the built-in catalogue and its notice.
EnzymeCatalogue loadCatalogue(const std::string& enzymesFile) {
    EnzymeCatalogue cat = enzymesFile.empty() ? BuiltInCatalogue() : OpenREList(enzymesFile);
    if (!cat.warning.empty()) std::cerr << cat.warning << '\n';
    return cat;
}

void addEnzymesCommand(CLI::App& app, Registry& registry) {
    auto file = std::make_shared<std::string>();
    auto* sub = app.add_subcommand("enzymes", "The restriction enzyme catalogue");
    sub->add_option("--enzymes", *file, "Enzyme list file (.krl) instead of the built-in catalogue");
    registry.add(sub, [file](const Common& common, std::ostream& out) {
        const EnzymeCatalogue cat = loadCatalogue(*file);
        if (common.json) {
            nlohmann::json suppliers = nlohmann::json::object();
            for (const auto& [code, name] : cat.RestrictionEnzymesSuppliers) suppliers[code] = name;
            nlohmann::json enzymes = nlohmann::json::array();
            for (const auto& e : cat.REArray)
                enzymes.push_back({{"name", e.Name},
                                   {"isoschizomers", e.Isoschizomers},
                                   {"site", e.recognition_sequence},
                                   {"suppliers", e.supplierCodes()},
                                   {"in_stock", e.InStock},
                                   {"use_it", e.UseIt},
                                   {"dcaps_validated", e.dCAPSvalidated}});
            printJson(out, {{"suppliers", suppliers}, {"enzymes", enzymes}});
            return;
        }
        out << "Suppliers:\n";
        for (const auto& [code, name] : cat.RestrictionEnzymesSuppliers) out << code << '=' << name << '\n';
        out << "Use it!\tDescriptive name\tIsoschizomers\tRecognition site\tSuppliers\tIn stock\tdCAPS validated\n";
        auto yesNo = [](bool b) { return b ? "yes" : "no"; };
        for (const auto& e : cat.REArray)
            out << yesNo(e.UseIt) << '\t' << e.Name << '\t' << e.Isoschizomers << '\t' << e.recognition_sequence << '\t'
                << e.supplierCodes() << '\t' << yesNo(e.InStock) << '\t' << yesNo(e.dCAPSvalidated) << '\n';
    });
}

void addSiteCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string site, sequence;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("site", "0-based offset of the first occurrence of a site (0 when none)");
    sub->add_option("SITE", args->site, "Recognition site (IUPAC letters)")->required();
    sub->add_option("SEQUENCE", args->sequence, "Sequence searched")->required();
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        requirePrimer(args->site, "site");
        requirePrimer(args->sequence, "sequence");
        const int offset = REcutFirstAtChecked(args->site, args->sequence);
        if (common.json)
            printJson(out, {{"offset", offset}});
        else
            out << offset << '\n';
    });
}

void addDcapsCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string target, subst, enzymes;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("dcaps", "CAPS and dCAPS sites for the base marked in lower case in the target");
    sub->add_option("--target", args->target, "Target file; its first lower-case letter a..t is the marked base")
        ->required();
    sub->add_option("--subst", args->subst, "The mutant base")->required();
    sub->add_option("--enzymes", args->enzymes, "Enzyme list file (.krl) instead of the built-in catalogue");
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        const TargetFile target = LoadTarget(args->target);
        const EnzymeCatalogue cat = loadCatalogue(args->enzymes);
        const DcapsAnalysis res = dCAPSAnalyse(target.sequence, args->subst, cat, common.preset, common.quality);
        if (!common.json) {
            out << dCAPSExportText(res.rows, '\t');
            return;
        }
        nlohmann::json results = nlohmann::json::array();
        for (std::size_t i = 0; i < res.RSLT.size(); ++i) {
            const dCAPS_result& r = res.RSLT[i];
            const DcapsRow& row = res.rows[i];
            results.push_back({{"enzyme", r.EnzName},
                               {"site", r.EnzSite},
                               {"target_site", r.TargetSite},
                               {"type", row[3]},
                               {"version", r.WTversion ? "WT" : "MUT"},
                               {"strand", row[5]},
                               {"primer", row[6]},
                               {"next_up", row[7]},
                               {"next_down", row[8]},
                               {"score", r.Score},
                               {"position", r.position},
                               {"substitutions", r.deltaUnmatchingPos}});
        }
        printJson(out, {{"results", results}});
    });
}

} // namespace

void addDesignCommands(CLI::App& app, Registry& registry) {
    addEnzymesCommand(app, registry);
    addSiteCommand(app, registry);
    addDcapsCommand(app, registry);
}

} // namespace kelvora::cli
