/*
 * Moves primer records between a PrimerList and delimited text. Import splits text into lines and
 * fields and guesses tab or semicolon from the first line's field count. It then appends one
 * record per well-formed line, mapping fields through the chosen column list. A .bed file is first
 * turned into tab-separated text by ReadPrimerBed and then takes the same path. Export reverses
 * the mapping for chosen rows, flattening comments and turning family numbers back into labels.
 */
#include "documents/primer_exchange.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/list_editing.h"
#include "documents/primer_bed.h"
#include "documents/primer_list.h"
#include "documents/target_file.h"

#include <filesystem>
#include <sstream>

namespace kelvora {

namespace {

// Each CR, LF or CR LF ends a line, and empty lines are kept as empty strings. A last line without
// an ending is kept only when non-empty, so "a\n\nb" gives {"a", "", "b"}.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Empty fields are kept, so "a;;b" gives three fields and an empty line gives one empty field.
std::vector<std::string> splitFields(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = line.find(separator, from);
        fields.emplace_back(
            line.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from));
        if (p == std::string_view::npos) break;
        from = p + 1;
    }
    return fields;
}

// A line of only spaces, tabs and semicolons, such as ";;;" left by an empty spreadsheet row,
// counts as blank.
bool blank(std::string_view line) {
    return line.find_first_not_of(" \t;") == std::string_view::npos;
}

constexpr const char* kBadImport =
    "The file doesn't seem to have the same number of columns you specified or it's not "
    "a text file with columns separated by tabulation or semicolon.";

} // namespace

const std::vector<ExchangeColumn>& ExchangeColumns() {
    static const std::vector<ExchangeColumn> rows = {
        {"Sequence", kColSequence, true},
        {"Primer ID", kColID, true},
        {"Descriptive name", kColName, false},
        {"Owner", kColOwner, false},
        {"TM", kColTM, false},
        {"Quality", kColNote, false},
        {"Length", kColLength, false},
        {"Familly/Category", kColFamily, false},
        {"Comments", kColDetails, false},
    };
    return rows;
}

std::vector<int> DefaultExchangeColumns() {
    std::vector<int> columns;
    for (const auto& row : ExchangeColumns())
        if (row.ticked) columns.push_back(row.column);
    return columns;
}

std::string ExchangeCaption(int column) {
    for (const auto& row : ExchangeColumns())
        if (row.column == column) return row.caption;
    return {};
}

char DetectImportSeparator(std::string_view text, std::size_t columnCount) {
    const auto lines = splitLines(text);
    // Only the first line decides, even when it is a header that is later skipped, and tab wins
    // when both separators fit. For two columns, "ACGT\tP1" gives tab and "ACGT;P1" gives ';'.
    const std::string first = lines.empty() ? std::string() : lines.front();
    if (splitFields(first, '\t').size() == columnCount) return '\t';
    if (splitFields(first, ';').size() == columnCount) return ';';
    throw InputError(kBadImport);
}

int LabeColorYetUsed(const PrimerList& list, std::string_view label) {
    // Index 1 of each family row holds the label and index 0 the colour text, as ImportPrimers
    // stores them.
    for (std::size_t k = 0; k < list.FamillyColors.size(); ++k)
        if (equalsNoCase(list.FamillyColors[k][1], label)) return static_cast<int>(k);
    return -1;
}

ImportResult ImportPrimers(std::string_view text, const std::vector<int>& columns, bool skipFirstLine,
                           PrimerList& list, const QualityFunction& quality, const ColourPicker& colour) {
    // splitFields yields at least one field, so no line could match zero columns; the import is
    // refused at once.
    if (columns.empty()) throw InputError(kBadImport);
    ImportResult result;
    result.separator = DetectImportSeparator(text, columns.size());
    const auto lines = splitLines(text);
    for (std::size_t i = skipFirstLine ? 1 : 0; i < lines.size(); ++i) {
        if (blank(lines[i])) continue;
        const auto fields = splitFields(lines[i], result.separator);
        // A line with the wrong field count is only counted. The UID is taken after this test, so
        // skipped lines use up no UID.
        if (fields.size() != columns.size()) {
            ++result.skipped;
            continue;
        }
        PrimerRecord record;
        // LastUID is incremented before formatting, so afterwards it equals the UID of the record
        // just made.
        record[kColUID] = FormatUID(++list.LastUID);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const int column = columns[f];
            // Like a typed field, an imported one holds no "<" that could end
            // its element in the list file.
            const std::string field = StoredFieldText(fields[f]);
            switch (column) {
            case kColSequence:
                record[kColSequence] = CleanPrimerText(field);
                break;
            case kColDetails:
                record[kColDetails] = XMLentry("COMMENT", field);
                break;
            case kColOwner:
                record[kColOwner] = field;
                UpdateIndex(list.OwnerIndex, field);
                break;
            case kColFamily: {
                if (field.empty()) break; // no family, rather than a family without a label
                int k = LabeColorYetUsed(list, field);
                // When the label has no row at index 1 or above, a new family row is appended and
                // the record stores that row's index as text. Its colour comes from the picker, or
                // is grey 128,128,128 when no picker is set.
                if (k < 1) {
                    list.FamillyColors.push_back(
                        {RGB2text(colour ? colour() : RGBColor{128, 128, 128}), field});
                    k = static_cast<int>(list.FamillyColors.size()) - 1;
                }
                record[kColFamily] = std::to_string(k);
                break;
            }
            default:
                if (column >= 0 && column < kPrimerColumnCount)
                    record[static_cast<std::size_t>(column)] = field;
                break;
            }
        }
        list.PrimerArray.push_back(std::move(record));
        ++result.imported;
    }
    // Quality is recomputed for rows 1 to list.count(), so records present before the import are
    // refreshed as well.
    if (quality)
        for (int row = 1; row <= list.count(); ++row)
            UpdateQuality(list.PrimerArray[static_cast<std::size_t>(row)], quality);
    return result;
}

