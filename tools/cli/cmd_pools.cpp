// pools: primer pairs split into multiplex PCR pools.
#include "tools/cli/commands.h"
#include "tools/cli/conditions_options.h"
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/thermo_fold.h"
#include "design/pool_pairs.h"
#include "design/pools.h"
#include "documents/primer_bed.h"
#include "documents/target_records.h"
#include "matching/match_preset.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace kelvora::cli {

namespace {

// Options of one pools run, bound to the subcommand's options and read by the command's lambda. A
// zero in pools or threads means the option was not given. The lambda then picks a thread count,
// and passes the zero pool count to FindPools unchanged.
struct PoolsArgs {
    std::string primers, pairs, primerBed, target, record, repair, format;
    bool allRecords = false;
    // Largest product, in bases, that PlacePairProducts places on the target; the CLI range keeps
    // it at 1 or more.
    int limit = 4000;
    int pools = 0;
    int maxPools = 12;
    // Not range-checked by the CLI, so the command lambda rejects values outside kPoolCutoffMin to
    // kPoolCutoffMax before any file is read.
    int cutoff = kPoolCutoffDefault;
    std::uint64_t seed = 1;
    int threads = 0;
    ConditionsOptions conditions;
};

// The interactions a result reports, with the free energy of each primer
// couple.
struct Reported {
    // Indexed by pool number from 0, one entry per pool up to poolCount; an entry whose a is
    // negative has no couple to report, and both writers then print nothing or null for that pool.
    std::vector<PoolWorst> worst;
    std::vector<PoolConflict> conflicts;
};

// A couple whose free energy was not computed is written as JSON null rather than a number.
nlohmann::ordered_json dgJson(const std::optional<double>& dg) {
    return dg ? nlohmann::ordered_json(*dg) : nlohmann::ordered_json(nullptr);
}

// Two decimals, so -7.456 prints as "-7.46"; the 32-byte buffer holds any such value of a
// plausible energy.
std::string dgText(double dg) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", dg);
    return buf;
}

// Cuts at the first space or tab, so "chr1 human chromosome" gives "chr1"; a name with neither is
// returned whole, since npos takes the rest of the string.
std::string firstWordOf(const std::string& name) {
    return name.substr(0, name.find_first_of(" \t"));
}

// Maps each primer ID to its sequence so a pairs file can name primers by ID; with duplicate IDs
// emplace keeps the first one read.
PoolPrimerLookup lookupOf(const std::vector<PrimerInput>& primers) {
    PoolPrimerLookup lookup;
    for (const auto& p : primers)
        lookup.emplace(p.id, PoolPrimer{p.id, p.sequence});
    return lookup;
}

// Chooses the pair source in a fixed order: --pairs, then --primer-bed, then --primers alone.
// bedRows is filled only in the primer.bed branch, and writePrimerBed later tests it to decide
// whether to echo the scheme rows. The primer file is read first because the --pairs branch needs
// it to resolve IDs.
std::vector<PoolPair> readPairs(const PoolsArgs& args, const Common& common,
                                std::vector<PrimerBedRow>& bedRows) {
    std::vector<PrimerInput> primers;
    if (!args.primers.empty()) primers = readPrimerFile(args.primers, common.quality);
    if (!args.pairs.empty()) {
        const std::string text = readTextFile(args.pairs);
        std::istringstream in(text);
        const PoolPrimerLookup lookup = lookupOf(primers);
        // With no --primers no lookup is passed, so every primer the pairs file names is handled
        // by ReadPoolPairsTsv without one.
        auto pairs = ReadPoolPairsTsv(in, args.pairs, args.primers.empty() ? nullptr : &lookup);
        if (pairs.empty()) throw InputError("The pairs file \"" + args.pairs + "\" holds no pair.");
        return pairs;
    }
    if (!args.primerBed.empty()) {
        const std::string text = readTextFile(args.primerBed);
        std::istringstream in(text);
        bedRows = ReadPrimerBed(in, args.primerBed);
        if (bedRows.empty())
            throw InputError("The primer.bed scheme \"" + args.primerBed + "\" holds no primer.");
        // Copies each bed row into a SchemePrimer, keeping its source line, for
        // PoolPairsFromPrimerBed to pair the rows.
        std::vector<SchemePrimer> scheme;
        for (const auto& r : bedRows)
            scheme.push_back({r.chrom, r.start, r.end, r.name, r.sequence, r.line});
        return PoolPairsFromPrimerBed(scheme, args.primerBed);
    }
    // Reached only when neither --pairs nor --primer-bed was given, so the primer file is the last
    // possible source.
    if (args.primers.empty())
        throw InputError("Give the pairs: --pairs FILE, --primer-bed FILE or --primers FILE.");
    std::vector<PoolPrimer> list;
    for (const auto& p : primers)
        list.push_back({p.id, p.sequence});
    // Checked after reading, since a primer file can parse yet hold no primer.
    if (list.empty()) throw InputError("The primer file \"" + args.primers + "\" holds no primer.");
    return PoolPairsFromPrimers(list, args.primers);
}

