#include "core/thermo_ntthal.h"

#include "core/nucleotides.h"
#include "core/thermo_ntthal_params.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace kelvora {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kKelvin = 273.15;
constexpr double kChoiceK = 310.15;   // the search chooses its structures at 37 degrees C
constexpr double kGas = 1.9872;       // cal/(K mol), as ntthal takes it
constexpr int kLongestLoop = 30;      // bases in a bulge or internal loop
constexpr int kShortestHairpin = 3;   // unpaired bases closed by a hairpin
constexpr double kStartH = 200;       // duplex initiation, cal/mol
constexpr double kStartS = -5.7;      // cal/(K mol)
constexpr double kTerminalATH = 2200; // a terminal A.T pair
constexpr double kTerminalATS = 6.9;
constexpr double kTiny = 1e-11;                   // the entropy ntthal gives a term of nothing
constexpr double kLoopAsymmetryS = -300 / 310.15; // per base of difference between a loop's sides
constexpr double kUnsetS = -3224;                 // a cell's entropy before any structure
constexpr double kLowestS = -2500;                // below it an entropy is taken as unset

// A pair of enthalpy (cal/mol) and entropy (cal/(K mol)); "none" is an
// infinite enthalpy (what ntthal writes for a missing value, entropy -1).
struct Term {
    double h = kInf, s = -1;
    bool ok() const { return std::isfinite(h); }
    Term operator+(const Term& o) const { return {h + o.h, s + o.s}; }
    double g(double kelvin) const { return h - kelvin * s; }
};

const Term kNone{kInf, -1};

// 0..3 for A, C, G, T; 4 (pairs with nothing) for any other character.
int baseCode(char c) {
    const int b = PlainBaseCode(c);
    return b < 0 ? 4 : b;
}

bool watsonCrick(int a, int b) {
    return a < 4 && a + b == 3;
}

struct Params {
    // Four bases: [upper 5'][upper 3'][lower under upper 5'][lower under upper 3'].
    Term stack[5][5][5][5], stackMismatch[5][5][5][5], loopMismatch[5][5][5][5], endMismatch[5][5][5][5];
    Term dangleUpper[5][5][5]; // [paired upper][its 3' neighbour, unpaired][paired lower]
    Term dangleLower[5][5][5]; // [paired upper][paired lower][the lower's unpaired neighbour]
    Term interior[kLongestLoop + 1], bulge[kLongestLoop + 1], hairpin[kLongestLoop + 1];
    std::vector<Term> triloop, tetraloop; // by the bases' codes in base 4; zero when not listed
    // The lowest free energy at 37 C a duplex loop can add, whatever its
    // bases: by the unpaired bases on the upper and the lower strand, and per
    // upper count the lowest over the lower one but for a single mismatch
    // (which the search looks at first; what it skips by).
    double loopFloor[kLongestLoop + 1][kLongestLoop + 1];
    double rowFloor[kLongestLoop + 1];

    Params() : triloop(1 << 10, Term{0, 0}), tetraloop(1 << 12, Term{0, 0}) {
        using namespace ntthal_params;
        readFour(kStack, stack);
        readFour(kStackMismatch, stackMismatch);
        readFour(kLoopMismatch, loopMismatch);
        readFour(kEndMismatch, endMismatch);
        // A mismatch term with an unknown base in the mismatch (not in the
        // pair) counts nothing.
        for (int a = 0; a < 4; ++a)
            for (int c = 0; c < 4; ++c)
                for (int x = 0; x < 5; ++x) {
                    loopMismatch[a][4][c][x] = loopMismatch[a][x][c][4] = Term{0, kTiny};
                    endMismatch[a][4][c][x] = endMismatch[a][x][c][4] = Term{0, kTiny};
                }
        std::istringstream dangles(kDangle);
        std::string key;
        double h, s;
        while (dangles >> key >> h >> s) {
            if (key[1] == '.')
                dangleLower[baseCode(key[0])][baseCode(key[3])][baseCode(key[4])] = {h, s};
            else
                dangleUpper[baseCode(key[0])][baseCode(key[1])][baseCode(key[3])] = {h, s};
        }
        std::istringstream loops(kLoops);
        int size;
        std::string v[6];
        while (loops >> size >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
            auto term = [&](int k) {
                return v[k] == "inf" || v[k + 1] == "inf" ? kNone
                                                          : Term{std::stod(v[k]), std::stod(v[k + 1])};
            };
            interior[size] = term(0);
            bulge[size] = term(2);
            hairpin[size] = term(4);
        }
        readBonus(kTriloops, triloop);
        readBonus(kTetraloops, tetraloop);
        makeFloors();
    }

