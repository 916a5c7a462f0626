// thermo: hairpins and dimers by free energy; the reaction-condition options.
#include "tools/cli/commands.h"
#include "tools/cli/conditions_options.h"

#include "core/errors.h"
#include "core/thermo_fold.h"
#include "core/thermo_tm.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kelvora::cli {

// An optional counts as given when it holds a value and a string when it is non-empty, so --na 0
// counts as given.
bool ConditionsOptions::given() const {
    return !profile.empty() || na || k || tris || mg || dntp || primerNM || templateNM || dmso ||
           !formamide.empty() || !saltMethod.empty();
}

// Starts from the first built-in profile, replaces it wholesale with a named profile, then lays
// each given value over it; validation runs once, on the final combination only.
ReactionConditions ConditionsOptions::resolve() const {
    const auto& profiles = BuiltInConditionProfiles();
    ReactionConditions c = profiles.front();
    if (!profile.empty()) {
        const ReactionConditions* p = FindConditionProfile(profiles, profile);
        // The error message names every built-in profile, each quoted and separated by commas, so
        // the user can pick a known one.
        if (!p) {
            std::string names;
            for (const auto& q : profiles)
                names += (names.empty() ? "\"" : ", \"") + q.name + "\"";
            throw InputError("Unknown conditions profile \"" + profile + "\" (known: " + names + ").");
        }
        c = *p;
    }
    bool changed = false;
    // A value is copied only when its option was given, and the copy marks the conditions as
    // changed.
    auto set = [&](const std::optional<double>& v, double& field) {
        if (v) {
            field = *v;
            changed = true;
        }
    };
    set(na, c.na);
    set(k, c.k);
    set(tris, c.tris);
    set(mg, c.mg);
    set(dntp, c.dntp);
    set(primerNM, c.primerNM);
    set(templateNM, c.templateNM);
    set(dmso, c.dmso);
    // A trailing M selects molar and a trailing % is dropped; with no suffix the unit stays
    // percent.
    if (!formamide.empty()) {
        std::string text = formamide;
        FormamideUnit unit = FormamideUnit::Percent;
        // formamide is non-empty here, so back() reads a real last character.
        if (text.back() == 'M') {
            unit = FormamideUnit::Molar;
            text.pop_back();
        } else if (text.back() == '%') {
            text.pop_back();
        }
        double v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole remaining text must parse. "0.5M" becomes 0.5 molar, while "5%" and "5" both
        // become 5 percent. "M" alone leaves empty text and "5x" stops before the x, so both are
        // rejected, as is a leading plus sign, which from_chars does not accept.
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
            throw InputError("The formamide concentration \"" + formamide +
                             "\" is not a number (write 5 or 5% for percent, 0.5M for molar).");
        c.formamide = v;
        c.formamideUnit = unit;
        changed = true;
    }
    if (!saltMethod.empty()) {
        // An unknown method name yields an empty optional, which is turned into the error below.
        const auto m = ParseSaltMethod(saltMethod);
        if (!m)
            throw InputError("Unknown salt method \"" + saltMethod +
                             "\" (known: santalucia1998, owczarzy2004, owczarzy2008, primer3).");
        c.method = *m;
        changed = true;
    }
    // Any override clears the profile name, so conditionsJson then reports the profile as null,
    // even when the given value equals the profile's own.
    if (changed) c.name.clear();
    RequireValidConditions(c);
    return c;
}

// Each option writes straight into a field of o, so o must outlive parsing and the later call to
// resolve.
void addConditionsOptions(CLI::App* sub, ConditionsOptions& o) {
    sub->add_option("--conditions", o.profile,
                    "Reaction conditions profile: \"Kelvora standard\", \"Standard Taq buffer\", "
                    "\"High-fidelity buffer\", \"Primer3 defaults\"");
    sub->add_option("--na", o.na, "Na+ (mM)");
    sub->add_option("--k", o.k, "K+ (mM)");
    sub->add_option("--tris", o.tris, "Tris (mM)");
    sub->add_option("--mg", o.mg, "Mg2+ (mM)");
    sub->add_option("--dntp", o.dntp, "dNTP, the four together (mM)");
    sub->add_option("--primer-nm", o.primerNM, "Primer concentration (nM)");
    sub->add_option("--template-nm", o.templateNM, "Template concentration (nM)");
    sub->add_option("--dmso", o.dmso, "DMSO (%)");
    sub->add_option("--formamide", o.formamide, "Formamide: 5 or 5% (percent), 0.5M (molar)");
    sub->add_option("--salt-method", o.saltMethod, "santalucia1998, owczarzy2004, owczarzy2008 or primer3");
}

