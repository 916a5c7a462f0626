// duplicates, and the --matrix form of dimers: checks of a whole primer list.
#include "tools/cli/commands.h"
#include "tools/cli/primer_input.h"

#include "core/dimer_matrix.h"
#include "core/errors.h"
#include "documents/duplicates.h"

#include <memory>

namespace kelvora::cli {

// Scores every primer against every other through ComputeDimerMatrix, with scoring tables from the
// preset's priming length. It prints the square matrix either as TSV labelled with the primer
// names or as JSON holding an ids array and a rows-of-scores array.
void printDimerMatrix(const std::vector<NamedPrimer>& primers, const Common& common, std::ostream& out,
                      int threads) {
    // Names and sequences are split into parallel vectors, so matrix index i stands for input
    // primer i in both the labels and the scores.
    std::vector<std::string> ids, sequences;
    for (const auto& p : primers) {
        ids.push_back(p.name);
        sequences.push_back(p.sequence);
    }
    const DimerMatrix m = ComputeDimerMatrix(sequences, ScoringTables(common.preset.PrimingLength),
                                             common.quality, nullptr, threads);
    if (!common.json) {
        out << DimerMatrixTSV(m, ids);
        return;
    }
    nlohmann::ordered_json scores = nlohmann::ordered_json::array();
    // JSON row i holds m.at(i, j) for j from 0 upwards, giving m.size rows of m.size numbers each.
    for (int i = 0; i < m.size; ++i) {
        nlohmann::ordered_json row = nlohmann::ordered_json::array();
        for (int j = 0; j < m.size; ++j)
            row.push_back(m.at(i, j));
        scores.push_back(std::move(row));
    }
    printJson(out, {{"ids", ids}, {"scores", std::move(scores)}});
}

namespace {

// Registers duplicates. It reads the primer file, checks every sequence with requirePrimer, groups
// them with FindDuplicatePrimers and prints the groups.
void addDuplicates(CLI::App& app, Registry& registry) {
    auto file = std::make_shared<std::string>();
    auto* sub = app.add_subcommand("duplicates", "Primers whose sequences are equal or reverse complements");
    sub->add_option("--primers", *file, "Primer file: .kpl list, tab-separated (ID, sequence) or FASTA")
        ->required();
    registry.add(sub, [file](const Common& common, std::ostream& out) {
        std::vector<std::string> ids, sequences;
        // Each primer is checked before it is moved into the two vectors, so a bad primer stops
        // the command before any grouping. Keeping ids and sequences in step lets a group's
        // sequence indexes map back to IDs by the same index.
        for (auto& p : readPrimerFile(*file)) {
            requirePrimer(p.sequence, "primer " + p.id);
            ids.push_back(std::move(p.id));
            sequences.push_back(std::move(p.sequence));
        }
        const auto groups = FindDuplicatePrimers(sequences);
        if (common.json) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& g : groups) {
                std::vector<std::string> members;
                // A group's members are indexes into sequences, and they are turned back into
                // primer IDs for the JSON answer.
                for (int i : g.members)
                    members.push_back(ids[static_cast<std::size_t>(i)]);
                list.push_back({{"kind", DuplicateKindText(g.kind)}, {"ids", members}});
            }
            printJson(out, {{"groups", std::move(list)}});
            return;
        }
        // With no groups the text answer says so. Otherwise each group takes one line: its kind, a
        // colon, then its IDs separated by ", " (e.g. "kind: a, b").
        if (groups.empty()) out << "No duplicate primers.\n";
        for (const auto& g : groups) {
            out << DuplicateKindText(g.kind) << ':';
            for (std::size_t k = 0; k < g.members.size(); ++k)
                out << (k ? ", " : " ") << ids[static_cast<std::size_t>(g.members[k])];
            out << '\n';
        }
    });
}

} // namespace

// Registers the list-level commands; at present only duplicates is added here.
void addListCommands(CLI::App& app, Registry& registry) {
    addDuplicates(app, registry);
}

} // namespace kelvora::cli
