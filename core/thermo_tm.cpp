/*
 * Computes nearest-neighbour melting temperatures under configurable reaction conditions.
 * ConditionsTm turns the salt, magnesium and strand concentrations of the chosen method into a few
 * cached terms once. plainTm then combines those terms with stacking sums taken over a plain-base
 * sequence. ThermoTm refuses non-IUPAC or too-short input, enumerates every plain-base variant of
 * a degenerate primer and reports the mean, lowest and highest Tm. Every refusal is an InputError
 * carrying a readable sentence.
 */
#include "core/thermo_tm.h"

#include "core/errors.h"
#include "core/nucleotides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace kelvora {

namespace {

constexpr double kR = 1.987; // cal/(K mol)
constexpr double kKelvin = 273.15;

// Unified stacking values (SantaLucia 1998), [first][second] with A C G T = 0..3:
// dH in kcal/mol, dS in cal/(K mol).
constexpr double kStackH[4][4] = {
    {-7.9, -8.4, -7.8, -7.2}, {-8.5, -8.0, -10.6, -7.8}, {-8.2, -9.8, -8.0, -8.4}, {-7.2, -8.2, -8.5, -7.9}};
constexpr double kStackS[4][4] = {{-22.2, -22.4, -21.0, -20.4},
                                  {-22.7, -19.9, -27.2, -21.0},
                                  {-22.2, -24.4, -19.9, -22.4},
                                  {-21.3, -22.2, -22.7, -22.2}};

// Maps each byte to 0..3 for A, C, G, T in either case and to -1 for anything else. The table is
// built once, on the first call.
const std::array<signed char, 256>& baseCode() {
    static const std::array<signed char, 256> t = [] {
        std::array<signed char, 256> a{};
        a.fill(-1);
        const char* letters = "ACGT";
        for (int i = 0; i < 4; ++i) {
            a[static_cast<unsigned char>(letters[i])] = static_cast<signed char>(i);
            a[static_cast<unsigned char>(letters[i] - 'A' + 'a')] = static_cast<signed char>(i);
        }
        return a;
    }();
    return t;
}

} // namespace

ConditionsTm::ConditionsTm(const ReactionConditions& conditions) : c_(conditions) {
    RequireValidConditions(c_);
    if (c_.method == SaltMethod::Primer3) {
        double mg = c_.mg, dntp = c_.dntp;
        // With no Mg the dNTPs are ignored; otherwise Mg is raised to at least the dNTP level, so
        // the square root never sees a negative value. Example: Na 50, K 0, Mg 1.5, dNTP 0.6 gives
        // ln((50 + 120·sqrt(0.9))/1000) = ln(0.164), about -1.81.
        if (mg == 0) dntp = 0;
        if (mg < dntp) mg = dntp;
        lnSalt_ = std::log((c_.na + c_.k + 120 * std::sqrt(mg - dntp)) / 1000);
        // Primer3 form: R ln(C/4), with C the primer concentration in nM (4e9 is 4 times the nM
        // per M).
        strandTerm_ = kR * std::log(c_.primerNM / 4e9);
        return;
    }
    // The other methods use the primer concentration minus half the template concentration,
    // converted from nM to M.
    strandTerm_ = kR * std::log((c_.primerNM - c_.templateNM / 2) * 1e-9);
    double mon = c_.na + c_.k + c_.tris / 2;
    if (c_.method != SaltMethod::Owczarzy2008) {
        // Mg adds 120·sqrt(Mg − dNTP) mM only when some ion other than Na is present and Mg
        // exceeds dNTP; with Na alone the sum stays purely monovalent.
        if ((c_.k > 0 || c_.mg > 0 || c_.tris > 0 || c_.dntp > 0) && c_.dntp < c_.mg)
            mon += 120 * std::sqrt(c_.mg - c_.dntp);
        lnSalt_ = std::log(mon * 1e-3);
        return;
    }
    // Owczarzy 2008: free Mg2+ after the dNTPs bind their share.
    double mg = c_.mg * 1e-3;
    if (c_.dntp > 0) {
        const double ka = 3e4, dntps = c_.dntp * 1e-3;
        // Free Mg is the positive root of ka·x² + b·x − Mg = 0, the binding equilibrium of Mg with
        // the dNTPs under association constant ka.
        const double b = ka * dntps - ka * mg + 1.0;
        mg = (-b + std::sqrt(b * b + 4.0 * ka * mg)) / (2.0 * ka);
    }
    a_ = 3.92;
    d_ = 1.42;
    g_ = 8.31;
    mgRegime_ = 2;
    // With no monovalent ion, mgRegime_ stays 2 and lnSalt_ stays 0: the unadjusted Mg
    // coefficients apply.
    if (mon > 0) {
        const double m = mon * 1e-3;
        lnSalt_ = std::log(m);
        const double ratio = std::sqrt(mg) / m;
        // The ratio sqrt(free Mg)/monovalent picks the regime. Below 0.22 the monovalent
        // correction applies; below 6, the Mg form with a, d and g adjusted by ln(mon). Example:
        // mon 50 mM and free Mg 1 mM give sqrt(0.001)/0.05 ≈ 0.63, regime 1.
        if (ratio < 0.22) {
            mgRegime_ = 0;
        } else if (ratio < 6.0) {
            mgRegime_ = 1;
            a_ = 3.92 * (0.843 - 0.352 * std::sqrt(m) * lnSalt_);
            d_ = 1.42 * (1.279 - 4.03e-3 * lnSalt_ - 8.03e-3 * lnSalt_ * lnSalt_);
            g_ = 8.31 * (0.486 - 0.258 * lnSalt_ + 5.25e-3 * lnSalt_ * lnSalt_ * lnSalt_);
        }
    }
    // lnMg_ stays 0 in the monovalent regime, whose correction does not use it; this also avoids
    // log(0) when no Mg is present.
    lnMg_ = mgRegime_ == 0 ? 0 : std::log(mg);
}

