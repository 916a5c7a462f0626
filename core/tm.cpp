#include "core/tm.h"

#include "core/errors.h"
#include "core/nucleotides.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kelvora {

const std::string_view NearestNeighbourParameters =
    "AA/TT,-7.9,-22.2 ; AT/AT,-7.2,-20.4;TA/TA,-7.2,-21.3;CA/TG,-8.5,-22.7;GT/AC,-8.4,-22.4;CT/AG,-7.8,-21.0;"
    "GA/TC,-8.2,-22.2;CG/CG,-10.6,-27.2;GC/GC,-9.8,-24.4;GG/CC,-8.0,-19.9;Init G-C,0.1,-2.8;Init A-T,2.3,4.1;"
    "Symetry,0,-1.4";

namespace {

// Stacking values of the 16 plain dinucleotides, indexed by base (A C G T).
struct StackTable {
    std::array<signed char, 256> base{};
    double dH[4][4]{};
    double dS[4][4]{};

    StackTable() {
        base.fill(-1);
        const char* letters = "ACGT";
        for (int i = 0; i < 4; ++i) {
            base[static_cast<unsigned char>(letters[i])] = static_cast<signed char>(i);
            base[static_cast<unsigned char>(std::tolower(letters[i]))] = static_cast<signed char>(i);
        }
        const std::string_view text = NearestNeighbourParameters;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                // First occurrence of the dinucleotide in the text (all its letters are upper case).
                const std::size_t at = text.find(std::string{letters[a], letters[b]});
                const std::size_t end = text.find(';', at);
                const std::string entry(text.substr(at, end == std::string_view::npos ? end : end - at));
                const std::size_t c1 = entry.find(',');
                const std::size_t c2 = entry.find(',', c1 + 1);
                dH[a][b] = std::strtod(entry.c_str() + c1 + 1, nullptr);
                dS[a][b] = std::strtod(entry.c_str() + c2 + 1, nullptr);
            }
    }
};

const StackTable& stacks() {
    static const StackTable t;
    return t;
}

const double kLnSalt = std::log(0.05);
const double kStrandTerm = 1.987 * std::log(7.5e-8);
const double kLongSaltTerm = 81.5 + 16.6 * std::log10(0.05);

bool isAT(char c) {
    return c == 'A' || c == 'T' || c == 'a' || c == 't';
}

// Tm of one sequence as written.
float tmOfSequence(std::string_view s) {
    const std::size_t n = s.size();
    if (n == 0) return 0;
    if (n > 100) return LongSequenceTm(GCnumber(s), n);
    const StackTable& t = stacks();
    float dH = 0, dS = 0;
    int prev = t.base[static_cast<unsigned char>(s[0])];
    for (std::size_t j = 1; j < n; ++j) {
        const int cur = t.base[static_cast<unsigned char>(s[j])];
        if (prev >= 0 && cur >= 0) {
            dH = static_cast<float>(static_cast<double>(dH) + t.dH[prev][cur]);
            dS = static_cast<float>(static_cast<double>(dS) + t.dS[prev][cur]);
        }
        prev = cur;
    }
    for (const char end : {s.front(), s.back()}) {
        if (isAT(end)) {
            dH = static_cast<float>(static_cast<double>(dH) + 2.3);
            dS = static_cast<float>(static_cast<double>(dS) + 4.1);
        } else {
            dH = static_cast<float>(static_cast<double>(dH) + 0.1);
            dS = static_cast<float>(static_cast<double>(dS) - 2.8);
        }
    }
    return static_cast<float>(
        1000.0 * static_cast<double>(dH) /
            (static_cast<double>(dS) + 0.368 * static_cast<double>(n - 1) * kLnSalt + kStrandTerm) -
        273.15);
}

} // namespace

float LongSequenceTm(long gcCount, std::size_t length) {
    // GCcomposition's value, then the salt-adjusted formula of long sequences.
    const float gc = static_cast<float>(static_cast<double>(gcCount) * 100.0 / static_cast<double>(length));
    return static_cast<float>(kLongSaltTerm + 0.41 * static_cast<double>(gc) -
                              675.0 / static_cast<double>(length));
}

float TMmethodNN(std::string_view sequence, bool degenerate, long degAnalysisLimit) {
    if (!degenerate) return tmOfSequence(sequence);
    const long count = getdegeneracy(sequence, degAnalysisLimit);
    if (count == 0) return 0; // not a set of variants
    if (count > degAnalysisLimit) return -1;
    if (count == 1) return tmOfSequence(sequence); // the only variant is the sequence itself

    // Variants k = 1..count built one at a time into one buffer, with the letter
    // choice and order of ResolveDegeneratePrimer: the float sum sees the same
    // values in the same order.
    const std::size_t n = sequence.size();
    std::array<char, 128> localVariant;
    std::array<unsigned char, 128> localCode;
    std::string heapVariant;
    std::vector<unsigned char> heapCode;
    char* variant = localVariant.data();
    unsigned char* code = localCode.data();
    if (n > localVariant.size()) {
        heapVariant.resize(n);
        heapCode.resize(n);
        variant = heapVariant.data();
        code = heapCode.data();
    }
    for (std::size_t j = 0; j < n; ++j)
        code[j] = static_cast<unsigned char>(iupacIndex(sequence[j]));
    float sum = 0;
    for (long k = 1; k <= count; ++k) {
        long left = 1; // product of the degeneracies to the left, capped above count
        for (std::size_t j = 0; j < n; ++j) {
            const long d = IUPAC_degeneracy[code[j]];
            variant[j] = IUPAC_equiv[code[j]][static_cast<std::size_t>((k / left) % d)];
            left = left > count ? left : left * d;
        }
        sum += tmOfSequence(std::string_view(variant, n));
    }
    return static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
}

} // namespace kelvora
