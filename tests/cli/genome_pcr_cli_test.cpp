// The engine's run on every record of an indexed genome (what the desktop
// program draws) gives the matches and amplicons of kelvora-cli pcr --index,
// with and without the match cap, with and without an amplicon limit.
#include "support/cli_run.h"

#include "documents/genome_index.h"
#include "documents/genome_pcr.h"
#include "support/genome_fixture.h"
#include "support/temp_folder.h"
#include "support/test_primers.h"

#include <gtest/gtest.h>

namespace kelvora::cli {
namespace {

// The CLI's JSON is the expected answer: the index is built through the CLI, opened with
// GenomeIndex, and for each case the engine's matches (grouped per record) and amplicons (in
// order) must equal what pcr --index prints for the same primers and options.
TEST(GenomePcr, GivesTheMatchesAndAmpliconsOfPcrIndex) {
    const test::TempFolder folder;
    const std::string genome = folder.write("genome.fa", testdata::smallGenomeFasta());
    const std::string indexPath = folder.file("genome.kix");
    runCli({"index", genome, "--out", indexPath});
    const GenomeIndex index(indexPath);
    const std::string primers = testdata::dataPath("primers.tsv");
    // Only ID and SEQ are filled from the test primers; every other field of each CheckedPrimer
    // keeps its default.
    std::vector<CheckedPrimer> rows;
    for (const auto& p : testdata::realPrimers()) {
        rows.emplace_back();
        rows.back().ID = p.id;
        rows.back().SEQ = p.sequence;
    }
    struct Case {
        int limit, maxMatches;
    };
    // Each case is a pair of limit and match cap, given with the same values to both the CLI and
    // the engine.
    for (const Case c : {Case{0, 100}, Case{0, 0}, Case{3000, 0}, Case{0, 3}}) {
        // The parsed answer carries "warning", a flat "matches" list and an "amplicons" list, all
        // read below.
        const auto want = nlohmann::json::parse(
            runCli({"pcr", "--index", indexPath, "--primers", primers, "--limit", std::to_string(c.limit),
                    "--max-matches", std::to_string(c.maxMatches)}));
        GenomePcrOptions options;
        options.limit = c.limit;
        options.maxMatches = c.maxMatches;
        options.threads = 2;
        RunControl control;
        // The Smart preset and default quality parameters are compared against the CLI run with no
        // preset named.
        const GenomePcrResult got =
            RunGenomePcr(index, rows, *StandardPreset("Smart"), QualityParameters{}, options, control);
        // A label such as "3000/0" is attached to every failure so the failing case is known.
        const std::string where = std::to_string(c.limit) + "/" + std::to_string(c.maxMatches);
        // There must be one record result for each record of the index, including records without
        // matches.
        ASSERT_EQ(got.records.size(), index.records().size()) << where;
        EXPECT_EQ(got.warnings(), want["warning"].get<std::string>()) << where;
        // m walks the CLI's flat match list, so the engine's records taken in order, each with its
        // matches in order, must reproduce that list exactly.
        std::size_t m = 0;
        for (const auto& record : got.records)
            for (const auto& match : record.matches) {
                ASSERT_LT(m, want["matches"].size()) << where;
                const auto& w = want["matches"][m++];
                EXPECT_EQ(record.name, w["record"]) << where << " match " << m;
                // match.primer is an index into got.primerIds, which gives back the primer's ID.
                EXPECT_EQ(got.primerIds[static_cast<std::size_t>(match.primer)], w["id"]) << where;
                // The CLI writes "F" for a forward site and "B" for any other.
                EXPECT_EQ(match.forward ? "F" : "B", w["direction"]) << where;
                EXPECT_EQ(match.start, w["start"]) << where;
            }
        // Equality of the final count also catches matches the CLI lists and the engine does not
        // give.
        EXPECT_EQ(m, want["matches"].size()) << where;
        ASSERT_EQ(got.amplicons.size(), want["amplicons"].size()) << where;
        // Every case must produce amplicons, so the comparison below is never empty.
        ASSERT_FALSE(got.amplicons.empty()) << where;
        for (std::size_t a = 0; a < got.amplicons.size(); ++a) {
            const auto& g = got.amplicons[a];
            const auto& w = want["amplicons"][a];
            // g.record is an index into got.records.
            EXPECT_EQ(got.records[g.record].name, w["record"]) << where << " amplicon " << a;
            EXPECT_EQ(got.primerIds[static_cast<std::size_t>(g.forward)], w["forward"]) << where;
            EXPECT_EQ(got.primerIds[static_cast<std::size_t>(g.reverse)], w["reverse"]) << where;
            EXPECT_EQ(g.start, w["start"]) << where;
            EXPECT_EQ(g.end, w["end"]) << where;
        }
    }
}

} // namespace
} // namespace kelvora::cli
