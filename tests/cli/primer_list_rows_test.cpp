// A primer list given to kelvora-cli pcr: its rows as the list holds them.
#include "tools/cli/primer_input.h"

#include "core/file_io.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora::cli {
namespace {

// Cells that differ from what the quality evaluation gives: kept while the
// list's parameters are those in force, recomputed when they differ.
TEST(PrimerInput, ListRowsKeepTheirCellsUnlessTheParametersDiffer) {
    const test::TempFolder folder;
    const std::string path = folder.file("cells.kpl");
    writeFileAtomically(
        path, "// Kelvora Primer list created with Kelvora <version> 2.1.1</version>"
              "<parameters>40/60/50/68</parameters>\n<OwnerIndex></OwnerIndex>\n<Familly></Familly>\n"
              "<primer><UID>0000007</UID><Cat>2</Cat><ID>P7</ID><SEQ>ACCAGACACCCATCAACAG</SEQ>"
              "<NAME>n</NAME><OWNER></OWNER><L>19</L><Q>42</Q><TM>61(70)</TM><details></details></primer>\n");
    const auto kept = readPrimerFile(path);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(kept[0].listCells);
    EXPECT_EQ((*kept[0].listCells)[0], "42");
    EXPECT_EQ((*kept[0].listCells)[1], "61(70)");
    EXPECT_EQ((*kept[0].listCells)[2], "0000007");
    EXPECT_EQ((*kept[0].listCells)[3], "2");

    QualityParameters other;
    other.GCmin = 30;
    const auto recomputed = readPrimerFile(path, other);
    ASSERT_TRUE(recomputed[0].listCells);
    EXPECT_EQ((*recomputed[0].listCells)[1], "54");
    EXPECT_EQ((*recomputed[0].listCells)[0], "90");
    EXPECT_FALSE(readPrimerFile(testdata::dataPath("primers.tsv"))[0].listCells);
}

} // namespace
} // namespace kelvora::cli
