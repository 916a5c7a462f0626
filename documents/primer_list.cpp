/*
 * Keeps the primer table and its companion tables in memory and moves them to and from the ".kpl"
 * text format. New rows get their UID and ID from the LastUID and LastID counters, which
 * NewPrimer, CheckEditedID and LoadPrimerList keep up to date. Edits from the list view reach the
 * table through a lookup by UID. LoadPrimerList builds a complete PrimerList aside and moves it
 * into the caller's list only at the end, recomputing the quality cells when the stored parameter
 * string differs. PrimerListText writes the same fields back through the shared field table, and
 * row 0 of the record table is a placeholder that every row loop here starts after.
 */
#include "documents/primer_list.h"
#include "core/text.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/quality.h"
#include "documents/program_version.h"
#include "documents/xml_text.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace kelvora {

namespace {

// Ends with the opening of the version element, so PrimerListText only appends the program version
// and "</version>", and LoadPrimerList reads it back as the "version" element.
constexpr std::string_view kHeaderStart = "// Kelvora Primer list created with Kelvora <version> ";

// Field elements of a primer, in file order, with their record columns.
struct FieldTag {
    std::string_view name;
    int column;
};
// Writer and loader both go through this table: the writer emits the elements in this order inside
// each <primer>, and the loader looks each one up by name. Columns absent here (check, swatch,
// spare) are neither saved nor restored.
constexpr FieldTag kFileFields[] = {{"UID", kColUID},        {"Cat", kColFamily}, {"ID", kColID},
                                    {"SEQ", kColSequence},   {"NAME", kColName},  {"OWNER", kColOwner},
                                    {"L", kColLength},       {"Q", kColNote},     {"TM", kColTM},
                                    {"details", kColDetails}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits + 1 keeping the width unless it must grow ("0999" -> "1000",
// "099" -> "100", "99" -> "100").
std::string incrementDigits(std::string digits) {
    // Walks from the last digit: each '9' becomes '0' and carries left, and the first other digit
    // is raised and ends the walk, e.g. "0199" -> "0200".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    // Reached only when every digit was '9', so a leading "1" widens the run.
    return "1" + digits;
}

// Only the final name component is tested for the extension, so a ".kpl" in a directory name does
// not count.
std::string baseName(std::string_view path) {
    return std::filesystem::path(std::string(path)).filename().string();
}

} // namespace

std::string FormatUID(long long uid) {
    return zeroPadded(uid, 7);
}

std::string NextID(const PrimerList& list) {
    const std::string& id = list.LastID;
    // (^\D*)(\d+)(\D*$): exactly one run of digits.
    std::size_t first = id.size(), last = id.size();
    int runs = 0;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // A digit opens a new run when it starts the string or follows a non-digit. first ends at
        // the start of the latest run and last just past the latest digit, e.g. "A12b" gives first
        // 1 and last 3.
        if (isDigit(id[i]) && (i == 0 || !isDigit(id[i - 1]))) {
            ++runs;
            first = i;
        }
        if (isDigit(id[i])) last = i + 1;
    }
    // No digits, or two runs such as "A1-2", fall back to the numeric UID form, e.g. LastUID 41
    // gives "0000042".
    if (runs != 1) return FormatUID(list.LastUID + 1);
    return id.substr(0, first) + incrementDigits(id.substr(first, last - first)) + id.substr(last);
}

int NewPrimer(PrimerList& list) {
    PrimerRecord record;
    // The UID counter is raised before NextID runs, and LastID is set afterwards, so the next call
    // increments from the ID just given; the returned row is N, the new last row.
    list.LastUID += 1;
    record[kColUID] = FormatUID(list.LastUID);
    record[kColID] = NextID(list);
    list.LastID = record[kColID];
    list.PrimerArray.push_back(std::move(record));
    return list.count();
}

int PrimerArrayFindUID(const PrimerList& list, std::string_view uid) {
    // Linear scan over rows 1..N with exact, case-sensitive text equality; the first matching row
    // wins.
    for (int row = 1; row <= list.count(); ++row)
        if (list.PrimerArray[static_cast<std::size_t>(row)][kColUID] == uid) return row;
    return -1;
}

void PrimerArrayRemoveRow(PrimerList& list, int row) {
    // Out-of-range rows, including the placeholder row 0, are ignored.
    if (row < 1 || row > list.count()) return;
    list.PrimerArray.erase(list.PrimerArray.begin() + row);
}

void UpdateIndex(std::vector<std::string>& array, const std::string& text) {
    // An empty array first gets its placeholder, so the sort below, which starts at element 1,
    // never moves it.
    if (array.empty()) array.emplace_back();
    for (const auto& item : array)
        if (equalsNoCase(item, text)) return;
    array.push_back(text);
    // Only the appended item is out of place, but the whole tail after the placeholder is sorted
    // again.
    std::stable_sort(array.begin() + 1, array.end(), lessNoCase);
}

bool CheckEditedID(PrimerList& list, int row) {
    if (row < 1 || row > list.count()) return false;
    auto& record = list.PrimerArray[static_cast<std::size_t>(row)];
    bool duplicate = false;
    // Stops at the first other row with the same ID; the edited row itself is skipped by r != row.
    for (int r = 1; r <= list.count() && !duplicate; ++r)
        duplicate =
            r != row && equalsNoCase(list.PrimerArray[static_cast<std::size_t>(r)][kColID], record[kColID]);
    if (duplicate) record[kColID] += "[duplicate ID!]";
    // When the edited row holds the newest UID, its ID becomes LastID, so NextID continues from
    // the edited text.
    if (textIntValue(record[kColUID]) == list.LastUID) list.LastID = record[kColID];
    return duplicate;
}

bool PrimerListCell2PrimerArray(PrimerList& list, const PrimerRecord& viewRow, int column,
                                std::string value) {
    // The view row may be sorted or filtered differently, so the table row is located by UID
    // rather than by position.
    const int row = PrimerArrayFindUID(list, viewRow[kColUID]);
    if (row < 0 || column < 0 || column >= kPrimerColumnCount) return false;
    auto& record = list.PrimerArray[static_cast<std::size_t>(row)];
    record[static_cast<std::size_t>(column)] =
        value.empty() ? viewRow[static_cast<std::size_t>(column)] : std::move(value);
    // A changed sequence invalidates length, note, Tm and details; these are taken from the view
    // row as well, so the caller is expected to have recomputed them there.
    if (column == kColSequence)
        for (int derived : {kColNote, kColTM, kColLength, kColDetails})
            record[static_cast<std::size_t>(derived)] = viewRow[static_cast<std::size_t>(derived)];
    return true;
}

void ResetPrimerList(PrimerList& list) {
    list = PrimerList{};
}

void SortByUID(PrimerList& list) {
    std::stable_sort(list.PrimerArray.begin() + 1, list.PrimerArray.end(),
                     [](const PrimerRecord& a, const PrimerRecord& b) {
                         // Numeric comparison through textValue, so UIDs of different widths still
                         // sort by value; rows with equal UIDs keep their order.
                         return textValue(a[kColUID]) < textValue(b[kColUID]);
                     });
}

std::string CommentOf(std::string_view details) {
    std::string comment = parseXML("COMMENT", details);
    std::string out;
    out.reserve(comment.size());
    for (std::size_t i = 0; i < comment.size();) {
        // Each "%LF%" becomes one line feed, e.g. "a%LF%b" gives "a", a line end, then "b".
        if (comment.compare(i, 4, "%LF%") == 0) {
            out += '\n';
            i += 4;
        } else {
            out += comment[i++];
        }
    }
    return out;
}

std::string WithComment(std::string_view details, std::string_view comment) {
    std::string stored;
    // CR LF, a lone CR and a lone LF each become one "%LF%", so "a\r\nb" is stored as "a%LF%b".
    for (std::size_t i = 0; i < comment.size(); ++i) {
        if (comment[i] == '\r') {
            stored += "%LF%";
            if (i + 1 < comment.size() && comment[i + 1] == '\n') ++i;
        } else if (comment[i] == '\n') {
            stored += "%LF%";
        } else {
            stored += comment[i];
        }
    }
    // The tags are found in any letter case. The text between them is replaced, while the closing
    // tag and everything after it are kept. Without a closing tag after the opening one, a new
    // element is appended at the end.
    const std::size_t open = findNoCase(details, "<COMMENT>");
    const std::size_t close = open == std::string_view::npos ? open : findNoCase(details, "</COMMENT>", open);
    if (close == std::string_view::npos) return std::string(details) + "<COMMENT>" + stored + "</COMMENT>";
    return std::string(details.substr(0, open)) + "<COMMENT>" + stored + std::string(details.substr(close));
}

void UpdateQuality(PrimerRecord& record, const QualityFunction& quality) {
    // The comment is read before the details cell is overwritten, because the fresh report carries
    // none.
    const std::string comment = parseXML("COMMENT", record[kColDetails]);
    const QualityCells cells = quality(record[kColSequence]);
    record[kColTM] = cells.tmText;
    // Length counts the characters (bytes) of the sequence text.
    record[kColLength] = std::to_string(record[kColSequence].size());
    // The note column is the GlobalNote element of the fresh report.
    record[kColNote] = parseXML("GlobalNote", cells.report);
    record[kColDetails] = cells.report + "<COMMENT>" + comment + "</COMMENT>";
}

QualityFunction StandardQuality(const QualityParameters& parameters) {
    // The parameters are captured by value, so the returned function stays usable after the
    // caller's object is gone.
    return [parameters](const std::string& sequence) {
        QualityCells cells;
        cells.report = NewPrimerQuality(sequence, cells.tmText, parameters);
        return cells;
    };
}

PrimerListLoadResult LoadPrimerList(std::string_view content, std::string_view fileName,
                                    const QualityParameters& current, PrimerList& list) {
    // Turns the bounds into the parameter string compared with the file's own string, and into the
    // standard evaluation used for recomputing.
    return LoadPrimerList(content, fileName, QualityparametersAsString(current), StandardQuality(current),
                          list);
}

PrimerListLoadResult LoadPrimerList(std::string_view content, std::string_view fileName,
                                    const std::string& currentParameters, const QualityFunction& quality,
                                    PrimerList& list) {
    PrimerListLoadResult result;
    std::string decoded;
    if (content.size() >= 2 && static_cast<unsigned char>(content[0]) >= 0xEF) {
        decoded = DecodeText(content); // a byte order mark: UTF-8 or UTF-16
        // The decoded text replaces content only when decoding changed its length; otherwise the
        // original bytes are parsed.
        if (decoded.size() != content.size()) content = decoded;
    }
    try {
        std::size_t pos = 0;
        std::string version(elementView("version", content, pos));
        // Dots are dropped before the numeric read, e.g. "2.1.1" becomes 211.
        version.erase(std::remove(version.begin(), version.end(), '.'), version.end());
        result.version = static_cast<int>(textIntValue(version));
        if (result.version < 150) {
            result.status = PrimerListLoadStatus::OldFormat;
            result.messages.push_back(
                {"TFormatHasChanged",
                 "Kelvora primer list format has changed ! You need to re-import the file " +
                     std::string(fileName) + " with the menu 'import a primer list'"});
            return result;
        }
        // The version with its last digit dropped is compared with major and minor. With major 2
        // and minor 1 the limit is 21, so 219 (21) opens and 220 (22) is refused.
        if (result.version / 10 > 10 * kProgramMajorVersion + kProgramMinorVersion) {
            result.status = PrimerListLoadStatus::TooRecent;
            result.messages.push_back(
                {"T_PrimerListToRecent",
                 "Sorry but this primer list has been created or modified by a more recent "
                 "version of Kelvora. Please update Kelvora to open this list."});
            return result;
        }

        // Everything is built in this separate list, so any refusal or exception below leaves the
        // caller's list untouched.
        PrimerList loaded;
        pos = 0;
        const std::string_view owners = elementView("OwnerIndex", content, pos);
        // Items are appended after the placeholder element. The first empty item ends the read, so
        // items after an empty owner in the file are not loaded.
        for (int p = 0;;) {
            std::string item = parseXML("item", owners, p);
            if (item.empty()) break;
            loaded.OwnerIndex.push_back(std::move(item));
        }
        pos = 0;
        const std::string_view families = elementView("Familly", content, pos);
        for (int p = 0;;) {
            const std::string item = parseXML("item", families, p);
            if (item.empty()) break;
            // The item's stored id is not read; the family number of each row is its position in
            // FamillyColors.
            loaded.FamillyColors.push_back({parseXML("rgb", item), parseXML("label", item)});
        }

        // Rows are sized by counting "<primer>" openings before parsing, so the table is allocated
        // once.
        std::size_t n = 0;
        for (std::size_t p = content.find("<primer>"); p != std::string_view::npos;
             p = content.find("<primer>", p + 8))
            ++n;
        loaded.PrimerArray.resize(n + 1);
        pos = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            const std::size_t before = pos;
            const std::string_view primer = elementView("primer", content, pos);
            const std::size_t at = pos == before ? content.find("<primer>", before == 0 ? 0 : before - 1)
                                                 : std::string_view::npos;
            if (at != std::string_view::npos) {
                // A record without its end (a file cut short): refused, naming
                // it, rather than read as an empty row. (A "<primer>" inside a
                // value only makes the count larger: empty trailing rows.)
                const std::string id = parseXML("ID", content.substr(at));
                result.status = PrimerListLoadStatus::Failed;
                result.messages.push_back(
                    {"TPrimerListRecordCut",
                     "The primer list " + std::string(fileName) + " is damaged: record " + std::to_string(i) +
                         (id.empty() ? "" : " (" + id + ")") + " is cut short. The list was not opened."});
                return result;
            }
            PrimerRecord& row = loaded.PrimerArray[i];
            for (const auto& field : kFileFields)
                row[static_cast<std::size_t>(field.column)] = parseXML(field.name, primer);
        }

        // Files written before 1.6.2 are sorted by UID on load and the document is marked changed,
        // so saving stores the sorted order. The advice is added only when sorting took over three
        // seconds.
        if (result.version < 162) {
            const auto start = std::chrono::steady_clock::now();
            SortByUID(loaded);
            result.sortedByUID = true;
            result.changed = true;
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3))
                result.messages.push_back(
                    {"TConseilEnregistrerListeAmorces",
                     "To avoid this time consuming sorting step: you should save the primer "
                     "list to open it faster the next time!"});
        }

        // The last row supplies the counters; for files sorted above this is the highest UID. An
        // empty file keeps the counters of the list being replaced.
        if (n > 0) {
            loaded.LastUID = textIntValue(loaded.PrimerArray[n][kColUID]);
            loaded.LastID = loaded.PrimerArray[n][kColID];
        } else {
            loaded.LastUID = list.LastUID;
            loaded.LastID = list.LastID;
        }

        pos = 0;
        const std::string_view stored = elementView("parameters", content, pos);
        // The strings are compared case-insensitively, and an empty quality function never
        // recomputes, whatever the stored string.
        if (quality && !equalsNoCase(stored, currentParameters)) {
            for (std::size_t i = 1; i <= n; ++i)
                UpdateQuality(loaded.PrimerArray[i], quality);
            result.qualityRecomputed = true;
            result.changed = true;
            result.messages.push_back({"Tmsgqualtyparmaschanged",
                                       "Your preferences about quality calculations are not the same as the "
                                       "ones previously saved in the "
                                       "primer list. If you save the list your prefered parameters will "
                                       "replace the actual ones (and the "
                                       "primer list will open faster the next time)."});
        }
        // With a quality function the list records the parameters now in force, whether or not a
        // recompute happened; without one it keeps the file's string.
        loaded.PrimerListQualityParameter = quality ? currentParameters : std::string(stored);

        list = std::move(loaded);
        result.status = PrimerListLoadStatus::Loaded;
    } catch (const std::exception&) {
        result.status = PrimerListLoadStatus::Failed;
        result.changed = false;
        result.messages = {
            {"TErreurInnatendueChargeAmorces",
             "An unexpected error occurred while loading the primer list. Please try again, and "
             "report the problem to the developer if it persists."}};
    }
    return result;
}

