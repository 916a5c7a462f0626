// Primers exchanged with spreadsheets and other tools as tab- or
// semicolon-separated text: import into a primer list and export of chosen
// rows.
#pragma once

#include "documents/primer_list.h"
#include "documents/xml_text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// A row of the column chooser.
struct ExchangeColumn {
    std::string caption; // "Sequence", "Primer ID", ...
    int column;          // record column
    bool ticked;         // ticked at first
};
// The chooser's rows in their initial order.
const std::vector<ExchangeColumn>& ExchangeColumns();
// Record columns of the rows ticked at first (sequence, ID).
std::vector<int> DefaultExchangeColumns();
// Caption of a record column in the chooser ("" for a column it does not list).
std::string ExchangeCaption(int column);

struct ImportResult {
    char separator = '\t';
    int imported = 0; // records appended
    int skipped = 0;  // lines with another number of fields
};

// Random colour of a new family.
using ColourPicker = std::function<RGBColor()>;

// The separator of an import: tab when the first line has exactly
// columnCount tab-separated fields, else ";" when it has exactly that many
// semicolon-separated fields. Throws InputError when neither fits.
char DetectImportSeparator(std::string_view text, std::size_t columnCount);

// Appends one record per line of text whose field count equals
// columns.size() (the first line skipped when skipFirstLine): UID =
// ++LastUID, each field stored in its record column without any "<" (sequence cleaned,
// comment wrapped in COMMENT, owner entered in the owner index, family label
// turned into a family number, creating the family). Then the quality cells
// of every row are recomputed when quality is set. Throws InputError
// (nothing appended) when the separator cannot be found.
ImportResult ImportPrimers(std::string_view text, const std::vector<int>& columns, bool skipFirstLine,
                           PrimerList& list, const QualityFunction& quality, const ColourPicker& colour);

// The same for a file; a file that cannot be read is refused with "The file
// to import doesn't seem to be in the appropriate format..." (FileError).
ImportResult ImportPrimerFile(const std::string& path, const std::vector<int>& columns, bool skipFirstLine,
                              PrimerList& list, const QualityFunction& quality, const ColourPicker& colour);

// Row of the family table, row 0 included, whose label equals label
// (case-insensitive); -1 when none.
int LabeColorYetUsed(const PrimerList& list, std::string_view label);

// "\t" for an ".xls" file, ";" for anything else.
char ExportSeparatorFor(std::string_view path);
// The export text of the given rows (record rows 1..N, in display order).
std::string ExportPrimersText(const PrimerList& list, const std::vector<int>& rows,
                              const std::vector<int>& columns, bool headers, char separator);
// Writes the export through a temporary file; throws FileError with "Can't
// save: ..." when it cannot be written.
void ExportPrimers(const std::string& path, const PrimerList& list, const std::vector<int>& rows,
                   const std::vector<int>& columns, bool headers);

} // namespace kelvora
