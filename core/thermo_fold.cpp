#include "core/thermo_fold.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/parallel.h"
#include "core/thermo_ntthal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace kelvora {

namespace {

constexpr double kKelvin = 273.15;
constexpr double kR = 1.987;
constexpr int kMaxLoop = 30;
constexpr double kHighestTmK = 150 + 273.15; // the highest-Tm search stops there

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Entry {
    const char* key;
    double h, s; // kcal/mol, cal/(K mol)
};

// Internal single mismatches next to a Watson-Crick pair (Allawi & SantaLucia
// 1997, 1998a-c; Peyret et al. 1999): "XY/ZW" is 5'-XY-3' over 3'-ZW-5'.
const Entry kInternalMismatch[] = {
    {"AG/TT", 1.0, 0.9},    {"AT/TG", -2.5, -8.3},  {"CG/GT", -4.1, -11.7}, {"CT/GG", -2.8, -8.0},
    {"GG/CT", 3.3, 10.4},   {"GG/TT", 5.8, 16.3},   {"GT/CG", -4.4, -12.3}, {"GT/TG", 4.1, 9.5},
    {"TG/AT", -0.1, -1.7},  {"TG/GT", -1.4, -6.2},  {"TT/AG", -1.3, -5.3},  {"AA/TG", -0.6, -2.3},
    {"AG/TA", -0.7, -2.3},  {"CA/GG", -0.7, -2.3},  {"CG/GA", -4.0, -13.2}, {"GA/CG", -0.6, -1.0},
    {"GG/CA", 0.5, 3.2},    {"TA/AG", 0.7, 0.7},    {"TG/AA", 3.0, 7.4},    {"AC/TT", 0.7, 0.2},
    {"AT/TC", -1.2, -6.2},  {"CC/GT", -0.8, -4.5},  {"CT/GC", -1.5, -6.1},  {"GC/CT", 2.3, 5.4},
    {"GT/CC", 5.2, 13.5},   {"TC/AT", 1.2, 0.7},    {"TT/AC", 1.0, 0.7},    {"AA/TC", 2.3, 4.6},
    {"AC/TA", 5.3, 14.6},   {"CA/GC", 1.9, 3.7},    {"CC/GA", 0.6, -0.6},   {"GA/CC", 5.2, 14.2},
    {"GC/CA", -0.7, -3.8},  {"TA/AC", 3.4, 8.0},    {"TC/AA", 7.6, 20.2},   {"AA/TA", 1.2, 1.7},
    {"CA/GA", -0.9, -4.2},  {"GA/CA", -2.9, -9.8},  {"TA/AA", 4.7, 12.9},   {"AC/TC", 0.0, -4.4},
    {"CC/GC", -1.5, -7.2},  {"GC/CC", 3.6, 8.9},    {"TC/AC", 6.1, 16.4},   {"AG/TG", -3.1, -9.5},
    {"CG/GG", -4.9, -15.3}, {"GG/CG", -6.0, -15.8}, {"TG/AG", 1.6, 3.6},    {"AT/TT", -2.7, -10.8},
    {"CT/GT", -5.0, -15.8}, {"GT/CT", -2.2, -8.4},  {"TT/AT", 0.2, -1.5},
};

// Terminal mismatches (SantaLucia & Peyret 2001): the pair X.Z, then the
// mismatch Y/W on the 3' side of the top strand.
const Entry kTerminalMismatch[] = {
    {"AA/TA", -3.1, -7.8},  {"TA/AA", -2.5, -6.3},  {"CA/GA", -4.3, -10.7}, {"GA/CA", -8.0, -22.5},
    {"AC/TC", -0.1, 0.5},   {"TC/AC", -0.7, -1.3},  {"CC/GC", -2.1, -5.1},  {"GC/CC", -3.9, -10.6},
    {"AG/TG", -1.1, -2.1},  {"TG/AG", -1.1, -2.7},  {"CG/GG", -3.8, -9.5},  {"GG/CG", -0.7, -19.2},
    {"AT/TT", -2.4, -6.5},  {"TT/AT", -3.2, -8.9},  {"CT/GT", -6.1, -16.9}, {"GT/CT", -7.4, -21.2},
    {"AA/TC", -1.6, -4.0},  {"AC/TA", -1.8, -3.8},  {"CA/GC", -2.6, -5.9},  {"CC/GA", -2.7, -6.0},
    {"GA/CC", -5.0, -13.8}, {"GC/CA", -3.2, -7.1},  {"TA/AC", -2.3, -5.9},  {"TC/AA", -2.7, -7.0},
    {"AC/TT", -0.9, -1.7},  {"AT/TC", -2.3, -6.3},  {"CC/GT", -3.2, -8.0},  {"CT/GC", -3.9, -10.6},
    {"GC/CT", -4.9, -13.5}, {"GT/CC", -3.0, -7.8},  {"TC/AT", -2.5, -6.3},  {"TT/AC", -0.7, -1.2},
    {"AA/TG", -1.9, -4.4},  {"AG/TA", -2.5, -5.9},  {"CA/GG", -3.9, -9.6},  {"CG/GA", -6.0, -15.5},
    {"GA/CG", -4.3, -11.1}, {"GG/CA", -4.6, -11.4}, {"TA/AG", -2.0, -4.7},  {"TG/AA", -2.4, -5.8},
    {"AG/TT", -3.2, -8.7},  {"AT/TG", -3.5, -9.4},  {"CG/GT", -3.8, -9.0},  {"CT/GG", -6.6, -18.7},
    {"GG/CT", -5.7, -15.9}, {"GT/CG", -5.9, -16.1}, {"TG/AT", -3.9, -10.5}, {"TT/AG", -3.6, -9.8},
};

// Dangling ends (Bommarito et al. 2000): "XY/.Z" a 5' base X before the pair
// Y.Z; ".Y/XZ" a 3' base X of the lower strand next to the pair Y.Z.
const Entry kDanglingEnd[] = {
    {"AA/.T", 0.2, 2.3},    {"AC/.G", -6.3, -17.1}, {"AG/.C", -3.7, -10.0}, {"AT/.A", -2.9, -7.6},
    {"CA/.T", 0.6, 3.3},    {"CC/.G", -4.4, -12.6}, {"CG/.C", -4.0, -11.9}, {"CT/.A", -4.1, -13.0},
    {"GA/.T", -1.1, -1.6},  {"GC/.G", -5.1, -14.0}, {"GG/.C", -3.9, -10.9}, {"GT/.A", -4.2, -15.0},
    {"TA/.T", -6.9, -20.0}, {"TC/.G", -4.0, -10.9}, {"TG/.C", -4.9, -13.8}, {"TT/.A", -0.2, -0.5},
    {".A/AT", -0.7, -0.8},  {".C/AG", -2.1, -3.9},  {".G/AC", -5.9, -16.5}, {".T/AA", -0.5, -1.1},
    {".A/CT", 4.4, 14.9},   {".C/CG", -0.2, -0.1},  {".G/CC", -2.6, -7.4},  {".T/CA", 4.7, 14.2},
    {".A/GT", -1.6, -3.6},  {".C/GG", -3.9, -11.2}, {".G/GC", -3.2, -10.4}, {".T/GA", -4.1, -13.1},
    {".A/TT", 2.9, 10.4},   {".C/TG", -4.4, -13.1}, {".G/TC", -5.2, -15.0}, {".T/TA", -3.8, -12.6},
};

// Loop free energies at 37 degrees C, kcal/mol, by number of unpaired bases
// (SantaLucia & Hicks 2004, with the Jacobson-Stockmayer extrapolation of
// that paper between and beyond the listed sizes); entropic (no enthalpy).
constexpr double kInteriorLoopG[kMaxLoop + 1] = {
    0,    0,    0,    3.20, 3.60, 4.00, 4.40, 4.60, 4.80, 4.90, 4.90, 5.04, 5.20, 5.32, 5.40, 5.50,
    5.60, 5.69, 5.80, 5.88, 5.90, 5.97, 6.04, 6.11, 6.17, 6.30, 6.36, 6.41, 6.47, 6.52, 6.60};
constexpr double kBulgeLoopG[kMaxLoop + 1] = {
    0,    4.00, 2.90, 3.10, 3.20, 3.30, 3.50, 3.70, 3.90, 4.10, 4.30, 4.44, 4.50, 4.62, 4.80, 4.90,
    5.00, 5.09, 5.20, 5.28, 5.30, 5.37, 5.44, 5.51, 5.57, 5.60, 5.66, 5.71, 5.77, 5.82, 5.90};
constexpr double kHairpinLoopG[kMaxLoop + 1] = {
    0,    0,    0,    3.50, 3.50, 3.30, 4.00, 4.20, 4.30, 4.50, 4.60, 4.74, 5.00, 5.12, 5.10, 5.20,
    5.30, 5.39, 5.50, 5.58, 5.70, 5.77, 5.84, 5.91, 5.97, 6.10, 6.16, 6.22, 6.27, 6.32, 6.30};
constexpr double kAsymmetryG = 0.3; // per base of difference between the two sides of an internal loop

// 0..3 for A, C, G, T; 4 (pairs with nothing) for any other character.
int code(char c) {
    const int b = PlainBaseCode(c);
    return b < 0 ? 4 : b;
}

bool pairs(int a, int b) {
    return a < 4 && a + b == 3;
}

struct HS {
    double h = 0, s = 0;
    bool ok = false;
};

struct Tables {
    HS stack[5][5];
    HS mismatch[5][5][5][5]; // [top 5'][top 3'][bottom under top 5'][bottom under top 3']
    HS terminal[5][5][5][5]; // pair first, mismatch second
    HS dangle5[5][5];        // [dangling base][paired top base]
    HS dangle3[5][5];        // [dangling lower base][paired top base]

