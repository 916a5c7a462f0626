/*
 * Registers the order subcommand, which turns a primer file into an oligo order sheet of tubes or
 * 96-well plates. The handler first maps the --sheet and --fill words onto OrderSheetOptions and
 * checks the extension of --out, so wrong words are refused before the primer file is read. It
 * then builds the rows with MakeOrderSheet, takes their warnings, writes the sheet, and only after
 * that prints the warnings to stderr and the summary to the answer.
 */
#include "tools/cli/commands.h"
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "documents/order_sheet.h"

#include <filesystem>
#include <memory>

namespace kelvora::cli {

void addOrderCommand(CLI::App& app, Registry& registry) {
    struct Args {
        // scale, purification and fill start at the defaults the help texts name. sheet has no
        // default and is required.
        std::string primers, sheet, scale = "25nm", purification = "STD", fill = "column", out;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand(
        "order",
        "Oligo order sheet of the primers: tubes (Name, Sequence, Scale, Purification) or 96-well plates "
        "(Well Position, Name, Sequence; a new plate every 96)");
    sub->add_option(
           "--primers", args->primers,
           "Primers: a primer list (.kpl), tab-separated (ID, sequence), FASTA or primer.bed; the ID is "
           "the oligo's name (at most 30 characters), the sequence is written as it stands (IUPAC codes, "
           "lower-case 5' tail)")
        ->required();
    sub->add_option("--sheet", args->sheet, "tubes or plate")->required();
    sub->add_option("--scale", args->scale, "Synthesis scale written for each tube (default 25nm)");
    sub->add_option("--purification", args->purification, "Purification written for each tube (default STD)");
    sub->add_option(
        "--fill", args->fill,
        "Plate wells filled by column (A1, B1, ... H1, A2; default) or by row (A1, A2, ... A12, B1)");
    sub->add_option("--out", args->out,
                    "The sheet: FILE.xlsx (workbook, one worksheet per plate), FILE.csv or FILE.tsv")
        ->required();
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        OrderSheetOptions options;
        if (args->sheet == "tubes")
            options.kind = OrderSheetKind::Tubes;
        else if (args->sheet == "plate")
            options.kind = OrderSheetKind::Plate;
        else
            throw InputError("Unknown sheet \"" + args->sheet + "\"; the sheets are tubes and plate.");
        // --fill is checked even for a tube sheet, so a wrong fill word is refused whichever sheet
        // is asked for.
        if (args->fill == "column")
            options.fill = PlateFill::Column;
        else if (args->fill == "row")
            options.fill = PlateFill::Row;
        else
            throw InputError("Unknown plate fill \"" + args->fill + "\"; give column or row.");
        options.scale = args->scale;
        options.purification = args->purification;
        // The extension is lower-cased one ASCII letter at a time (A to Z plus 32), so OUT.XLSX
        // and out.Csv are accepted. A name with no extension gives empty text and is refused.
        const auto ext = std::filesystem::path(args->out).extension().string();
        const std::string lower = [&] {
            std::string e = ext;
            for (char& c : e)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            return e;
        }();
        if (lower != ".xlsx" && lower != ".csv" && lower != ".tsv")
            throw InputError("The order sheet \"" + args->out + "\" must end in .xlsx, .csv or .tsv.");

        // common.quality goes to the reader along with the path. Each primer's ID and its sequence
        // as read become one OrderOligo.
        const auto primers = readPrimerFile(args->primers, common.quality);
        // An empty primer file is refused before any sheet is made or written.
        if (primers.empty()) throw InputError("The primer file \"" + args->primers + "\" holds no primer.");
        std::vector<OrderOligo> oligos;
        oligos.reserve(primers.size());
        for (const auto& p : primers)
            oligos.push_back({p.id, p.sequence});
        const auto rows = MakeOrderSheet(oligos, options);
        const auto warnings = OrderSheetWarnings(rows, options);
        // The warnings go to stderr only after WriteOrderSheet returns, so a write that throws
        // ends the command before any warning appears.
        WriteOrderSheet(args->out, rows, options);
        for (const auto& w : warnings)
            std::cerr << "Warning: " << w << '\n';
        // For plates, the count is the plate number on the last row, which depends on how
        // MakeOrderSheet numbers them. For tubes it is 0, and the text answer then leaves out the
        // "on N plates" clause.
        const int plates = options.kind == OrderSheetKind::Plate ? rows.back().plate : 0;
        if (common.json) {
            nlohmann::ordered_json answer;
            answer["file"] = args->out;
            answer["oligos"] = rows.size();
            answer["plates"] = plates;
            answer["warnings"] = warnings;
            printJson(out, answer);
        } else {
            out << rows.size() << (rows.size() == 1 ? " oligo" : " oligos");
            if (plates > 0) out << " on " << plates << (plates == 1 ? " plate" : " plates");
            out << " written to " << args->out << '\n';
        }
    });
}

} // namespace kelvora::cli
