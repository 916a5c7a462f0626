// The IUPAC nucleotide alphabet and the tables derived from it, plus the small
// sequence helpers every analysis uses.
//
// Positions are 1-based and a search that finds nothing returns 0. Tables are
// built once (function-local statics) and are read-only afterwards, so any
// thread may read them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// ---- Nucleotide code table ---------------------------------------------------

inline constexpr int kIupacCount = 16;
// Codes in table order: A T C G M R W S Y K V H D B N I.
extern const std::array<char, kIupacCount> IUPAC_codes;
extern const std::array<int, kIupacCount> IUPAC_degeneracy;
// Bases of each code, in the order ResolveDegeneratePrimer picks them.
extern const std::array<std::string_view, kIupacCount> IUPAC_equiv;

// Index 0..15 of a code letter (any case), or -1 for a letter outside the table.
int iupacIndex(char c) noexcept;

// 0, 1, 2, 3 for A, C, G, T (any case); -1 for every other character.
constexpr int PlainBaseCode(char c) noexcept {
    switch (c) {
    case 'A':
    case 'a':
        return 0;
    case 'C':
    case 'c':
        return 1;
    case 'G':
    case 'g':
        return 2;
    case 'T':
    case 't':
        return 3;
    default:
        return -1;
    }
}

// Complement of one character (case kept), or 0 when it has none.
char complementChar(char c) noexcept;

// ---- Mismatch classes ----------------------------------------------------------

inline constexpr int kNoMismatchClass = -1;

// Class of a primer base against the target base on the same strand (keys are
// case-insensitive). The 16 plain keys and the 44 keys "degenerate primer code +
// plain target base" exist; every other pair gives kNoMismatchClass.
int MismatchClassTable(char primerBase, char targetBase) noexcept;

// A target letter other than A, C, G, T (N and the other IUPAC codes kept from
// the file) never pairs with a primer base: the scorers read it as this byte,
// which the class tables give the heaviest mismatch class, kOtherTargetCodeClass,
// against every primer code but I (either way round of the key). No primer
// or dimer window ever holds the byte.
inline constexpr char kOtherTargetCode = '\x01';
inline constexpr int kOtherTargetCodeClass = 5;
// True for a, c, g, t in either case.
bool IsPlainBase(char c) noexcept;
// The target window as the scorers read it: the window itself when every byte
// is a plain base or a blank, else a copy in buffer where every other letter
// is kOtherTargetCode.
std::string_view ScoredTargetWindow(std::string_view window, std::string& buffer);
// The byte the scorers read for a target byte (kOtherTargetCode for letters
// other than a, c, g, t; every other byte unchanged).
const std::array<char, 256>& ScoredTargetBytes() noexcept;

// The same classes as a 256 x 256 matrix indexed [primer byte][target byte]
// (unsigned char values), for loops that look up every position.
using MismatchClassMatrix = std::array<std::array<signed char, 256>, 256>;
const MismatchClassMatrix& MismatchClassTableMatrix() noexcept;

// The same table as a dictionary keyed by the two-letter upper-case text, in
// the order it is built (16 plain keys, then 44 degenerate keys).
const std::vector<std::pair<std::string, int>>& MismatchClassTableEntries();

// Symbol drawn between a primer base and a target base of a given class
// (0..11). Class 0 is U+01C0 LATIN LETTER DENTAL CLICK, encoded in UTF-8.
extern const std::array<std::string_view, 12> StadhoudersAlignmentRep;

// ---- Position weights ----------------------------------------------------------

using WeightTable = std::array<float, 31>;

// Weight of a mismatch by its distance from the 3' end, for the given priming
// length (10..30 in the preferences; the zeros from primingLength on are
// written last).
WeightTable PenalityCoeff(int primingLength);
// Extra weight of a second mismatch next to the first, by distance.
const WeightTable& DoublemismatchPenalityCoeff();

// ---- Palettes and labels ------------------------------------------------------

struct RGB {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const RGB&) const = default;
};
// Black → blue → violet → red → orange → yellow → white, 256 entries.
const std::array<RGB, 256>& FireLUT();

// Quality class labels: 0 "Good", 1 "Bad", 2 "Very bad".
extern const std::array<std::string_view, 3> Appreciations;

// ---- Sequence helpers ---------------------------------------------------------

// Reverse complement; letter case kept; characters without a complement are dropped.
std::string complement(std::string_view s);
std::string reverse(std::string_view s);
// Characters above code 91 are upper-cased, all others lower-cased.
std::string invertcase(std::string_view s);

// Product of the degeneracies of s; degAnalysisLimit + 1 as soon as the product
// passes the limit; 0 when s holds a character outside the code table; 1 for "".
long getdegeneracy(std::string_view s, long degAnalysisLimit);

// Every plain-base variant of s, upper case. Element 0 is empty, elements
// 1..count hold the variants, where count = getdegeneracy(s, limit); a last index
// above the limit means "too degenerate". Throws InputError for a character
// outside the code table.
std::vector<std::string> ResolveDegeneratePrimer(std::string_view s, long degAnalysisLimit);

// Percentage of characters in "cgCG" (0 for an empty text).
float GCcomposition(std::string_view s);
int GCnumber(std::string_view s);

// True when the first character equals its upper-case form.
bool CharCase(std::string_view s);

// Case-run boundaries such as "U,5,9" for ACGTacgt.
std::string FindUpperAndLowercasesBoundaries(std::string_view s);
// Smallest position >= start holding one of "ATCGN" (upper) or "atcgn" (lower),
// case-sensitive; length + 1 when there is none.
int SearchNextLowerAndUppercaseBoundary(std::string_view s, bool upper, int start);

// Mean of values[first..last] (0-based indexes; last == -1 means the last
// element). A sum below 1 gives 0.
float avg(const std::vector<int>& values, int first, int last);

} // namespace kelvora
