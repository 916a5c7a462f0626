/*
 * Turns two text layouts into an EnzymeCatalogue and back: the REBASE-layout text (built in or
 * read from a file) and the program's own tab-separated list file. Both parsers split the text
 * with splitLines, look supplier letters up in the catalogue's supplier table through
 * findSupplier, and keep each enzyme's suppliers as code and name pairs. OpenREList and InitREbase
 * decide which source wins: a refused list falls back to the built-in catalogue, and an unreadable
 * remembered file is ignored. REListText writes the same layout that ReadREListText reads.
 * REcutFirstAtChecked finds a site by comparing letters through MismatchClassTable.
 */
#include "design/restriction_enzymes.h"
#include "core/text.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/nucleotides.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

namespace kelvora {

namespace {

// Splits after normalising CR LF and CR to LF; a final line end gives a last
// empty line, as a plain split on the separator does.
std::vector<std::string_view> splitLines(std::string_view text, std::string& storage) {
    // The returned views point into storage, so storage must outlive them. Example: "a\r\nb\r"
    // becomes "a\nb\n" and then the lines "a", "b" and "".
    storage.clear();
    storage.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            storage.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            storage.push_back(text[i]);
        }
    }
    std::vector<std::string_view> lines;
    std::string_view rest(storage);
    for (;;) {
        const auto nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
    }
    return lines;
}

// Drops the three-character tag such as "<1>". A line of three characters or fewer gives an empty
// view, so a bare "<1>" reads as an empty name.
std::string_view afterTag(std::string_view line) {
    return line.size() > 3 ? line.substr(3) : std::string_view{};
}

// Supplier codes are letters; "b" names the same supplier as "B".
const std::string* findSupplier(const SupplierTable& table, std::string_view code) {
    // Linear search; with duplicate codes the first entry wins.
    for (const auto& [c, name] : table)
        if (equalsNoCase(c, code)) return &name;
    return nullptr;
}

bool containsNoCase(std::string_view text, std::string_view what) {
    // Tries every window of what's length, case-blind. A multi-letter what matches only a run of
    // consecutive letters in text.
    for (std::size_t at = 0; at + what.size() <= text.size(); ++at)
        if (equalsNoCase(text.substr(at, what.size()), what)) return true;
    return false;
}

// Reads a number the way a lenient text-to-number conversion does: leading
// blanks skipped, digits up to the first other character, nothing gives 0.
long leadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        if (value > 100000000L) break; // far beyond any version; avoids overflow
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

std::string RestrictionEnzyme::supplierCodes() const {
    std::string codes;
    for (const auto& s : Suppliers)
        codes += s.first;
    return codes;
}

// Scans for the supplier header line; without one the catalogue is empty and carries the warning.
EnzymeCatalogue ParseREBaseText(std::string_view text) {
    EnzymeCatalogue cat;
    std::string storage;
    const auto lines = splitLines(text, storage);
    const std::size_t n = lines.size();

    std::size_t i = 0;
    while (i < n && lines[i].find("REBASE codes for commercial sources of enzymes") == std::string_view::npos)
        ++i;
    if (i == n) {
        cat.warning = kCorruptedResourceMessage;
        return cat;
    }

    // One capital letter (the code), then the name made of word characters and blanks.
    static const std::regex supplierLine(R"(\s+([A-Z])\s+([\w\s]+))");
    const std::size_t header = i;
    for (; i < n; ++i) {
        // The header line itself is never taken as the end, even if it holds "<1>". After this
        // loop i is at the first "<1>" line, or at n.
        if (i > header && lines[i].find("<1>") != std::string_view::npos) break;
        std::match_results<std::string_view::const_iterator> m;
        if (std::regex_search(lines[i].begin(), lines[i].end(), m, supplierLine) && m[1].length() > 0)
            cat.RestrictionEnzymesSuppliers.emplace_back(m[1].str(), m[2].str());
    }

    // Seven-line records from the first "<1>" line; a record with an empty name
    // closes the list.
    for (;; i += 7) {
        if (i >= n) {
            cat.warning = kCorruptedResourceMessage;
            return cat;
        }
        const std::string_view name = afterTag(lines[i]);
        if (name.empty()) return cat;
        if (i + 6 >= n) {
            cat.warning = kCorruptedResourceMessage;
            return cat;
        }
        const std::string_view codes = afterTag(lines[i + 4]);
        // The for step still moves on by 7, so the skipped record keeps the alignment.
        if (codes.empty()) continue; // no commercial source
        RestrictionEnzyme e;
        e.Name = name;
        e.Isoschizomers = afterTag(lines[i + 1]);
        e.recognition_sequence = afterTag(lines[i + 2]);
        for (char c : codes) {
            const std::string code(1, c);
            const std::string* supplier = findSupplier(cat.RestrictionEnzymesSuppliers, code);
            if (!supplier) {
                cat.warning = kCorruptedResourceMessage;
                // The half-built enzyme is dropped; the catalogue keeps only the enzymes before
                // it.
                return cat;
            }
            e.Suppliers.emplace_back(code, *supplier);
        }
        cat.REArray.push_back(std::move(e));
    }
}