    void makeFloors() {
        auto lowest = [](const Term(&t)[5][5][5][5]) {
            double g = kInf;
            for (const auto& x : t)
                for (const auto& y : x)
                    for (const auto& z : y)
                        for (const Term& e : z)
                            if (e.ok()) g = std::min(g, e.g(kChoiceK));
            return g;
        };
        const double stackG = lowest(stack), mismatchG = lowest(stackMismatch), loopG = lowest(loopMismatch);
        const double atG = std::min(0.0, Term{kTerminalATH, kTerminalATS}.g(kChoiceK));
        for (int a = 0; a <= kLongestLoop; ++a) {
            rowFloor[a] = kInf;
            for (int b = 0; b <= kLongestLoop; ++b) {
                double g = kInf;
                if (a + b == 0 || a + b > kLongestLoop)
                    g = kInf;
                else if (a == 0 || b == 0)
                    g = a + b == 1 ? bulge[1].g(kChoiceK) + stackG : bulge[a + b].g(kChoiceK) + 2 * atG;
                else if (a + b == 2)
                    g = 2 * mismatchG;
                else
                    g = interior[a + b].g(kChoiceK) + 2 * loopG -
                        kChoiceK * kLoopAsymmetryS * std::abs(a - b);
                // A margin for the rounding of sums taken in another order.
                loopFloor[a][b] = std::isfinite(g) ? g - 1e-6 : kInf;
                if (a != 1 || b != 1) rowFloor[a] = std::min(rowFloor[a], loopFloor[a][b]);
            }
        }
    }

    static void readFour(const char* text, Term (&t)[5][5][5][5]) {
        std::istringstream in(text);
        std::string key;
        double h, s;
        while (in >> key >> h >> s)
            t[baseCode(key[0])][baseCode(key[1])][baseCode(key[3])][baseCode(key[4])] = {h, s};
    }
    static void readBonus(const char* text, std::vector<Term>& t) {
        std::istringstream in(text);
        std::string key;
        double h, s;
        while (in >> key >> h >> s) {
            std::size_t index = 0;
            for (const char c : key)
                index = index * 4 + static_cast<std::size_t>(baseCode(c));
            t[index] = {h, s};
        }
    }
};

const Params& params() {
    static const Params p;
    return p;
}

// The penalty of an A.T pair at a helix end (the tiny entropy of nothing
// for the others), by the two bases' codes.
struct TerminalATTable {
    Term t[5][5];
    TerminalATTable() {
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b)
                t[a][b] = (a == 0 && b == 3) || (a == 3 && b == 0) ? Term{kTerminalATH, kTerminalATS}
                                                                   : Term{0, kTiny};
    }
};
const TerminalATTable kTerminalAT;

const Term& terminalAT(int a, int b) {
    return kTerminalAT.t[a][b];
}

// Codes of a sequence, 1-based, with an unknown base before and after.
void codesOf(std::string_view s, bool reversed, std::vector<int>& v) {
    v.assign(s.size() + 2, 4);
    for (std::size_t k = 0; k < s.size(); ++k)
        v[1 + (reversed ? s.size() - 1 - k : k)] = baseCode(s[k]);
}

// The bonus of a special hairpin loop: the closing pair and the loop, from
// position first on.
Term loopBonus(const std::vector<int>& a, int first, int bases, const std::vector<Term>& table) {
    std::size_t index = 0;
    for (int k = 0; k < bases; ++k) {
        if (a[static_cast<std::size_t>(first + k)] > 3) return Term{0, 0};
        index = index * 4 + static_cast<std::size_t>(a[static_cast<std::size_t>(first + k)]);
    }
    return table[index];
}

// A sequence that is its own reverse complement (ntthal's test: bases other
// than A, C, G, T face each other freely).
bool palindromic(std::string_view s) {
    const std::size_t n = s.size();
    if (n % 2 == 1) return false;
    for (std::size_t k = 0; k < n / 2; ++k) {
        const int a = baseCode(s[k]), b = baseCode(s[n - 1 - k]);
        if ((a < 4 || b < 4) && !watsonCrick(a, b)) return false;
    }
    return true;
}

// The duplex alignment: A is seq1 5'->3', B is seq2 3'->5' (both 1-based);
// the cell (i, j) holds the best structure whose last pair so far is
// A[i].B[j], without the term of the end that follows it.
class DuplexTable {
  public:
    DuplexTable(const std::vector<int>& a, const std::vector<int>& b, double strandS)
        : A(a), B(b), n1(static_cast<int>(a.size()) - 2), n2(static_cast<int>(b.size()) - 2), rc(strandS),
          P(params()), cell(buffers().cell), cellG(buffers().cellG), from(buffers().from),
          rowMask(buffers().rowMask), upTo(buffers().upTo), endCache(buffers().ends) {
        const std::size_t cells = static_cast<std::size_t>(n1 + 1) * static_cast<std::size_t>(n2 + 1);
        cell.assign(cells, kNone);
        cellG.assign(cells, kInf);
        upTo.resize(cells);
        from.assign(cells, -1);
        rowMask.assign(static_cast<std::size_t>(n1 + 1), 0);
        if (!(endCache.rc == rc)) {
            endCache.rc = rc;
            std::fill(std::begin(endCache.known[0]), std::end(endCache.known[0]), false);
            std::fill(std::begin(endCache.known[1]), std::end(endCache.known[1]), false);
        }
    }

