// The desktop program's run on the circular plasmid gives kelvora-cli pcr's
// amplicons (start, end, size, GC, Ta, score), with and without a limit.
#include "support/cli_run.h"

#include "core/quality.h"
#include "core/text.h"
#include "documents/target_file.h"
#include "matching/pcr_session.h"
#include "support/test_data.h"
#include "tools/cli/primer_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvora::cli {
namespace {

// The number after "key": in a JSON object's text.
double field(const std::string& object, const std::string& key) {
    // The value begins key.size() + 3 characters after the match: two quotes and the colon. A
    // missing key records a failure and gives 0.
    const auto at = object.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key;
    return at == std::string::npos ? 0 : std::strtod(object.c_str() + at + key.size() + 3, nullptr);
}

// The amplicon objects of a pcr --json answer.
std::vector<std::string> amplicons(const std::string& answer) {
    std::vector<std::string> out;
    // An answer without an amplicon list gives no objects.
    const auto list = answer.find("\"amplicons\":[");
    if (list == std::string::npos) return out;
    // Each '{' before the first ']' after the list opens one amplicon; this holds only while
    // amplicon objects contain no nested objects or arrays.
    for (auto at = answer.find('{', list); at != std::string::npos && at < answer.find(']', list);
         at = answer.find('{', at + 1))
        out.push_back(answer.substr(at, answer.find('}', at) - at + 1));
    return out;
}

// The session is built with the same primers, the first standard preset and a circular target,
// then each amplicon it finds is completed with Ta and score and compared field by field with the
// CLI's JSON.
TEST(PcrSessionCircular, GivesTheCliAmpliconsOnThePlasmid) {
    const std::string path = testdata::dataPath("pbad_like.gb");
    const std::string primers = testdata::dataPath("pbad_like_primers.tsv");
    const TargetFile target = LoadTarget(path);
    ASSERT_TRUE(target.circular);
    const std::string upper = toUpperAscii(target.sequence);
    const int n = static_cast<int>(upper.size());
    PcrSessionInput input;
    input.upper = upper;
    input.preset = StandardPresets().front();
    input.circular = true;
    for (const auto& p : readPrimerFile(primers)) {
        CheckedPrimer row;
        row.SEQ = p.sequence;
        row.ID = p.id;
        // Q is the text between <GlobalNote> and </GlobalNote> in the quality report; 12 is the
        // length of the opening tag.
        const std::string report = NewPrimerQuality(p.sequence, row.TM, input.quality);
        const auto a = report.find("<GlobalNote>");
        row.Q = report.substr(a + 12, report.find("</GlobalNote>") - a - 12);
        input.rows.push_back(row);
    }
    // 85 and 86 sit on each side of the 86-base distance between the sites; 0 and 3000 leave room
    // for the amplicon.
    for (const int limit : {0, 85, 86, 3000}) {
        SCOPED_TRACE(limit);
        std::vector<std::string> args{"pcr", "--target", path, "--primers", primers};
        // --limit is passed only for a positive limit, so 0 tests the CLI's default.
        if (limit > 0) args.insert(args.end(), {"--limit", std::to_string(limit)});
        const auto expected = amplicons(runCli(args));
        // Without a limit the session takes the whole sequence length n.
        input.limit = limit > 0 ? limit : n;
        RunControl control;
        const PcrSessionResult session = RunPcrSession(input, control);
        ASSERT_EQ(session.amplicons.amplicons.size(), expected.size());
        // The reverse site starts 86 bases after the forward one (61 + 4876 - 4851).
        EXPECT_EQ(expected.size(), limit == 85 ? 0u : 1u);
        const auto matches = session.matches();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            Amplicon a = session.amplicons.amplicons[i];
            // The session's amplicon is copied, then TAcalculation and AmpliconScore fill in Ta,
            // GC and score on the copy before the comparison.
            TAcalculation(a, matches, *session.circularUpper);
            AmpliconScore(a, matches, CompositionSource(*session.circularUpper),
                          PresetScoringTables(session.run.preset), input.quality);
            EXPECT_EQ(a.MatchStart, field(expected[i], "start"));
            EXPECT_EQ(a.MatchEnd, field(expected[i], "end"));
            EXPECT_EQ(a.size(), field(expected[i], "size"));
            EXPECT_EQ(a.GCpercent, static_cast<float>(field(expected[i], "gc")));
            EXPECT_EQ(a.TA, field(expected[i], "ta"));
            // An amplicon with no score is compared as -1.
            EXPECT_EQ(a.AmpliconScore.value_or(-1), field(expected[i], "score"));
            // AmpliconLastBase reads the end through session.circle, which must give base 80.
            EXPECT_EQ(AmpliconLastBase(a, session.circle), 80);
        }
    }
}

} // namespace
} // namespace kelvora::cli
