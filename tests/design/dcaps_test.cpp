#include "design/dcaps.h"

#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/text.h"
#include "documents/target_file.h"
#include "matching/target.h"
#include "support/expect_throw.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

using namespace kelvora;

namespace {

RestrictionEnzyme enzyme(const std::string& name, const std::string& site) {
    RestrictionEnzyme e;
    e.Name = name;
    e.recognition_sequence = site;
    e.Suppliers = {{"N", "New England Biolabs"}};
    return e;
}

// Deterministic plain sequence in which none of the given sites occurs.
std::string flank(std::size_t n, unsigned seed) {
    std::string s;
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += "ACGT"[(x >> 16) & 3];
        for (const char* site : {"GAATTC", "GACTC", "GAGTC", "GAATC", "GATTC"})
            if (s.size() >= std::strlen(site) &&
                s.compare(s.size() - std::strlen(site), std::string::npos, site) == 0)
                s.pop_back();
    }
    return s;
}

} // namespace

TEST(DcapsInput, TargetLengthThenMarkThenSubstitution) {
    const std::string plain200(200, 'A');
    EXPECT_THROW(dCAPSMarkedBase(std::string(199, 'a')), InputError); // length first, even with a mark
    expectThrowExactMessage<InputError>([] { dCAPSMarkedBase(std::string(3001, 'a')); },
                                        kDcapsTargetLengthMessage);
    expectThrowExactMessage<InputError>([&] { dCAPSMarkedBase(plain200); }, kDcapsNoLowerCaseMessage);
    std::string t = plain200;
    t[99] = 'n'; // a lower-case n is the first mark found: nothing can be typed
    t[150] = 'g';
    const DcapsMark m = dCAPSMarkedBase(t);
    EXPECT_EQ(m.P, 100);
    EXPECT_EQ(m.w, 'n');
    EXPECT_EQ(dCAPSAllowedSubstitutions('n'), "");
    EXPECT_THROW(dCAPSCheckSubstitution(m, "a"), InputError);
    std::string longest(3000, 'A');
    longest.back() = 't';
    EXPECT_EQ(dCAPSMarkedBase(longest).P, 3000);

    const DcapsMark a{12, 'a'};
    EXPECT_EQ(dCAPSSubstitutionPrompt(a),
              "Put here what is the substittion (c, t, g) of a at position 12  of the target sequence.");
    EXPECT_NO_THROW(dCAPSCheckSubstitution(a, "C"));
    EXPECT_NO_THROW(dCAPSCheckSubstitution(a, "g"));
    for (const char* typed : {", ", "ct", "a", "", "N"}) {
        SCOPED_TRACE(typed);
        expectThrowExactMessage<InputError>(
            [&] { dCAPSCheckSubstitution(a, typed); },
            std::string("You typed: ' ") + typed +
                " ' but you can only choose a single nucleotide substitution with  c, t, g.");
    }
}