// Without --target the pairs keep whatever products they were read with. With a target, every
// pair's products are cleared first, so scheme positions never mix with virtual PCR results.
void placeOnTarget(std::vector<PoolPair>& pairs, const PoolsArgs& args, const Common& common) {
    if (args.target.empty()) return;
    for (auto& p : pairs) // the target's products replace a scheme's positions
        p.products.clear();
    auto place = [&](std::string& sequence, const std::string& record) {
        // Raises ASCII lowercase to uppercase by subtracting 32, so 'a' (97) becomes 'A' (65);
        // other characters pass unchanged.
        for (char& c : sequence)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        PlacePairProducts(pairs, sequence, record, args.limit, common.preset, common.quality);
    };
    // Each record is loaded and placed in turn under the first word of its name. Only the
    // single-record branch rejects an empty sequence.
    if (args.allRecords) {
        for (const auto& r : ListTargetRecords(args.target)) {
            TargetFile t = LoadTargetRecord(args.target, r);
            place(t.sequence, firstWordOf(r.name));
        }
    } else {
        TargetFile t = loadTargetChoice(args.target, args.record);
        if (t.sequence.empty())
            throw InputError("The target file \"" + args.target + "\" holds no sequence.");
        place(t.sequence, firstWordOf(t.name));
    }
}

// The former partition: a table whose first cell is the pair name and whose
// last cell is its pool number (the tsv answer of an earlier run).
std::map<std::string, int> readRepair(const std::string& path) {
    // Reads the whole file and parses it line by line, counting lines so that errors can name the
    // line.
    const std::string text = readTextFile(path);
    std::istringstream in(text);
    std::map<std::string, int> pools;
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Drops a trailing carriage return so files with Windows line ends parse the same; blank
        // lines and lines starting with # are skipped next.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The name is taken before the first tab and the pool after the last. A line with a single
        // tab uses that one tab for both, and any middle cells are ignored.
        const auto tab = line.find('\t'), last = line.rfind('\t');
        if (tab == std::string::npos)
            throw InputError("Line " + std::to_string(number) + " of the former pools \"" + path +
                             "\" has no tab between the pair name and its pool.");
        const std::string name = line.substr(0, tab), cell = line.substr(last + 1);
        // Only a first line whose last cell is "pool" is treated as a header and skipped; that
        // header anywhere else fails as a non-number.
        if (number == 1 && cell == "pool") continue;
        int pool = 0;
        try {
            std::size_t used = 0;
            // A partly numeric cell such as "3x" leaves used at 1, short of the cell's length 2,
            // so it becomes 0. A non-number or an out-of-range number throws and also becomes 0,
            // and the test below rejects all of these together.
            pool = std::stoi(cell, &used);
            if (used != cell.size()) pool = 0;
        } catch (const std::exception&) {
            pool = 0;
        }
        if (pool < 1)
            throw InputError("Line " + std::to_string(number) + " of the former pools \"" + path +
                             "\" gives the pool \"" + cell + "\", which is not a number from 1.");
        // Pool numbers are kept 1-based as written; a name listed twice takes the pool from its
        // later line.
        pools[name] = pool;
    }
    if (pools.empty()) throw InputError("The former pools \"" + path + "\" name no pair.");
    return pools;
}

