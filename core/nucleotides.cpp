/*
 * Builds the nucleotide lookup tables once, in one lazily made CodeTables object that every lookup
 * function reads, and holds the fixed weight tables, the fire palette and the sequence helpers.
 * The constructor fills its tables in a set order: code indexes first, then complements, then the
 * mismatch matrix (plain keys, then degenerate primer codes worked out from the plain keys, then
 * the row and column of kOtherTargetCode), and last the scored target bytes. The helpers below
 * read only these tables and the IUPAC arrays, so nothing changes after the first call to
 * tables().
 */
#include "core/nucleotides.h"

#include "core/errors.h"

#include <cmath>

namespace kelvora {

const std::array<char, kIupacCount> IUPAC_codes = {'A', 'T', 'C', 'G', 'M', 'R', 'W', 'S',
                                                   'Y', 'K', 'V', 'H', 'D', 'B', 'N', 'I'};
// Each count equals the length of the IUPAC_equiv entry at the same index (M is "AC", so 2; N is
// "ATCG", so 4). ResolveDegeneratePrimer relies on this when it indexes the bases of a code.
const std::array<int, kIupacCount> IUPAC_degeneracy = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4};
const std::array<std::string_view, kIupacCount> IUPAC_equiv = {
    "A", "T", "C", "G", "AC", "AG", "AT", "GC", "TC", "GT", "ACG", "ACT", "AGT", "GCT", "ATCG", "ATCG"};

const std::array<std::string_view, 12> StadhoudersAlignmentRep = {"\xC7\x80", ":", ":", ".", "x", "x",
                                                                  "",         "",  "",  "",  "",  " "};

const std::array<std::string_view, 3> Appreciations = {"Good", "Bad", "Very bad"};

namespace {

// Per-byte lookup tables indexed by the unsigned char value of a character, so any byte, high
// bytes included, is a valid index.
struct CodeTables {
    std::array<signed char, 256> index{};
    std::array<char, 256> complement{};
    // Mismatch class by (primer byte, target byte); kNoMismatchClass where no key exists.
    MismatchClassMatrix mismatch{};
    std::vector<std::pair<std::string, int>> mismatchEntries;

