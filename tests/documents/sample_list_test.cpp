// samples/primers.kpl, the list of the program's sample start, is made from
// tests/data/primers.tsv by the import and the list saver. This test rebuilds
// it and compares; to write it again after a change of the quality
// evaluation, run the test with KELVORA_WRITE_SAMPLES=1.
#include "documents/primer_exchange.h"
#include "documents/primer_list.h"

#include "core/file_io.h"
#include "core/quality.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvora {
namespace {

TEST(SampleList, IsTheImportOfTheTestPrimers) {
    const std::string sample = testdata::samplePath("primers.kpl");
    PrimerList list;
    const auto result =
        ImportPrimers(readWholeFile(testdata::dataPath("primers.tsv")), {kColID, kColSequence, kColName},
                      false, list, StandardQuality(QualityParameters{}), nullptr);
    ASSERT_EQ(result.imported, 60);
    ASSERT_EQ(result.skipped, 0);
    const std::string parameters = QualityparametersAsString(QualityParameters{});
    if (const char* write = std::getenv("KELVORA_WRITE_SAMPLES"); write && std::string(write) == "1")
        SavePrimerList(list, sample, parameters);
    EXPECT_EQ(readWholeFile(sample), PrimerListText(list, parameters))
        << "samples/primers.kpl is out of date; run this test with KELVORA_WRITE_SAMPLES=1";

    // The sample opens with its stored quality cells, without recomputation.
    PrimerList loaded;
    const auto load = LoadPrimerList(readWholeFile(sample), "primers.kpl", QualityParameters{}, loaded);
    ASSERT_EQ(load.status, PrimerListLoadStatus::Loaded);
    EXPECT_FALSE(load.qualityRecomputed);
    EXPECT_EQ(loaded.count(), 60);
    EXPECT_EQ(loaded.LastID, "Pr0060");
    EXPECT_EQ(loaded.PrimerArray, list.PrimerArray);
}

} // namespace
} // namespace kelvora
