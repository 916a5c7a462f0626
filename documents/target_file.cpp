/*
 * Reads a target DNA sequence from text, DNA Strider or compressed files, and writes one back as
 * FASTA. LoadTarget picks the reader by folder, extension and gzip magic bytes. Text goes to
 * ParseTargetText, which first turns every line end into CR so the line helpers can walk
 * CR-separated lines, then picks the format from markers in a fixed order and cuts out the name
 * and the sequence. Compressed files are handed to TargetRecordReader, which yields their first
 * record. Every path cleans the sequence with the same byte table.
 */
#include "documents/target_file.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/target_records.h"
#include "documents/xml_text.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// The last path component, without any folder: "/data/pUC19.gb" gives "pUC19.gb".
std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

// Keeps the name before its first dot, or all of it when it has none (find gives npos):
// "pUC19.v2.gb" gives "pUC19".
std::string upToFirstDot(std::string_view name) {
    return std::string(name.substr(0, name.find('.')));
}

// Every CR LF, LF and CR becomes CR.
std::string normaliseLineEnds(std::string_view text) {
    // Example: "a\r\nb\nc\rd" becomes "a\rb\rc\rd"; a CR LF pair is written once because the LF is
    // stepped over with i.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\r';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += '\r';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The line that starts at start, without its CR, or the rest of the text when no CR follows;
// expects the CR-only text of normaliseLineEnds.
std::string_view lineAt(std::string_view text, std::size_t start) {
    const std::size_t end = text.find('\r', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// column1 counts from 1, as in the file layouts: fromColumn(line, 13) drops the first 12
// characters, and a line of 12 characters or fewer gives an empty view. column1 must be at least
// 1.
std::string_view fromColumn(std::string_view line, std::size_t column1) {
    return line.size() >= column1 ? line.substr(column1 - 1) : std::string_view();
}

// Start of the first line (0-based) that begins with prefix (case-insensitive),
// searching from the line that starts at from; npos when none.
std::size_t lineStartingWith(std::string_view text, std::string_view prefix, std::size_t from) {
    // from must be a line start; each step jumps past the next CR, so only line beginnings are
    // compared, and the last line, with no CR after it, is still checked before the loop stops.
    for (std::size_t line = from; line < text.size();) {
        if (startsWithNoCase(text.substr(line), prefix)) return line;
        const std::size_t end = text.find('\r', line);
        if (end == std::string_view::npos) break;
        line = end + 1;
    }
    return std::string_view::npos;
}

// Start of the line after the one holding pos, or text.size() when pos is on the last line.
std::size_t nextLine(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find('\r', pos);
    return end == std::string_view::npos ? text.size() : end + 1;
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    // Example: the bytes 00 00 01 02 at at..at+3 give 258; the caller makes sure four bytes exist
    // there.
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

} // namespace

std::string_view TargetFormatName(TargetFormat format) {
    switch (format) {
    case TargetFormat::Fasta:
        return "Fasta";
    case TargetFormat::GenBank:
        return "GenBank";
    case TargetFormat::EMBL:
        return "EMBL";
    case TargetFormat::GCG:
        return "GCG";
    case TargetFormat::Rough:
        return "Rough";
    case TargetFormat::Strider:
        return "Strider";
    }
    // Reached only by a value outside the enumerators, which is then named as rough text.
    return "Rough";
}

std::string_view TargetFormatLabel(TargetFormat format) {
    switch (format) {
    case TargetFormat::Fasta:
        return "Fasta format";
    case TargetFormat::GenBank:
        return "GenBank format";
    case TargetFormat::EMBL:
        return "EMBL format";
    case TargetFormat::GCG:
        return "GCG format";
    case TargetFormat::Rough:
        return "Rough format";
    case TargetFormat::Strider:
        return "DNA Strider format";
    }
    return "Rough format";
}

namespace {

// The target filter as a table: kept bytes map to themselves (u/U to t/T), 0 drops.
// N and the other IUPAC codes stay where the file has them, so that positions
// are the file's.
constexpr auto kKeptTargetBytes = [] {
    // Zero-initialised, so every byte not listed below maps to 0 and is dropped; the table is
    // built once at compile time.
    std::array<char, 256> t{};
    for (const char c : std::string_view("acgtmrwsykvhdbnACGTMRWSYKVHDBN"))
        t[static_cast<unsigned char>(c)] = c;
    // RNA input: u/U are stored as t/T, so they count as kept bytes too.
    t['u'] = 't';
    t['U'] = 'T';
    return t;
}();

} // namespace

void AppendCleanTargetText(std::string_view text, std::string& out) {
    // Grows out by the whole input first, writes each mapped byte at w and moves w only for a kept
    // byte, so a dropped byte is overwritten by the next one; the final resize cuts the unused
    // tail. Example: "a1C" appended to "" writes a, then 0 at index 1, then C over it, giving
    // "aC".
    const std::size_t before = out.size();
    out.resize(before + text.size());
    char* w = out.data() + before;
    for (const char c : text) {
        const char k = kKeptTargetBytes[static_cast<unsigned char>(c)];
        *w = k;
        w += k != 0;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

std::size_t CountCleanTargetBases(std::string_view text) {
    // Counts what AppendCleanTargetText would keep without building any string, for callers that
    // only want a length.
    std::size_t n = 0;
    for (const char c : text)
        n += kKeptTargetBytes[static_cast<unsigned char>(c)] != 0;
    return n;
}

std::string CleanTargetText(std::string_view text) {
    std::string out;
    AppendCleanTargetText(text, out);
    return out;
}

std::string CleanPrimerText(std::string_view text) {
    static constexpr std::string_view kAllowed = "ACGTMRWSYKVHDBNIacgtmrwsykvhdbn";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == 'u')
            out += 't';
        else if (c == 'U')
            out += 'T';
        else if (kAllowed.find(c) != std::string_view::npos)
            out += c;
    }
    return out;
}

bool MarksCircular(std::string_view line) {
    // Only a GenBank first line (LOCUS) or an EMBL first line (ID and three blanks) is considered;
    // any other line gives false.
    if (!startsWithNoCase(line, "LOCUS") && !startsWithNoCase(line, "ID   ")) return false;
    // The topology is a word of its own: "circular" between blanks or semicolons.
    const auto edge = [](char c) { return c == ' ' || c == '\t' || c == ';'; };
    for (std::size_t at = findNoCase(line, "circular"); at != std::string_view::npos;
         at = findNoCase(line, "circular", at + 1)) {
        // Each hit must stand as a word of its own: "circular" ending the line or followed by a
        // blank or semicolon counts, "noncircular" does not. Example: "LOCUS  pX  5386 bp  DNA
        // circular" gives true.
        const bool before = at == 0 || edge(line[at - 1]);
        const bool after = at + 8 >= line.size() || edge(line[at + 8]);
        if (before && after) return true;
    }
    return false;
}

std::string TargetImportMessage(const TargetFile& target) {
    return "sequence imported from file : " + target.fileName + " (parsed as " +
           std::string(TargetFormatLabel(target.format)) + ")";
}

std::optional<char> TargetFieldKey(char key) {
    switch (key) {
    case 'a':
    case 'c':
    case 'g':
    case 't':
    case 'A':
    case 'C':
    case 'G':
    case 'T':
        return key;
    case 'u':
        return 't';
    case 'U':
        return 'T';
    default:
        return std::nullopt;
    }
}

TargetFile ParseTargetText(std::string_view raw, std::string_view fileName) {
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3); // UTF-8 byte order mark of some editors
    // A text starting with ">" is read as FASTA before any line-end work: only the first record is
    // taken, the name runs from after ">" to the first CR or LF, and the sequence to the next ">".
    // With no line end at all, the name is the rest of the text and the sequence stays empty.
    if (!raw.empty() && raw[0] == '>') {
        // FASTA straight from the raw text: line ends only end the name line,
        // and the cleaning drops them from the sequence.
        TargetFile target;
        target.fileName = std::string(fileName);
        target.format = TargetFormat::Fasta;
        const std::size_t firstEnd = raw.find_first_of("\r\n");
        target.name = std::string(
            raw.substr(1, firstEnd == std::string_view::npos ? std::string_view::npos : firstEnd - 1));
        if (firstEnd != std::string_view::npos) {
            const std::size_t next = raw.find('>', firstEnd);
            target.sequence = CleanTargetText(raw.substr(
                firstEnd + 1, next == std::string_view::npos ? std::string_view::npos : next - firstEnd - 1));
        }
        return target;
    }
    // Every other format is read from a CR-only copy, so the markers below and the line helpers
    // look for one kind of line end.
    const std::string text = normaliseLineEnds(raw);
    const std::string_view t = text;
    TargetFile target;
    target.fileName = std::string(fileName);
    std::string_view sequence;

    // Markers, searched without regard to case over the whole text: ORIGIN and SQ must begin a
    // line that is not the first (they follow a CR), SQ is only looked for when there is no
    // ORIGIN, and ".." must end a line. The branches take them in that order, then fall back to
    // rough text.
    const std::size_t origin = findNoCase(t, "\rORIGIN");
    const std::size_t sq =
        origin == std::string_view::npos ? findNoCase(t, "\rSQ   ") : std::string_view::npos;
    const std::size_t dots = findNoCase(t, "..\r");

    if (!t.empty() && t[0] == '>') {
        target.format = TargetFormat::Fasta;
        const std::size_t firstEnd = t.find('\r');
        target.name = std::string(lineAt(t, 1));
        if (firstEnd != std::string_view::npos) {
            const std::size_t next = t.find('>', firstEnd);
            sequence = t.substr(firstEnd + 1, next == std::string_view::npos ? std::string_view::npos
                                                                             : next - firstEnd - 1);
        }
    } else if (origin != std::string_view::npos) {
        target.format = TargetFormat::GenBank;
        // Name from column 13 of the ACCESSION line, or of the first line when there is none:
        // "ACCESSION   U47295" gives "U47295".
        const std::size_t accession = lineStartingWith(t, "ACCESSION", 0);
        target.name =
            std::string(fromColumn(lineAt(t, accession == std::string_view::npos ? 0 : accession), 13));
        // The sequence lines follow the ORIGIN line (whatever that line holds)
        // and end with the record's "//" line.
        const std::size_t start = nextLine(t, origin + 1);
        // origin and sq point at the CR before their marker, so +1 is the marker line's start and
        // the sequence begins on the next line; without a "//" line it runs to the end of the
        // text.
        const std::size_t end = lineStartingWith(t, "//", start);
        sequence = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    } else if (sq != std::string_view::npos) {
        target.format = TargetFormat::EMBL;
        // Name from column 5 of the first (ID) line.
        target.name = std::string(fromColumn(lineAt(t, 0), 5));
        const std::size_t start = nextLine(t, sq + 1);
        // Comment lines may follow the sequence; otherwise "//" ends it. A
        // comment line of a later record does not count.
        std::size_t end = t.find("//", start);
        // std::min works with npos, the largest size: the sequence ends at whichever comes first,
        // a "//" anywhere or a line starting with "CC   ", or at the text's end when neither
        // follows.
        end = std::min(end, lineStartingWith(t, "CC   ", start));
        sequence = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    } else if (dots != std::string_view::npos) {
        target.format = TargetFormat::GCG;
        // The name is the first word of the header line, the one that ends
        // with ".."; when ".." stands on a line of its own, the nearest line
        // above it that is not blank.
        std::size_t lineStart = t.rfind('\r', dots) == std::string_view::npos ? 0 : t.rfind('\r', dots) + 1;
        // header is the part of the ".." line before the dots.
        std::string_view header = t.substr(lineStart, dots - lineStart);
        // Climbs one line at a time while the header is blank: above is the CR ending the line
        // above, and the CR before that marks its start. Example: "pBR322  Length: 4361\r\r..\r"
        // skips the blank line and takes the first one; the climb stops at the text's start.
        while (header.find_first_not_of(" \t") == std::string_view::npos && lineStart > 0) {
            const std::size_t above = lineStart - 1; // the line end before this line
            lineStart = t.rfind('\r', above == 0 ? 0 : above - 1);
            lineStart = (lineStart == std::string_view::npos || above == 0) ? 0 : lineStart + 1;
            header = t.substr(lineStart, above - lineStart);
        }
        // The name stops at the first double blank: "pBR322  Length: 4361" gives "pBR322"; with no
        // double blank the whole header is the name.
        target.name = std::string(header.substr(0, header.find("  ")));
        // The sequence is everything after "..\r"; the filter drops the position numbers and
        // blanks of its lines.
        sequence = t.substr(dots + 3);
    } else {
        // Rough text: the file's name becomes the target's name and the whole text is filtered.
        target.format = TargetFormat::Rough;
        target.name = std::string(fileName);
        sequence = t;
    }
    target.sequence = CleanTargetText(sequence);
    // Only GenBank and EMBL carry a topology, and only their first line is read for it.
    if (target.format == TargetFormat::GenBank || target.format == TargetFormat::EMBL)
        target.circular = MarksCircular(lineAt(t, 0));
    return target;
}

TargetFile LoadStriderFile(const std::string& path) {
    const std::string bytes = readWholeFile(path);
    // The version and type bytes decide first, even in a truncated file.
    if (!bytes.empty() && bytes[0] != 0)
        throw InputError(
            "This Strider File seems to be too much recent: Kelvora can't open it. Please check for "
            "an update of Kelvora.");
    if (bytes.size() > 1 && bytes[1] == 2)
        throw InputError("Kelvora can't open Strider files with degenerate nucleotides.");
    if (bytes.size() > 1 && bytes[1] == 4) throw InputError("Kelvora doesn't open protein sequences!");
    if (bytes.size() < 112)
        throw InputError("The file \"" + fileNameOf(path) + "\" is too short to be a DNA Strider file.");
    // The sequence length is the big-endian 32-bit value at byte 28, taken as signed so a value
    // with its top bit set is refused as negative; it must fit in the bytes after the first 112,
    // where the sequence is read from.
    const auto length = static_cast<std::int32_t>(bigEndian32(bytes, 28));
    if (length < 0 || static_cast<std::size_t>(length) > bytes.size() - 112)
        throw InputError("The DNA Strider file \"" + fileNameOf(path) +
                         "\" is damaged: its sequence length does not "
                         "fit the file.");
    TargetFile target;
    target.format = TargetFormat::Strider;
    target.fileName = fileNameOf(path);
    target.name = target.fileName;
    // Only the given length is taken; bytes after it are ignored.
    target.sequence = CleanTargetText(std::string_view(bytes).substr(112, static_cast<std::size_t>(length)));
    return target;
}

TargetFile LoadTarget(const std::string& path) {
    // ec keeps the filesystem calls from throwing: an unreadable path counts as no folder and is
    // left to the readers below.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        const fs::path child = fs::path(path) / "sequence.txt";
        if (!fs::is_regular_file(child, ec))
            throw FileError("\"" + path + "\" is a folder without a \"sequence.txt\" file.");
        return ParseTargetText(readTextFile(child.string()), "sequence.txt");
    }
    // The extension test comes before the gzip test, so an ".xdna" file is never read as
    // compressed.
    if (endsWithNoCase(path, ".xdna")) return LoadStriderFile(path);
    if (IsCompressedFile(path)) {
        // Decompressed as it is read: the first record, as the reader gives it.
        TargetRecordReader reader(path);
        TargetRecordInfo info;
        TargetFile target;
        // next gives false when the file holds no record; the target then stays empty apart from
        // its names, with the default Rough format.
        if (!reader.next(info, &target)) {
            target.fileName = fileNameOf(path);
            target.name = target.fileName;
        }
        return target;
    }
    return ParseTargetText(readTextFile(path), fileNameOf(path));
}

std::string TargetFastaText(std::string_view fileName, std::string_view sequence) {
    std::string out;
    // Room for ">", the two line ends, the name and the uncleaned sequence, which cleaning only
    // shortens. Example: ("pUC19.gb", "ac gu") gives ">pUC19\nacgt\n".
    out.reserve(fileName.size() + sequence.size() + 3);
    out += '>';
    out += upToFirstDot(fileName);
    out += '\n';
    out += CleanTargetText(sequence);
    out += '\n';
    return out;
}

std::string SaveTargetSequence(const std::string& path, std::string_view nameField,
                               std::string_view sequence) {
    const std::string fileName = fileNameOf(path);
    writeFileAtomically(path, TargetFastaText(fileName, sequence));
    // A placeholder title is replaced by the saved file's base name; any other name field is
    // returned as typed.
    if (equalsNoCase(nameField, kNoTitleSequence)) return upToFirstDot(fileName);
    return std::string(nameField);
}

} // namespace kelvora