    CodeTables() {
        index.fill(-1);
        for (int i = 0; i < kIupacCount; ++i) {
            const auto up = static_cast<unsigned char>(IUPAC_codes[i]);
            index[up] = static_cast<signed char>(i);
            // Every code is an upper-case letter, so shifting by 'a' - 'A' gives its lower-case
            // twin, which gets the same index.
            index[static_cast<unsigned char>(up - 'A' + 'a')] = static_cast<signed char>(i);
        }

        complement.fill(0);
        const char* pairs[] = {"AT", "CG", "MK", "RY", "BV", "DH", "WW", "SS", "NN", "II", "  "};
        for (const char* p : pairs) {
            auto set = [&](char a, char b) {
                complement[static_cast<unsigned char>(a)] = b;
                complement[static_cast<unsigned char>(b)] = a;
            };
            set(p[0], p[1]);
            if (p[0] != ' ') set(static_cast<char>(p[0] - 'A' + 'a'), static_cast<char>(p[1] - 'A' + 'a'));
        }

        for (auto& row : mismatch)
            row.fill(static_cast<signed char>(kNoMismatchClass));
        // Writes all four case combinations of the key, but records only the upper-case key once
        // in mismatchEntries.
        auto add = [&](char primer, char target, int cls) {
            const char pu = primer, tu = target;
            const char pl = static_cast<char>(pu - 'A' + 'a'), tl = static_cast<char>(tu - 'A' + 'a');
            for (char p : {pu, pl})
                for (char t : {tu, tl})
                    mismatch[static_cast<unsigned char>(p)][static_cast<unsigned char>(t)] =
                        static_cast<signed char>(cls);
            mismatchEntries.emplace_back(std::string{pu, tu}, cls);
        };
        // Plain keys: primer base first, target base on the same strand second.
        const char* plainOrder[] = {"AA", "AT", "AC", "AG", "CC", "CG", "CA", "CT",
                                    "GG", "GA", "GT", "GC", "TT", "TC", "TG", "TA"};
        // Classes in the same order as plainOrder: for example "AG" (primer A on target G) is
        // class 1 and "CG" is class 5.
        const int plainClass[] = {0, 5, 5, 1, 0, 5, 2, 1, 0, 1, 5, 3, 0, 1, 2, 2};
        for (int i = 0; i < 16; ++i)
            add(plainOrder[i][0], plainOrder[i][1], plainClass[i]);
        // Degenerate primer codes against plain target bases: the smallest class
        // over the bases the code stands for.
        for (char code : std::string_view("MRWSYKVHDBN")) {
            const auto bases = IUPAC_equiv[index[static_cast<unsigned char>(code)]];
            for (char target : std::string_view("ACGT")) {
                int best = 99;
                for (char b : bases) {
                    const int c = mismatch[static_cast<unsigned char>(b)][static_cast<unsigned char>(target)];
                    if (c < best) best = c;
                }
                add(code, target, best);
            }
        }
        // A target code other than A, C, G, T: the heaviest mismatch, never a match.
        for (char code : std::string_view("ATCGMRWSYKVHDBN")) {
            for (char c : {code, static_cast<char>(code - 'A' + 'a')}) {
                mismatch[static_cast<unsigned char>(c)][static_cast<unsigned char>(kOtherTargetCode)] =
                    static_cast<signed char>(kOtherTargetCodeClass);
                mismatch[static_cast<unsigned char>(kOtherTargetCode)][static_cast<unsigned char>(c)] =
                    static_cast<signed char>(kOtherTargetCodeClass);
            }
        }
        // scored is declared after the constructor but is value-initialised before the body runs,
        // so filling it here is sound. Blanks, digits and punctuation pass through unchanged.
        scored.fill(0);
        for (int c = 0; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
            const bool plain = ch == 'A' || ch == 'C' || ch == 'G' || ch == 'T' || ch == 'a' || ch == 'c' ||
                               ch == 'g' || ch == 't';
            scored[static_cast<std::size_t>(c)] = letter && !plain ? kOtherTargetCode : ch;
        }
    }
    // Target bytes as the scorers read them.
    std::array<char, 256> scored{};
};

// The function-local static is built on the first call, and C++ makes that construction
// thread-safe.
const CodeTables& tables() {
    static const CodeTables t;
    return t;
}

} // namespace

int iupacIndex(char c) noexcept {
    return tables().index[static_cast<unsigned char>(c)];
}

char complementChar(char c) noexcept {
    return tables().complement[static_cast<unsigned char>(c)];
}

// Example: primer 'r' (A or G) against target 'g' gives min(AG = 1, GG = 0) = 0.
int MismatchClassTable(char primerBase, char targetBase) noexcept {
    return tables().mismatch[static_cast<unsigned char>(primerBase)][static_cast<unsigned char>(targetBase)];
}

bool IsPlainBase(char c) noexcept {
    switch (c) {
    case 'A':
    case 'C':
    case 'G':
    case 'T':
    case 'a':
    case 'c':
    case 'g':
    case 't':
        return true;
    default:
        return false;
    }
}

const std::array<char, 256>& ScoredTargetBytes() noexcept {
    return tables().scored;
}

// Returns window itself when no byte would change. Otherwise it returns a view into buffer, which
// stays valid only while buffer is left untouched.
std::string_view ScoredTargetWindow(std::string_view window, std::string& buffer) {
    const std::array<char, 256>& scored = tables().scored;
    bool same = true;
    for (const char c : window)
        same &= scored[static_cast<unsigned char>(c)] == c;
    if (same) return window;
    buffer.resize(window.size());
    for (std::size_t i = 0; i < window.size(); ++i)
        buffer[i] = scored[static_cast<unsigned char>(window[i])];
    return buffer;
}

