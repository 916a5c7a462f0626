#include "core/conditions.h"
#include "core/errors.h"
#include "core/thermo_fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kelvora {
namespace {

ReactionConditions primer3Conditions(double na) {
    ReactionConditions c;
    c.na = na;
    c.primerNM = 50;
    c.method = SaltMethod::Primer3;
    return c;
}

// Duplexes whose structure is not in doubt, with the free energy primer3's
// ntthal gives them (1 M Na+, 50 nM, 37 degrees C): a perfect 10-mer, then
// the same with dangling bases on either side and strand.
TEST(ThermoFolder, DuplexEndsAgreeWithNtthal) {
    const ThermoFolder folder(primer3Conditions(1000));
    const std::string P = "CGTTGCAAGC", B = "GCTTGCAACG";
    struct Row {
        std::string s1, s2;
        double dG, dH;
    } rows[] = {
        {P, B, -12.3488, -79.0},             // stacks and two G.C ends
        {"A" + P, B + "A", -14.2356, -87.4}, // a 5' and a 3' dangling A on the left
        {P + "A", "A" + B, -13.7298, -88.6}, // the same on the right
        {"A" + P, B, -13.3452, -85.3},       // one 5' dangling base
        {P, B + "A", -13.2392, -81.1},       // one 3' dangling base
        {P + "A", B, -13.1313, -84.9},
        {P, "A" + B, -12.9473, -82.7},
        {"AA" + P, B + "AA", -14.2356, -87.4}, // only the base next to the pair counts
    };
    for (const auto& r : rows) {
        const FoldResult d = folder.dimer(r.s1, r.s2);
        ASSERT_TRUE(d.found) << r.s1;
        EXPECT_NEAR(d.dG, r.dG, 0.005) << r.s1 << " " << r.s2 << "\n" << d.structure;
        EXPECT_NEAR(d.dH, r.dH, 1e-9) << r.s1 << " " << r.s2;
        EXPECT_EQ(d.pairs.size(), 10u) << d.structure;
    }
}

TEST(ThermoFolder, PerfectDuplexAndHairpin) {
    const ThermoFolder folder(primer3Conditions(50));
    const FoldResult d = folder.dimer("ACGTTGCAATGCCGTAGCTAGC", "GCTAGCTACGGCATTGCAACGT");
    EXPECT_NEAR(d.dH, -177.5, 1e-9);
    EXPECT_NEAR(d.dG, -22.564, 0.005); // ntthal: dG -22564.3 cal/mol, t 58.184
    EXPECT_NEAR(d.tm, 58.184, 0.1);
    EXPECT_EQ(d.structure,
              "5' ACGTTGCAATGCCGTAGCTAGC 3'\n   ||||||||||||||||||||||\n3' TGCAACGTTACGGCATCGATCG 5'\n");

    // Six G.C pairs closing six A: ntthal keeps the same stem (dH -50.5 without
    // the 3' dangling T, which lowers the free energy at 37 degrees C here).
    const FoldResult h = folder.hairpin("GGGCGCAAAAAAGCGCCCTTTT");
    ASSERT_TRUE(h.found);
    EXPECT_EQ(h.structure, "5' GGGCGCAAAAAAGCGCCCTTTT 3'\n   ((((((......))))))....\n");
    EXPECT_NEAR(h.dH, -50.5 - 5.2, 1e-9);
    EXPECT_LT(h.dG, -5.5);
    EXPECT_GT(h.tm, 70);
}

// Swapping the two primers turns the duplex half a turn: same energy, same pairs.
TEST(ThermoFolder, DimerDoesNotDependOnTheOrder) {
    const ThermoFolder folder(*FindConditionProfile(BuiltInConditionProfiles(), "Standard Taq buffer"), 55);
    const char* seqs[] = {"AGCTAGCTAGGATCCAGT",        "TTTACTGGATCCAAAC", "GACGTCGGCCATCGGCATGTGCC",
                          "GCCCACAGACAAATAGCTCGAGGCC", "CTGCCGCTCAATTGTT", "ACGTTGCAATG"};
    for (const char* a : seqs)
        for (const char* b : seqs) {
            const FoldResult ab = folder.dimer(a, b), ba = folder.dimer(b, a);
            EXPECT_NEAR(ab.dG, ba.dG, 1e-9) << a << " " << b;
            EXPECT_NEAR(ab.dH, ba.dH, 1e-9) << a << " " << b;
            EXPECT_EQ(ab.pairs.size(), ba.pairs.size());
            EXPECT_NEAR(folder.dimerDG(a, b), ab.dG, 1e-9);
        }
}

TEST(ThermoFolder, NothingPairsNoStructure) {
    const ThermoFolder folder(primer3Conditions(50));
    const FoldResult d = folder.dimer("AAAAAAAAAA", "CCCCCCCC");
    EXPECT_FALSE(d.found);
    EXPECT_EQ(d.dG, 0);
    EXPECT_EQ(d.structure, "");
    EXPECT_FALSE(folder.hairpin("ACGTAC").found);
    EXPECT_THROW(ThermoFolder(primer3Conditions(-5)), InputError);
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// The parallel matrix (upper half computed, mirrored) equals the plain one
// that computes every ordered pair, on the primers of the sample list.
TEST(DimerDGMatrix, ParallelEqualsSerialOnRealPrimers) {
    std::ifstream in(std::string(KELVORA_TEST_DATA) + "/primers.tsv");
    std::vector<std::string> seqs;
    std::string line;
    while (std::getline(in, line) && seqs.size() < 40) {
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        seqs.push_back(line.substr(a + 1, b - a - 1));
    }
    ASSERT_GE(seqs.size(), 20u);
    const ThermoFolder folder(*FindConditionProfile(BuiltInConditionProfiles(), "Standard Taq buffer"));
    const DimerDGMatrix serial = ComputeDimerDGMatrixSerial(seqs, folder);
    const DimerDGMatrix parallel = ComputeDimerDGMatrix(seqs, folder, nullptr, 2);
    ASSERT_EQ(parallel.size, serial.size);
    EXPECT_TRUE(parallel.complete);
    EXPECT_EQ(parallel.dg, serial.dg);
    RunControl cancelled;
    cancelled.cancel = true;
    EXPECT_FALSE(ComputeDimerDGMatrix(seqs, folder, &cancelled, 2).complete);
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

bool SameStructure(const FoldResult& a, const FoldResult& b) {
    return a.found == b.found && a.dG == b.dG && a.dH == b.dH && a.dS == b.dS && a.pairs == b.pairs;
}

// The pruned search finds the free energies of the exhaustive one: every
// pair and every hairpin of the sample primers, at 37 and at 60 degrees C,
// and a sample of them under the ntthal and the highest-Tm choices.
TEST(ThermoFolder, PruningKeepsTheResults) {
    std::ifstream in(std::string(KELVORA_TEST_DATA) + "/primers.tsv");
    std::vector<std::string> seqs;
    std::string line;
    while (std::getline(in, line)) {
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        seqs.push_back(line.substr(a + 1, b - a - 1));
    }
    for (double t : {37.0, 60.0}) {
        ThermoFolder pruned(*FindConditionProfile(BuiltInConditionProfiles(), "High-fidelity buffer"), t);
        ThermoFolder full = pruned;
        full.setPruning(false);
        for (std::size_t i = 0; i < seqs.size(); ++i) {
            EXPECT_NEAR(pruned.hairpin(seqs[i]).dG, full.hairpin(seqs[i]).dG, 1e-9) << seqs[i];
            for (std::size_t j = i; j < seqs.size(); j += 3)
                EXPECT_NEAR(pruned.dimerDG(seqs[i], seqs[j]), full.dimerDG(seqs[i], seqs[j]), 1e-9)
                    << seqs[i] << " " << seqs[j];
        }
        // The ntthal choice skips loops its own way (every loop tried, in
        // ntthal's order, when off) and gives the very same structures.
        pruned.setChoice(StructureChoice::Ntthal);
        full.setChoice(StructureChoice::Ntthal);
        for (std::size_t i = 0; i < seqs.size(); i += 2) {
            EXPECT_TRUE(SameStructure(pruned.hairpin(seqs[i]), full.hairpin(seqs[i]))) << seqs[i];
            for (std::size_t j = i; j < seqs.size(); j += 5)
                for (const DimerMode mode : {DimerMode::Any, DimerMode::End1})
                    EXPECT_TRUE(SameStructure(pruned.dimer(seqs[i], seqs[j], mode),
                                              full.dimer(seqs[i], seqs[j], mode)))
                        << seqs[i] << " " << seqs[j];
        }
        // The highest-Tm search prunes with bounds made at each temperature it visits.
        pruned.setChoice(StructureChoice::HighestTm);
        full.setChoice(StructureChoice::HighestTm);
        for (std::size_t i = 0; i < seqs.size(); i += 4) {
            EXPECT_NEAR(pruned.hairpin(seqs[i]).tm, full.hairpin(seqs[i]).tm, 1e-9) << seqs[i];
            for (std::size_t j = i; j < seqs.size(); j += 7)
                EXPECT_NEAR(pruned.dimerDG(seqs[i], seqs[j]), full.dimerDG(seqs[i], seqs[j]), 1e-9)
                    << seqs[i] << " " << seqs[j];
        }
    }
}

// The same for the ntthal choice on strands made to hold what the sample
// primers seldom do: stems with loops on either side, bulges, unknown bases,
// strands of 64 bases and more (searched without bit sets), at two
// temperatures and salts; every structure the same to the last bit.
TEST(ThermoFolder, NtthalSkippingKeepsEveryStructure) {
    std::mt19937 rng(20261214);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto strand = [&](int length) {
        std::string s;
        for (int k = 0; k < length; ++k)
            s += pick(40) == 0 ? 'N' : "ACGT"[pick(4)];
        return s;
    };
    auto complement = [](std::string s) {
        std::reverse(s.begin(), s.end());
        for (char& c : s)
            c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'N';
        return s;
    };
    for (const double na : {50.0, 1000.0}) {
        ThermoFolder pruned(primer3Conditions(na), na < 100 ? 37 : 55);
        pruned.setChoice(StructureChoice::Ntthal);
        ThermoFolder full = pruned;
        full.setPruning(false);
        for (int c = 0; c < 300; ++c) {
            const int length = c % 25 == 0 ? 64 + pick(20) : 8 + pick(30);
            std::string a = strand(length), b = strand(8 + pick(30));
            // A stem of 5 to 10 pairs around a loop, with a base or two
            // left out on one side now and then (a bulge or an internal loop).
            const std::string stem = strand(5 + pick(6));
            std::string back = complement(stem);
            if (pick(3) == 0)
                back.erase(static_cast<std::size_t>(1 + pick(3)), static_cast<std::size_t>(1 + pick(2)));
            a = a.substr(0, a.size() / 3) + stem + strand(3 + pick(12)) + back + a.substr(a.size() / 3);
            // The partner holds a stretch of a's complement, with a mismatch.
            if (c % 2 == 0) {
                b = complement(a).substr(static_cast<std::size_t>(pick(static_cast<int>(a.size()) / 2)));
                b[static_cast<std::size_t>(pick(static_cast<int>(b.size())))] = "ACGT"[pick(4)];
            }
            EXPECT_TRUE(SameStructure(pruned.hairpin(a), full.hairpin(a))) << a;
            for (const DimerMode mode : {DimerMode::Any, DimerMode::End1})
                EXPECT_TRUE(SameStructure(pruned.dimer(a, b, mode), full.dimer(a, b, mode))) << a << " " << b;
        }
    }
}
} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// Structures with one clear optimum, with ntthal's free energy and enthalpy
// (tests/data/thermo_ntthal_reference.tsv): hairpin stems with loops of 5 to
// 30 bases, a bulge, a base outside the stem on either side, at
// 50 mM and 1 M; duplexes with dangling ends and a bulge, with ntthal -a ANY
// and END1; duplex ends with a base unpaired on either strand; and rows
// where ntthal's own rules show (several stems in a hairpin, loop bonuses, a
// hairpin loop beyond 30 bases, loops in a duplex, a duplex above zero).
// Every row holds under the ntthal choice to rounding; rows without a choice
// also under the default.
TEST(ThermoFolder, AgreesWithNtthalOnClearStructures) {
    std::ifstream in(std::string(KELVORA_TEST_DATA) + "/thermo_ntthal_reference.tsv");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string kind, mode, s1, s2, choice;
        double na = 0, dG = 0, dH = 0;
        f >> kind >> mode >> s1 >> s2 >> na >> dG >> dH >> choice;
        for (const StructureChoice c : {StructureChoice::LowestDG, StructureChoice::Ntthal}) {
            if (c == StructureChoice::LowestDG && choice == "ntthal") continue;
            ThermoFolder folder(primer3Conditions(na));
            folder.setChoice(c);
            const FoldResult r =
                kind == "hairpin" ? folder.hairpin(s1)
                                  : folder.dimer(s1, s2, mode == "END1" ? DimerMode::End1 : DimerMode::Any);
            ASSERT_TRUE(r.found) << line;
            EXPECT_NEAR(r.dG, dG, 0.005) << line << "\n" << r.structure;
            EXPECT_NEAR(r.dH, dH, 1e-6) << line << "\n" << r.structure;
            if (kind == "dimer") {
                EXPECT_NEAR(folder.dimerDG(s1, s2, mode == "END1" ? DimerMode::End1 : DimerMode::Any), r.dG,
                            1e-9)
                    << line;
            }
        }
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

// END1 keeps only duplexes in which the 3' end base of the first primer
// pairs: never more stable than any duplex, the same when the best one
// already ends there, and not symmetric in the two primers.
TEST(ThermoFolder, End1PairsTheLastBaseOfTheFirstPrimer) {
    const ThermoFolder folder(primer3Conditions(50));
    const std::string P = "CGTTGCAAGC", B = "GCTTGCAACG";
    struct Row {
        std::string s1, s2;
        bool sameAsAny;
    } rows[] = {
        {P, B, true},
        {P, "A" + B, true},      // seq2 may dangle past the 3' end
        {"GGGGGG" + P, B, true}, // the 5' end may stay unpaired
        {P + "AA", B, false},    // two 3' bases that cannot pair with the duplex
        {"ACGTTGCAATGCCGTAGCTAGCAAAAA", "GCTAGCTACGGCATTGCAACGT", false},
    };
    for (const auto& r : rows) {
        const FoldResult any = folder.dimer(r.s1, r.s2), end = folder.dimer(r.s1, r.s2, DimerMode::End1);
        ASSERT_TRUE(end.found) << r.s1 << "\n" << end.structure;
        EXPECT_EQ(end.pairs.back().first, static_cast<int>(r.s1.size()) - 1) << r.s1 << "\n" << end.structure;
        EXPECT_GE(end.dG, any.dG - 1e-9) << r.s1;
        EXPECT_EQ(std::abs(end.dG - any.dG) < 1e-9, r.sameAsAny) << r.s1 << "\n" << end.structure;
        EXPECT_NEAR(folder.dimerDG(r.s1, r.s2, DimerMode::End1), end.dG, 1e-9);
    }
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// The highest-Tm choice melts at least as high as the structure of lowest
// free energy at any temperature (each of those is one of the structures it
// chooses from), and reports its free energy at the folder's temperature.
TEST(ThermoFolder, HighestTmChoiceMeltsHighest) {
    std::ifstream in(std::string(KELVORA_TEST_DATA) + "/primers.tsv");
    std::vector<std::string> seqs;
    std::string line;
    while (std::getline(in, line) && seqs.size() < 12) {
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        seqs.push_back(line.substr(a + 1, b - a - 1));
    }
    ASSERT_GE(seqs.size(), 12u);
    ThermoFolder byTm(primer3Conditions(50));
    byTm.setChoice(StructureChoice::HighestTm);
    for (std::size_t i = 0; i + 1 < seqs.size(); ++i) {
        const FoldResult h = byTm.hairpin(seqs[i]), d = byTm.dimer(seqs[i], seqs[i + 1]);
        for (double t : {-20.0, 0.0, 20.0, 37.0, 50.0, 70.0}) {
            const ThermoFolder atT(primer3Conditions(50), t);
            const FoldResult hT = atT.hairpin(seqs[i]), dT = atT.dimer(seqs[i], seqs[i + 1]);
            if (hT.found && hT.dH - 310.15 * hT.dS / 1000 < 0) {
                EXPECT_GE(h.tm, hT.tm - 1e-6) << seqs[i] << " " << t;
            }
            if (dT.found && dT.dH - 310.15 * dT.dS / 1000 < 0) {
                EXPECT_GE(d.tm, dT.tm - 1e-6) << seqs[i] << " " << seqs[i + 1] << " " << t;
            }
        }
        if (h.found) {
            EXPECT_NEAR(h.dG, h.dH - 310.15 * h.dS / 1000, 1e-9);
        }
    }
    // Both ends of a stem free: two dangling bases give the lowest free
    // energy at 37 degrees C, a terminal mismatch the higher Tm (ntthal's
    // answer: dG -7.0002, dH -66.0 at 1 M Na+).
    ThermoFolder oneMolar(primer3Conditions(1000));
    const std::string S = "AGGGAGATCTTTTTTTTTTGATCTCCCA";
    const FoldResult low = oneMolar.hairpin(S);
    oneMolar.setChoice(StructureChoice::HighestTm);
    const FoldResult high = oneMolar.hairpin(S);
    EXPECT_LT(low.dG, high.dG);
    EXPECT_GT(high.tm, low.tm);
    EXPECT_NEAR(high.dG, -7.0002, 0.05);
    EXPECT_NEAR(high.dH, -66.0, 1e-6);
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// Two copies of a self-complementary primer melt with the whole strand
// concentration, Tm = dH / (dS + R ln C_T) (SantaLucia 1998), under the
// default and the ntthal choice alike; any other pair with a quarter of it.
// ntthal's Tm of the homodimer (50 mM, 50 nM) within rounding (these
// duplexes have no unpaired end, where the two choices differ).
// With the SantaLucia 1998 salt method a pair of two primers melts with half
// the concentration of one (C_T / 4 with C_T = 2 C), a self-complementary
// primer with all of it.
TEST(ThermoFolder, SelfComplementaryPairsMeltWithTheWholeConcentration) {
    struct Row {
        const char* seq;
        double tm; // ntthal's homodimer Tm
        bool self;
    } rows[] = {
        {"GCTGCATGCAGC", 44.0328, true},
        {"ACGTTGCAACGT", 40.7516, true},
        {"GAATTC", -18.3058, true},
        {"GCTGCATGCAGCCG", 42.881, false},
    };
    auto tmAt = [](const FoldResult& r, double strands) {
        return 1000 * r.dH / (r.dS + 1.987 * std::log(strands)) - 273.15;
    };
    for (const StructureChoice choice : {StructureChoice::LowestDG, StructureChoice::Ntthal}) {
        ThermoFolder folder(primer3Conditions(50));
        folder.setChoice(choice);
        for (const auto& r : rows) {
            const FoldResult d = folder.dimer(r.seq, r.seq);
            ASSERT_TRUE(d.found) << r.seq;
            EXPECT_NEAR(d.tm, tmAt(d, r.self ? 50e-9 : 50e-9 / 4), 1e-9) << r.seq;
            EXPECT_NEAR(d.tm, r.tm, 0.01) << r.seq;
        }
    }
    ReactionConditions c;
    c.na = 50;
    c.primerNM = 200;
    c.method = SaltMethod::SantaLucia1998;
    const ThermoFolder folder(c);
    const FoldResult self = folder.dimer("GCTGCATGCAGC", "GCTGCATGCAGC");
    const FoldResult pair = folder.dimer("GCTGCATGCAGCCG", "GCTGCATGCAGCCG");
    EXPECT_NEAR(self.tm, tmAt(self, 200e-9), 1e-9);
    EXPECT_NEAR(pair.tm, tmAt(pair, 100e-9), 1e-9);
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// Under the ntthal choice the best duplex is reported even when its free
// energy is above zero (two 3' bases that pair with nothing under END1); the
// default reports none there. A hairpin is kept when its free energy is below
// zero before the salt term (ntthal's test), so it may end just above zero
// (a row of the ntthal reference table); none here.
TEST(ThermoFolder, NtthalReportsDuplexesAboveZero) {
    ThermoFolder byNtthal(primer3Conditions(50));
    byNtthal.setChoice(StructureChoice::Ntthal);
    const ThermoFolder byDefault(primer3Conditions(50));
    const FoldResult n = byNtthal.dimer("CGTTGCAAGCAAT", "GCTTGCAACG", DimerMode::End1);
    ASSERT_TRUE(n.found);
    EXPECT_GT(n.dG, 0);
    EXPECT_EQ(n.pairs.back().first, 12);
    EXPECT_NEAR(byNtthal.dimerDG("CGTTGCAAGCAAT", "GCTTGCAACG", DimerMode::End1), n.dG, 1e-9);
    EXPECT_FALSE(byDefault.dimer("CGTTGCAAGCAAT", "GCTTGCAACG", DimerMode::End1).found);
    EXPECT_EQ(byDefault.dimerDG("CGTTGCAAGCAAT", "GCTTGCAACG", DimerMode::End1), 0);
    EXPECT_FALSE(byNtthal.hairpin("ACGTAC").found);
}

} // namespace
} // namespace kelvora