nlohmann::ordered_json conditionsJson(const ReactionConditions& c) {
    // An empty name, which resolve leaves after any override, becomes JSON null rather than an
    // empty string.
    return {{"profile", c.name.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(c.name)},
            {"na_mM", c.na},
            {"k_mM", c.k},
            {"tris_mM", c.tris},
            {"mg_mM", c.mg},
            {"dntp_mM", c.dntp},
            {"primer_nM", c.primerNM},
            {"template_nM", c.templateNM},
            {"dmso_percent", c.dmso},
            {"formamide", c.formamide},
            {"formamide_unit", FormamideUnitName(c.formamideUnit)},
            {"salt_method", SaltMethodName(c.method)}};
}

namespace {

// tm is null when no structure was found; dg and structure are written whatever found holds.
nlohmann::ordered_json foldJson(const FoldResult& r) {
    return {{"dg", r.dG},
            {"tm", r.found ? nlohmann::ordered_json(r.tm) : nlohmann::ordered_json(nullptr)},
            {"structure", r.structure}};
}

// Fixed at two decimals, so -3.456 gives "-3.46" and 12 gives "12.00".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void printFold(std::ostream& out, const std::string& title, const FoldResult& r) {
    out << title << ": ";
    // With no structure found, only "none" is printed, with no dG or Tm.
    if (!r.found) {
        out << "none\n";
        return;
    }
    out << "dG " << number(r.dG) << " kcal/mol, Tm " << number(r.tm) << " C\n" << r.structure;
}

// thermo --file: one line of tab-separated values a line of the file, or
// with --json one object a line of the file (the free energies unrounded).
void thermoFile(const std::string& path, const ReactionConditions& c, double temperature, DimerMode mode,
                StructureChoice choice, bool json, std::ostream& out) {
    // Opened in binary mode; a file that cannot be opened raises FileError before any folding.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("Cannot read the file \"" + path + "\".");
    // One folder, with its conditions, temperature and choice, serves every line of the file.
    ThermoFolder folder(c, temperature);
    folder.setChoice(choice);
    std::string line, text;
    char cell[32];
    int lineNo = 0;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // Fields split on any whitespace, so tabs and spaces both separate them. A blank or
    // whitespace-only line leaves a empty and is skipped, but it still counts toward the line
    // numbers in messages.
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream fields(line);
        std::string a, b, extra;
        fields >> a >> b >> extra;
        if (a.empty()) continue;
        // A third field on a line is an error, and it stops the whole file.
        if (!extra.empty())
            throw InputError("Line " + std::to_string(lineNo) + " holds more than two sequences.");
        RequireIupacSequence(a, "sequence on line " + std::to_string(lineNo));
        RequireIupacSequence(b, "sequence on line " + std::to_string(lineNo));
        // JSON rows keep the free energies unrounded. On a one-sequence line, sequence2 is null
        // and heterodimer_dg is left out.
        if (json) {
            nlohmann::ordered_json row = {
                {"sequence1", a},
                {"sequence2", b.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(b)},
                {"hairpin_dg", folder.hairpin(a).dG},
                {"homodimer_dg", folder.dimerDG(a, a, mode)}};
            if (!b.empty()) row["heterodimer_dg"] = folder.dimerDG(a, b, mode);
            rows.push_back(std::move(row));
            continue;
        }
        // Text is built whole before any of it is written, so an error on a later line writes no
        // rows. A one-sequence line still gets the tab after a, which leaves an empty second
        // column before the hairpin and homodimer values.
        text += a + "\t" + b;
        std::snprintf(cell, sizeof cell, "\t%.2f\t%.2f", folder.hairpin(a).dG, folder.dimerDG(a, a, mode));
        text += cell;
        if (!b.empty()) {
            std::snprintf(cell, sizeof cell, "\t%.2f", folder.dimerDG(a, b, mode));
            text += cell;
        }
        text += '\n';
    }
    // The JSON is printed once, after every line has been read, together with the temperature and
    // the full conditions.
    if (json) {
        printJson(
            out,
            {{"rows", std::move(rows)}, {"temperature", temperature}, {"conditions", conditionsJson(c)}});
        return;
    }
    out << text;
}

} // namespace

