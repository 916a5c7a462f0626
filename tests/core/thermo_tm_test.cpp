/*
 * Checks ThermoTm against an external reference table, the first built-in profile against
 * TMmethodNN, the averaging over a degenerate primer's variants, and the messages for out-of-range
 * reaction conditions. A ConditionsTm is built from ReactionConditions, and building it throws
 * InputError when ConditionsProblem finds a fault. ThermoTm then computes each sequence's Tm with
 * that model.
 */
#include "core/conditions.h"
#include "core/errors.h"
#include "core/thermo_tm.h"
#include "core/tm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kelvora {
namespace {

// Every row of the reference table: Biopython's Tm_NN (+ chem_correction)
// within 0.01 degrees, primer3's oligotm within 0.05.
TEST(ThermoTm, AgreesWithTheReferenceTable) {
    std::ifstream in(std::string(KELVORA_TEST_DATA) + "/thermo_tm_reference.tsv");
    ASSERT_TRUE(in) << "missing thermo_tm_reference.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string method, unit, seq;
        ReactionConditions c;
        double expected = 0;
        // Each row gives, separated by whitespace, the salt method name, the salt and
        // concentration columns, DMSO, formamide and its unit, the sequence and the expected Tm; a
        // row that fails to parse stops the test.
        f >> method >> c.na >> c.k >> c.tris >> c.mg >> c.dntp >> c.primerNM >> c.templateNM >> c.dmso >>
            c.formamide >> unit >> seq >> expected;
        ASSERT_TRUE(f) << line;
        c.method = ParseSaltMethod(method).value();
        c.formamideUnit = unit == "M" ? FormamideUnit::Molar : FormamideUnit::Percent;
        const ConditionsTm model(c);
        EXPECT_NEAR(ThermoTm(seq, model).tm, expected, c.method == SaltMethod::Primer3 ? 0.05 : 0.01) << line;
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

TEST(ThermoTm, StandardProfileIsTheProgramsTm) {
    // The first built-in profile must reproduce TMmethodNN within 0.001, upper or lower case.
    const ConditionsTm model(BuiltInConditionProfiles().front());
    for (const char* s :
         {"ACGTACGTACGTACGTACGT", "AGCTTGCATGCCTGCAGGTC", "ATATATATATATATATATAT", "gcgcgcgcgcgcgcgcgcgc"})
        EXPECT_NEAR(ThermoTm(s, model).tm, TMmethodNN(s, false), 0.001) << s;
}

// A degenerate primer: mean, lowest and highest over its plain variants.
TEST(ThermoTm, DegeneratePrimerGivesMeanAndRange) {
    ReactionConditions c = *FindConditionProfile(BuiltInConditionProfiles(), "Standard Taq buffer");
    const ConditionsTm model(c);
    // R, Y and N give 2 x 2 x 4 = 16 variants; the loops below rebuild them by setting zero-based
    // indices 4, 8 and 19.
    const ThermoTmResult r = ThermoTm("ACGTRCGTYCGTACGTACGN", model);
    EXPECT_EQ(r.variants, 16);
    double sum = 0, lo = 1e9, hi = -1e9;
    for (char a : std::string("AG"))
        for (char b : std::string("CT"))
            for (char n : std::string("ACGT")) {
                std::string v = "ACGTRCGTYCGTACGTACGN";
                v[4] = a;
                v[8] = b;
                v[19] = n;
                const double tm = ThermoTm(v, model).tm;
                sum += tm;
                lo = std::min(lo, tm);
                hi = std::max(hi, tm);
            }
    // The mean is the plain average of the 16 variant values, and min and max are the exact
    // extremes.
    EXPECT_NEAR(r.tm, sum / 16, 1e-9);
    EXPECT_DOUBLE_EQ(r.min, lo);
    EXPECT_DOUBLE_EQ(r.max, hi);
    EXPECT_LT(r.min, r.max);
}

TEST(ThermoTm, BadValuesAreNamed) {
    struct Row {
        void (*change)(ReactionConditions&);
        const char* words;
    } rows[] = {
        {[](ReactionConditions& c) { c.na = -1; }, "Na+ concentration -1 mM is negative"},
        {[](ReactionConditions& c) { c.mg = 1500; }, "Mg2+ concentration 1500 mM is above 1 M"},
        {[](ReactionConditions& c) { c.dmso = 60; }, "DMSO concentration 60 % is above 50 %"},
        {[](ReactionConditions& c) { c.primerNM = 0; }, "primer concentration must be above 0"},
        {[](ReactionConditions& c) { c.templateNM = 200; }, "template concentration 200 nM"},
        {[](ReactionConditions& c) {
             c.method = SaltMethod::Owczarzy2008;
             c.mg = 1;
             c.dntp = 2;
         },
         "dNTP concentration 2 mM is above the Mg2+ concentration 1 mM"},
        {[](ReactionConditions& c) {
             c.method = SaltMethod::Primer3;
             c.formamide = 5;
         },
         "formamide concentration in M"},
        {[](ReactionConditions& c) { c.na = 0; }, "salt concentrations are all zero"},
    };
    // Each row starts from default conditions and changes one setting; the message must contain
    // the row's words, and building a model must throw.
    for (const auto& r : rows) {
        ReactionConditions c;
        r.change(c);
        EXPECT_NE(ConditionsProblem(c).find(r.words), std::string::npos) << ConditionsProblem(c);
        EXPECT_THROW(ConditionsTm{c}, InputError);
    }
    // Every built-in profile must pass the checks.
    for (const auto& p : BuiltInConditionProfiles())
        EXPECT_EQ(ConditionsProblem(p), "") << p.name;
    const ConditionsTm model{ReactionConditions{}};
    try {
        // An unknown character is reported at its one-based position: X at index 4 is position 5.
        ThermoTm("ACGTXACGT", model);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("\"X\" at position 5"), std::string::npos) << e.what();
    }
    // An unknown method name gives an empty optional rather than throwing.
    EXPECT_FALSE(ParseSaltMethod("owczarzy2010").has_value());
}

} // namespace
} // namespace kelvora
