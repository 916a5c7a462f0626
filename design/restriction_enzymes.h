// The restriction enzyme catalogue: the reference REBASE-layout text that ships
// with the program, the user's enzyme list files (".krl") and the first-site
// search used by dCAPS design.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

// Supplier code (one letter, as text) and supplier name, in the order the
// source lists them.
using SupplierTable = std::vector<std::pair<std::string, std::string>>;

struct RestrictionEnzyme {
    std::string Name;
    std::string recognition_sequence; // as written in the source, cut marks included
    SupplierTable Suppliers;          // the enzyme's commercial sources, in code order of the source
    bool InStock = false;
    bool dCAPSvalidated = false;
    std::string Isoschizomers;
    bool UseIt = true;

    // The supplier codes run together, e.g. "BNR".
    std::string supplierCodes() const;
    bool operator==(const RestrictionEnzyme&) const = default;
};

struct EnzymeCatalogue {
    std::vector<RestrictionEnzyme> REArray;    // source order; row index = array index
    SupplierTable RestrictionEnzymesSuppliers; // every supplier of the source
    // Empty, or the message to show when the source was damaged; the catalogue
    // then holds what was read before the damage.
    std::string warning;
};

inline constexpr std::string_view kREListHeader = "#Kelvora Restriction Enzymes list";
inline constexpr std::string_view kCorruptedResourceMessage =
    "Main RE base file corrupted. Please reinstal Kelvora and/or contact the developer";

// The REBASE text compiled into the program.
std::string_view BuiltInREBaseText();

// Parses a REBASE-layout text (any line endings). Enzymes without supplier
// codes are skipped. Never throws for a damaged text: the result then carries
// kCorruptedResourceMessage in warning and what was read before the damage.
EnzymeCatalogue ParseREBaseText(std::string_view text);
// ParseREBaseText of the built-in text (parsed once, then copied).
EnzymeCatalogue BuiltInCatalogue();
// ParseREBaseText of a file; throws FileError when it cannot be read.
EnzymeCatalogue LoadREBaseFile(const std::string& path);

// Reads the text of an enzyme list file. Returns false, leaving catalogue
// untouched, when the header line is wrong or the version of line 2 (dots
// removed, read as a number) is below 182. Throws InputError for a line that
// names a supplier code missing from the supplier line.
bool ReadREListText(std::string_view text, EnzymeCatalogue& catalogue);
// The message shown when a list file is refused (fileName without folder).
std::string REListUnsupportedMessage(const std::string& fileName);

// Opens an enzyme list file the way the program opens the user's list: a
// supported file gives its catalogue; a refused one gives the built-in
// catalogue with REListUnsupportedMessage in warning. Throws FileError when the
// file cannot be read.
EnzymeCatalogue OpenREList(const std::string& path);

// The catalogue the program starts with: the remembered list file when there is
// one that can be read and is supported (see OpenREList), otherwise the
// built-in catalogue. Never throws for a missing or unreadable file.
EnzymeCatalogue InitREbase(const std::string& rememberedFile);

// The whole catalogue in the list file layout; version is the program's dotted
// version number. Lines are separated by "\n".
std::string REListText(const EnzymeCatalogue& catalogue, std::string_view version);
// Writes REListText to path, replacing an existing file only once the new one
// is completely written. Throws FileError.
void SaveREList(const std::string& path, const EnzymeCatalogue& catalogue, std::string_view version);

// Sets UseIt of every enzyme sold by the supplier code (every enzyme for "*").
void SelectBySupplier(EnzymeCatalogue& catalogue, std::string_view code, bool useIt);

// 0-based offset of the first occurrence of site in sequence, comparing through
// MismatchClassTable (site letter first, so a degenerate site letter accepts the
// bases it stands for; case-blind). 0 when the site does not occur, when it
// occurs only at offset 0, when it is longer than the sequence, and when the scan
// meets a letter pair without a table entry.
int REcutFirstAt(std::string_view site, std::string_view sequence) noexcept;
// The same search, but a letter pair without a table entry met by the scan
// throws InputError instead of giving 0.
int REcutFirstAtChecked(std::string_view site, std::string_view sequence);

} // namespace kelvora