TEST(DcapsScan, WindowScoresAroundTheMarkedBase) {
    // Site GAATTC; the piece is placed with the marked base at index d of the window.
    struct Case {
        const char* name;
        const char* piece;
        int d;
        bool kept;
        int score, n;
        std::vector<int> unmatching;
    };
    const Case cases[] = {
        {"exact site", "GAATTC", 4, true, 0, 0, {}},
        {"class 1 just before the mark", "GAGTTC", 4, true, 2, 1, {3}},
        {"class 2 just before the mark", "GAAGTC", 5, true, 4, 1, {4}},
        {"class 3 just before the mark", "CAATTC", 2, false, 0, 0, {}},
        {"class 1 at distance 3", "AAATTC", 4, true, 1, 1, {1}},
        {"class 1 at distances 1 and 2", "GGGTTC", 4, false, 0, 0, {}},
        {"mismatch at the mark", "GAACTC", 4, false, 0, 0, {}},
        {"mismatch 3' of the mark", "GAATTA", 2, false, 0, 0, {}},
    };
    const WeightTable w = PenalityCoeff(16);
    const std::string left = "TTTTTTTTTT", right = "TTTTTTTTTT";
    for (const auto& c : cases) {
        const std::string Q = left + c.piece + right;
        const int e = static_cast<int>(left.size()) + c.d;
        std::vector<dCAPS_result> out;
        dCAPSScanSite(Q, e, enzyme("EcoRI", "G^AATTC"), true, true, w, out);
        const dCAPS_result* found = nullptr;
        for (const auto& r : out)
            if (r.position == static_cast<int>(left.size()) + 1) found = &r;
        ASSERT_EQ(found != nullptr, c.kept) << c.name;
        if (!found) continue;
        EXPECT_EQ(found->Score, c.score) << c.name;
        EXPECT_EQ(found->SubstNumber, c.n) << c.name;
        EXPECT_EQ(found->deltaUnmatchingPos, c.unmatching) << c.name;
        EXPECT_EQ(found->deltaEditedNuclPos, c.d) << c.name;
        EXPECT_EQ(found->TargetSite, c.piece) << c.name;
        EXPECT_EQ(found->EnzSite, "GAATTC");
        EXPECT_EQ(found->deltaCutPos, 2);
    }
}

TEST(DcapsScan, WindowsPastTheEndsAndReversePositions) {
    const WeightTable w = PenalityCoeff(16);
    std::vector<dCAPS_result> out;
    // The site sits at the very start: only the window starting at 1 fits.
    dCAPSScanSite("GAATTCAAAA", 3, enzyme("EcoRI", "G^AATTC"), true, true, w, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].position, 1);
    out.clear();
    // A site letter without a pairing entry leaves every window unscored.
    dCAPSScanSite("AAAAGAITCAAAA", 7, enzyme("Odd", "GAITC"), true, true, w, out);
    dCAPSScanSite("AAAAGAITCAAAA", 7, enzyme("Odd", "GAATC"), true, true, w, out);
    EXPECT_TRUE(out.empty());
    // On the reverse strand the position is the forward-strand start of the window.
    const std::string fwd = "AAAAGAATTCAAAA";
    const std::string rev = complement(fwd);
    dCAPSScanSite(rev, 7, enzyme("EcoRI", "G^AATTC"), false, false, w, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].position, 5);
    EXPECT_FALSE(out[0].ForwardStrand);
    EXPECT_FALSE(out[0].WTversion);
}

TEST(DcapsScan, CutOffsetOfTheRecognitionText) {
    struct Case {
        const char* text;
        int offset;
    };
    for (const Case c : {Case{"G^AATTC", 2}, Case{"GGTCTC(1/5)", 1}, Case{"(10/15)ACNNNNGTAYC(12/7)", 10},
                         Case{"CCGC(-3/-1)", 0}, Case{"GATC", 0}, Case{"^GATC", 1}, Case{"CATG^", 5}})
        EXPECT_EQ(dCAPSCutOffset(c.text), c.offset) << c.text;
}

