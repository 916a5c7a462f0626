// kelvora-cli's parallel subcommands run in-process: the answer is the same
// for every --threads, and `dimers` refuses a primer file too large to check.
#include "support/cli_run.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kelvora::cli {
namespace {

// Each command is run without --threads and with 1, 2, 4 and 8 threads, and every output must
// equal the one-thread answer byte for byte.
TEST(CliThreads, EveryThreadCountGivesTheSameAnswer) {
    const std::string primers = testdata::dataPath("primers.tsv");
    // The commands cover pcr on several records and on one target, dimers as a list and as a
    // matrix, and design with product checking.
    const std::vector<std::vector<std::string>> commands = {
        {"pcr", "--target", testdata::dataPath("three_records.fasta"), "--primers", primers, "--all-records",
         "--max-matches", "0"},
        {"pcr", "--target", testdata::dataPath("lambda_virus.fasta"), "--primers", primers, "--max-matches",
         "0"},
        {"dimers", "--primers", primers},
        {"dimers", "--primers", primers, "--matrix"},
        {"design", "--target", testdata::dataPath("ECOLAC.gcg"), "--amp-min", "100", "--amp-max", "400",
         "--check-products"},
    };
    for (const auto& command : commands) {
        auto with = [&](const std::string& threads) {
            auto args = command;
            args.push_back("--threads");
            args.push_back(threads);
            return runCli(args);
        };
        const std::string one = with("1");
        // The one-thread answer must exceed 100 bytes, so the comparisons are never between empty
        // or error answers.
        ASSERT_GT(one.size(), 100u) << command[0];
        // Leaving out --threads must give the same answer as one thread.
        EXPECT_EQ(runCli(command), one) << command[0];
        for (const char* threads : {"2", "4", "8"})
            EXPECT_EQ(with(threads), one) << command[0] << " " << threads;
    }
}

TEST(CliThreads, DimersRefuseMorePrimersThanTheBound) {
    const test::TempFolder folder;
    const std::string path = folder.file("many.tsv");
    std::string text;
    // The inclusive loop writes kMaxDimerCheckPrimers + 1 rows, one past the bound, each named P0,
    // P1 and so on with the same sequence.
    for (std::size_t i = 0; i <= kMaxDimerCheckPrimers; ++i)
        text += "P" + std::to_string(i) + "\tACGTACGTTGCA\n";
    writeFileAtomically(path, text);
    // Both the list form and the --matrix form must refuse the file.
    for (const bool matrix : {false, true}) {
        std::vector<std::string> args{"dimers", "--primers", path};
        if (matrix) args.push_back("--matrix");
        try {
            runCli(args);
            ADD_FAILURE() << "not refused";
        } catch (const InputError& e) {
            // The message must give the file's primer count, 10001, one more than the bound.
            EXPECT_NE(std::string(e.what()).find("10001 primers"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace kelvora::cli