    // The end terms by the four bases around a pair (they depend on nothing
    // else but the strand entropy), each worked out the first time it is asked for.
    struct EndCache {
        double rc = std::numeric_limits<double>::quiet_NaN();
        Term term[2][625];
        bool known[2][625] = {};
    };
    struct Buffers {
        std::vector<Term> cell;
        std::vector<double> cellG, upTo;
        std::vector<int> from;
        std::vector<std::uint64_t> rowMask;
        EndCache ends;
    };
    static Buffers& buffers() {
        thread_local Buffers b;
        return b;
    }

    Term& at(int i, int j) { return cell[index(i, j)]; }
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(n2 + 1) + static_cast<std::size_t>(j);
    }

    double meltK(const Term& t) const { return (t.h + kStartH) / (t.s + kStartS + rc); }

    // The term of the duplex end before the pair (i, j) (toward the start of
    // A): a terminal mismatch, dangling bases, or only the A.T penalty,
    // whichever melts highest among those that are stable at 37 C.
    const Term& leftEnd(int i, int j) const {
        const int key = ((A[i - 1] * 5 + A[i]) * 5 + B[j - 1]) * 5 + B[j];
        if (!endCache.known[0][key]) {
            endCache.term[0][key] = leftEndOf(A[i - 1], A[i], B[j - 1], B[j]);
            endCache.known[0][key] = true;
        }
        return endCache.term[0][key];
    }
    // The same after the pair (i, j).
    const Term& rightEnd(int i, int j) const {
        const int key = ((A[i] * 5 + A[i + 1]) * 5 + B[j]) * 5 + B[j + 1];
        if (!endCache.known[1][key]) {
            endCache.term[1][key] = rightEndOf(A[i], A[i + 1], B[j], B[j + 1]);
            endCache.known[1][key] = true;
        }
        return endCache.term[1][key];
    }
    // a0 a1 on A, b0 b1 on B, a1.b1 the pair.
    Term leftEndOf(int a0, int a1, int b0, int b1) const {
        const Term base = terminalAT(a1, b1);
        return endTerm(base, base + P.endMismatch[b1][b0][a1][a0], !watsonCrick(a0, b0),
                       P.dangleUpper[b1][b0][a1], P.dangleLower[b1][a1][a0]);
    }
    // a1 a2 on A, b1 b2 on B, a1.b1 the pair.
    Term rightEndOf(int a1, int a2, int b1, int b2) const {
        const Term base = terminalAT(a1, b1);
        return endTerm(base, base + P.endMismatch[a1][a2][b1][b2], !watsonCrick(a2, b2),
                       P.dangleUpper[a1][a2][b1], P.dangleLower[a1][b1][b2]);
    }

    Term endTerm(const Term& base, Term mismatch, bool open, const Term& upper, const Term& lower) const {
        double mismatchG = mismatch.g(kChoiceK), chosenK = -kInf;
        if (!mismatch.ok() || mismatchG > 0) {
            mismatch = kNone;
            mismatchG = 1;
        }
        if (open && (upper.ok() || lower.ok())) {
            Term dangle = base;
            if (upper.ok()) dangle = dangle + upper;
            if (lower.ok()) dangle = dangle + lower;
            double dangleG = dangle.g(kChoiceK);
            if (!dangle.ok() || dangleG > 0) {
                dangle = kNone;
                dangleG = 1;
            }
            const double dangleK = meltK(dangle);
            if (mismatch.ok() && mismatchG < 0) {
                chosenK = meltK(mismatch);
                if (chosenK < dangleK && dangleG < 0) {
                    mismatch = dangle;
                    chosenK = dangleK;
                }
            } else if (dangleG < 0) {
                mismatch = dangle;
                chosenK = dangleK;
            }
        }
        if (mismatch.ok() && !(chosenK < meltK(base))) return mismatch;
        return base;
    }

    // The step from the pair (p, q) to the pair (i, j) over a bulge, a
    // single mismatch or an internal loop, with the structure of (p, q).
    Term loopStep(int p, int q, int i, int j) const {
        const int n1Loop = i - p - 1, n2Loop = j - q - 1, size = n1Loop + n2Loop;
        const Term& before = cell[index(p, q)];
        Term t;
        if (n1Loop == 0 || n2Loop == 0) {
            if (size == 1) {
                t = P.bulge[1] + P.stack[A[p]][A[i]][B[q]][B[j]];
                if (t.h > 0 || t.s > 0) t = kNone;
                t = t + before;
                if (!t.ok()) t = kNone;
                return t;
            }
            t = P.bulge[size] + terminalAT(A[p], B[q]) + terminalAT(A[i], B[j]) + before;
        } else if (size == 2) {
            t = P.stackMismatch[A[p]][A[p + 1]][B[q]][B[q + 1]] +
                P.stackMismatch[B[j]][B[j - 1]][A[i]][A[i - 1]] + before;
        } else {
            t = P.interior[size] + P.loopMismatch[A[p]][A[p + 1]][B[q]][B[q + 1]] +
                P.loopMismatch[B[j]][B[j - 1]][A[i]][A[i - 1]] +
                Term{0, kLoopAsymmetryS * std::abs(n1Loop - n2Loop)} + before;
        }
        if (!t.ok() || (t.h > 0 && t.s > 0)) t = kNone;
        return t;
    }

    void fill() {
        // Per base, bit j set where B[j] pairs with it (B under 64 bases).
        std::uint64_t pairsWith[5] = {};
        if (n2 < 64)
            for (int j = 1; j <= n2; ++j)
                for (int c = 0; c < 4; ++c)
                    if (watsonCrick(c, B[j])) pairsWith[c] |= std::uint64_t{1} << j;
        for (int i = 1; i <= n1; ++i) {
            if (n2 < 64) {
                for (std::uint64_t m = pairsWith[A[i]]; m != 0; m &= m - 1)
                    fillCell(i, std::countr_zero(m));
            } else {
                for (int j = 1; j <= n2; ++j)
                    if (watsonCrick(A[i], B[j])) fillCell(i, j);
            }
            // The lowest of the row up to each column.
            double low = kInf;
            for (int j = 0; j <= n2; ++j) {
                low = std::min(low, cellG[index(i, j)]);
                upTo[index(i, j)] = low;
            }
        }
    }

    void fillCell(int i, int j) {
        Term cur = leftEnd(i, j);
        int source = -1;
        const Term right = rightEnd(i, j);
        if (i > 1 && j > 1) {
            // Continue the helix, when that melts higher than starting here.
            const double hereK = (cur.h + kStartH + right.h) / (cur.s + kStartS + right.s + rc);
            const Term& prev = at(i - 1, j - 1);
            const Term& st = P.stack[A[i - 1]][A[i]][B[j - 1]][B[j]];
            Term stacked = kNone;
            double stackedK = -kInf;
            if (prev.ok() && st.ok()) {
                stacked = prev + st;
                stackedK = (stacked.h + kStartH + right.h) / (stacked.s + kStartS + right.s + rc);
            }
            if (stacked.s < kLowestS) stacked = {0, kUnsetS};
            if (cur.s < kLowestS) cur = {0, kUnsetS};
            if (stackedK > hereK) {
                cur = stacked;
                source = -2;
            }
            loops(i, j, cur, source);
        }
        at(i, j) = cur;
        from[index(i, j)] = source;
        cellG[index(i, j)] = cur.g(kChoiceK);
        if (cellG[index(i, j)] < kInf && j < 64)
            rowMask[static_cast<std::size_t>(i)] |= std::uint64_t{1} << j;
        // The duplex that ends after this pair, the first of the lowest free energy.
        if (cur.ok() && (!end1 || i == n1)) {
            const double g = (cur.h + right.h + kStartH) - kChoiceK * (cur.s + right.s + kStartS);
            if (g < bestEndG) {
                bestEndG = g;
                bestI = i;
                bestJ = j;
            }
        }
    }

    // Loops to the pair (i, j) from an earlier pair (p, q). ntthal tries them
    // by their total size, the upper strand's share falling, and each
    // replaces the cell when its free energy at 37 C is lower: the first of
    // the lowest wins. The same here in any order (a tie goes to the one
    // ntthal tries first), skipping rows and cells whose floor cannot reach
    // the best so far. Should the winner's entropy fall below what ntthal
    // keeps (the cell then restarts and later loops replace it), the scan is
    // redone in ntthal's order.
    void loops(int i, int j, Term& cur, int& source) const {
        if (!skipping) {
            loopsInOrder(i, j, cur, source);
            return;
        }
        constexpr int kStart = std::numeric_limits<int>::max();
        double bestG = cur.g(kChoiceK);
        int bestOrder = kStart;
        Term best = cur;
        int bestSource = source;
        auto consider = [&](int p, int q, int k, int n2) {
            const Term t = loopStep(p, q, i, j);
            const double g = t.g(kChoiceK);
            const int order = (k + n2) * 64 + k;
            if (g < bestG || (g == bestG && bestOrder != kStart && order < bestOrder)) {
                bestG = g;
                bestOrder = order;
                best = t;
                bestSource = static_cast<int>(index(p, q));
            }
        };
        // The single mismatch, whose floor is far below the other loops'.
        if (i > 2 && j > 2 && cellG[index(i - 2, j - 2)] + P.loopFloor[1][1] < bestG)
            consider(i - 2, j - 2, 1, 1);
        // The rows a loop can come from: those whose lowest cell left of the
        // column, with the floor of the loop, is below the best so far (bit k
        // for the row i - 1 - k; worked out for all at once, then checked
        // again as the best falls).
        std::uint32_t rows = static_cast<std::uint32_t>(upTo[index(i - 1, j - 2)] + P.rowFloor[0] < bestG);
        const int kLast = std::min(kLongestLoop, i - 2);
        const double* low = upTo.data() + index(i - 2, j - 1); // row i - 1 - k, up to column j - 1
        const auto stride = static_cast<std::ptrdiff_t>(n2 + 1);
        const double* rowFloor = P.rowFloor;
        const double limit = bestG;
        for (int k = 1; k <= kLast; ++k, low -= stride)
            rows |= static_cast<std::uint32_t>(*low + rowFloor[k] < limit) << k;
        for (; rows != 0; rows &= rows - 1) {
            const int k = std::countr_zero(rows);
            const int p = i - 1 - k;
            const int qLow = std::max(1, j - 1 - (kLongestLoop - k)), qHigh = k == 0 ? j - 2 : j - 1;
            if (qHigh < qLow || upTo[index(p, qHigh)] + P.rowFloor[k] >= bestG) continue;
            const double* g = cellG.data() + index(p, 0);
            const double* floor = P.loopFloor[k];
            if (n2 < 63) {
                // Only the pairs of the row (the other cells hold nothing).
                std::uint64_t m = rowMask[static_cast<std::size_t>(p)] & ((std::uint64_t{2} << qHigh) - 1) &
                                  ~((std::uint64_t{1} << qLow) - 1);
                if (k == 1) m &= ~(std::uint64_t{1} << (j - 2)); // the single mismatch, tried above
                while (m != 0) {
                    const int q = 63 - std::countl_zero(m);
                    m ^= std::uint64_t{1} << q;
                    const int n2Loop = j - q - 1;
                    if (g[q] + floor[n2Loop] < bestG) consider(p, q, k, n2Loop);
                }
                continue;
            }
            for (int q = qHigh; q >= qLow; --q) {
                const int n2Loop = j - q - 1;
                if (g[q] + floor[n2Loop] < bestG && (k != 1 || n2Loop != 1)) consider(p, q, k, n2Loop);
            }
        }
        if (best.s >= kLowestS) {
            cur = best;
            source = bestSource;
            return;
        }
        loopsInOrder(i, j, cur, source);
    }

    // ntthal's own way, every loop in its order.
    void loopsInOrder(int i, int j, Term& cur, int& source) const {
        for (int d = 3; d <= kLongestLoop + 2; ++d) {
            int p = i - 1, q = j + 1 - d;
            if (q < 1) {
                p -= 1 - q;
                q = 1;
            }
            for (; p > 0 && q < j; --p, ++q) {
                if (cellG[index(p, q)] == kInf) continue;
                Term t = loopStep(p, q, i, j);
                if (!(t.g(kChoiceK) < cur.g(kChoiceK))) continue;
                if (t.s < kLowestS) t = {0, kUnsetS};
                cur = t;
                source = static_cast<int>(index(p, q));
            }
        }
    }

    const std::vector<int>& A;
    const std::vector<int>& B;
    int n1, n2;
    double rc;
    bool skipping = true;   // off: every loop is tried (the reference of the tests)
    bool end1 = false;      // only duplexes that end at A's last base
    double bestEndG = kInf; // the lowest duplex so far, with the end after its last pair
    int bestI = 0, bestJ = 0;
    const Params& P;
    std::vector<Term>& cell;
    std::vector<double>& cellG;          // the cells' free energies at 37 C (infinite: none)
    std::vector<int>& from;              // -1 the helix starts here, -2 a stack, else the cell before
    std::vector<std::uint64_t>& rowMask; // per row, bit j set where the cell holds a structure (j < 64)
    std::vector<double>& upTo;           // the lowest of a finished row from its start to each column
    EndCache& endCache;
};

} // namespace