void writeJson(std::ostream& out, const std::vector<PoolPair>& pairs, const PoolInteractions& in,
               const PoolResult& r, const Reported& reported) {
    // Each pool lists its pairs by scanning poolOf, so pairs appear in input order; pools are
    // numbered from 1 in the output.
    nlohmann::ordered_json pools = nlohmann::ordered_json::array();
    const auto& worst = reported.worst;
    for (int q = 0; q < r.poolCount; ++q) {
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        for (std::size_t p = 0; p < pairs.size(); ++p)
            if (r.poolOf[p] == q) names.push_back(pairs[p].name);
        nlohmann::ordered_json w = nullptr;
        const PoolWorst& pw = worst[static_cast<std::size_t>(q)];
        if (pw.a >= 0) {
            w = {{"pair_a", pairs[static_cast<std::size_t>(pw.a)].name},
                 {"pair_b", pairs[static_cast<std::size_t>(pw.b)].name},
                 {"score", pw.score},
                 {"dg", dgJson(pw.dg)},
                 {"primer1", in.primers[static_cast<std::size_t>(pw.first)].name},
                 {"primer2", in.primers[static_cast<std::size_t>(pw.second)].name}};
        }
        pools.push_back({{"number", q + 1}, {"pairs", std::move(names)}, {"worst", std::move(w)}});
    }
    nlohmann::ordered_json conflicts = nlohmann::ordered_json::array();
    // A conflict whose primer index is negative has no primer couple behind it, and its primer
    // fields are written as null.
    auto primerJson = [&](int k) {
        return k >= 0 ? nlohmann::ordered_json(in.primers[static_cast<std::size_t>(k)].name)
                      : nlohmann::ordered_json(nullptr);
    };
    for (const auto& c : reported.conflicts)
        conflicts.push_back({{"pair_a", pairs[static_cast<std::size_t>(c.a)].name},
                             {"pair_b", pairs[static_cast<std::size_t>(c.b)].name},
                             {"reason", c.reason},
                             {"primer1", primerJson(c.first)},
                             {"primer2", primerJson(c.second)},
                             {"dg", dgJson(c.dg)}});
    auto namesOf = [&](const std::vector<int>& list) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const int p : list)
            a.push_back(pairs[static_cast<std::size_t>(p)].name);
        return a;
    };
    // Only placed pairs are flagged: none with zero products, and "off-target" with two or more.
    // Exactly one product is the expected case and an unplaced pair has nothing to judge.
    nlohmann::ordered_json flagged = nlohmann::ordered_json::array();
    for (const auto& p : pairs)
        if (p.placed && p.products.size() != 1)
            flagged.push_back({{"pair", p.name},
                               {"products", p.products.size()},
                               {"flag", p.products.empty() ? "no product" : "off-target"}});
    printJson(out, {{"pools", std::move(pools)},
                    {"conflicts", std::move(conflicts)},
                    {"moved", namesOf(r.moved)},
                    {"redesign", namesOf(r.redesign)},
                    {"flagged", std::move(flagged)},
                    {"badness", r.badness}});
}

void writeText(std::ostream& out, const std::vector<PoolPair>& pairs, const PoolInteractions& in,
               const PoolResult& r, const Reported& reported) {
    const auto& worst = reported.worst;
    for (int q = 0; q < r.poolCount; ++q) {
        std::string names;
        int count = 0;
        for (std::size_t p = 0; p < pairs.size(); ++p)
            if (r.poolOf[p] == q) {
                names += (names.empty() ? "" : ", ") + pairs[p].name;
                ++count;
            }
        // The noun follows the count, e.g. "Pool 2 (1 pair): A" or "Pool 1 (3 pairs): A, B, C".
        out << "Pool " << q + 1 << " (" << count << (count == 1 ? " pair): " : " pairs): ") << names << '\n';
        const PoolWorst& w = worst[static_cast<std::size_t>(q)];
        if (w.a >= 0)
            out << "  worst: " << in.primers[static_cast<std::size_t>(w.first)].name << " / "
                << in.primers[static_cast<std::size_t>(w.second)].name << " score " << w.score
                << (w.dg ? ", dG " + dgText(*w.dg) + " kcal/mol" : std::string()) << '\n';
    }
    out << reported.conflicts.size() << (reported.conflicts.size() == 1 ? " conflict" : " conflicts") << '\n';
    for (const auto& c : reported.conflicts)
        out << pairs[static_cast<std::size_t>(c.a)].name << '\t' << pairs[static_cast<std::size_t>(c.b)].name
            << '\t' << c.reason << (c.dg ? ", dG " + dgText(*c.dg) + " kcal/mol" : std::string()) << '\n';
    // Prints nothing for an empty list; otherwise the title, then the names separated by ", ",
    // e.g. "Moved: A, B".
    auto list = [&](const char* title, const std::vector<int>& items) {
        if (items.empty()) return;
        out << title;
        for (std::size_t k = 0; k < items.size(); ++k)
            out << (k ? ", " : " ") << pairs[static_cast<std::size_t>(items[k])].name;
        out << '\n';
    };
    list("Moved:", r.moved);
    list("Redesign proposed:", r.redesign);
    // Uses the same flag rule as the JSON answer, so both formats report the same pairs.
    for (const auto& p : pairs)
        if (p.placed && p.products.size() != 1)
            out << "Pair " << p.name << ": "
                << (p.products.empty() ? std::string("no product")
                                       : std::to_string(p.products.size()) + " products (off-target)")
                << '\n';
}