void addThermoCommand(CLI::App& app, Registry& registry) {
    struct Args {
        // Defaults are the any mode, the lowest-dg choice and 37 degrees.
        std::string seq1, seq2, file, mode = "any", choose = "lowest-dg";
        double temperature = 37;
        ConditionsOptions conditions;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("thermo", "Hairpin and dimers by free energy under reaction conditions");
    auto* seqOpt = sub->add_option("SEQ", args->seq1, "Primer sequence");
    sub->add_option("SEQ2", args->seq2, "Second primer (heterodimer)");
    auto* fileOpt = sub->add_option("--file", args->file,
                                    "File of one or two sequences a line (tab or space between): prints the "
                                    "sequences, then the hairpin, homodimer and heterodimer free energies");
    // A positional sequence and --file cannot both be given.
    seqOpt->excludes(fileOpt);
    sub->add_option("--temperature", args->temperature, "Temperature of the free energies (degrees C)");
    auto* modeOpt = sub->add_option("--mode", args->mode,
                                    "Dimers: any (every duplex, the default) or end1 (only duplexes in which "
                                    "the 3' end base of the first primer pairs)");
    auto* chooseOpt =
        sub->add_option("--choose", args->choose,
                        "Structure reported: lowest-dg (lowest free energy at the temperature, the "
                        "default), highest-tm (the one that melts highest) or ntthal (the one primer3's "
                        "ntthal reports, by its parameter tables and its search)");
    addConditionsOptions(sub, args->conditions);
    // The option pointers are captured so that count() can tell whether an option appeared on the
    // command line, not only what value it holds.
    registry.add(sub, [args, fileOpt, modeOpt, chooseOpt](const Common& common, std::ostream& out) {
        // The mode and the choice are checked before any file is read or any sequence is folded.
        if (args->mode != "any" && args->mode != "end1")
            throw InputError("Unknown dimer mode \"" + args->mode + "\" (known: any, end1).");
        const DimerMode mode = args->mode == "end1" ? DimerMode::End1 : DimerMode::Any;
        if (args->choose != "lowest-dg" && args->choose != "highest-tm" && args->choose != "ntthal")
            throw InputError("Unknown structure choice \"" + args->choose +
                             "\" (known: lowest-dg, highest-tm).");
        const StructureChoice choice = args->choose == "highest-tm" ? StructureChoice::HighestTm
                                       : args->choose == "ntthal"   ? StructureChoice::Ntthal
                                                                    : StructureChoice::LowestDG;
        // With --file, the file alone supplies the sequences, and SEQ and SEQ2 are not read.
        if (fileOpt->count() > 0)
            return thermoFile(args->file, args->conditions.resolve(), args->temperature, mode, choice,
                              common.json, out);
        if (args->seq1.empty()) throw InputError("Give a sequence or --file FILE.");
        // Both primers pass through one loop; only the first must be non-empty.
        for (const std::string* s : {&args->seq1, &args->seq2}) {
            const bool first = s == &args->seq1;
            if (first && s->empty()) throw InputError("The primer is empty.");
            RequireIupacSequence(*s, first ? "primer" : "second primer");
        }
        // Conditions are resolved after the sequence checks, so a bad sequence is reported before
        // a bad condition.
        const ReactionConditions c = args->conditions.resolve();
        ThermoFolder folder(c, args->temperature);
        folder.setChoice(choice);
        // Every fold shares one temperature, one set of conditions and one choice; with a single
        // primer, only its hairpin and homodimer are computed.
        const FoldResult hp = folder.hairpin(args->seq1), homo = folder.dimer(args->seq1, args->seq1, mode);
        const bool two = !args->seq2.empty();
        FoldResult hp2, homo2, hetero;
        if (two) {
            hp2 = folder.hairpin(args->seq2);
            homo2 = folder.dimer(args->seq2, args->seq2, mode);
            hetero = folder.dimer(args->seq1, args->seq2, mode);
        }
        if (common.json) {
            nlohmann::ordered_json j = {{"hairpin", foldJson(hp)}, {"homodimer", foldJson(homo)}};
            if (two) {
                j["heterodimer"] = foldJson(hetero);
                j["hairpin2"] = foldJson(hp2);
                j["homodimer2"] = foldJson(homo2);
            }
            j["temperature"] = args->temperature;
            // mode and choose appear in the JSON only when given on the command line, so an answer
            // under defaults leaves them out.
            if (modeOpt->count() > 0) j["mode"] = args->mode;
            if (chooseOpt->count() > 0) j["choose"] = args->choose;
            j["conditions"] = conditionsJson(c);
            printJson(out, j);
            return;
        }
        // Text follows the same order as the JSON keys: the first primer's folds, then the
        // heterodimer, then the second primer's folds.
        printFold(out, "Hairpin", hp);
        printFold(out, "Homodimer", homo);
        if (two) {
            printFold(out, "Heterodimer", hetero);
            printFold(out, "Hairpin of the second primer", hp2);
            printFold(out, "Homodimer of the second primer", homo2);
        }
    });
}

} // namespace kelvora::cli