ImportResult ImportPrimerFile(const std::string& path, const std::vector<int>& columns, bool skipFirstLine,
                              PrimerList& list, const QualityFunction& quality, const ColourPicker& colour) {
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const FileError&) {
        throw FileError(
            "The file to import doesn\u2019t seem to be in the appropriate format. The authorized column "
            "separators are tabulation or semicolon.");
    }
    if (endsWithNoCase(path, ".bed")) {
        // A primer.bed scheme: the name goes to the ID column, column 7 to
        // the sequence column, the other chosen columns stay empty.
        std::istringstream in(text);
        std::string rows;
        // For columns {kColSequence, kColID} and a row named P1 with sequence ACGT, the line built
        // is "ACGT\tP1". Any other chosen column adds an empty field, keeping the count equal to
        // columns.size().
        for (const auto& row : ReadPrimerBed(in, path)) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (c > 0) rows += '\t';
                if (columns[c] == kColID) rows += row.name;
                if (columns[c] == kColSequence) rows += row.sequence;
            }
            rows += '\n';
        }
        // skipFirstLine is not passed on, because ReadPrimerBed has already dropped comment, track
        // and browser lines.
        return ImportPrimers(rows, columns, false, list, quality, colour);
    }
    return ImportPrimers(text, columns, skipFirstLine, list, quality, colour);
}

char ExportSeparatorFor(std::string_view path) {
    return endsWithNoCase(path, ".xls") ? '\t' : ';';
}

std::string ExportPrimersText(const PrimerList& list, const std::vector<int>& rows,
                              const std::vector<int>& columns, bool headers, char separator) {
    std::string out;
    auto joinLine = [&](auto cellOf) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) out += separator;
            out += cellOf(columns[c]);
        }
        out += '\n';
    };
    if (headers) joinLine([](int column) { return ExchangeCaption(column); });
    for (int row : rows) {
        if (row < 1 || row > list.count()) continue;
        const PrimerRecord& record = list.PrimerArray[static_cast<std::size_t>(row)];
        joinLine([&](int column) -> std::string {
            // Comment text is taken out of its COMMENT element and "%LF%" markers become " - ".
            // Each CR, LF or CR LF becomes '-', so "a%LF%b\r\nc" exports as "a - b-c" and never
            // breaks the output line.
            if (column == kColDetails) {
                std::string comment = parseXML("COMMENT", record[kColDetails]);
                comment = replaceAllNoCase(comment, "%LF%", " - ");
                std::string field;
                field.reserve(comment.size());
                for (std::size_t i = 0; i < comment.size(); ++i) {
                    if (comment[i] == '\r' || comment[i] == '\n') {
                        field += '-';
                        if (comment[i] == '\r' && i + 1 < comment.size() && comment[i + 1] == '\n') ++i;
                    } else {
                        field += comment[i];
                    }
                }
                return field;
            }
            if (column == kColFamily) {
                const long long k = textIntValue(record[kColFamily]);
                // A family number that is empty, below 1 or past the table exports as an empty
                // cell. Otherwise the label at index 1 of that family row is written.
                if (record[kColFamily].empty() || k < 1 ||
                    k >= static_cast<long long>(list.FamillyColors.size()))
                    return {};
                return list.FamillyColors[static_cast<std::size_t>(k)][1];
            }
            if (column < 0 || column >= kPrimerColumnCount) return {};
            return record[static_cast<std::size_t>(column)];
        });
    }
    return out;
}

void ExportPrimers(const std::string& path, const PrimerList& list, const std::vector<int>& rows,
                   const std::vector<int>& columns, bool headers) {
    const std::string text = ExportPrimersText(list, rows, columns, headers, ExportSeparatorFor(path));
    try {
        // Any FileError from the atomic write is replaced by a message that assumes the file is
        // open elsewhere.
        writeFileAtomically(path, text);
    } catch (const FileError&) {
        throw FileError("Can't save: a file with the same name must be yet open in an other application");
    }
}

} // namespace kelvora