void writePrimerBed(std::ostream& out, const std::vector<PoolPair>& pairs, const PoolResult& r,
                    const std::vector<PrimerBedRow>& bedRows) {
    // For a scheme read from primer.bed, each row is written back as read with the 1-based pool in
    // the fifth column. Pools are looked up through the pair name derived from each row's primer
    // name.
    if (!bedRows.empty()) { // the scheme's rows as read, with their pool
        std::map<std::string, int> poolOf;
        for (std::size_t k = 0; k < pairs.size(); ++k)
            poolOf[pairs[k].name] = r.poolOf[k] + 1;
        for (const auto& row : bedRows)
            out << row.chrom << '\t' << row.start << '\t' << row.end << '\t' << row.name << '\t'
                << poolOf[PrimerBedPairName(row.name)] << '\t' << row.strand << '\t' << row.sequence << '\n';
        return;
    }
    // Every pair is checked before anything is written, so a failing pair leaves no partial bed
    // output.
    for (const auto& p : pairs)
        if (!p.placed || p.products.size() != 1)
            throw InputError(
                "--format primer-bed needs every pair at one product on the target; the pair \"" + p.name +
                "\" has " + (p.placed ? std::to_string(p.products.size()) + " products" : "no position") +
                ".");
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const PoolPair& p = pairs[k];
        const PoolProduct& prod = p.products.front();
        const std::string pool = std::to_string(r.poolOf[k] + 1);
        // Products without a record name are written under the chromosome name "target".
        const std::string chrom = prod.record.empty() ? "target" : prod.record;
        // Forward primers sit at the product's start. With start 101 and a 20-base primer, the bed
        // interval is 100 to 120.
        for (const auto& f : p.forward)
            out << chrom << '\t' << prod.start - 1 << '\t'
                << prod.start - 1 + static_cast<long long>(f.sequence.size()) << '\t' << f.name << '\t'
                << pool << "\t+\t" << f.sequence << '\n';
        // Reverse primers end at the product's end. With end 500 and a 20-base primer, the
        // interval is 479 to 499.
        for (const auto& b : p.reverse)
            out << chrom << '\t' << prod.end - 1 - static_cast<long long>(b.sequence.size()) << '\t'
                << prod.end - 1 << '\t' << b.name << '\t' << pool << "\t-\t" << b.sequence << '\n';
    }
}

} // namespace

