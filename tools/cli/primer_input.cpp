/*
 * Reads a primer file into PrimerInput records in file order and picks the reader from the text
 * and the path. A primer list is recognised first. Next comes a primer.bed, known by its extension
 * or its first data line. FASTA is chosen when the first non-blank character is '>', and any other
 * text is read as tab-separated rows. The FASTA and tab readers share forEachLine, which gives
 * them each line without its break, and unreadable content ends in InputError.
 */
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/primer_bed.h"
#include "documents/primer_list.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <string_view>

namespace kelvora::cli {

namespace {

// Calls f(line) for each line; CR LF, LF and CR all end a line.
template <class F> void forEachLine(std::string_view text, F&& f) {
    // The loop stops once text is empty, so a final line break gives no trailing empty line, while
    // "\n\n" inside the text gives one empty line.
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        // When no break remains, end is npos and substr takes the rest of the text.
        f(std::string(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        const std::size_t next =
            text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
}

std::vector<PrimerInput> readFasta(const std::string& text) {
    std::vector<PrimerInput> out;
    forEachLine(text, [&](const std::string& line) {
        // Lines before the first header have no record to join and are dropped.
        if (!line.empty() && line[0] == '>') {
            PrimerInput p;
            const auto header = line.substr(1);
            // For ">P1  fwd primer" the ID is "P1" and the name "fwd primer"; a header with only
            // blanks after the ID gives an empty name.
            const auto space = header.find_first_of(" \t");
            p.id = header.substr(0, space);
            if (space != std::string::npos)
                p.name = header.substr(header.find_first_not_of(" \t", space) == std::string::npos
                                           ? header.size()
                                           : header.find_first_not_of(" \t", space));
            out.push_back(std::move(p));
        } else if (!out.empty()) {
            // Sequence lines are appended to the latest record with spaces and tabs removed;
            // letters keep their case.
            for (char c : line)
                if (c != ' ' && c != '\t') out.back().sequence.push_back(c);
        }
    });
    return out;
}

std::vector<PrimerInput> readTabs(const std::string& text) {
    std::vector<PrimerInput> out;
    int lineNo = 0;
    forEachLine(text, [&](const std::string& line) {
        // Counted before the blank check so that the number in the error matches the file's line.
        ++lineNo;
        if (line.find_first_not_of(" \t") == std::string::npos) return;
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            throw InputError("Line " + std::to_string(lineNo) +
                             " of the primer file has no tab between ID and sequence.");
        PrimerInput p;
        // "P1\tACGT\tfwd" gives ID "P1", sequence "ACGT" and name "fwd"; with a single tab the
        // name stays empty, and any further tabs stay inside the name.
        p.id = line.substr(0, tab);
        const auto rest = line.substr(tab + 1);
        const auto tab2 = rest.find('\t');
        p.sequence = rest.substr(0, tab2);
        if (tab2 != std::string::npos) p.name = rest.substr(tab2 + 1);
        out.push_back(std::move(p));
    });
    return out;
}

bool isPrimerList(const std::string& text) {
    // rfind at position 0 tests whether the text starts with the marker; failing that, a text
    // holding both a closing version tag and a primer tag counts too.
    return text.rfind("// Kelvora Primer list", 0) == 0 ||
           (text.find("</version>") != std::string::npos && text.find("<primer>") != std::string::npos);
}

// Rows in list order, with their cells as the list holds them once loaded.
std::vector<PrimerInput> readPrimerList(const std::string& text, const std::string& path,
                                        const QualityParameters& quality) {
    PrimerList list;
    const auto result = LoadPrimerList(text, path, quality, list);
    // Any status but Loaded throws, with the loader's first message when it gave one.
    if (result.status != PrimerListLoadStatus::Loaded)
        throw InputError(result.messages.empty() ? "The primer list \"" + path + "\" cannot be read."
                                                 : result.messages.front().text);
    std::vector<PrimerInput> out;
    out.reserve(static_cast<std::size_t>(list.count()));
    // Rows are read from index 1 through count() inclusive, so PrimerArray is indexed from 1 here.
    for (int row = 1; row <= list.count(); ++row) {
        const auto& r = list.PrimerArray[static_cast<std::size_t>(row)];
        // The four cells go into listCells in the order note, TM, UID, family.
        out.push_back({r[kColID], r[kColSequence], r[kColName],
                       std::array<std::string, 4>{r[kColNote], r[kColTM], r[kColUID], r[kColFamily]}});
    }
    return out;
}

bool endsWithBed(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // Compared in lower case, so "primers.BED" counts.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".bed";
}

// A primer.bed whatever its name: the first line that is not a comment or a
// track line has 7 or more tab-separated columns with whole numbers in the
// second and third.
bool looksLikePrimerBed(const std::string& text) {
    bool found = false, answer = false;
    forEachLine(text, [&](const std::string& line) {
        // Only the first data line decides; later lines are skipped once found is set.
        if (found) return;
        const auto first = line.find_first_not_of(" \t");
        // Blank lines, '#' comments and lines starting with "track" or "browser" after leading
        // blanks are passed over; an empty or all-comment text gives false.
        if (first == std::string::npos || line[first] == '#' || line.compare(first, 5, "track") == 0 ||
            line.compare(first, 7, "browser") == 0)
            return;
        found = true;
        std::vector<std::string> cols;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            cols.push_back(cell);
        auto digits = [](const std::string& c) {
            return !c.empty() &&
                   std::all_of(c.begin(), c.end(), [](unsigned char ch) { return std::isdigit(ch); });
        };
        // "chr1\t10\t30\tp1\t1\t+\tACGT" passes; a signed or empty coordinate fails digits.
        answer = cols.size() >= 7 && digits(cols[1]) && digits(cols[2]);
    });
    return answer;
}

// primer.bed rows: the name is the ID, column 7 the sequence.
std::vector<PrimerInput> readBed(const std::string& text, const std::string& path) {
    std::istringstream in(text);
    std::vector<PrimerInput> out;
    for (auto& row : ReadPrimerBed(in, path)) {
        // Only ID and sequence are filled; name stays empty and listCells unset.
        PrimerInput p;
        p.id = std::move(row.name);
        p.sequence = std::move(row.sequence);
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

std::vector<PrimerInput> readPrimerFile(const std::string& path, const QualityParameters& quality) {
    const std::string text = readTextInput(path);
    // The list test comes first so that a list is never taken for BED, FASTA or tab text.
    if (isPrimerList(text)) return readPrimerList(text, path, quality);
    if (endsWithBed(path) || looksLikePrimerBed(text)) return readBed(text, path);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '>') return readFasta(text);
    // An empty file gives no primers; a non-blank line without a tab throws.
    return readTabs(text);
}

} // namespace kelvora::cli
