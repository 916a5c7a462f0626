// Saves killed at random moments: a child process saves a large primer list
// and an enzyme list over and over, alternating two versions, and is killed
// with SIGKILL. Each document on disk must then be the complete old or the
// complete new version, and the temporary files of killed saves must not pile
// up (the next save of the same document removes them).
#include "core/file_io.h"
#include "design/restriction_enzymes.h"
#include "documents/primer_list.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace kelvora {
namespace {

namespace fs = std::filesystem;

PrimerList largeList(int primers, const char* comment) {
    PrimerList list;
    std::mt19937 rng(7);
    for (int i = 0; i < primers; ++i) {
        const int row = NewPrimer(list);
        auto& r = list.PrimerArray[static_cast<std::size_t>(row)];
        for (int b = 0; b < 22; ++b)
            r[kColSequence] += "ACGT"[rng() % 4];
        r[kColName] = "primer " + std::to_string(i);
        r[kColDetails] = WithComment("<TM>60</TM>", comment);
    }
    return list;
}

int temporaries(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename().string().rfind(".~", 0) == 0;
    return n;
}

TEST(SaveCrashSafety, KilledSavesLeaveTheOldOrTheNewVersion) {
    // Removed when the test ends, after the last child has been killed and reaped.
    const test::TempFolder folder;
    const std::string listPath = folder.file("large.kpl"), enzymePath = folder.file("enzymes.krl");

    const PrimerList versions[2] = {largeList(20000, "old"), largeList(20000, "new")};
    EnzymeCatalogue catalogues[2] = {BuiltInCatalogue(), BuiltInCatalogue()};
    for (auto& e : catalogues[1].REArray)
        e.InStock = true;
    const std::string listTexts[2] = {PrimerListText(versions[0], "p"), PrimerListText(versions[1], "p")};
    const std::string enzymeTexts[2] = {REListText(catalogues[0], "2.1.1"),
                                        REListText(catalogues[1], "2.1.1")};
    SavePrimerList(versions[0], listPath, "p");
    SaveREList(enzymePath, catalogues[0], "2.1.1");

    std::mt19937 rng(::testing::UnitTest::GetInstance()->random_seed());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int kills = 0;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A failing save ends the child at once: unwinding would run the
            // rest of the test program here and remove the parent's folder.
            try {
                for (int i = 0;; ++i) {
                    SavePrimerList(versions[i % 2], listPath, "p");
                    SaveREList(enzymePath, catalogues[i % 2], "2.1.1");
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ::usleep(static_cast<useconds_t>(rng() % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++kills;
        const std::string list = readWholeFile(listPath), enzymes = readWholeFile(enzymePath);
        ASSERT_TRUE(list == listTexts[0] || list == listTexts[1])
            << "kill " << kills << ": " << list.size() << " bytes";
        ASSERT_TRUE(enzymes == enzymeTexts[0] || enzymes == enzymeTexts[1]) << "kill " << kills;
        // At most the one save that was cut per document.
        ASSERT_LE(temporaries(folder.path()), 2) << "kill " << kills;
    }
    SavePrimerList(versions[1], listPath, "p");
    SaveREList(enzymePath, catalogues[1], "2.1.1");
    EXPECT_EQ(temporaries(folder.path()), 0);
    EXPECT_GE(kills, 10);
    RecordProperty("kills", kills);
}

} // namespace
} // namespace kelvora