const MismatchClassMatrix& MismatchClassTableMatrix() noexcept {
    return tables().mismatch;
}

const std::vector<std::pair<std::string, int>>& MismatchClassTableEntries() {
    return tables().mismatchEntries;
}

WeightTable PenalityCoeff(int primingLength) {
    WeightTable w{};
    w[0] = 0;
    w[1] = 1;
    w[2] = 1;
    w[3] = 0.8f;
    w[4] = 0.8f;
    w[5] = 0.7f;
    w[6] = 0.7f;
    for (int i = 7; i <= 10; ++i)
        w[i] = 0.5f;
    for (int i = 11; i <= primingLength - 1 && i <= 30; ++i)
        w[i] = 0.3f;
    for (int i = primingLength < 0 ? 0 : primingLength; i <= 30; ++i)
        w[i] = 0;
    return w;
}

// Distances 0 and 5 to 30 stay 0 from value initialisation.
const WeightTable& DoublemismatchPenalityCoeff() {
    static const WeightTable w = [] {
        WeightTable t{};
        t[1] = 5;
        t[2] = 2;
        t[3] = 2;
        t[4] = 1;
        return t;
    }();
    return w;
}

// 32 control colours with 8 interpolated steps between neighbours fill entries 0 to 247; the last
// 8 entries repeat the final colour. Example: entry 20 lies halfway from red 1 to red 25, giving
// trunc(1 + 24 * 4 / 8) = 13.
const std::array<RGB, 256>& FireLUT() {
    static const std::array<RGB, 256> lut = [] {
        const int red[32] = {0,   0,   1,   25,  49,  73,  98,  122, 146, 162, 173, 184, 195, 207, 217, 229,
                             240, 252, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        const int green[32] = {0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   14,  35,  57,
                               79, 101, 117, 133, 147, 161, 175, 190, 205, 219, 234, 248, 255, 255, 255, 255};
        const int blue[32] = {0, 61, 96, 130, 165, 192, 220, 227, 210, 181, 151, 122, 93, 64,  35,  5,
                              0, 0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   35,  98, 160, 223, 255};
        std::array<RGB, 256> t{};
        auto lerp = [](int a, int b, int frac) {
            return static_cast<std::uint8_t>(std::trunc(a + (b - a) * frac / 8.0));
        };
        for (int i = 0; i < 248; ++i) {
            const int k = i / 8, f = i % 8;
            t[i] = {lerp(red[k], red[k + 1], f), lerp(green[k], green[k + 1], f),
                    lerp(blue[k], blue[k + 1], f)};
        }
        for (int i = 248; i < 256; ++i)
            t[i] = {static_cast<std::uint8_t>(red[31]), static_cast<std::uint8_t>(green[31]),
                    static_cast<std::uint8_t>(blue[31])};
        return t;
    }();
    return lut;
}

// Walks s backwards and complements each character, skipping those whose complement is 0: "AcN-"
// gives "NgT".
std::string complement(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (const char c = complementChar(*it)) out.push_back(c);
    return out;
}

std::string reverse(std::string_view s) {
    return std::string(s.rbegin(), s.rend());
}

// A byte above 91 is upper-cased only when it is a to z; a byte at or below 91 is lower-cased only
// when it is A to Z. Every other byte is kept.
std::string invertcase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 91) {
            if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
        } else if (u >= 'A' && u <= 'Z') {
            c = static_cast<char>(u + 32);
        }
    }
    return out;
}

// Stopping as soon as the product passes the limit keeps it from overflowing on long degenerate
// text. Example "NNR" with limit 10: 4, then 16 > 10 gives 11. A bad character seen before the cap
// gives 0; one after the cap is never seen.
long getdegeneracy(std::string_view s, long degAnalysisLimit) {
    long product = 1;
    for (char c : s) {
        const int i = iupacIndex(c);
        if (i < 0) return 0;
        product *= IUPAC_degeneracy[i];
        if (product > degAnalysisLimit) return degAnalysisLimit + 1;
    }
    return product;
}