    Tables() {
        const double sh[4][4] = {{-7.9, -8.4, -7.8, -7.2},
                                 {-8.5, -8.0, -10.6, -7.8},
                                 {-8.2, -9.8, -8.0, -8.4},
                                 {-7.2, -8.2, -8.5, -7.9}};
        const double ss[4][4] = {{-22.2, -22.4, -21.0, -20.4},
                                 {-22.7, -19.9, -27.2, -21.0},
                                 {-22.2, -24.4, -19.9, -22.4},
                                 {-21.3, -22.2, -22.7, -22.2}};
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                stack[a][b] = {sh[a][b], ss[a][b], true};
        for (const Entry& e : kInternalMismatch) {
            const int a = code(e.key[0]), b = code(e.key[1]), c = code(e.key[3]), d = code(e.key[4]);
            mismatch[a][b][c][d] = {e.h, e.s, true};
            mismatch[d][c][b][a] = {e.h, e.s, true}; // the same two pairs read on the other strand
        }
        for (const Entry& e : kTerminalMismatch) {
            const int a = code(e.key[0]), b = code(e.key[1]), c = code(e.key[3]), d = code(e.key[4]);
            terminal[a][b][c][d] = {e.h, e.s, true};
        }
        for (const Entry& e : kDanglingEnd) {
            if (e.key[0] == '.')
                dangle3[code(e.key[3])][code(e.key[1])] = {e.h, e.s, true};
            else
                dangle5[code(e.key[0])][code(e.key[1])] = {e.h, e.s, true};
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// The lowest free energy a loop step can have at T, whatever the bases: by
// the numbers n1, n2 of unpaired bases on either strand (n1 + n2 >= 1), and
// per n1 the lowest over n2.
struct LoopBounds {
    std::vector<double> cell; // [n1 * (kMaxLoop + 1) + n2]
    std::vector<double> row;  // [n1]

    LoopBounds(double T, double saltS)
        : cell((kMaxLoop + 1) * (kMaxLoop + 1), kInf), row(kMaxLoop + 1, kInf) {
        const double saltG = -T * saltS / 1000, scale = T / 310.15;
        auto G = [T](const HS& e) { return e.h - T * e.s / 1000; };
        const Tables& t = tables();
        double minStack = kInf, minTerminal = 0, minMismatch = kInf;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                minStack = std::min(minStack, G(t.stack[a][b]));
                for (int c = 0; c < 4; ++c)
                    for (int d = 0; d < 4; ++d) {
                        if (t.terminal[a][b][c][d].ok)
                            minTerminal = std::min(minTerminal, G(t.terminal[a][b][c][d]));
                        if (t.mismatch[a][b][c][d].ok)
                            minMismatch = std::min(minMismatch, G(t.mismatch[a][b][c][d]));
                    }
            }
        for (int n1 = 0; n1 <= kMaxLoop; ++n1)
            for (int n2 = 0; n1 + n2 <= kMaxLoop; ++n2) {
                if (n1 + n2 == 0) continue;
                double low;
                if (n1 == 0 || n2 == 0)
                    low =
                        kBulgeLoopG[n1 + n2] * scale + (n1 + n2 == 1 ? std::min(minStack, 0.0) : 0.0) + saltG;
                else if (n1 == 1 && n2 == 1)
                    low = 2 * minMismatch + 2 * saltG;
                else
                    low = (kInteriorLoopG[n1 + n2] + kAsymmetryG * std::abs(n1 - n2)) * scale +
                          2 * minTerminal + saltG;
                low -= 1e-9; // rounding of the sums
                cell[static_cast<std::size_t>(n1 * (kMaxLoop + 1) + n2)] = low;
                row[static_cast<std::size_t>(n1)] = std::min(row[static_cast<std::size_t>(n1)], low);
            }
    }
};

HS initiation(int top) {
    // Terminal pair of a helix (SantaLucia 1998): A.T or G.C. A duplex's two
    // ends sum to the initiation of SantaLucia & Hicks (2004) with its
    // terminal A.T terms but for 0.1 cal/(K mol) of entropy, taken apart.
    return top == 0 || top == 3 ? HS{2.3, 4.1, true} : HS{0.1, -2.8, true};
}

// A table entry at one temperature: free energy, enthalpy (kcal/mol), and
// whether the table has it (an entry it lacks counts 0).
struct Term {
    double g = 0, h = 0;
    bool ok = false;
};

void add(const Term& e, double& g, double& h) {
    g += e.g;
    h += e.h;
}

// At an end with a base on either strand that do not pair: the lowest term.
void bestEnd(const Term& d5, const Term& d3, const Term& tm, double& g, double& h) {
    double bg = 0, bh = 0;
    auto consider = [&](double eg, double eh) {
        if (eg < bg) {
            bg = eg;
            bh = eh;
        }
    };
    if (tm.ok) consider(tm.g, tm.h);
    if (d5.ok) consider(d5.g, d5.h);
    if (d3.ok) consider(d3.g, d3.h);
    if (d5.ok && d3.ok && tm.ok) consider(d5.g + d3.g, d5.h + d3.h); // two bases that do not pair
    g += bg;
    h += bh;
}

// The tables at one temperature, and the terms of a step from pair to pair
// made of them. Each sum is made in the order the model adds its terms, so
// that a total is the same to the last bit however the search reaches it.
struct Energies {
    double T, saltG, loopScale;
    Term stack[5][5];
    Term mismatch[5][5][5][5]; // g is +infinity where the table has no entry
    Term terminal[5][5][5][5];
    Term dangle5[5][5], dangle3[5][5];
    Term init[5];           // the terminal pair of a duplex, by its upper base
    Term initLess;          // what the 2004 initiation takes from the two 1998 terminal pairs
    Term triloopAT;         // an A-T pair closing a loop of three
    double stackStep[5][5]; // a stack and its salt term
    double interior[kMaxLoop + 1][kMaxLoop + 1]; // the loop term of an internal loop, n1 by n2 bases
    double hairpinLoop[kMaxLoop + 1];            // the loop term of a hairpin loop
    // Every loop of n1 by n2 bases (n1 + n2 >= 1) as one sum, ((term + left)
    // + right) + salt, each part by its kind: a bulge of two bases or more
    // (the loop term, nothing left or right), a one-base bulge (the loop term
    // and the stack across it), a single mismatch (no loop term, the two
    // mismatch terms, its salt steps), an internal loop (the loop term and
    // the terminal mismatch inside either pair).
    enum LoopKind : unsigned char { Bulge, Bulge1, Mismatch, Internal };
    double loopTerm[kMaxLoop + 1][kMaxLoop + 1];
    LoopKind loopKind[kMaxLoop + 1][kMaxLoop + 1];
    // The terms of the ends of a stem, which depend on the end pair and the
    // bases next to it only: the base before the pair on either strand and
    // the pair's upper base (4: none). The end facing lower indexes of a
    // duplex, of a hairpin (then first by whether the stem ends at the 3'
    // end base), and the end facing higher indexes of a duplex.
    Term duplexLeft[5][4][5];     // [A[i-1]][A[i]][B[j-1]]
    Term hairpinLeft[2][5][4][5]; // [j == 0][A[i-1]][A[i]][B[j-1]]
    Term duplexRight[4][5][5];    // [A[i]][A[i+1]][B[j+1]]

    Energies(double temperature, double saltS)
        : T(temperature), saltG(-temperature * saltS / 1000), loopScale(temperature / 310.15) {
        const Tables& t = tables();
        auto term = [this](const HS& e) { return Term{e.h - T * e.s / 1000, e.h, e.ok}; };
        for (int a = 0; a < 5; ++a) {
            init[a] = term(initiation(a));
            for (int b = 0; b < 5; ++b) {
                stack[a][b] = term(t.stack[a][b]);
                dangle5[a][b] = term(t.dangle5[a][b]);
                dangle3[a][b] = term(t.dangle3[a][b]);
                stackStep[a][b] = stack[a][b].g + saltG;
                for (int c = 0; c < 5; ++c)
                    for (int d = 0; d < 5; ++d) {
                        mismatch[a][b][c][d] = term(t.mismatch[a][b][c][d]);
                        if (!mismatch[a][b][c][d].ok) mismatch[a][b][c][d].g = kInf;
                        terminal[a][b][c][d] = term(t.terminal[a][b][c][d]);
                    }
            }
        }
        initLess = term(HS{0, -0.1, true});
        triloopAT = term(HS{2.2, 6.9, true});
        for (int k = 0; k <= kMaxLoop; ++k) {
            hairpinLoop[k] = kHairpinLoopG[k] * loopScale;
            for (int l = 0; l <= kMaxLoop; ++l)
                interior[k][l] = k + l <= kMaxLoop
                                     ? (kInteriorLoopG[k + l] + kAsymmetryG * std::abs(k - l)) * loopScale
                                     : kInf;
        }
        for (int k = 0; k <= kMaxLoop; ++k)
            for (int l = 0; l <= kMaxLoop; ++l) {
                loopKind[k][l] = k == 0 || l == 0   ? (k + l == 1 ? Bulge1 : Bulge)
                                 : k == 1 && l == 1 ? Mismatch
                                                    : Internal;
                loopTerm[k][l] = k + l > kMaxLoop             ? kInf
                                 : loopKind[k][l] == Mismatch ? 0
                                 : loopKind[k][l] == Internal ? interior[k][l]
                                                              : kBulgeLoopG[k + l] * loopScale;
            }
        for (int a = 0; a < 5; ++a)
            for (int x = 0; x < 4; ++x)
                for (int b = 0; b < 5; ++b) {
                    const int y = 3 - x; // the base that pairs with x
                    const Term left = a < 4 && b < 4 ? terminal[y][b][x][a] : Term{};
                    double g = 0, h = 0;
                    add(init[x], g, h);
                    add(initLess, g, h);
                    bestEnd(dangle5[a][x], dangle3[b][x], left, g, h);
                    duplexLeft[a][x][b] = {g, h, true};
                    for (int first = 0; first < 2; ++first) {
                        g = 0;
                        h = 0;
                        if (first) g -= saltG;
                        bestEnd(dangle5[a][x], dangle3[b][x], left, g, h);
                        hairpinLeft[first][a][x][b] = {g, h, true};
                    }
                    // Turned half a turn, the right end is a left end with the strands swapped.
                    g = 0;
                    h = 0;
                    add(init[x], g, h);
                    bestEnd(dangle5[b][y], dangle3[a][y], a < 4 && b < 4 ? terminal[x][a][y][b] : Term{}, g,
                            h);
                    duplexRight[x][a][b] = {g, h, true};
                }
    }
};

// A pair of the table: the free energy and enthalpy of the best structure
// from it to the right, and the next pair of that structure.
struct Cell {
    double g = kInf, h = 0;
    int next = -1; // index of the next pair inward / to the right, -1 at the end
};

// A cell that holds a structure, with the terms a loop closed on it takes
// from its bases.
struct LiveCell {
    double g; // the cell's free energy
    // By the kind of loop (Energies::LoopKind): nothing for a bulge, the
    // single mismatch before the pair (+infinity where none), the terminal
    // mismatch inside the pair that closes an internal loop on it.
    double right[4];
    int q; // its column
};

// The tables of a search, kept from one search to the next in each thread.
struct Scratch {
    std::vector<int> a, b;
    std::vector<Cell> cells;
    std::vector<LiveCell> live;   // per row, the cells that hold a structure, from high to low column
    std::vector<int> liveCount;   // their number per row
    std::vector<double> rowMin;   // the lowest free energy in each row
    std::vector<int> partners[4]; // per base, the columns whose base pairs with it, from high to low
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// The scratch of one search; the tables of a long sequence are let go
// after it, those of primers kept for the next.
class ScratchUse {
  public:
    ScratchUse() : s_(scratch()) {}
    ~ScratchUse() {
        if (s_.cells.capacity() > (std::size_t{1} << 16)) s_ = Scratch{};
    }
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;
    Scratch& operator*() const { return s_; }

  private:
    Scratch& s_;
};

// A folding problem in one frame: the upper strand A read 5'->3' and the
// lower strand B read 3'->5', A[i] facing B[j]. A dimer: A = seq1, B = seq2
// reversed. A hairpin: A = the sequence, B = the same reversed (B[j] is
// A[n-1-j]).
class Folding {
  public:
    Folding(Scratch& s, const std::vector<int>& a, const std::vector<int>& b, bool hairpin, double saltS,
            bool endPaired = false)
        : A(a), B(b), n(static_cast<int>(a.size())), m(static_cast<int>(b.size())), s_(s), hp(hairpin),
          end1_(endPaired), saltS_(saltS) {}

    // The structure of lowest free energy at the temperature of e: its first
    // pair (-1 when no structure is below the unfolded strands), dH and dS
    // (salt term included).
    int mostStable(const Energies& e, const LoopBounds* bounds, double& dH, double& dS) {
        setTemperature(e, bounds);
        double g, h;
        const int cell = run(g, h);
        if (cell < 0 || !(g < 0)) return -1;
        dH = h;
        dS = (h - g) * 1000 / e.T;
        return cell;
    }

    // The cells of the structure that starts at cell, its first pair first.
    std::vector<int> trace(int cell) const {
        std::vector<int> chain;
        for (; cell >= 0; cell = s_.cells[static_cast<std::size_t>(cell)].next)
            chain.push_back(cell);
        return chain;
    }

    // The structure of highest melting temperature, Tm = dH / (dS + strandS)
    // (strandS: R ln of the strand concentration term of a duplex, 0 for a
    // hairpin), found exactly by Dinkelbach's iteration: the structure of
    // lowest free energy at the Tm of the current one either is that one or
    // melts higher (up to kHighestTmK). Its cells (empty when nothing
    // pairs), dH and dS. e0 and bounds0 are those of the first temperature.
    std::vector<int> highestTm(const Energies& e0, const LoopBounds* bounds0, double strandS, double& dH,
                               double& dS) {
        std::vector<int> best;
        double T = e0.T;
        for (int round = 0; round < 50; ++round) {
            std::unique_ptr<LoopBounds> localBounds;
            std::unique_ptr<Energies> localEnergies;
            if (round == 0) {
                setTemperature(e0, bounds0);
            } else {
                localBounds = std::make_unique<LoopBounds>(T, saltS_);
                localEnergies = std::make_unique<Energies>(T, saltS_);
                setTemperature(*localEnergies, localBounds.get());
            }
            double g, h;
            const int cell = run(g, h);
            if (cell < 0) break;
            const double s = (h - g) * 1000 / T;
            // The current structure scores zero at T: only a better one goes on.
            if (!best.empty() && !(h - T * (s + strandS) / 1000 < -1e-9)) break;
            // The tables hold near body temperature: far above it the search
            // would favour mismatches whose entropy is positive. Only
            // structures that form on cooling, melting below the bound, count.
            const double tm = 1000 * h / (s + strandS);
            if (!(h < 0) || !(tm > 0) || tm > kHighestTmK) break;
            best = trace(cell);
            dH = h;
            dS = s;
            if (!(tm > T + 1e-9 || round == 0)) break;
            T = tm;
        }
        return best;
    }

    const std::vector<int>& A;
    const std::vector<int>& B;
    const int n, m;
    bool prune = true;

  private:
    Scratch& s_;
    bool hp;
    bool end1_;
    double saltS_;
    const Energies* e_ = nullptr;
    const LoopBounds* bounds_ = nullptr;

    void setTemperature(const Energies& e, const LoopBounds* bounds) {
        e_ = &e;
        bounds_ = bounds;
    }

    // Fills the table; returns the best total and its first pair (-1 when none).
    int run(double& bestG, double& bestH) {
        const Energies& E = *e_;
        const auto nm = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
        std::vector<Cell>& cells = s_.cells;
        cells.assign(nm, Cell{});
        if (s_.live.size() < nm) s_.live.resize(nm);
        LiveCell* const live = s_.live.data();
        int* const liveCount = (s_.liveCount.assign(static_cast<std::size_t>(n), 0), s_.liveCount.data());
        double* const rowMin = (s_.rowMin.assign(static_cast<std::size_t>(n), kInf), s_.rowMin.data());
        for (auto& list : s_.partners)
            list.clear();
        for (int j = m - 1; j >= 0; --j)
            if (B[j] < 4) s_.partners[3 - B[j]].push_back(j);
        // The salt steps of a loop by its kind: one, or across a single mismatch two.
        const double salt[4] = {E.saltG, E.saltG, 2 * E.saltG, E.saltG};
        const double* const rowBound = bounds_->row.data();
        bestG = kInf;
        bestH = 0;
        int best = -1;
        for (int i = n - 1; i >= 0; --i) {
            const int a = A[i];
            if (a >= 4) continue;
            const int a1 = i + 1 < n ? A[i + 1] : 4;
            const int pMax = std::min(n - 1, i + kMaxLoop + 1);
            // The lowest free energy a loop to row p could reach, whatever
            // the column (the same for every cell of row i).
            double reach[kMaxLoop + 1];
            double reachMin = kInf;
            for (int p = i + 1; p <= pMax; ++p) {
                reach[p - i - 1] = rowBound[p - i - 1] + rowMin[p];
                reachMin = std::min(reachMin, reach[p - i - 1]);
            }
            for (const int j : s_.partners[a]) {
                if (hp && n - 1 - j - i - 1 < 3) continue;
                double cg = kInf, ch = 0;
                int next = -1;
                // With the last base of A required to pair, a structure can
                // only end at that base.
                if (!end1_ || i == n - 1) endRight(i, j, cg, ch);
                // The terms the pair gives a loop it closes on its right, by the
                // kind of loop (the stack across a one-base bulge set per row).
                double left[4] = {0, 0, kInf, 0};
                // The stacked pair first, so the bounds below prune from the start.
                if (i + 1 < n && j + 1 < m) {
                    const int b1 = B[j + 1];
                    left[Energies::Internal] = E.terminal[a][a1][B[j]][b1].g;
                    left[Energies::Mismatch] = E.mismatch[a][a1][B[j]][b1].g;
                    const Cell& in = cells[static_cast<std::size_t>((i + 1) * m + j + 1)];
                    if (in.g < kInf && E.stackStep[a][a1] + in.g < cg) {
                        cg = E.stackStep[a][a1] + in.g;
                        next = (i + 1) * m + j + 1;
                    }
                }
                // The rows a loop could reach with a lower free energy than the
                // best so far (bit n1 for row i + 1 + n1), found without a branch
                // per row; those are checked again below as the best improves.
                std::uint32_t rows = 0;
                if (!prune)
                    rows = (1u << (pMax - i)) - 1;
                else if (reachMin < cg)
                    for (int k = 0; k < pMax - i; ++k)
                        rows |= static_cast<std::uint32_t>(reach[k] < cg) << k;
                // Loops: only the cells already known to hold a structure (row p's
                // list runs from high q to low q), and only rows where the lowest
                // free energy a loop could have leaves room to beat the best so
                // far. Within a row, from high q to low q: internal loops, then the
                // single mismatch or a one-base bulge (q = j + 2), then a bulge on
                // the upper strand (q = j + 1).
                for (; rows != 0; rows &= rows - 1) {
                    const int n1 = std::countr_zero(rows), p = i + 1 + n1;
                    if (prune && reach[n1] >= cg) continue;
                    const int qMax = j + kMaxLoop - n1 + 1;
                    const LiveCell* row = live + static_cast<std::size_t>(p) * static_cast<std::size_t>(m);
                    const LiveCell* const end = row + liveCount[p];
                    while (row < end && row->q > qMax)
                        ++row;
                    left[Energies::Bulge1] = E.stack[a][A[p]].g;
                    const double* term = E.loopTerm[n1];
                    const Energies::LoopKind* kind = E.loopKind[n1];
                    // q = j + 1 with n1 = 0: the stack, done above.
                    for (const int qLow = n1 == 0 ? j + 2 : j + 1; row < end && row->q >= qLow; ++row) {
                        const int n2 = row->q - j - 1, k = kind[n2];
                        const double total = (((term[n2] + left[k]) + row->right[k]) + salt[k]) + row->g;
                        if (total < cg) {
                            cg = total;
                            next = p * m + row->q;
                        }
                    }
                }
                if (cg == kInf) continue;
                if (next >= 0) ch = stepH(i, j, next / m, next % m) + cells[static_cast<std::size_t>(next)].h;
                cells[static_cast<std::size_t>(i * m + j)] = Cell{cg, ch, next};
                LiveCell& l = live[static_cast<std::size_t>(i) * static_cast<std::size_t>(m) +
                                   static_cast<std::size_t>(liveCount[i]++)];
                l.g = cg;
                l.q = j;
                l.right[Energies::Bulge] = 0;
                l.right[Energies::Bulge1] = 0;
                l.right[Energies::Mismatch] =
                    i > 0 && j > 0 ? E.mismatch[A[i - 1]][a][B[j - 1]][B[j]].g : kInf;
                l.right[Energies::Internal] = i > 0 && j > 0 ? E.terminal[B[j]][B[j - 1]][a][A[i - 1]].g : 0;
                rowMin[i] = std::min(rowMin[i], cg);
                const Term& start = endLeft(i, j);
                if (cg + start.g < bestG) {
                    bestG = cg + start.g;
                    bestH = ch + start.h;
                    best = i * m + j;
                }
            }
        }
        return best;
    }

    // The enthalpy of the step from the pair (i, j) to the next pair (p, q).
    double stepH(int i, int j, int p, int q) const {
        const Energies& E = *e_;
        const int n1 = p - i - 1, n2 = q - j - 1;
        if (n1 == 0 && n2 == 0) return E.stack[A[i]][A[p]].h;
        if (n1 == 1 && n2 == 1)
            return E.mismatch[A[i]][A[i + 1]][B[j]][B[j + 1]].h +
                   E.mismatch[A[i + 1]][A[p]][B[j + 1]][B[q]].h;
        if (n1 == 0 || n2 == 0) return n1 + n2 == 1 ? E.stack[A[i]][A[p]].h : 0;
        return E.terminal[A[i]][A[i + 1]][B[j]][B[j + 1]].h + E.terminal[B[q]][B[q - 1]][A[p]][A[p - 1]].h;
    }

    // The end facing lower indexes (the 5' side of A): the initiation of a
    // duplex, and the best of nothing, one dangling base, a terminal
    // mismatch, two dangling bases.
    const Term& endLeft(int i, int j) const {
        const int a = i > 0 ? A[i - 1] : 4, b = j > 0 ? B[j - 1] : 4;
        // The salt term of a stem of k pairs counts k - 1 steps, as a duplex's,
        // but k - 2 when the stem ends at the 3' end base (primer3's count).
        return hp ? e_->hairpinLeft[j == 0][a][A[i]][b] : e_->duplexLeft[a][A[i]][b];
    }
    // The same on the side facing higher indexes; for a hairpin the loop.
    void endRight(int i, int j, double& g, double& h) const {
        const Energies& E = *e_;
        if (!hp) {
            const Term& t = E.duplexRight[A[i]][i + 1 < n ? A[i + 1] : 4][j + 1 < m ? B[j + 1] : 4];
            g = t.g;
            h = t.h;
            return;
        }
        g = 0;
        h = 0;
        const int loop = n - 1 - j - i - 1;
        if (loop > kMaxLoop) {
            g = kInf;
            return;
        }
        g = E.hairpinLoop[loop];
        if (loop > 3)
            add(E.terminal[A[i]][A[i + 1]][B[j]][B[j + 1]], g, h);
        else if (A[i] == 0 || A[i] == 3)
            add(E.triloopAT, g, h);
    }
};

// The pruning bounds and the tables of a folder's temperature.
struct BoundSet {
    LoopBounds bounds;
    Energies energies;
    BoundSet(double T, double saltS) : bounds(T, saltS), energies(T, saltS) {}
};

const LoopBounds* boundsOf(const void* set) {
    return &static_cast<const BoundSet*>(set)->bounds;
}

const Energies& energiesOf(const void* set) {
    return static_cast<const BoundSet*>(set)->energies;
}

void codes(std::string_view s, bool reversed, std::vector<int>& v) {
    v.resize(s.size());
    for (std::size_t k = 0; k < s.size(); ++k)
        v[reversed ? s.size() - 1 - k : k] = code(s[k]);
}

// seq1 and seq2 the same plain sequence, its own reverse complement.
bool selfComplementary(std::string_view seq1, std::string_view seq2) {
    if (seq1.size() != seq2.size()) return false;
    const std::size_t n = seq1.size();
    for (std::size_t k = 0; k < n; ++k) {
        const int a = code(seq1[k]), b = code(seq2[k]), c = code(seq1[n - 1 - k]);
        if (a != b || !pairs(a, c)) return false;
    }
    return true;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The reported structure's cells (empty when none is below the unfolded
// strands at T), dH and dS.
std::vector<int> solve(Folding& f, const Energies& e, const LoopBounds* bounds, StructureChoice choice,
                       double strandS, double& dH, double& dS) {
    if (choice != StructureChoice::HighestTm) {
        const int cell = f.mostStable(e, bounds, dH, dS);
        return cell < 0 ? std::vector<int>{} : f.trace(cell);
    }
    std::vector<int> chain = f.highestTm(e, bounds, strandS, dH, dS);
    if (!chain.empty() && !(dH - e.T * dS / 1000 < 0)) chain.clear();
    return chain;
}

} // namespace

ThermoFolder::ThermoFolder(const ReactionConditions& conditions, double temperatureC)
    : c_(conditions), tempC_(temperatureC), T_(temperatureC + kKelvin) {
    RequireValidConditions(c_);
    if (!std::isfinite(temperatureC) || temperatureC < -50 || temperatureC > 150)
        throw InputError("The temperature must be between -50 and 150 degrees C.");
    double mon;
    if (c_.method == SaltMethod::Primer3) {
        double mg = c_.mg, dntp = c_.dntp;
        if (mg == 0) dntp = 0;
        if (mg < dntp) mg = dntp;
        mon = c_.na + c_.k + 120 * std::sqrt(mg - dntp);
        strandTerm_ = kR * std::log(c_.primerNM / 4e9);
        selfStrandTerm_ = strandTerm_ + kR * std::log(4.0);
    } else {
        mon = c_.na + c_.k + c_.tris / 2;
        if (c_.dntp < c_.mg) mon += 120 * std::sqrt(c_.mg - c_.dntp);
        strandTerm_ = kR * std::log(c_.primerNM / 2e9);
        selfStrandTerm_ = strandTerm_ + kR * std::log(2.0);
    }
    saltS_ = 0.368 * std::log(mon / 1000);
    bounds_ = std::make_shared<const BoundSet>(T_, saltS_);
}

double ThermoFolder::strandTermOf(std::string_view seq1, std::string_view seq2) const {
    // Two copies of a self-complementary primer pair with each other: they
    // melt with the whole strand concentration (R ln C_T, not R ln C_T/4;
    // SantaLucia 1998).
    return selfComplementary(seq1, seq2) ? selfStrandTerm_ : strandTerm_;
}

namespace {

std::string hairpinDrawing(std::string_view sequence, const std::vector<std::pair<int, int>>& pairs) {
    std::string brackets(sequence.size(), '.');
    for (const auto& [i, j] : pairs) {
        brackets[static_cast<std::size_t>(i)] = '(';
        brackets[static_cast<std::size_t>(j)] = ')';
    }
    std::string seq(sequence);
    for (char& c : seq)
        c = upper(c);
    return "5' " + seq + " 3'\n   " + brackets + "\n";
}

// Columns: the upper strand, the bars, the lower strand (seq2 read 3'->5');
// pairs hold positions in seq1 and in seq2 read 3'->5'.
std::string duplexDrawing(std::string_view seq1, std::string_view seq2,
                          const std::vector<std::pair<int, int>>& pairs) {
    std::string top, bars, bottom;
    std::string s1(seq1), s2r(seq2.rbegin(), seq2.rend());
    for (char& c : s1)
        c = upper(c);
    for (char& c : s2r)
        c = upper(c);
    auto pad = [&](std::size_t width) {
        top.resize(width, ' ');
        bars.resize(width, ' ');
        bottom.resize(width, ' ');
    };
    const auto [i0, j0] = pairs.front();
    const std::size_t lead = static_cast<std::size_t>(std::max(i0, j0));
    top = std::string(lead - static_cast<std::size_t>(i0), ' ') + s1.substr(0, static_cast<std::size_t>(i0));
    bottom =
        std::string(lead - static_cast<std::size_t>(j0), ' ') + s2r.substr(0, static_cast<std::size_t>(j0));
    bars = std::string(lead, ' ');
    int pi = -1, pj = -1;
    for (const auto& [i, j] : pairs) {
        if (pi >= 0) {
            const std::size_t w = top.size();
            top += s1.substr(static_cast<std::size_t>(pi + 1), static_cast<std::size_t>(i - pi - 1));
            bottom += s2r.substr(static_cast<std::size_t>(pj + 1), static_cast<std::size_t>(j - pj - 1));
            pad(std::max(top.size(), std::max(bottom.size(), w)));
        }
        top += s1[static_cast<std::size_t>(i)];
        bottom += s2r[static_cast<std::size_t>(j)];
        bars += '|';
        pi = i;
        pj = j;
    }
    top += s1.substr(static_cast<std::size_t>(pi + 1));
    bottom += s2r.substr(static_cast<std::size_t>(pj + 1));
    pad(std::max(top.size(), bottom.size()));
    auto trim = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    return trim("5' " + top + " 3'") + "\n" + trim("   " + bars) + "\n" + trim("3' " + bottom + " 5'") + "\n";
}

} // namespace

FoldResult ThermoFolder::hairpin(std::string_view sequence) const {
    FoldResult r;
    if (choice_ == StructureChoice::Ntthal) {
        NtthalStructure s = NtthalHairpin(sequence, T_, saltS_, prune_);
        if (!s.found) return r;
        r.found = true;
        r.dG = s.dG;
        r.dH = s.dH;
        r.dS = s.dS;
        r.tm = s.tm;
        r.pairs = std::move(s.pairs);
        r.structure = hairpinDrawing(sequence, r.pairs);
        return r;
    }
    const ScratchUse use;
    Scratch& work = *use;
    codes(sequence, false, work.a);
    codes(sequence, true, work.b);
    Folding f(work, work.a, work.b, true, saltS_);
    f.prune = prune_;
    double h = 0, s = 0;
    const std::vector<int> chain =
        solve(f, energiesOf(bounds_.get()), boundsOf(bounds_.get()), choice_, 0, h, s);
    if (chain.empty()) return r;
    r.found = true;
    r.dH = h;
    r.dS = s;
    r.dG = h - T_ * s / 1000;
    r.tm = 1000 * h / s - kKelvin;
    const int n = static_cast<int>(sequence.size());
    for (const int cell : chain)
        r.pairs.emplace_back(cell / n, n - 1 - cell % n);
    r.structure = hairpinDrawing(sequence, r.pairs);
    return r;
}

double ThermoFolder::dimerDG(std::string_view seq1, std::string_view seq2, DimerMode mode) const {
    if (choice_ == StructureChoice::Ntthal) {
        const NtthalStructure s =
            NtthalDuplex(seq1, seq2, mode == DimerMode::End1, T_, saltS_, c_.primerNM, prune_);
        return s.found ? s.dG : 0;
    }
    // One order for both: dimerDG(a, b) == dimerDG(b, a) to the last bit.
    if (mode == DimerMode::Any && seq2 < seq1) std::swap(seq1, seq2);
    const ScratchUse use;
    Scratch& work = *use;
    codes(seq1, false, work.a);
    codes(seq2, true, work.b);
    Folding f(work, work.a, work.b, false, saltS_, mode == DimerMode::End1);
    f.prune = prune_;
    double h = 0, s = 0;
    const Energies& e = energiesOf(bounds_.get());
    const LoopBounds* bounds = boundsOf(bounds_.get());
    bool found;
    if (choice_ == StructureChoice::HighestTm) {
        found = !solve(f, e, bounds, choice_, strandTermOf(seq1, seq2), h, s).empty();
    } else {
        found = f.mostStable(e, bounds, h, s) >= 0;
    }
    return found ? h - T_ * s / 1000 : 0;
}

FoldResult ThermoFolder::dimer(std::string_view seq1, std::string_view seq2, DimerMode mode) const {
    FoldResult r;
    if (choice_ == StructureChoice::Ntthal) {
        NtthalStructure s =
            NtthalDuplex(seq1, seq2, mode == DimerMode::End1, T_, saltS_, c_.primerNM, prune_);
        if (!s.found) return r;
        r.found = true;
        r.dG = s.dG;
        r.dH = s.dH;
        r.dS = s.dS;
        r.tm = 1000 * r.dH / (r.dS + strandTermOf(seq1, seq2)) - kKelvin;
        r.pairs = std::move(s.pairs);
        r.structure = duplexDrawing(seq1, seq2, r.pairs);
        return r;
    }
    const ScratchUse use;
    Scratch& work = *use;
    codes(seq1, false, work.a);
    codes(seq2, true, work.b);
    Folding f(work, work.a, work.b, false, saltS_, mode == DimerMode::End1);
    f.prune = prune_;
    double h = 0, s = 0;
    const std::vector<int> chain =
        solve(f, energiesOf(bounds_.get()), boundsOf(bounds_.get()), choice_, strandTermOf(seq1, seq2), h, s);
    if (chain.empty()) return r;
    r.found = true;
    r.dH = h;
    r.dS = s;
    r.dG = h - T_ * s / 1000;
    r.tm = 1000 * h / (r.dS + strandTermOf(seq1, seq2)) - kKelvin;
    const int m = f.m;
    for (const int cell : chain)
        r.pairs.emplace_back(cell / m, cell % m);
    r.structure = duplexDrawing(seq1, seq2, r.pairs);
    return r;
}

DimerDGMatrix ComputeDimerDGMatrix(const std::vector<std::string>& sequences, const ThermoFolder& folder,
                                   RunControl* control, int threads) {
    DimerDGMatrix m;
    m.size = static_cast<int>(sequences.size());
    const auto n = static_cast<std::size_t>(m.size);
    m.dg.assign(n * n, 0);
    if (m.size == 0) return m;
    int workers = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min(workers, m.size);
    // Row i computes the cells j >= i and mirrors them; rows are handed out one
    // at a time, so their uneven lengths balance themselves.
    std::atomic<int> doneRows{0};
    m.complete = ForEachIndex(
        m.size, workers,
        [&](int i) {
            for (int j = i; j < m.size; ++j) {
                const double g = folder.dimerDG(sequences[static_cast<std::size_t>(i)],
                                                sequences[static_cast<std::size_t>(j)]);
                m.dg[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)] = g;
                m.dg[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)] = g;
            }
            const int done = doneRows.fetch_add(1) + 1;
            if (control) control->setProgress(static_cast<int>(100LL * done / m.size));
        },
        [&] { return control && control->cancelled(); });
    return m;
}

DimerDGMatrix ComputeDimerDGMatrixSerial(const std::vector<std::string>& sequences,
                                         const ThermoFolder& folder) {
    DimerDGMatrix m;
    m.size = static_cast<int>(sequences.size());
    for (const auto& a : sequences)
        for (const auto& b : sequences)
            m.dg.push_back(folder.dimerDG(a, b));
    return m;
}

} // namespace kelvora
