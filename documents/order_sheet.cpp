/*
 * Builds supplier order sheets for oligos. MakeOrderSheet validates names and sequences and
 * assigns plate numbers and wells, and OrderSheetWarnings flags plates holding few oligos.
 * WriteOrderSheet picks the format by file extension: CSV or TSV text from OrderSheetText, or an
 * XLSX workbook through libxlsxwriter. For plate sheets, both outputs start a new header block or
 * worksheet when the plate number changes, so they rely on rows arriving in plate order, as
 * MakeOrderSheet produces them. Every format reaches the target through writeFileAtomically.
 */
#include "documents/order_sheet.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/nucleotides.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <unistd.h>

namespace kelvora {

namespace {

std::vector<std::string> headerOf(const OrderSheetOptions& options) {
    // Plate sheets carry well, name and sequence. Tube sheets carry name and sequence plus the
    // run-wide scale and purification, which are the same on every row.
    if (options.kind == OrderSheetKind::Plate) return {"Well Position", "Name", "Sequence"};
    return {"Name", "Sequence", "Scale", "Purification"};
}

std::vector<std::string> cellsOf(const OrderSheetRow& row, const OrderSheetOptions& options) {
    if (options.kind == OrderSheetKind::Plate) return {row.well, row.name, row.sequence};
    return {row.name, row.sequence, options.scale, options.purification};
}

void appendCell(std::string& out, const std::string& cell, char separator) {
    // Quoting applies only with a comma separator and only to cells holding a comma, quote or line
    // end. Quotes are doubled, so a"b becomes "a""b"; TSV cells are written as they are.
    if (separator == ',' && cell.find_first_of(",\"\r\n") != std::string::npos) {
        out += '"';
        for (const char c : cell) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    } else {
        out += cell;
    }
}

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Each byte is cast to unsigned char before tolower, and ".XLSX" becomes ".xlsx".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

} // namespace

std::string PlateWell(int index, PlateFill fill) {
    // An 8-row by 12-column layout. Index 9 gives "B2" when filling by column and "A10" when
    // filling by row.
    const int row = fill == PlateFill::Column ? index % 8 : index / 12;
    const int column = fill == PlateFill::Column ? index / 8 : index % 12;
    return std::string(1, static_cast<char>('A' + row)) + std::to_string(column + 1);
}

std::vector<OrderSheetRow> MakeOrderSheet(const std::vector<OrderOligo>& oligos,
                                          const OrderSheetOptions& options) {
    std::vector<OrderSheetRow> rows;
    rows.reserve(oligos.size());
    for (std::size_t i = 0; i < oligos.size(); ++i) {
        const auto& o = oligos[i];
        // The row label is built once for the messages below. An empty name gets its own message
        // instead of showing "".
        const std::string row = "Row " + std::to_string(i + 1) + " (\"" + o.name + "\")";
        if (o.name.empty())
            throw InputError("Row " + std::to_string(i + 1) + " has no name; suppliers need one.");
        if (o.name.size() > kMaxOrderNameLength)
            throw InputError(row + " has a name of " + std::to_string(o.name.size()) +
                             " characters; order sheets accept at most " +
                             std::to_string(kMaxOrderNameLength) + ".");
        // Bytes below 0x20 and DEL are refused.
        for (const char c : o.name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                throw InputError(row + " has a control character in its name.");
        std::string sequence;
        for (const char c : o.sequence) {
            // Spaces and tabs are dropped. Any other character must have an iupacIndex of 0 or
            // more, and the message quotes the whole original sequence.
            if (c == ' ' || c == '\t') continue;
            if (iupacIndex(c) < 0)
                throw InputError(row + " has the sequence \"" + o.sequence +
                                 "\", which holds the character '" + std::string(1, c) +
                                 "' outside the IUPAC alphabet.");
            sequence += c;
        }
        if (sequence.empty()) throw InputError(row + " has no sequence.");
        OrderSheetRow r;
        r.name = o.name;
        r.sequence = std::move(sequence);
        if (options.kind == OrderSheetKind::Plate) {
            // Plates are numbered from 1, and the well index restarts at 0 on each plate.
            r.plate = static_cast<int>(i / kPlateWells) + 1;
            r.well = PlateWell(static_cast<int>(i % kPlateWells), options.fill);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<std::string> OrderSheetWarnings(const std::vector<OrderSheetRow>& rows,
                                            const OrderSheetOptions& options) {
    std::vector<std::string> warnings;
    if (options.kind != OrderSheetKind::Plate || rows.empty()) return warnings;
    // Plate numbers rise with row order, so the last row holds the highest plate.
    const int plates = rows.back().plate;
    for (int p = 1; p <= plates; ++p) {
        const auto count =
            std::count_if(rows.begin(), rows.end(), [p](const OrderSheetRow& r) { return r.plate == p; });
        if (count < kSmallPlate)
            warnings.push_back("Plate " + std::to_string(p) + " holds " + std::to_string(count) +
                               (count == 1 ? " oligo" : " oligos") +
                               "; suppliers charge extra for a plate with fewer than " +
                               std::to_string(kSmallPlate) + ".");
    }
    return warnings;
}

std::string OrderSheetText(const std::vector<OrderSheetRow>& rows, const OrderSheetOptions& options,
                           char separator) {
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) out += separator;
            appendCell(out, cells[i], separator);
        }
        out += '\n';
    };
    line(headerOf(options));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each new plate begins after a blank line with a repeated header.
        if (i > 0 && rows[i].plate != rows[i - 1].plate) {
            out += '\n';
            line(headerOf(options));
        }
        line(cellsOf(rows[i], options));
    }
    return out;
}

void WriteOrderSheetXlsx(const std::string& path, const std::vector<OrderSheetRow>& rows,
                         const OrderSheetOptions& options) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare file name has no parent, so the work file goes in the current folder, beside the
    // target.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // The workbook is made in a file of its own, then saved over path like
    // every other file.
    const fs::path work =
        folder / TemporarySaveName(target.filename().string() + ".xlsx", static_cast<long>(::getpid()));
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } removeWork{work};

    // workbook_new returns null when the work file cannot be created.
    lxw_workbook* book = workbook_new(work.c_str());
    if (!book) throw FileError("Cannot write the file \"" + path + "\": its folder is not writable.");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const auto header = headerOf(options);
    lxw_worksheet* sheet = nullptr;
    lxw_row_t line = 0;
    // Writes the bold header in row 0, sets width 18 on the header columns, and resets line to 1
    // so data start below the header.
    auto newSheet = [&](const std::string& name) {
        sheet = workbook_add_worksheet(book, name.c_str());
        for (std::size_t c = 0; c < header.size(); ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c].c_str(), bold);
        worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(header.size() - 1), 18, nullptr);
        line = 1;
    };
    // Tubes get their one sheet up front. A plate order with no rows still gets an empty "Plate 1"
    // sheet, so the workbook has a sheet.
    if (options.kind == OrderSheetKind::Tubes || rows.empty())
        newSheet(options.kind == OrderSheetKind::Tubes ? "Tubes" : "Plate 1");
    // Starting at 0 makes the first row's plate, numbered from 1, open a sheet.
    int plate = 0;
    for (const auto& r : rows) {
        if (options.kind == OrderSheetKind::Plate && r.plate != plate) {
            plate = r.plate;
            newSheet("Plate " + std::to_string(plate));
        }
        const auto cells = cellsOf(r, options);
        for (std::size_t c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, line, static_cast<lxw_col_t>(c), cells[c].c_str(), nullptr);
        ++line;
    }
    // workbook_close writes the file. If it fails, the throw comes before the target is touched,
    // so the target keeps its contents.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw FileError("Cannot write the file \"" + path + "\"; the previous version is kept.");
    // The finished workbook is read back and then written over path atomically.
    writeFileAtomically(path, readWholeFile(work.string()));
}

void WriteOrderSheet(const std::string& path, const std::vector<OrderSheetRow>& rows,
                     const OrderSheetOptions& options) {
    // The extension is compared in lower case, so "Order.CSV" is accepted.
    const std::string ext = lowerExtension(path);
    if (ext == ".xlsx")
        WriteOrderSheetXlsx(path, rows, options);
    else if (ext == ".csv")
        writeFileAtomically(path, OrderSheetText(rows, options, ','));
    else if (ext == ".tsv")
        writeFileAtomically(path, OrderSheetText(rows, options, '\t'));
    else
        throw InputError("The order sheet \"" + path + "\" must end in .xlsx, .csv or .tsv.");
}

} // namespace kelvora
