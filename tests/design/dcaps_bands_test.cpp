#include "design/dcaps_bands.h"

#include "core/nucleotides.h"
#include "documents/target_file.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvora;

TEST(DcapsBands, CutSitesOfRecognitionTexts) {
    struct Row {
        const char* text;
        const char* site;
        std::vector<int> cuts;
    } rows[] = {
        {"G^AATTC", "GAATTC", {1}},
        {"^GATC", "GATC", {0}},
        {"CATG^", "CATG", {4}},
        {"GGTCTC(1/5)", "GGTCTC", {7}}, // one base past the site's 3' end
        {"CCGC(-3/-1)", "CCGC", {1}},   // three bases back from its 3' end
        {"(8/13)GAACNNNNTAC(12/7)", "GAACNNNNTAC", {23, -8}},
        {"GATC", "GATC", {2}}, // no mark: the middle
    };
    for (const auto& r : rows) {
        const CutSite cs = ParseCutSite(r.text);
        EXPECT_EQ(cs.site, r.site) << r.text;
        EXPECT_EQ(cs.cuts, r.cuts) << r.text;
    }
}

TEST(DcapsBands, DigestionByHand) {
    struct Row {
        const char* name;
        std::string product;
        const char* recognition;
        std::vector<int> want;
    } rows[] = {
        // EcoRI at offset 4: cut after 4 + 1 bases -> 5 + 9
        {"one palindromic site", "AAAAGAATTCAAAA", "G^AATTC", {9, 5}},
        {"no site", "AAAAGAATTTAAAA", "G^AATTC", {14}},
        // sites at 2 and 14, cuts at 3 and 15 -> 3, 12, 7
        {"two sites", "AAGAATTCAAAAAAGAATTCAA", "G^AATTC", {12, 7, 3}},
        // GAGACC at 10 is GGTCTC on the other strand: its cut, one base 3' of the
        // site on that strand, falls 9 bases from the top strand's start -> 9 + 21
        {"site on the other strand",
         std::string(10, 'A') + "GAGACC" + std::string(14, 'A'),
         "GGTCTC(1/5)",
         {21, 9}},
        // a palindrome is counted once: not a second, shifted cut
        {"palindrome once", "TTTTGGATCCTTTT", "G^GATCC", {9, 5}},
        {"degenerate site", "AAAAGGACCAAAAAA", "G^GNCC", {10, 5}},
        {"cut outside the product is ignored", "GGTCTCA", "GGTCTC(1/5)", {7}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DigestFragments(r.product, r.recognition), r.want) << r.name;
}

TEST(DcapsBands, GenotypeBandsOnTheLambdaSample) {
    const std::string target = LoadTarget(testdata::dataPath("design_dcaps_lambda600.fasta")).sequence;
    const EnzymeCatalogue cat = OpenREList(testdata::dataPath("design_dcaps.krl"));
    const MATCH_preset preset = *StandardPreset("Smart");
    const QualityParameters quality;
    const DcapsAnalysis a = dCAPSAnalyse(target, "c", cat, preset, quality);
    ASSERT_FALSE(a.RSLT.empty());
    const int P = 300; // the sample's marked base
    BandOptions options;

    int capsChecked = 0, dcapsChecked = 0;
    for (std::size_t i = 0; i < a.RSLT.size(); ++i) {
        const dCAPS_result& r = a.RSLT[i];
        const std::string recognition = RecognitionOf(cat, r.EnzName);
        const GenotypeBands b = dCAPSGenotypeBands(a, i, target, 'c', recognition, options, preset, quality);
        if (r.Score > 0 && a.rows[i][6].empty()) {
            EXPECT_FALSE(b.designed) << "no suggested primer, no product";
            continue;
        }
        if (!b.designed) continue;
        EXPECT_EQ(b.productSize, b.reversePos - b.forwardPos + 1) << i;
        EXPECT_GE(b.productSize, 100);
        EXPECT_LE(b.productSize, 300);
        EXPECT_LT(b.forwardPos, P);
        EXPECT_GT(b.reversePos, P);
        // The version named by the row carries a site the other lacks: more fragments.
        const auto& cut = r.WTversion ? b.WT : b.MUT;
        const auto& uncut = r.WTversion ? b.MUT : b.WT;
        // (A site of two specified bases, such as CNNR, cuts every few bases: its
        // fragment sizes are the same either way.)
        const auto specified =
            std::count_if(r.EnzSite.begin(), r.EnzSite.end(), [](char c) { return c != 'N'; });
        if (specified >= 4) {
            EXPECT_NE(cut, uncut) << r.EnzName << " row " << i;
        }
        if (r.Score == 0) {
            ++capsChecked;
            EXPECT_EQ(b.partner, b.forward + " / " + b.reverse);
        } else {
            ++dcapsChecked;
            EXPECT_EQ(r.ForwardStrand ? b.forward : b.reverse, a.rows[i][6]);
            EXPECT_EQ(b.partner, r.ForwardStrand ? b.reverse : b.forward);
        }
        // Heterozygous samples show both alleles' bands.
        for (int s : b.WT)
            EXPECT_NE(std::find(b.HET.begin(), b.HET.end(), s), b.HET.end());
        for (int s : b.MUT)
            EXPECT_NE(std::find(b.HET.begin(), b.HET.end(), s), b.HET.end());
    }
    EXPECT_GT(capsChecked, 0);
    EXPECT_GT(dcapsChecked, 0);
}

TEST(DcapsBands, CapsRowCheckedByHand) {
    const std::string target = LoadTarget(testdata::dataPath("design_dcaps_lambda600.fasta")).sequence;
    const EnzymeCatalogue cat = OpenREList(testdata::dataPath("design_dcaps.krl"));
    const MATCH_preset preset = *StandardPreset("Smart");
    const DcapsAnalysis a = dCAPSAnalyse(target, "c", cat, preset, QualityParameters{});
    ASSERT_EQ(a.rows[0][0], "AsuHPI"); // GGTGA(8/7), WT Fwd at 299: the g at 300 belongs to the site
    const GenotypeBands b = dCAPSGenotypeBands(a, 0, target, 'c', RecognitionOf(cat, "AsuHPI"), BandOptions{},
                                               preset, QualityParameters{});
    ASSERT_TRUE(b.designed);
    EXPECT_EQ(b.forwardPos, 40);
    EXPECT_EQ(b.reversePos, 338);
    // Product 40..338 (299 bases). GGTGA at product offset 259 cuts 8 bases past
    // its end: 272. TCACC at offset 104 is GGTGA on the other strand: its cut,
    // 13 bases from its start on that strand (299 - 104 - 5 + 13 = 203 from the
    // other end), lies at 96. WT: 96 + 176 + 27; MUT (no GGTGA at 299): 96 + 203.
    EXPECT_EQ(b.WT, (std::vector<int>{176, 96, 27}));
    EXPECT_EQ(b.MUT, (std::vector<int>{203, 96}));
    EXPECT_EQ(b.HET, (std::vector<int>{203, 176, 96, 27}));
}

TEST(DcapsBands, AmbiguousMarkWarning) {
    const std::string upper(250, 'A');
    EXPECT_EQ(dCAPSMarkWarning(upper), "");
    std::string one = upper;
    one[99] = 'g';
    EXPECT_EQ(dCAPSMarkWarning(one), "");
    std::string many = upper;
    many[9] = 'z'; // not a possible mark: the first a..t is taken
    many[99] = 'g';
    many[199] = 'c';
    EXPECT_EQ(dCAPSMarkWarning(many), "The target holds 3 lower-case letters: the first one, 'g' at position "
                                      "100, is taken as the marked base.");
}
