/*
 * Reads a whole primer.bed text into memory and turns each data line into a PrimerBedRow, checking
 * every column as it goes. ReadPrimerBed cuts the text into lines and skips blank, comment, track
 * and browser lines. It hands the rest to splitColumns, checks the positions with parseCoordinate,
 * and uses where for the file-and-line prefix of every error. The first faulty line throws
 * InputError, so a caller gets either all rows or none.
 */
#include "documents/primer_bed.h"

#include "core/errors.h"
#include "core/nucleotides.h"

#include <charconv>
#include <iterator>
#include <string_view>

namespace kelvora {

namespace {

// Tab mode keeps empty cells, so "a\t\tb" yields three cells with an empty middle one. Without any
// tab, runs of spaces count as one separator, so "chr1  10 20" yields three cells.
std::vector<std::string_view> splitColumns(std::string_view line) {
    std::vector<std::string_view> cols;
    if (line.find('\t') != std::string_view::npos) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            cols.push_back(
                line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        for (auto& c : cols) { // blanks around a cell are not part of it
            while (!c.empty() && c.front() == ' ')
                c.remove_prefix(1);
            while (!c.empty() && c.back() == ' ')
                c.remove_suffix(1);
        }
        return cols;
    }
    std::size_t pos = 0;
    while (pos < line.size()) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos) break;
        const std::size_t stop = line.find(' ', pos);
        cols.push_back(
            line.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos));
        // stop may be npos, which ends the loop because npos exceeds line.size().
        pos = stop;
    }
    return cols;
}

std::string where(const std::string& source, std::size_t line) {
    return "Line " + std::to_string(line) + " of the primer.bed file \"" + source + "\"";
}

// from_chars accepts neither leading blanks nor a '+', and the end check refuses trailing text, so
// "10.5" or "10x" fail. An out-of-range value sets ec, and a negative one fails the last test.
bool parseCoordinate(std::string_view text, long long& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

} // namespace

std::vector<PrimerBedRow> ReadPrimerBed(std::istream& in, const std::string& sourceName) {
    std::vector<PrimerBedRow> rows;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view rest = text;
    // A UTF-8 byte order mark at the very start is dropped so it does not stick to the first
    // chromosome name.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    std::size_t lineNo = 0;
    while (!rest.empty()) {
        // CR LF, LF and CR all end a line.
        const std::size_t stop = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, stop);
        if (stop == std::string_view::npos) {
            rest = {};
        } else {
            rest.remove_prefix(
                rest[stop] == '\r' && stop + 1 < rest.size() && rest[stop + 1] == '\n' ? stop + 2 : stop + 1);
        }
        // lineNo counts every line, skipped ones included, so error messages match the line
        // numbers an editor shows.
        ++lineNo;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        const std::string_view lead = line.substr(first);
        if (lead.front() == '#' || lead.substr(0, 5) == "track" || lead.substr(0, 7) == "browser") continue;

        const auto cols = splitColumns(line);
        if (cols.size() < 7)
            throw InputError(where(sourceName, lineNo) + " has " + std::to_string(cols.size()) +
                             (cols.size() == 1 ? " column" : " columns") +
                             "; a primer.bed line needs 7: chrom, start, end, name, pool, strand, sequence.");
        PrimerBedRow row;
        row.line = lineNo;
        row.chrom = std::string(cols[0]);
        // Both coordinates must parse before the end-after-start test; start 100 with end 100 is
        // refused because the half-open interval would be empty.
        if (!parseCoordinate(cols[1], row.start) || !parseCoordinate(cols[2], row.end))
            throw InputError(where(sourceName, lineNo) + " has the coordinates \"" + std::string(cols[1]) +
                             "\" and \"" + std::string(cols[2]) +
                             "\"; start and end must be whole numbers of 0 or more.");
        if (row.end <= row.start)
            throw InputError(where(sourceName, lineNo) + " ends at " + std::to_string(row.end) +
                             ", not after its start " + std::to_string(row.start) + ".");
        row.name = std::string(cols[3]);
        if (row.name.empty())
            throw InputError(where(sourceName, lineNo) + " has no primer name in column 4.");
        row.pool = std::string(cols[4]);
        if (cols[5] != "+" && cols[5] != "-")
            throw InputError(where(sourceName, lineNo) + " has the strand \"" + std::string(cols[5]) +
                             "\"; it must be + or -.");
        row.strand = cols[5].front();
        row.sequence = std::string(cols[6]);
        if (row.sequence.empty())
            throw InputError(where(sourceName, lineNo) + " has no sequence in column 7.");
        // Each character must give a non-negative iupacIndex; the message quotes the first one
        // that does not.
        for (const char c : row.sequence)
            if (iupacIndex(c) < 0)
                throw InputError(where(sourceName, lineNo) + " has the sequence \"" + row.sequence +
                                 "\", which holds a character outside the IUPAC alphabet ('" +
                                 std::string(1, c) + "').");
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace kelvora