// Registers the pools subcommand and its options. The arguments live in a shared_ptr so the lambda
// kept by the registry still owns them after this function returns.
void addPoolsCommand(CLI::App& app, Registry& registry) {
    auto args = std::make_shared<PoolsArgs>();
    auto* sub = app.add_subcommand("pools", "Split primer pairs into multiplex PCR pools without dimers or "
                                            "overlapping products in a pool");
    sub->add_option(
        "--primers", args->primers,
        "Primer file (.kpl, tab-separated or FASTA): alone, its primers taken two by two as forward "
        "and reverse; with --pairs, the primers the pairs name by ID");
    auto* pairsOpt = sub->add_option("--pairs", args->pairs,
                                     "Pairs: tab-separated name, forward, reverse (IDs or sequences)");
    auto* bedOpt = sub->add_option("--primer-bed", args->primerBed,
                                   "Pairs of a primer.bed scheme (NAME_LEFT / NAME_RIGHT)");
    // --pairs excludes --primer-bed, and --primer-bed excludes --primers, while --pairs with
    // --primers stays allowed so IDs can be resolved.
    pairsOpt->excludes(bedOpt);
    bedOpt->excludes("--primers");
    sub->add_option("--target", args->target,
                    "Target file on which each pair's products are placed by virtual PCR");
    addRecordOption(sub, args->record);
    sub->add_flag("--all-records", args->allRecords, "Place the products on every record of the target file")
        ->excludes("--record");
    sub->add_option("--limit", args->limit, "Largest product placed on the target (bases; default 4000)")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()));
    // Zero is accepted here and means no pool count was asked for.
    sub->add_option("--pools", args->pools, "Number of pools (default: the smallest with no conflict)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    sub->add_option("--max-pools", args->maxPools, "Most pools tried when --pools is not given (default 12)")
        ->check(CLI::Range(1, 1000));
    sub->add_option("--cutoff", args->cutoff,
                    "Dimer score at or above which two pairs conflict (1-100, default " +
                        std::to_string(kPoolCutoffDefault) + ")");
    sub->add_option("--seed", args->seed,
                    "Seed of the optimiser (default 1): the same seed gives the same pools");
    sub->add_option("--repair", args->repair,
                    "Former pools (the tsv answer of an earlier run): pairs keep their pool where they can; "
                    "new pairs are placed and as few pairs as possible move")
        ->check(CLI::ExistingFile);
    // An explicit thread count must be 1 to 256; the default of 0 cannot be typed and selects the
    // automatic choice.
    sub->add_option("--threads", args->threads, "Threads scoring the interactions (default: up to 2)")
        ->check(CLI::Range(1, 256));
    sub->add_option("--format", args->format, "Answer as text (default), json, tsv or primer-bed")
        ->check(CLI::IsMember({"text", "json", "tsv", "primer-bed"}));
    // The free energy of the reported couples: at 37 C under these conditions
    // (the standard profile unless named).
    addConditionsOptions(sub, args->conditions);
    // Steps run in order: cut-off check, reading pairs, pool-count check, former pools, placement
    // on the target, the pool search, then the answer. Invalid input thus fails before the
    // interactions are scored.
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        if (args->cutoff < kPoolCutoffMin || args->cutoff > kPoolCutoffMax)
            throw InputError("The cut-off " + std::to_string(args->cutoff) + " is out of range (" +
                             std::to_string(kPoolCutoffMin) + " to " + std::to_string(kPoolCutoffMax) + ").");
        // Energies of the reported couples are computed at 37 degrees under the resolved
        // conditions.
        const ThermoFolder folder(args->conditions.resolve(), 37);
        std::vector<PrimerBedRow> bedRows;
        std::vector<PoolPair> pairs = readPairs(*args, common, bedRows);
        // A pool count above the number of pairs is rejected; 0 passes because it asks FindPools
        // to choose.
        if (args->pools > static_cast<int>(pairs.size()))
            throw InputError("The number of pools (" + std::to_string(args->pools) +
                             ") is larger than the number of pairs (" + std::to_string(pairs.size()) + ").");
        std::map<std::string, int> former;
        // The former partition is read before placement, so a malformed file fails before any
        // target is loaded.
        if (!args->repair.empty()) former = readRepair(args->repair);
        placeOnTarget(pairs, *args, common);

        const ScoringTables tables(common.preset.PrimingLength);
        // Without --threads, hardware_concurrency is clamped to 1..2: a report of 0 (unknown)
        // gives 1, and 8 gives 2.
        const int threads = args->threads > 0
                                ? args->threads
                                : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
        PoolOptions options;
        options.pools = args->pools;
        options.maxPools = args->maxPools;
        options.cutoff = args->cutoff;
        options.seed = args->seed;
        auto work = [&](RunControl* control) {
            return FindPools(pairs, tables, common.quality, options, former, control, threads);
        };
        // Both branches return the same pair of interactions and result; the progress bar is used
        // only when the output is on a terminal.
        auto [in, result] =
            common.progressOnTerminal
                ? RunWithProgressBar("Finding pools...", [&](RunControl& c) { return work(&c); })
                : work(nullptr);
        // An explicit --format wins; otherwise the common JSON switch picks json, and text is the
        // fallback.
        const std::string format = args->format.empty() ? (common.json ? "json" : "text") : args->format;
        // The worst couples are found per pool in the final partition, and energies are added
        // afterwards only for the reported couples and conflicts, not for every interaction.
        Reported reported{PoolWorstInteractions(in, result.poolOf, result.poolCount), result.conflicts};
        AddPoolDimerEnergies(in, folder, reported.worst, reported.conflicts);
        if (format == "json")
            writeJson(out, pairs, in, result, reported);
        else if (format == "tsv")
            out << PoolsTsv(pairs, result.poolOf);
        else if (format == "primer-bed")
            writePrimerBed(out, pairs, result, bedRows);
        else
            writeText(out, pairs, in, result, reported);
    });
}

} // namespace kelvora::cli