NtthalStructure NtthalDuplex(std::string_view seq1, std::string_view seq2, bool end1, double temperatureK,
                             double saltS, double primerNM, bool skipping) {
    NtthalStructure r;
    if (seq1.empty() || seq2.empty()) return r;
    thread_local std::vector<int> a, b;
    codesOf(seq1, false, a);
    codesOf(seq2, true, b);
    const double rc = kGas * std::log(primerNM / (palindromic(seq1) && palindromic(seq2) ? 1e9 : 4e9));
    DuplexTable t(a, b, rc);
    t.skipping = skipping;
    t.end1 = end1;
    t.fill();
    int bi = t.bestI, bj = t.bestJ;
    if (t.bestEndG == kInf) bi = bj = 1; // nothing: ntthal looks at the first cell
    if (!t.at(bi, bj).ok()) return r;
    const Term e = t.rightEnd(bi, bj);
    const double dH = t.at(bi, bj).h + e.h + kStartH;
    double dS = t.at(bi, bj).s + e.s + kStartS;
    for (int k = static_cast<int>(t.index(bi, bj));;) {
        const int i = k / (t.n2 + 1), j = k % (t.n2 + 1);
        r.pairs.emplace_back(i - 1, j - 1);
        const int f = t.from[static_cast<std::size_t>(k)];
        if (f == -1) break;
        k = f == -2 ? static_cast<int>(t.index(i - 1, j - 1)) : f;
    }
    std::reverse(r.pairs.begin(), r.pairs.end());
    dS += static_cast<double>(r.pairs.size() - 1) * saltS;
    r.found = true;
    r.dH = dH / 1000;
    r.dS = dS;
    r.dG = (dH - temperatureK * dS) / 1000;
    r.tm = dH / (dS + rc) - kKelvin;
    return r;
}