std::vector<std::string> ResolveDegeneratePrimer(std::string_view s, long degAnalysisLimit) {
    const long count = getdegeneracy(s, degAnalysisLimit);
    if (count == 0) throw InputError("The sequence holds a character that is not a nucleotide code.");
    // count + 1 strings, so that variants can be indexed 1..count; element 0 stays empty.
    std::vector<std::string> variants(static_cast<std::size_t>(count) + 1);
    for (long k = 1; k <= count; ++k)
        variants[k].reserve(s.size());
    // Works as mixed-radix counting. For "RY" (count 4), R picks bases[k % 2] for k = 1..4, giving
    // G A G A; then left = 2 and Y picks bases[(k / 2) % 2], giving T C C T. The variants are GT,
    // AC, GC, AT.
    long left = 1; // product of the degeneracies to the left, capped above count
    for (char c : s) {
        const int idx = iupacIndex(c);
        // The count stops at the limit, possibly before this letter was seen.
        if (idx < 0) throw InputError("The sequence holds a character that is not a nucleotide code.");
        const auto bases = IUPAC_equiv[idx];
        const long d = IUPAC_degeneracy[idx];
        for (long k = 1; k <= count; ++k)
            variants[k].push_back(bases[(k / left) % d]);
        // Once left exceeds count it stops growing, which avoids overflow. From then on k / left
        // is 0, so every later position takes the first base of its code.
        left = left > count ? left : left * d;
    }
    return variants;
}

int GCnumber(std::string_view s) {
    int n = 0;
    for (char c : s)
        if (c == 'c' || c == 'g' || c == 'C' || c == 'G') ++n;
    return n;
}

// Example: "ACgt" has 2 of 4 characters in the set, giving 50.
float GCcomposition(std::string_view s) {
    if (s.empty()) return 0;
    return static_cast<float>(GCnumber(s) * 100.0 / static_cast<double>(s.size()));
}

// Also true for any first character that is not a to z, such as a digit or a blank.
bool CharCase(std::string_view s) {
    if (s.empty()) return true;
    const char c = s.front();
    return !(c >= 'a' && c <= 'z');
}

// Positions are 1-based and a start below 1 counts as 1. Only nucleotide letters count, so other
// letters never end a run.
int SearchNextLowerAndUppercaseBoundary(std::string_view s, bool upper, int start) {
    const std::string_view set = upper ? "ATCGN" : "atcgn";
    const int n = static_cast<int>(s.size());
    for (int pos = start < 1 ? 1 : start; pos <= n; ++pos)
        if (set.find(s[pos - 1]) != std::string_view::npos) return pos;
    return n + 1;
}

// Each search starts at the previous boundary. "ACGTacgt": starts "U", lower case begins at 5, no
// upper case after that gives 9 = length + 1, so the loop stops with "U,5,9". An empty text gives
// "U,1".
std::string FindUpperAndLowercasesBoundaries(std::string_view s) {
    bool current = CharCase(s);
    std::string out = current ? "U" : "L";
    const int end = static_cast<int>(s.size()) + 1;
    int pos = 1;
    for (;;) {
        pos = SearchNextLowerAndUppercaseBoundary(s, !current, pos);
        out += ',';
        out += std::to_string(pos);
        current = !current;
        if (pos >= end) break;
    }
    return out;
}

// Divides by the number of elements in [first, last]. Example: {2, 4, 6} with first 0 and last -1
// gives 12 / 3 = 4. A negative sum also gives 0.
float avg(const std::vector<int>& values, int first, int last) {
    if (last == -1) last = static_cast<int>(values.size()) - 1;
    long long sum = 0;
    for (int i = first; i <= last; ++i)
        sum += values[i];
    if (sum < 1) return 0;
    return static_cast<float>(static_cast<double>(sum) / (last - first + 1));
}

} // namespace kelvora