std::string PrimerListText(const PrimerList& list, std::string_view parameters) {
    // Capacity estimate of 256 for the header plus each cell with 12 extra for its tags, to limit
    // reallocations while appending.
    std::size_t size = 256;
    for (std::size_t i = 1; i < list.PrimerArray.size(); ++i)
        for (const auto& cell : list.PrimerArray[i])
            size += cell.size() + 12;
    std::string out;
    out.reserve(size);
    out += kHeaderStart;
    out += kProgramVersion;
    out += "</version><parameters>";
    out += parameters;
    out += "</parameters>\n<OwnerIndex>";
    // Owners and families start at element 1, skipping the placeholders; each family is written
    // with its position as id.
    for (std::size_t i = 1; i < list.OwnerIndex.size(); ++i)
        out += XMLentry("item", list.OwnerIndex[i]);
    out += "</OwnerIndex>\n<Familly>";
    for (std::size_t k = 1; k < list.FamillyColors.size(); ++k)
        out += "<item>" + XMLentry("id", static_cast<long long>(k)) +
               XMLentry("rgb", list.FamillyColors[k][0]) + XMLentry("label", list.FamillyColors[k][1]) +
               "</item>";
    out += "</Familly>\n";
    // Record cells are written as they are between their tags, not through XMLentry as the index
    // items above are.
    for (std::size_t i = 1; i < list.PrimerArray.size(); ++i) {
        const PrimerRecord& row = list.PrimerArray[i];
        out += "<primer>";
        for (const auto& field : kFileFields) {
            out += '<';
            out += field.name;
            out += '>';
            out += row[static_cast<std::size_t>(field.column)];
            out += "</";
            out += field.name;
            out += '>';
        }
        out += "</primer>\n";
    }
    return out;
}

std::string SavePrimerList(const PrimerList& list, const std::string& path, std::string_view parameters) {
    // An empty path throws before anything is written.
    if (path.empty()) throw FileError("The file can't be saved.");
    std::string target = path;
    // The test is on the file name only and ignores letter case, e.g. "list.KPL" is kept and
    // "list.txt" becomes "list.txt.kpl".
    if (!endsWithNoCase(baseName(target), ".kpl")) target += ".kpl";
    writeFileAtomically(target, PrimerListText(list, parameters));
    return target;
}

} // namespace kelvora

namespace kelvora {

// Uses the same parameter string that LoadPrimerList compares against, so a list saved this way
// reopens without a recompute under unchanged bounds.
std::string SavePrimerList(const PrimerList& list, const std::string& path,
                           const QualityParameters& current) {
    return SavePrimerList(list, path, QualityparametersAsString(current));
}

} // namespace kelvora