EnzymeCatalogue BuiltInCatalogue() {
    // The static is initialised once, even with concurrent first calls; each call returns a copy
    // the caller may change freely.
    static const EnzymeCatalogue parsed = ParseREBaseText(BuiltInREBaseText());
    return parsed;
}

EnzymeCatalogue LoadREBaseFile(const std::string& path) {
    return ParseREBaseText(readTextFile(path));
}

bool ReadREListText(std::string_view text, EnzymeCatalogue& catalogue) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // saved by an editor that marks UTF-8
    std::string storage;
    const auto lines = splitLines(text, storage);
    if (lines.size() < 2 || !equalsNoCase(lines[0], kREListHeader)) return false;
    const auto colon = lines[1].find(':');
    std::string version(colon == std::string_view::npos ? std::string_view{} : lines[1].substr(colon + 1));
    std::erase(version, '.');
    // Example: "1.8.2" becomes "182" and is accepted, "1.8.1" becomes 181 and is refused. A line
    // without a colon reads as 0, which is refused.
    if (leadingNumber(version) < 182) return false;

    EnzymeCatalogue cat;
    if (lines.size() > 2) {
        const auto c3 = lines[2].find(':');
        if (c3 != std::string_view::npos) {
            // Items are "code=name" separated by ';'. The trailing ';' that REListText writes
            // gives an empty item, which is skipped. An item without '=' gets an empty name.
            for (std::string_view item : splitOn(lines[2].substr(c3 + 1), ';')) {
                if (item.empty()) continue;
                const auto eq = item.find('=');
                const std::string_view key = item.substr(0, eq);
                const std::string_view value =
                    eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
                cat.RestrictionEnzymesSuppliers.emplace_back(std::string(key), std::string(value));
            }
        }
    }
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        auto fields = splitOn(lines[i], '\t');
        // Missing columns read as empty: no suppliers and every flag false.
        fields.resize(std::max<std::size_t>(fields.size(), 7));
        RestrictionEnzyme e;
        e.Name = fields[0];
        e.Isoschizomers = fields[1];
        e.recognition_sequence = fields[2];
        for (char c : fields[3]) {
            const std::string code(1, c);
            const std::string* supplier = findSupplier(cat.RestrictionEnzymesSuppliers, code);
            if (!supplier)
                throw InputError("The enzyme list names the supplier code \"" + code + "\" (line " +
                                 std::to_string(i + 1) + ") that its supplier line does not define.");
            e.Suppliers.emplace_back(code, *supplier);
        }
        e.InStock = equalsNoCase(fields[4], "true");
        e.UseIt = equalsNoCase(fields[5], "true");
        e.dCAPSvalidated = equalsNoCase(fields[6], "true");
        cat.REArray.push_back(std::move(e));
    }
    // catalogue is assigned only here, so a refusal or a throw leaves it unchanged.
    catalogue = std::move(cat);
    return true;
}