TEST(DcapsAnalyse, CapsSiteOfOneVersionWithItsNeighbours) {
    // WT holds GAATTC with its first T marked; the mutant (T -> A) loses it.
    const std::string a = flank(100, 1), b = flank(40, 2), c = flank(60, 3), d = flank(100, 4);
    const std::string target = a + "GAATTC" + b + "GAAtTC" + c + "GAATTC" + d;
    const int site = static_cast<int>(a.size() + 6 + b.size()) + 1;
    EnzymeCatalogue cat;
    cat.REArray = {enzyme("EcoRI", "G^AATTC")};
    const DcapsAnalysis res = dCAPSAnalyse(target, "a", cat, StandardPresets()[0], QualityParameters{});
    ASSERT_EQ(res.RSLT.size(), res.rows.size());
    std::vector<DcapsRow> caps;
    for (const auto& r : res.rows)
        if (r[3] == "CAPS") caps.push_back(r);
    ASSERT_EQ(caps.size(), 2u); // the palindrome is found on both strands
    for (std::size_t i = 0; i < res.RSLT.size(); ++i) {
        EXPECT_EQ(res.rows[i][9], std::to_string(i));
        if (i > 0) {
            EXPECT_LE(res.RSLT[i - 1].Score, res.RSLT[i].Score);
        }
    }
    EXPECT_EQ(res.RSLT[0].position, site);
    EXPECT_EQ(caps[0][0], "EcoRI");
    EXPECT_EQ(caps[0][1], "GAATTC");
    EXPECT_EQ(caps[0][4], "WT ");
    EXPECT_EQ(caps[0][6], "");
    // Downstream: the next site starts c.size() + 6 bases after the marked site's start + 1.
    EXPECT_EQ(caps[0][8], std::to_string(6 + c.size() - 1));
    // Upstream: searched on the reverse complement of the target up to the site's first base.
    EXPECT_EQ(caps[0][7], std::to_string(site - static_cast<int>(a.size() + 1) - 5));
}

TEST(DcapsAnalyse, DegenerateSiteFittingBothVersionsGivesNoRow) {
    const std::string target = flank(120, 5) + "GAcTC" + flank(120, 6);
    EnzymeCatalogue cat;
    cat.REArray = {enzyme("HinfI", "G^ANTC")};
    const DcapsAnalysis res = dCAPSAnalyse(target, "g", cat, StandardPresets()[0], QualityParameters{});
    for (const auto& r : res.RSLT)
        EXPECT_NE(r.Score, 0) << r.position;
    for (const auto& r : res.RSLT)
        EXPECT_NE(r.position, 121);
}

TEST(DcapsAnalyse, EnzymesNotInUseAreSkipped) {
    const std::string target = flank(100, 1) + "GAAtTC" + flank(100, 3);
    EnzymeCatalogue cat;
    cat.REArray = {enzyme("EcoRI", "G^AATTC")};
    cat.REArray[0].UseIt = false;
    EXPECT_TRUE(dCAPSAnalyse(target, "a", cat, StandardPresets()[0], QualityParameters{}).RSLT.empty());
}

TEST(DcapsExport, ElevenFieldsTabForXls) {
    DcapsRow row = {"EcoRI", "GAATTC", "GAATTC", "CAPS", "WT ", "Fwd", "", "12", "None", "0"};
    const std::string semi = dCAPSExportText({row}, ';');
    EXPECT_EQ(semi,
              "Name;RE site;Target seq.;Analysis type;Version;Strand;Suggested primer;Next up;Next Dwn;;\n"
              "EcoRI;GAATTC;GAATTC;CAPS;WT ;Fwd;;12;None;0;\n");
    const test::TempFolder dir;
    dCAPSExport(dir.file("r.xls"), {row});
    dCAPSExport(dir.file("r.csv"), {row});
    std::ifstream xls(dir.file("r.xls")), csv(dir.file("r.csv"));
    std::string l1, l2;
    std::getline(xls, l1);
    std::getline(csv, l2);
    EXPECT_EQ(std::count(l1.begin(), l1.end(), '\t'), 10);
    EXPECT_EQ(std::count(l2.begin(), l2.end(), ';'), 10);
    EXPECT_THROW(dCAPSExport(dir.file("missing/r.csv"), {row}), FileError);
}