double ConditionsTm::plainTm(std::string_view s) const {
    const auto& code = baseCode();
    const std::size_t n = s.size();
    double dH = 0, dS = 0;
    int gc = 0;
    // The caller guarantees at least 2 characters, all A, C, G or T. s[0] is read unguarded and
    // every code indexes the stack tables directly.
    int prev = code[static_cast<unsigned char>(s[0])];
    gc += prev == 1 || prev == 2;
    for (std::size_t j = 1; j < n; ++j) {
        const int cur = code[static_cast<unsigned char>(s[j])];
        dH += kStackH[prev][cur];
        dS += kStackS[prev][cur];
        gc += cur == 1 || cur == 2;
        prev = cur;
    }
    // Both ends add initiation terms: an A or T end the A-T values, a C or G end the G-C values.
    for (const int end : {static_cast<int>(code[static_cast<unsigned char>(s[0])]), prev}) {
        if (end == 0 || end == 3) {
            dH += 2.3;
            dS += 4.1;
        } else {
            dH += 0.1;
            dS -= 2.8;
        }
    }
    const double len = static_cast<double>(n);
    const double fgc = gc / len;
    double strand = strandTerm_;
    if (c_.method == SaltMethod::Primer3) {
        // A self-complementary primer pairs with itself: symmetry term, C in place of C/4.
        bool symmetric = n % 2 == 0;
        // A base at i must pair with the base at n−1−i (codes summing to 3); odd lengths never
        // qualify. Example: ACGT has A/T and C/G, so it is symmetric.
        for (std::size_t i = 0; symmetric && i < n / 2; ++i)
            symmetric =
                code[static_cast<unsigned char>(s[i])] == 3 - code[static_cast<unsigned char>(s[n - 1 - i])];
        if (symmetric) {
            dS -= 1.4;
            strand = kR * std::log(c_.primerNM / 1e9);
        }
    }
    double tm;
    switch (c_.method) {
    case SaltMethod::SantaLucia1998:
    case SaltMethod::Primer3:
        // Salt enters the entropy as 0.368·(N−1)·ln[salt]. dH is scaled from kcal to cal, and the
        // result is converted from kelvin to °C.
        tm = 1000 * dH / (dS + 0.368 * (len - 1) * lnSalt_ + strand) - kKelvin;
        break;
    case SaltMethod::Owczarzy2004: {
        const double corr = (4.29 * fgc - 3.95) * 1e-5 * lnSalt_ + 9.40e-6 * lnSalt_ * lnSalt_;
        // The Owczarzy forms add a salt correction to 1/Tm computed without salt in the entropy.
        tm = 1 / (1 / (1000 * dH / (dS + strand)) + corr) - kKelvin;
        break;
    }
    case SaltMethod::Owczarzy2008:
    default: {
        double corr;
        if (mgRegime_ == 0)
            corr = (4.29 * fgc - 3.95) * 1e-5 * lnSalt_ + 9.40e-6 * lnSalt_ * lnSalt_;
        else
            corr = (a_ - 0.911 * lnMg_ + fgc * (6.26 + d_ * lnMg_) +
                    (1 / (2.0 * (len - 1))) * (-48.2 + 52.5 * lnMg_ + g_ * lnMg_ * lnMg_)) *
                   1e-5;
        tm = 1 / (1 / (1000 * dH / (dS + strand)) + corr) - kKelvin;
        break;
    }
    }
    // Co-solvents.
    if (c_.method == SaltMethod::Primer3) {
        tm -= 0.6 * c_.dmso;
        tm += (0.453 * fgc - 2.88) * c_.formamide;
    } else {
        tm -= 0.75 * c_.dmso;
        // Formamide in percent lowers Tm by 0.65 per unit. Otherwise the GC-dependent molar form
        // is used, as in the Primer3 branch.
        if (c_.formamideUnit == FormamideUnit::Percent)
            tm -= 0.65 * c_.formamide;
        else
            tm += (0.453 * fgc - 2.88) * c_.formamide;
    }
    return tm;
}

