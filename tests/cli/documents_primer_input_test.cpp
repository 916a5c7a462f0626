// Primer files given to kelvora-cli: Kelvora primer lists next to the
// tab-separated and FASTA forms.
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelvora::cli {
namespace {

TEST(PrimerInput, KelvoraPrimerListsAreReadInListOrder) {
    const std::string sample = std::string(KELVORA_TEST_DATA) + "/../../samples/primers.kpl";
    const auto primers = readPrimerFile(sample);
    ASSERT_EQ(primers.size(), 60u);
    EXPECT_EQ(primers[0].id, "Pr0001");
    EXPECT_EQ(primers[0].sequence, "ACCAGACACCCATCAACAG");
    EXPECT_EQ(primers[0].name, "PrimA_F");
    // The same primers as the tab-separated file they were made from.
    const auto tsv = readPrimerFile(std::string(KELVORA_TEST_DATA) + "/primers.tsv");
    ASSERT_EQ(tsv.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(primers[i].id, tsv[i].id);
        EXPECT_EQ(primers[i].sequence, tsv[i].sequence);
        EXPECT_EQ(primers[i].name, tsv[i].name);
    }
}

TEST(PrimerInput, RefusedListsGiveTheirMessage) {
    const auto path = (std::filesystem::temp_directory_path() / "kelvora_cli_newer.kpl").string();
    writeFileAtomically(path, "// Kelvora Primer list created with Kelvora <version> 3.0.0</version><parameters>"
                              "</parameters>\n<primer><SEQ>ACGT</SEQ></primer>\n");
    try {
        readPrimerFile(path);
        ADD_FAILURE() << "a list of a newer program was read";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("more recent version of Kelvora"), std::string::npos) << e.what();
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace kelvora::cli