NtthalStructure NtthalHairpin(std::string_view sequence, double temperatureK, double saltS, bool skipping) {
    NtthalStructure r;
    const int n = static_cast<int>(sequence.size());
    if (n < kShortestHairpin + 2) return r;
    thread_local std::vector<int> a;
    codesOf(sequence, false, a);
    const Params& P = params();
    const auto W = static_cast<std::size_t>(n + 2);
    auto idx = [W](int i, int j) { return static_cast<std::size_t>(i) * W + static_cast<std::size_t>(j); };
    thread_local std::vector<Term> cell;
    thread_local std::vector<int> from; // -1 closes a hairpin loop, -2 a stack, else the inner pair's cell
    cell.assign(W * W, kNone);
    from.assign(W * W, -1);
    // Melting temperature of a unimolecular term (ntthal's tiny entropy of nothing).
    auto meltK = [](const Term& t) { return t.h / (t.s - kTiny); };
    const std::vector<int>& codes = a;
    auto A = [&codes](int k) { return codes[static_cast<std::size_t>(k)]; };

    // Sequences under 64 bases go by bit sets: per diagonal d, bit p set
    // where p pairs with p + d; per position j, bit i set where the cell
    // (i, j) holds a structure.
    thread_local std::vector<std::uint64_t> pairsAt, filled;
    pairsAt.assign(static_cast<std::size_t>(n + 1), 0);
    filled.assign(static_cast<std::size_t>(n + 2), 0);
    const bool bySets = skipping && n < 64;
    std::uint64_t pairsWith[5] = {};
    if (bySets) {
        for (int d = 1; d <= n; ++d)
            for (int p = 1; p + d <= n; ++p)
                pairsAt[static_cast<std::size_t>(d)] |= std::uint64_t{watsonCrick(A(p), A(p + d))} << p;
        for (int p = 1; p <= n; ++p)
            for (int c = 0; c < 4; ++c)
                pairsWith[c] |= std::uint64_t{watsonCrick(c, A(p))} << p;
    }
    constexpr std::integral_constant<int, 0> kBulge{};
    constexpr std::integral_constant<int, 1> kMismatch{};
    constexpr std::integral_constant<int, 2> kInterior{};
    constexpr std::integral_constant<int, 3> kAnyLoop{};
    auto fillCell = [&](int i, int j) {
        Term cur{0, kUnsetS};
        int source = -1;
        // The stack on the inner pair.
        {
            const Term& inner = cell[idx(i + 1, j - 1)];
            const Term& st = P.stack[A(i)][A(i + 1)][A(j)][A(j - 1)];
            Term stacked = inner + st;
            const double hereK = meltK(cur), stackedK = meltK(stacked);
            if (stacked.s < kLowestS) stacked = {0, kUnsetS};
            if (stackedK > hereK) {
                cur = stacked;
                source = -2;
            }
        }
        // Bulges and internal loops to an inner pair (p, q), by the
        // loop's total size from the smallest, then the upper side's
        // share growing; each replaces the cell when it melts higher.
        double curK = meltK(cur);
        const Term& closing = P.loopMismatch[A(i)][A(i + 1)][A(j)][A(j - 1)];
        Term sizeTerm; // the loop's own term and the closing pair's, for the loops of one size
        auto tryLoop = [&](auto kind, int p, int q) __attribute__((always_inline)) {
            const Term& inner = cell[idx(p, q)];
            if (!inner.ok()) return;
            const int n1Loop = p - i - 1, n2Loop = j - q - 1, size = n1Loop + n2Loop;
            Term t;
            bool strict = false;
            if constexpr (kind == 3) {
                if (n1Loop == 0 || n2Loop == 0) {
                    if (size == 1)
                        t = P.bulge[1] + P.stack[A(i)][A(p)][A(j)][A(q)] + inner;
                    else
                        t = P.bulge[size] + terminalAT(A(i), A(j)) + terminalAT(A(p), A(q)) + inner;
                } else if (size == 2) {
                    t = P.stackMismatch[A(i)][A(i + 1)][A(j)][A(j - 1)] +
                        P.stackMismatch[A(q)][A(q + 1)][A(p)][A(p - 1)] + inner;
                    strict = true;
                } else {
                    t = P.interior[size] + closing + P.loopMismatch[A(q)][A(q + 1)][A(p)][A(p - 1)] +
                        Term{0, kLoopAsymmetryS * std::abs(n1Loop - n2Loop)} + inner;
                }
            } else if constexpr (kind == 0) {
                if (size == 1)
                    t = P.bulge[1] + P.stack[A(i)][A(p)][A(j)][A(q)] + inner;
                else
                    t = sizeTerm + terminalAT(A(p), A(q)) + inner;
            } else if constexpr (kind == 1) {
                t = P.stackMismatch[A(i)][A(i + 1)][A(j)][A(j - 1)] +
                    P.stackMismatch[A(q)][A(q + 1)][A(p)][A(p - 1)] + inner;
                strict = true;
            } else {
                t = sizeTerm + P.loopMismatch[A(q)][A(q + 1)][A(p)][A(p - 1)] +
                    Term{0, kLoopAsymmetryS * std::abs(n1Loop - n2Loop)} + inner;
            }
            if (!t.ok()) return;
            const double newK = meltK(t);
            if (!(newK > curK) || (strict && !(newK - curK >= 1e-6))) return;
            if (t.s < kLowestS) t = {0, kUnsetS};
            cur = t;
            curK = meltK(cur);
            source = static_cast<int>(idx(p, q));
        };
        for (int d = j - i - 3; d >= kShortestHairpin + 1 && d >= j - i - 2 - kLongestLoop; --d) {
            if (bySets) {
                // Only the pairs of the diagonal, in the same order: p from
                // i + 1 (a bulge) to j - d - 1 (a bulge on the other side),
                // internal loops of one size between.
                const int width = j - d - 1 - i, size = width - 1;
                std::uint64_t span = pairsAt[static_cast<std::size_t>(d)] >> (i + 1);
                if (width < 64) span &= (std::uint64_t{1} << width) - 1;
                if (span == 0) continue;
                if (size > 1) sizeTerm = P.bulge[size] + terminalAT(A(i), A(j));
                if (span & 1) tryLoop(kBulge, i + 1, i + 1 + d);
                std::uint64_t middle = span & ~std::uint64_t{1} & ~(std::uint64_t{1} << (width - 1));
                if (middle != 0) {
                    if (size == 2) {
                        tryLoop(kMismatch, i + 2, i + 2 + d);
                    } else {
                        sizeTerm = P.interior[size] + closing;
                        if (sizeTerm.ok())
                            for (; middle != 0; middle &= middle - 1) {
                                const int p = i + 1 + std::countr_zero(middle);
                                tryLoop(kInterior, p, p + d);
                            }
                    }
                }
                if ((span >> (width - 1)) & 1) {
                    if (size > 1) sizeTerm = P.bulge[size] + terminalAT(A(i), A(j));
                    tryLoop(kBulge, j - d - 1, j - 1);
                }
            } else {
                for (int p = i + 1; p < j - d && p <= n; ++p)
                    tryLoop(kAnyLoop, p, p + d);
            }
        }
        // The hairpin loop closed by (i, j), when its free energy at 37 C
        // is not above the cell's.
        const int loop = j - i - 1;
        Term hp = P.hairpin[std::min(loop, kLongestLoop)];
        if (loop > 3)
            hp = hp + P.endMismatch[A(i)][A(i + 1)][A(j)][A(j - 1)];
        else
            hp = hp + terminalAT(A(i), A(j));
        if (loop == 3) hp = hp + loopBonus(a, i, 5, P.triloop);
        if (loop == 4) hp = hp + loopBonus(a, i, 6, P.tetraloop);
        if (!hp.ok() || (hp.h > 0 && hp.s > 0 && (cur.h <= 0 || cur.s <= 0))) hp = kNone;
        if (!(cur.g(kChoiceK) < hp.g(kChoiceK))) {
            cur = hp;
            source = -1;
        }
        if (cur.ok() && cur.s < kLowestS) cur = {0, kUnsetS};
        cell[idx(i, j)] = cur;
        from[idx(i, j)] = source;
        if (cur.ok()) filled[static_cast<std::size_t>(j)] |= std::uint64_t{1} << (i & 63);
    };
    for (int j = 2; j <= n; ++j) {
        if (bySets) {
            // The partners of j, from j - 4 down.
            const int top = j - kShortestHairpin - 1;
            if (top < 1) continue;
            std::uint64_t m = pairsWith[A(j)] & ((std::uint64_t{2} << top) - 1);
            for (; m != 0; m &= ~(std::uint64_t{1} << (63 - std::countl_zero(m))))
                fillCell(63 - std::countl_zero(m), j);
        } else {
            for (int i = j - kShortestHairpin - 1; i >= 1; --i)
                if (watsonCrick(A(i), A(j))) fillCell(i, j);
        }
    }

    // The strand from its 5' end to position k: the stems on it, one after
    // the other, each with the terms of its outer ends; kept when it melts
    // highest among the ways to end at k and is stable at the temperature.
    struct Outer {
        Term t = kNone;
        int kind = 0;   // 0: as at k - 1; 1-4: a stem ends here (see below)
        int before = 0; // the position the stems before it end at (0: none)
        int i = 0, j = 0;
    };
    thread_local std::vector<Outer> outer;
    outer.assign(static_cast<std::size_t>(n + 1), Outer{});
    // Whether the stems up to a position count before a next stem (they do
    // unless nothing is there).
    thread_local std::vector<char> usable;
    usable.assign(static_cast<std::size_t>(n + 1), 0);
    for (int k = 2; k <= n; ++k) {
        // kind 1: the stem (s+1, k); 2: (s+2, k) with s+1 dangling; 3:
        // (s+1, k-1) with k dangling; 4: (s+2, k-1) with a terminal mismatch.
        Outer best[5];
        double bestK[5] = {-kInf, -kInf, -kInf, -kInf, -kInf};
        best[0] = outer[static_cast<std::size_t>(k - 1)];
        bestK[0] = meltK(best[0].t);
        auto stemsOf = [&](auto kindTag) __attribute__((always_inline)) {
            constexpr int kind = decltype(kindTag)::value;
            constexpr int openLeft = kind == 2 || kind == 4 ? 1 : 0, openRight = kind >= 3 ? 1 : 0;
            const int j = k - openRight;
            auto tryStem = [&](int s) __attribute__((always_inline)) {
                const int i = s + 1 + openLeft;
                if (!cell[idx(i, j)].ok()) return;
                const bool after = usable[static_cast<std::size_t>(s)] != 0;
                Term t = after ? outer[static_cast<std::size_t>(s)].t : Term{0, 0};
                t = t + terminalAT(A(i), A(j));
                if constexpr (kind == 2) t = t + P.dangleLower[A(j)][A(i)][A(i - 1)];
                if constexpr (kind == 3) t = t + P.dangleUpper[A(j)][A(j + 1)][A(i)];
                if constexpr (kind == 4) t = t + P.endMismatch[A(j)][A(j + 1)][A(i)][A(i - 1)];
                t = t + cell[idx(i, j)];
                if (!t.ok() || t.h > 0 || t.s > 0) t = kNone;
                const double tk = meltK(t);
                if (bestK[kind] < tk && t.s > kLowestS) {
                    bestK[kind] = tk;
                    best[kind] = Outer{t, kind, after ? s : 0, i, j};
                }
            };
            const int iLast = j - kShortestHairpin - 1; // the stem's 5' base, from 1 + openLeft on
            if (iLast < 1 + openLeft) return;
            if (bySets) {
                // The stems that end at j, from the 5' end on.
                std::uint64_t m = filled[static_cast<std::size_t>(j)] & ((std::uint64_t{2} << iLast) - 1) &
                                  ~((std::uint64_t{1} << (1 + openLeft)) - 1);
                for (; m != 0; m &= m - 1)
                    tryStem(std::countr_zero(m) - 1 - openLeft);
            } else {
                for (int i = 1 + openLeft; i <= iLast; ++i)
                    tryStem(i - 1 - openLeft);
            }
        };
        stemsOf(std::integral_constant<int, 1>{});
        stemsOf(std::integral_constant<int, 2>{});
        stemsOf(std::integral_constant<int, 3>{});
        stemsOf(std::integral_constant<int, 4>{});
        // The highest melting; a tie goes to the later kind.
        int pick = 4;
        for (int c = 0; c < 4; ++c) {
            bool above = true;
            for (int o = c + 1; o < 5; ++o)
                above = above && bestK[c] > bestK[o];
            if (above) {
                pick = c;
                break;
            }
        }
        Outer& here = outer[static_cast<std::size_t>(k)];
        here = outer[static_cast<std::size_t>(k - 1)];
        here.kind = 0;
        if (pick > 0 && best[pick].t.g(temperatureK) < 0) here = best[pick];
        usable[static_cast<std::size_t>(k)] = meltK(here.t) >= meltK(Term{0, 0});
    }
    const Term total = outer[static_cast<std::size_t>(n)].t;
    if (!total.ok()) return r;
    // The pairs: back through the stems, each from its outer pair inward.
    thread_local std::vector<char> paired;
    paired.assign(static_cast<std::size_t>(n + 1), 0);
    for (int k = n; k > 0;) {
        const Outer& o = outer[static_cast<std::size_t>(k)];
        if (o.kind == 0) {
            --k;
            continue;
        }
        for (int c = static_cast<int>(idx(o.i, o.j));;) {
            const int i = c / static_cast<int>(W), j = c % static_cast<int>(W);
            r.pairs.emplace_back(i - 1, j - 1);
            paired[static_cast<std::size_t>(i)] = paired[static_cast<std::size_t>(j)] = 1;
            const int f = from[static_cast<std::size_t>(c)];
            if (f == -1) break;
            c = f == -2 ? static_cast<int>(idx(i + 1, j - 1)) : f;
        }
        k = o.before;
    }
    std::sort(r.pairs.begin(), r.pairs.end());
    // The salt steps: half the paired bases, the 3' end base left out, less one.
    int pairedBases = 0;
    for (int k = 1; k < n; ++k)
        pairedBases += paired[static_cast<std::size_t>(k)];
    const double dS = total.s + (pairedBases / 2 - 1) * saltS;
    r.found = true;
    r.dH = total.h / 1000;
    r.dS = dS;
    r.dG = (total.h - temperatureK * dS) / 1000;
    r.tm = total.h / dS - kKelvin;
    return r;
}

} // namespace kelvora
