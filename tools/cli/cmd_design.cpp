/*
 * Registers four subcommands (enzymes, site, dcaps and design) on a CLI11 app and hands each
 * handler to the Registry. Each add function keeps its parsed options in shared_ptr-held state.
 * CLI11 writes that state at parse time, and the handler lambda, which captures the pointer, reads
 * it later when the registry calls it with the Common options and an output stream. Every handler
 * prints ordered JSON through printJson when common.json is set, and tab-separated text otherwise.
 * The design handler checks its parameters against each other and against the target length, runs
 * the pair search, and can then count virtual PCR products on the target or on every record of a
 * genome index.
 */
#include "tools/cli/commands.h"

#include "documents/genome_index.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/text.h"
#include "design/dcaps.h"
#include "design/dcaps_bands.h"
#include "design/design_fields.h"
#include "design/pair_design.h"
#include "design/product_check.h"
#include "design/restriction_enzymes.h"
#include "documents/target_file.h"
#include "matching/target.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <optional>

namespace kelvora::cli {

namespace {

// The catalogue of a command: the built-in one, or an enzyme list file. Unlike
// the desktop program, which falls back on the built-in catalogue, a script
// that names a list it cannot have gets an error.
EnzymeCatalogue loadCatalogue(const std::string& enzymesFile) {
    // An empty path selects the built-in catalogue, so no file is read at all.
    if (enzymesFile.empty()) return BuiltInCatalogue();
    EnzymeCatalogue cat;
    // A false return from ReadREListText becomes an InputError naming the file; errors raised by
    // readTextFile itself propagate unchanged.
    if (!ReadREListText(readTextFile(enzymesFile), cat))
        throw InputError("The file \"" + enzymesFile +
                         "\" is not a restriction enzyme list (.krl) that this version of Kelvora can read.");
    return cat;
}

void addEnzymesCommand(CLI::App& app, Registry& registry) {
    // Held in a shared_ptr because CLI11 keeps a reference to *file for parsing, and the handler
    // copies the pointer, so the string must outlive this function.
    auto file = std::make_shared<std::string>();
    auto* sub = app.add_subcommand("enzymes", "The restriction enzyme catalogue");
    sub->add_option("--enzymes", *file, "Enzyme list file (.krl) instead of the built-in catalogue");
    registry.add(sub, [file](const Common& common, std::ostream& out) {
        const EnzymeCatalogue cat = loadCatalogue(*file);
        if (common.json) {
            nlohmann::ordered_json suppliers = nlohmann::ordered_json::object();
            // Suppliers become one JSON object keyed by supplier code; a duplicate code keeps the
            // last name assigned.
            for (const auto& [code, name] : cat.RestrictionEnzymesSuppliers)
                suppliers[code] = name;
            nlohmann::ordered_json enzymes = nlohmann::ordered_json::array();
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
        for (const auto& [code, name] : cat.RestrictionEnzymesSuppliers)
            out << code << '=' << name << '\n';
        out << "Use it!\tDescriptive name\tIsoschizomers\tRecognition site\tSuppliers\tIn stock\tdCAOS "
               "validated\n";
        // Turns each flag into the literal "yes" or "no" for the text columns.
        auto yesNo = [](bool b) { return b ? "yes" : "no"; };
        for (const auto& e : cat.REArray)
            out << yesNo(e.UseIt) << '\t' << e.Name << '\t' << e.Isoschizomers << '\t'
                << e.recognition_sequence << '\t' << e.supplierCodes() << '\t' << yesNo(e.InStock) << '\t'
                << yesNo(e.dCAPSvalidated) << '\n';
    });
}

void addSiteCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string site, sequence;
    };
    auto args = std::make_shared<Args>();
    // State lives in a shared_ptr for the same reason as in the enzymes command: CLI11 binds to
    // the fields and the handler reads them after parsing.
    auto* sub = app.add_subcommand("site", "0-based offset of the first occurrence of a site (0 when none)");
    sub->add_option("SITE", args->site, "Recognition site (IUPAC letters)")->required();
    sub->add_option("SEQUENCE", args->sequence, "Sequence searched")->required();
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        // Both arguments are checked before searching, and each check is labelled, so an error
        // says whether the site or the sequence was rejected.
        requirePrimer(args->site, "site");
        requirePrimer(args->sequence, "sequence");
        // The offset comes straight from REcutFirstAtChecked and is printed as a bare number or as
        // {"offset": n}.
        const int offset = REcutFirstAtChecked(args->site, args->sequence);
        if (common.json)
            printJson(out, {{"offset", offset}});
        else
            out << offset << '\n';
    });
}

void addDcapsCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string target, subst, enzymes, record, region;
        bool bands = false;
    };
    auto args = std::make_shared<Args>();
    auto* sub =
        app.add_subcommand("dcaps", "CAPS and dCAPS sites for the base marked in lower case in the target");
    sub->add_option("--target", args->target,
                    "Target file; its first lower-case letter a..t is the marked base")
        ->required();
    sub->add_option("--subst", args->subst, "The mutant base")->required();
    sub->add_option("--enzymes", args->enzymes, "Enzyme list file (.krl) instead of the built-in catalogue");
    sub->add_flag("--bands", args->bands,
                  "Also design the partner primer (product 100-300 bases) and give the fragment sizes after "
                  "digestion for WT, MUT and heterozygous samples");
    addRecordOption(sub, args->record);
    addRegionOption(sub, args->region);
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        // The record and region options choose which part of the target file becomes
        // target.sequence.
        const TargetFile target = loadTargetChoice(args->target, args->record, args->region);
        const EnzymeCatalogue cat = loadCatalogue(args->enzymes);
        const std::string warning = dCAPSMarkWarning(target.sequence);
        // The mark warning goes to stderr, leaving stdout for results only, so the run continues
        // and piped output stays parseable.
        if (!warning.empty()) std::cerr << warning << '\n';
        const DcapsAnalysis res =
            dCAPSAnalyse(target.sequence, args->subst, cat, common.preset, common.quality);
        std::vector<GenotypeBands> bands;
        // bands is filled in the same order as res.RSLT, so bands[i] belongs to RSLT[i] and to
        // rows[i]; without --bands it stays empty and is never indexed.
        if (args->bands) {
            BandOptions options;
            for (std::size_t i = 0; i < res.RSLT.size(); ++i)
                bands.push_back(dCAPSGenotypeBands(res, i, target.sequence, args->subst.at(0),
                                                   RecognitionOf(cat, res.RSLT[i].EnzName), options,
                                                   common.preset, common.quality));
        }
        // Joins fragment sizes with commas, e.g. {180, 95} gives "180,95" and an empty list gives
        // an empty field.
        auto sizes = [](const std::vector<int>& v) {
            std::string t;
            for (int s : v)
                t += (t.empty() ? "" : ",") + std::to_string(s);
            return t;
        };
        if (!common.json) {
            if (!args->bands) {
                out << dCAPSExportText(res.rows, '\t');
                return;
            }
            // The exported table is split on '\n' so extra columns can be appended to each line;
            // text after the final newline is not printed by this loop.
            const std::string text = dCAPSExportText(res.rows, '\t');
            std::size_t line = 0, from = 0;
            for (std::size_t to = text.find('\n'); to != std::string::npos;
                 from = to + 1, to = text.find('\n', from), ++line) {
                out << text.substr(from, to - from);
                if (line == 0)
                    out << "\tPartner\tWT\tMUT\tHET";
                else {
                    const GenotypeBands& b = bands[line - 1];
                    out << '\t' << b.partner << '\t' << sizes(b.WT) << '\t' << sizes(b.MUT) << '\t'
                        << sizes(b.HET);
                }
                out << '\n';
            }
            return;
        }
        nlohmann::ordered_json results = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < res.RSLT.size(); ++i) {
            // rows[i] describes the same result as RSLT[i]; the JSON takes type, strand, primer
            // and neighbouring sites from columns 3 and 5 to 8 of that row.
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
            if (args->bands) {
                const GenotypeBands& b = bands[i];
                results.back()["partner"] = b.partner;
                results.back()["bands"] = {{"WT", b.WT}, {"MUT", b.MUT}, {"HET", b.HET}};
            }
        }
        printJson(out, {{"results", results}});
    });
}

// Runs the search on a worker thread with a progress bar on stderr, labelled
// with the stage the search is in.
DesignResult runWithProgressBar(DesignInput input) {
    // The atomic lives on this stack frame and input.stage points to it; that is valid because
    // RunWithProgressBar returns the search result only after the search ends, and the label
    // callback reads the stage the search writes from its worker thread.
    std::atomic<int> stage{0};
    input.stage = &stage;
    return RunWithProgressBar([&] { return DesignStageLabel(stage.load()); },
                              [&](RunControl& control) { return SearchPrimerPairs(input, control); });
}

void addDesignCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string target, record, region;
        DesignParameters p;
        bool noLowerCase = false;
        std::optional<int> lowerCaseEnd;
        bool stats = false;
        bool checkProducts = false;
        // The value is passed through ThreadsToUse before it reaches the product counters, with 0
        // as the default.
        int threads = 0;
        std::string index;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("design", "Primer pairs designed on a target");
    // Options bind straight into args->p, so any member left unset keeps the DesignParameters
    // default.
    DesignParameters& p = args->p;
    sub->add_option("--target", args->target, "Target sequence file")->required();
    sub->add_option("--lmin", p.Lmin, "Shortest primer (17-25)")->check(CLI::Range(17, 25));
    sub->add_option("--lmax", p.Lmax, "Longest primer (17-30)")->check(CLI::Range(17, 30));
    sub->add_option("--dtm", p.dTM, "Tm difference of a pair must stay below this (0-50)")
        ->check(CLI::Range(0, 50));
    sub->add_option("--qmin", p.Qmin, "Primer quality must be above this (50-100)")
        ->check(CLI::Range(50, 100));
    sub->add_option("--pairs", p.Npairs, "Number of pairs kept (1-999)")->check(CLI::Range(1, 999));
    sub->add_option("--max-per-primer", p.MaxPerPrimer,
                    "Most listed pairs sharing one primer (0-999; default 0: no limit, the plain ranking)")
        ->check(CLI::Range(0, 999));
    sub->add_option("--gc-clamp", p.GCclamp, "3'-terminal bases that must be G or C (0-2)")
        ->check(CLI::Range(0, 2));
    sub->add_option("--xfmin", p.xFmin, "First forward 5' position");
    sub->add_option("--xfmax", p.xFmax, "Last forward 5' position");
    sub->add_option("--xbmin", p.xBmin, "First reverse 5' position (rightmost base it covers)");
    sub->add_option("--xbmax", p.xBmax, "Last reverse 5' position");
    sub->add_option("--amp-min", p.LAmpMin, "Smallest amplicon");
    sub->add_option("--amp-max", p.LAmpMax, "Largest amplicon");
    auto* noLower =
        sub->add_flag("--no-lowercase", args->noLowerCase, "Primers may not cover lower-case bases");
    // Cannot be given together with --no-lowercase, since CLI11 rejects the pair at parse time.
    sub->add_option("--lowercase-end", args->lowerCaseEnd,
                    "The primer's last X bases must cover lower-case bases")
        ->check(CLI::Range(1, 30))
        ->excludes(noLower);
    auto* check = sub->add_flag(
        "--check-products", args->checkProducts,
        "Count the products of each pair on the whole target (virtual PCR, amplicons up to the largest "
        "size)");
    // Only accepted alongside --check-products; the index is otherwise never opened.
    sub->add_option("--index", args->index,
                    "With --check-products: count the products on every record of this genome index instead")
        ->needs(check);
    sub->add_flag("--stats", args->stats,
                  "Also print the numbers of candidates and pairs considered on stderr");
    addRecordOption(sub, args->record);
    addThreadsOption(sub, args->threads);
    addRegionOption(sub, args->region);
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        const TargetFile target = loadTargetChoice(args->target, args->record, args->region);
        if (target.sequence.empty())
            throw InputError("The target file \"" + args->target + "\" holds no sequence.");
        std::optional<GenomeIndex> index;
        if (!args->index.empty()) {
            // The index is opened and checked before the search, so an unusable index fails fast
            // instead of after a long design run.
            index.emplace(args->index);
            index->requireCurrentGenome();
        }
        // A copy, so the handler's adjustments never change the parsed arguments.
        DesignParameters p = args->p;
        // Zero counts as unset, so a bound is compared only when both are non-zero; e.g. --lmin 25
        // --lmax 20 raises "--lmin (25) is above --lmax (20).".
        auto ordered = [](int low, int high, const char* lowName, const char* highName) {
            if (low != 0 && high != 0 && low > high)
                throw InputError(std::string(lowName) + " (" + std::to_string(low) + ") is above " +
                                 highName + " (" + std::to_string(high) + ").");
        };
        ordered(p.Lmin, p.Lmax, "--lmin", "--lmax");
        ordered(p.xFmin, p.xFmax, "--xfmin", "--xfmax");
        ordered(p.xBmin, p.xBmax, "--xbmin", "--xbmax");
        ordered(p.LAmpMin, p.LAmpMax, "--amp-min", "--amp-max");
        const int L = static_cast<int>(target.sequence.size());
        // Zero again means unset; for a 500-base target, --amp-min 10 fails with "outside 20..500"
        // and --xfmax 600 with "outside 1..500".
        auto inRange = [&](int v, int lo, const char* what) {
            if (v != 0 && (v < lo || v > L))
                throw InputError(std::string("The value ") + std::to_string(v) + " of " + what +
                                 " is outside " + std::to_string(lo) + ".." + std::to_string(L) + ".");
        };
        inRange(p.xFmin, 1, "--xfmin");
        inRange(p.xFmax, 1, "--xfmax");
        inRange(p.xBmin, 1, "--xbmin");
        inRange(p.xBmax, 1, "--xbmax");
        inRange(p.LAmpMin, 20, "--amp-min");
        inRange(p.LAmpMax, 20, "--amp-max");
        p.noLowerCaseOption = args->noLowerCase;
        // Giving --lowercase-end both turns the end rule on and sets how many 3' bases it covers.
        if (args->lowerCaseEnd) {
            p.OnlyLowercaseAttheEndOption = true;
            p.LowerCaseAtEndXvalue = *args->lowerCaseEnd;
        }
        // Runs after the checks, so they judge only the values the user gave, not those this call
        // may fill in from the target length.
        CompleteDesignWindows(p, L);
        DesignInput input;
        input.target = target.sequence;
        input.parameters = p;
        input.preset = common.preset;
        input.quality = common.quality;
        // This control is used only by the direct search; the progress-bar path makes its own.
        RunControl control;
        const DesignResult res =
            common.progressOnTerminal ? runWithProgressBar(input) : SearchPrimerPairs(input, control);
        std::vector<int> products;
        // Products are counted only for a search that was not cancelled; with an index they are
        // summed over all records, fetched one by one as upper-case sequence.
        if (args->checkProducts && !res.cancelled && index) {
            // Products on every record of the genome, summed.
            products = CountPairProductsOnRecords(
                index->records().size(),
                [&](std::size_t r, std::string& upper) { index->upperSequence(r, upper); }, res.pairs,
                p.LAmpMax, common.preset, common.quality, nullptr, ThreadsToUse(args->threads));
        } else if (args->checkProducts && !res.cancelled) {
            // Without an index the whole target is searched, upper-cased first.
            products = CountPairProducts(toUpperAscii(target.sequence), res.pairs, p.LAmpMax, common.preset,
                                         common.quality, nullptr, ThreadsToUse(args->threads));
        }
        // Counts go to stderr so they never mix with the table or JSON on stdout.
        if (args->stats)
            std::cerr << "forward candidates " << res.forwardCandidates << ", reverse candidates "
                      << res.reverseCandidates << ", pairs in size range " << res.pairsInSizeRange
                      << ", pairs scored " << res.pairsScored << '\n';
        if (common.json) {
            nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
            for (const auto& pair : res.pairs)
                pairs.push_back({{"forward", pair.forward.seq},
                                 {"forward_pos", pair.forward.pos},
                                 {"forward_tm", pair.forward.TM},
                                 {"forward_quality", pair.forward.Quality},
                                 {"reverse", pair.reverse.seq},
                                 {"reverse_pos", pair.reverse.pos},
                                 {"reverse_tm", pair.reverse.TM},
                                 {"reverse_quality", pair.reverse.Quality},
                                 {"size", pair.size},
                                 {"score", pair.score}});
            // products is either empty or one count per pair in res.pairs order, so the key is
            // added to all pairs or to none.
            for (std::size_t i = 0; i < products.size(); ++i)
                pairs[i]["products"] = products[i];
            printJson(out, {{"pairs", pairs}, {"info", res.info}});
            return;
        }
        // Info lines come before the table in text output, while JSON carries them under "info".
        for (const auto& line : res.info)
            out << line << '\n';
        out << DesignTableText(res.pairs, products, '\t');
    });
}

} // namespace

// Subcommands are registered in this order, which is also their order in CLI11's help listing.
void addDesignCommands(CLI::App& app, Registry& registry) {
    addEnzymesCommand(app, registry);
    addSiteCommand(app, registry);
    addDcapsCommand(app, registry);
    addDesignCommand(app, registry);
}

} // namespace kelvora::cli