TEST(DcapsPrimer, SuggestedPrimersCarryTheSiteUpToTheMarkedBase) {
    const std::string target = LoadTarget(testdata::dataPath("design_dcaps_lambda600.fasta")).sequence;
    const int P = dCAPSMarkedBase(target).P;
    const DcapsAnalysis res =
        dCAPSAnalyse(target, "c", BuiltInCatalogue(), StandardPresets()[0], QualityParameters{});
    int checked = 0;
    for (std::size_t i = 0; i < res.RSLT.size(); ++i) {
        const dCAPS_result& r = res.RSLT[i];
        const std::string& primer = res.rows[i][6];
        if (r.Score == 0 || primer.empty()) continue;
        ++checked;
        ASSERT_EQ(primer.size(), 35u) << r.EnzName;
        EXPECT_EQ(primer.find_first_not_of("ACGT"), std::string::npos) << primer;
        const std::size_t m = static_cast<std::size_t>(r.deltaEditedNuclPos - 1);
        // The version's sequence on the analysed strand, 5'->3' from the primer's start.
        std::string version = target;
        if (!r.WTversion) version[static_cast<std::size_t>(P - 1)] = 'c';
        const std::string strand = toUpperAscii(r.ForwardStrand ? version : complement(version));
        const int e = r.ForwardStrand ? P : static_cast<int>(target.size()) - P + 1;
        // The primer copies the template up to its last m bases ...
        EXPECT_EQ(primer.substr(0, 35 - m), strand.substr(static_cast<std::size_t>(e - 1 - 35), 35 - m))
            << r.EnzName;
        // ... and its product holds the site: primer 3' end, then the version from the marked base.
        const std::string product =
            primer.substr(35 - m) + strand.substr(static_cast<std::size_t>(e - 1), r.EnzSite.size() - m);
        for (std::size_t j = 0; j < r.EnzSite.size(); ++j)
            EXPECT_EQ(MismatchClassTable(r.EnzSite[j], product[j]), 0) << r.EnzName << " " << product;
        EXPECT_EQ(res.rows[i][r.ForwardStrand ? 7 : 8], "NR");
    }
    EXPECT_GT(checked, 20);
}

TEST(DcapsPrimer, CutOffAndClippingNearTheStart) {
    const std::string upper = "ACGTTGCAAGGCTTACCGATGCATTGACCGTAGGCTAACGTTAGC";
    const MATCH_preset smart = StandardPresets()[0];
    // Forward primer ending at position 40 with one class-1 substitution at its 3' base.
    const std::string part = std::string(1, upper[38]) + (upper[39] == 'A' ? "G" : "A");
    const std::string primer = SETdCAPSprimer(part, 39, true, upper, smart, QualityParameters{});
    EXPECT_EQ(primer, upper.substr(5, 33) + part);
    MATCH_preset strict = smart;
    strict.WeakCutOff = 99;
    EXPECT_EQ(SETdCAPSprimer(part, 39, true, upper, strict, QualityParameters{}), "");
    // Close to the start the template, and so the primer, is clipped (here to
    // 34 bases); an N takes the template letter under it.
    EXPECT_EQ(SETdCAPSprimer("AN", 33, true, upper, smart, QualityParameters{}), upper.substr(0, 32) + "AG");
    // Much shorter than the priming length, a clipped primer scores too low.
    EXPECT_EQ(SETdCAPSprimer("GN", 5, true, upper, smart, QualityParameters{}), "");
    // Reverse strand: the reverse complement of the 35 bases from p, the 3' part replaced.
    const std::string rev = SETdCAPSprimer("NN", 3, false, upper, smart, QualityParameters{});
    EXPECT_EQ(rev, complement(upper.substr(2, 35)));
}

TEST(DcapsPrimer, EveryVariantOfAVeryDegeneratePartIsTried) {
    // Nine R give 512 variants; the expansion then stops after the limit + 1
    // first ones, and the last of those is the one that fits the template.
    const QualityParameters quality; // variant limit 256
    const auto variants = ResolveDegeneratePrimer("RRRRRRRRR", quality.DegAnalysisLimit);
    ASSERT_EQ(variants.size(), static_cast<std::size_t>(quality.DegAnalysisLimit) + 2);
    const std::string upper = "ACGTTGCAAGGCTTACCGATGCATTG" + variants.back() + "TTACGGATCC";
    const std::string primer = SETdCAPSprimer("RRRRRRRRR", 27, true, upper, StandardPresets()[0], quality);
    EXPECT_EQ(primer, upper.substr(0, 35));
}