std::string REListUnsupportedMessage(const std::string& fileName) {
    std::string msg =
        "The restriction enzyme list file ##FILE## is not supported in this version of Kelvora. The "
        "default file will be loaded. All enzymes will be used in analysis until you change and save.";
    // 8 is the length of "##FILE##".
    msg.replace(msg.find("##FILE##"), 8, fileName);
    return msg;
}

EnzymeCatalogue OpenREList(const std::string& path) {
    const std::string text = readTextFile(path);
    EnzymeCatalogue cat;
    // An InputError for an undefined supplier code propagates to the caller; only a refused header
    // or version falls back.
    if (ReadREListText(text, cat)) return cat;
    cat = BuiltInCatalogue();
    cat.warning = REListUnsupportedMessage(std::filesystem::path(path).filename().string());
    return cat;
}

EnzymeCatalogue InitREbase(const std::string& rememberedFile) {
    if (!rememberedFile.empty()) {
        try {
            // Only FileError is swallowed; an InputError from the list's contents still reaches
            // the caller.
            return OpenREList(rememberedFile);
        } catch (const FileError&) {
        }
    }
    return BuiltInCatalogue();
}

std::string REListText(const EnzymeCatalogue& catalogue, std::string_view version) {
    const char* nl = "\n";
    std::string out;
    out += kREListHeader;
    out += nl;
    out += "#Version: ";
    out += version;
    out += nl;
    out += "#Suppliers:";
    // Each supplier is followed by ';', which the reader skips as an empty item.
    for (const auto& [code, name] : catalogue.RestrictionEnzymesSuppliers)
        out += code + "=" + name + ";";
    out += nl;
    out += "#Name\tIsoschizomers\tRecognition sequence\tSuppliers\tIn stock\tUse it\tdCAPS validated";
    auto flag = [](bool b) { return b ? "True" : "False"; };
    for (const auto& e : catalogue.REArray) {
        // The newline comes before each enzyme, so the text has no final line end.
        out += nl;
        out += e.Name + "\t" + e.Isoschizomers + "\t" + e.recognition_sequence + "\t" + e.supplierCodes() +
               "\t" + flag(e.InStock) + "\t" + flag(e.UseIt) + "\t" + flag(e.dCAPSvalidated);
    }
    return out;
}

void SaveREList(const std::string& path, const EnzymeCatalogue& catalogue, std::string_view version) {
    writeFileAtomically(path, REListText(catalogue, version));
}

void SelectBySupplier(EnzymeCatalogue& catalogue, std::string_view code, bool useIt) {
    for (auto& e : catalogue.REArray)
        if (code == "*" || containsNoCase(e.supplierCodes(), code)) e.UseIt = useIt;
}

// A plain scan that tries every offset in turn. Example: site "GAATTC" in "TTGAATTC" gives 2. An
// empty site matches at offset 0 and so gives 0.
int REcutFirstAtChecked(std::string_view site, std::string_view sequence) {
    const std::size_t k = site.size();
    if (k > sequence.size()) return 0;
    for (std::size_t off = 0; off + k <= sequence.size(); ++off) {
        bool match = true;
        for (std::size_t j = 0; j < k; ++j) {
            const int c = MismatchClassTable(site[j], sequence[off + j]);
            if (c == kNoMismatchClass)
                throw InputError(std::string("The letters \"") + site[j] + "\" (site) and \"" +
                                 sequence[off + j] + "\" (sequence) have no pairing entry.");
            // Class 0 means the letters pair. Any other class ends this offset.
            if (c != 0) {
                match = false;
                break;
            }
        }
        if (match) return static_cast<int>(off);
    }
    return 0;
}

int REcutFirstAt(std::string_view site, std::string_view sequence) noexcept {
    try {
        return REcutFirstAtChecked(site, sequence);
    } catch (...) {
        return 0;
    }
}

} // namespace kelvora