void RequireIupacSequence(std::string_view sequence, std::string_view what) {
    for (std::size_t i = 0; i < sequence.size(); ++i)
        if (iupacIndex(sequence[i]) < 0) {
            std::string shown(1, sequence[i]);
            throw InputError("The " + std::string(what) + " holds \"" + shown + "\" at position " +
                             std::to_string(i + 1) + ", which is not a nucleotide code.");
        }
}

ThermoTmResult ThermoTm(std::string_view sequence, const ConditionsTm& model, long degAnalysisLimit) {
    RequireIupacSequence(sequence);
    const std::size_t n = sequence.size();
    if (n < 2) throw InputError("The sequence must be at least 2 bases long for a melting temperature.");
    // Any character is refused before counting, so count reflects IUPAC codes only.
    const long count = getdegeneracy(sequence, degAnalysisLimit);
    if (count > degAnalysisLimit)
        throw InputError("The sequence has more than " + std::to_string(degAnalysisLimit) +
                         " plain-base variants.");
    ThermoTmResult r;
    // A plain primer skips enumeration, and variants keeps its default of 1.
    if (count == 1) {
        r.tm = r.min = r.max = model.plainTm(sequence);
        return r;
    }
    std::string variant(n, 'A');
    std::vector<int> codes(n);
    for (std::size_t j = 0; j < n; ++j)
        codes[j] = iupacIndex(sequence[j]);
    double sum = 0;
    r.min = 1e300;
    r.max = -1e300;
    // Variant k reads one mixed-radix digit per position: (k / left) % d, where left is the
    // product of the degeneracies to its left. k runs 1..count, so k == count gives all-zero
    // digits, the same as k = 0. Example: for RY (2×2), k=1..4 gives digits (1,0), (0,1), (1,1),
    // (0,0).
    for (long k = 1; k <= count; ++k) {
        long left = 1;
        for (std::size_t j = 0; j < n; ++j) {
            const long d = IUPAC_degeneracy[static_cast<std::size_t>(codes[j])];
            variant[j] =
                IUPAC_equiv[static_cast<std::size_t>(codes[j])][static_cast<std::size_t>((k / left) % d)];
            // left stops growing once it exceeds count, which keeps the product small on long
            // primers. From there on k/left is 0, so every later position takes its first letter.
            left = left > count ? left : left * d;
        }
        const double tm = model.plainTm(variant);
        sum += tm;
        r.min = std::min(r.min, tm);
        r.max = std::max(r.max, tm);
    }
    r.variants = count;
    // The reported Tm is the plain mean over all variants; min and max give the spread.
    r.tm = sum / static_cast<double>(count);
    return r;
}

} // namespace kelvora
