// pcr --index answers exactly as pcr --all-records on the genome the index was
// built from (every preset, with and without a cap), and design
// --check-products --index counts products on every record of the genome.
#include "support/cli_run.h"

#include "core/errors.h"
#include "matching/match_preset.h"
#include "support/genome_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelvora::cli {
namespace {

// Output of the two commands is compared as text, byte for byte, for each standard preset and each
// of three option sets.
TEST(CliIndex, PcrOnTheIndexEqualsTheStreamingScanOfEveryRecord) {
    const test::TempFolder folder;
    const std::string genome = folder.write("genome.fa", testdata::smallGenomeFasta());
    const std::string index = folder.file("genome.kix");
    // The index command reports the five records of the fixture genome in its JSON answer.
    EXPECT_NE(runCli({"index", genome, "--out", index}).find("\"records\":5"), std::string::npos);
    const std::string primers = testdata::dataPath("primers.tsv");
    for (const auto& preset : StandardPresets())
        for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                        {"--max-matches", "0"},
                                                        {"--max-matches", "0", "--limit", "3000"}}) {
            std::vector<std::string> scan{"pcr", "--target", genome, "--primers", primers, "--all-records"};
            std::vector<std::string> indexed{"pcr", "--index", index, "--primers", primers};
            scan.insert(scan.end(), options.begin(), options.end());
            indexed.insert(indexed.end(), options.begin(), options.end());
            // The second argument of runCli chooses the preset by name.
            const std::string want = runCli(scan, preset.Name);
            // The scan must find at least one amplicon, so the equality below is not between two
            // empty answers.
            ASSERT_NE(want.find("\"amplicons\":[{"), std::string::npos) << preset.Name;
            EXPECT_EQ(runCli(indexed, preset.Name), want) << preset.Name << " " << options.size();
            // Adding --target of the genome the index was built from must not change the answer.
            indexed.insert(indexed.end(), {"--target", genome});
            EXPECT_EQ(runCli(indexed, preset.Name), want) << preset.Name << " " << options.size();
        }
    // A target other than the indexed genome, given with --index, is refused with InputError.
    EXPECT_THROW(
        runCli({"pcr", "--index", index, "--target", testdata::dataPath("ECOLAC.gcg"), "--primers", primers}),
        InputError);
    // With neither --target nor --index there is nothing to search, and the CLI throws InputError.
    EXPECT_THROW(runCli({"pcr", "--primers", primers}), InputError);
}

// two.fa holds the lac sequence under two records, so every product of one.kix must be counted
// twice on two.kix.
TEST(CliIndex, DesignCountsProductsOnEveryRecordOfTheIndex) {
    const test::TempFolder folder;
    const std::string lac = testdata::dataPath("ECOLAC.gcg");
    const std::string one = folder.write("one.fa", ">lac\n" + LoadTarget(lac).sequence + "\n");
    const std::string two = folder.write("two.fa", ">lac\n" + LoadTarget(lac).sequence + "\n>again\n" +
                                                       LoadTarget(lac).sequence + "\n");
    runCli({"index", one, "--out", folder.file("one.kix")});
    runCli({"index", two, "--out", folder.file("two.kix")});
    // The same design command serves three runs: without an index, with one.kix and with two.kix.
    const std::vector<std::string> design{"design", "--target",  lac,   "--amp-min",
                                          "100",    "--amp-max", "400", "--check-products"};
    // Appends --index to the shared design arguments and returns only the "pairs" array of the
    // answer.
    auto with = [&](const std::string& index) {
        auto args = design;
        args.insert(args.end(), {"--index", index});
        return nlohmann::json::parse(runCli(args))["pairs"];
    };
    // Without --index, products are counted on the lac target alone, which one.kix holds as its
    // single record.
    const auto plain = nlohmann::json::parse(runCli(design))["pairs"];
    const auto once = with(folder.file("one.kix")), twice = with(folder.file("two.kix"));
    ASSERT_FALSE(plain.empty());
    // The index changes only the product counts: the same pairs come out, in the same order.
    ASSERT_EQ(once.size(), plain.size());
    ASSERT_EQ(twice.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(once[i]["products"], plain[i]["products"]) << i;
        // Example: a pair with 1 product on the plain target must report 2 on two.kix.
        EXPECT_EQ(twice[i]["products"].get<int>(), 2 * plain[i]["products"].get<int>()) << i;
    }
}

} // namespace
} // namespace kelvora::cli
