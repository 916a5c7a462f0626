// The run over the checked primers, amplicons, annealing temperature,
// composition and amplicon score.
#include "core/errors.h"
#include "core/nucleotides.h"
#include "core/tm.h"
#include "documents/target_file.h"
#include "matching/composition.h"
#include "matching/virtual_pcr.h"
#include "support/matching_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace kelvora {
namespace {

std::string randomBases(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, 'A');
    for (char& c : s)
        c = "ACGT"[rng() % 4];
    return s;
}

// `copies` copies of a 22-base site on the top strand, 40 random bases apart.
struct RepeatTarget {
    std::string site = "ACCAGACACCCATCAACAGGCT";
    std::string upper;
    explicit RepeatTarget(int copies) {
        for (int i = 0; i < copies; ++i)
            upper += randomBases(40, static_cast<unsigned>(i)) + site;
        upper += randomBases(40, 999);
    }
};

CheckedPrimer row(std::string seq, std::string id) {
    return {std::move(seq), std::move(id), "100", "60", "", ""};
}

TEST(RunPCR, CapStopsAfterThePrimerThatPassesIt) {
    const RepeatTarget t(50);
    const auto classic = *StandardPreset("Classic");
    {
        RunControl c;
        const auto one = RunPCR_Thread(t.upper, {row(t.site, "A")}, classic, QualityParameters{}, c);
        ASSERT_EQ(MatchesOf(one.queue).size(), 50u); // the fixture: 50 matches a primer
    }
    std::vector<CheckedPrimer> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(row(t.site, "P" + std::to_string(i)));
    RunControl c;
    const auto run = RunPCR_Thread(t.upper, rows, classic, QualityParameters{}, c);
    // 50 after row 0, 100 after row 1 (not above the cap), 150 after row 2: stop, 3 rows left.
    EXPECT_EQ(MatchesOf(run.queue).size(), 150u);
    EXPECT_EQ(run.warning, "Too much matches ! Skip 3 last checked primers!");
    EXPECT_EQ(run.queue.back().PrimerGeneralInfo, "##END_OF_QUEUE##");
    EXPECT_EQ(run.queue.size(), 152u);
    EXPECT_FALSE(run.cancelled);
    // Brothers: the indexes of the same primer's elements.
    EXPECT_EQ(run.queue[51].brothers.front(), 51);
    EXPECT_EQ(run.queue[51].brothers.back(), 100);
    EXPECT_EQ(run.queue[100].brothers.size(), 50u);
    // No cap.
    PcrOptions unlimited;
    unlimited.maxMatches = 0;
    RunControl c2;
    const auto all = RunPCR_Thread(t.upper, rows, classic, QualityParameters{}, c2, unlimited);
    EXPECT_EQ(MatchesOf(all.queue).size(), 300u);
    EXPECT_EQ(all.warning, "");
    EXPECT_EQ(c2.progress.load(), 100);
}

TEST(RunPCR, ProgressCancellationAndBadPrimers) {
    const std::string upper = testdata::loadTargetUpper("ECOLAC.gcg");
    RunControl c;
    const auto run = RunPCR_Thread(upper, {row("ACCAGACACCCATCAACAG", "A")}, *StandardPreset("Smart"),
                                   QualityParameters{}, c);
    EXPECT_EQ(c.progress.load(), 100);
    EXPECT_EQ(MatchesOf(run.queue).size(), 1u);

    RunControl cancelled;
    cancelled.cancel = true;
    const auto none = RunPCR_Thread(upper, {row("ACCAGACACCCATCAACAG", "A")}, *StandardPreset("Smart"),
                                    QualityParameters{}, cancelled);
    EXPECT_TRUE(none.cancelled);
    EXPECT_EQ(none.queue.size(), 1u); // placeholder only, no end marker

    RunControl c3;
    EXPECT_THROW(
        RunPCR_Thread(upper, {row("ACGT-ACGT", "bad")}, *StandardPreset("Smart"), QualityParameters{}, c3),
        InputError);

    // An empty target and no primers: only the placeholder and the end marker.
    RunControl c4;
    const auto empty = RunPCR_Thread("", {row("ACCAGACACCCATCAACAG", "A")}, *StandardPreset("Smart"),
                                     QualityParameters{}, c4);
    EXPECT_EQ(empty.queue.size(), 2u);
    EXPECT_TRUE(MatchesOf(empty.queue).empty());
}

// Cancelled from another thread at random moments while two workers search
// (one-pass search and row pipeline in turn):
// the run stops with a prefix of the full answer (the ThreadSanitizer build
// runs this test too).
TEST(RunPCR, RandomCancellationWithWorkerThreads) {
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta");
    std::mt19937 rng(::testing::UnitTest::GetInstance()->random_seed());
    std::vector<CheckedPrimer> rows;
    for (int i = 0; i < 120; ++i) {
        const std::size_t at = rng() % (upper.size() - 30);
        rows.push_back(
            row(i % 3 ? upper.substr(at, 18 + i % 7) : randomBases(20, rng()), "P" + std::to_string(i)));
    }
    const auto smart = *StandardPreset("Smart");
    PcrOptions options;
    options.threads = 2;
    RunControl full;
    const auto started = std::chrono::steady_clock::now();
    const auto whole = RunPCR_Thread(upper, rows, smart, QualityParameters{}, full, options);
    // Delays up to 1.5 times a whole run: most runs are cut, some finish.
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const auto all = MatchesOf(whole.queue);
    for (int trial = 0; trial < 12; ++trial) {
        options.useSeedIndex = trial % 2 == 0; // both the one-pass search and the row pipeline
        RunControl control;
        const auto delay = std::chrono::microseconds(rng() % (span.count() * 3 / 2 + 1));
        std::thread canceller([&] {
            std::this_thread::sleep_for(delay);
            control.cancel = true;
        });
        const auto run = RunPCR_Thread(upper, rows, smart, QualityParameters{}, control, options);
        canceller.join();
        const auto part = MatchesOf(run.queue);
        if (!run.cancelled) {
            ASSERT_EQ(part.size(), all.size());
        }
        ASSERT_LE(part.size(), all.size());
        for (std::size_t i = 0; i < part.size(); ++i) {
            ASSERT_EQ(part[i].PrimerID, all[i].PrimerID) << "trial " << trial << ", match " << i;
            ASSERT_EQ(part[i].targetStartMatch, all[i].targetStartMatch);
        }
    }
}

TEST(RunPCR, SeedSizeRaiseForLargeRuns) {
    const auto smart = *StandardPreset("Smart");
    EXPECT_EQ(PresetForRun(smart, 2001, 300001).SeedSize, 10);
    EXPECT_EQ(PresetForRun(smart, 2000, 300001).SeedSize, 6);
    EXPECT_EQ(PresetForRun(smart, 2001, 300000).SeedSize, 6);
    auto big = smart;
    big.SeedSize = 12;
    EXPECT_EQ(PresetForRun(big, 5000, 1000000).SeedSize, 12);
}

PrimerMatchQueueElement match(const char* dir, int start, std::string seq = "ACGTACGTACGTACGTACGT",
                              float tm = 60) {
    PrimerMatchQueueElement e;
    e.direction = dir;
    e.targetStartMatch = start;
    e.sequence = std::move(seq);
    e.PrimerID = std::string(dir) + std::to_string(start);
    e.TM = tm;
    return e;
}

TEST(CreateAmplicons, PairingRuleAndOrder) {
    const std::string upper = randomBases(2000, 5);
    const std::vector<PrimerMatchQueueElement> m = {match("F", 100), match("B", 100), match("B", 101),
                                                    match("B", 200), match("B", 201), match("F", 150),
                                                    match("B", 50)};
    const auto a = CreateAmplicons(m, 100, upper);
    // F100 pairs with B101 and B200 (same start: no; 101 bases later: over the limit);
    // F150 pairs with B200 and B201.
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ((std::pair{a[0].PrimerF, a[0].PrimerB}), (std::pair{0, 2}));
    EXPECT_EQ((std::pair{a[1].PrimerF, a[1].PrimerB}), (std::pair{0, 3}));
    EXPECT_EQ((std::pair{a[2].PrimerF, a[2].PrimerB}), (std::pair{5, 3}));
    EXPECT_EQ((std::pair{a[3].PrimerF, a[3].PrimerB}), (std::pair{5, 4}));
    EXPECT_EQ(a[1].MatchStart, 100);
    EXPECT_EQ(a[1].MatchEnd, 220);
    EXPECT_EQ(a[1].caption(), "120 bp"); // longer than the limit by the primer length
    EXPECT_EQ(AmpliconLimitFromText("0", 2000), 2000);
    EXPECT_EQ(AmpliconLimitFromText("abc", 2000), 2000);
    EXPECT_EQ(AmpliconLimitFromText("", 2000), 2000);
    EXPECT_EQ(AmpliconLimitFromText("100", 2000), 100);
}

TEST(CreateAmplicons, GcOfTheProductAsGCcomposition) {
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta");
    const int n = static_cast<int>(upper.size());
    std::vector<PrimerMatchQueueElement> m;
    std::mt19937 rng(11);
    for (int i = 0; i < 40; ++i)
        m.push_back(match(i % 2 ? "B" : "F", static_cast<int>(rng() % static_cast<unsigned>(n)) - 10));
    m.push_back(match("F", -5));
    m.push_back(match("B", n - 3));
    const auto a = CreateAmplicons(m, n, upper);
    ASSERT_GT(a.size(), 50u);
    for (const auto& x : a) {
        const int start = std::max(1, x.MatchStart);
        const int end = std::min(n, x.MatchEnd - 1);
        EXPECT_FLOAT_EQ(x.GCpercent,
                        GCcomposition(std::string_view(upper).substr(
                            static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1))));
    }
}

TEST(TAcalculation, FromTheIntegerTmsOfPrimersAndProduct) {
    const std::string typed = testdata::loadTargetUpper("ECOLAC.gcg");
    const std::string lower = [&] {
        std::string s = typed;
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    const std::vector<PrimerMatchQueueElement> m = {match("F", 533, "ACCAGACACCCATCAACAG", 54.0f),
                                                    match("B", 670, "TATTTATGCCAGCCAGCCAG", 55.0f)};
    auto amps = CreateAmplicons(m, 1000, typed);
    ASSERT_EQ(amps.size(), 1u);
    const float tp = TMmethodNN(std::string_view(lower).substr(532, 157), false);
    const float expected = static_cast<float>(std::floor(0.34 * 54 + 0.46 * static_cast<int>(tp) + 0.5));
    EXPECT_FLOAT_EQ(TAcalculation(amps[0], m, lower), expected);
    EXPECT_FLOAT_EQ(amps[0].TA, expected);
    amps[0].TA = 12; // cached: computed once
    EXPECT_FLOAT_EQ(TAcalculation(amps[0], m, lower), 12.0f);
}

TEST(Composition, WindowsAroundEachPosition) {
    const std::string polyA(40, 'A');
    const auto arrays = ComputeCompositionArrays(polyA);
    ASSERT_EQ(arrays.TargetComplexityArray.size(), 41u);
    EXPECT_TRUE(arrays.complete);
    EXPECT_EQ(arrays.TargetComplexityArray[11], 5);  // 21 identical bases: 1 x 100 / 19
    EXPECT_EQ(arrays.TargetComplexityArray[1], 11);  // positions 1..11: 1 x 100 / 9
    EXPECT_EQ(arrays.TargetComplexityArray[30], 5);  // tail: 20 bases from position 20
    EXPECT_EQ(arrays.TargetComplexityArray[40], 25); // tail: positions 35..40
    const std::string gc = std::string(20, 'G') + std::string(20, 'A');
    const auto g = ComputeCompositionArrays(gc);
    EXPECT_EQ(g.TargetGCcompositionArray[11], 95); // 20 G of 21 = 95.2
    EXPECT_EQ(g.TargetGCcompositionArray[1], 100);
    EXPECT_EQ(g.TargetGCcompositionArray[29], 9); // N - 11: positions 19..39, 2 G of 21
    EXPECT_EQ(g.TargetGCcompositionArray[31], 0); // tail: 19 bases from trunc(31 - 9.5) = 21
    // Other letters count as their own triplets; tiny and empty targets do not fail.
    // (a 10-base target: every window is the whole target, 5 distinct of 8 triplets)
    EXPECT_EQ(CompositionAt("ACGTNACGTN", 1).complexity, 5 * 100 / 8);
    for (const char* t : {"", "A", "ACGTACGTAC", "ACGTACGTACG"}) {
        const auto a = ComputeCompositionArrays(t);
        EXPECT_EQ(a.TargetGCcompositionArray.size(), std::string_view(t).size() + 1);
    }
    // The arrays equal the values computed position by position.
    const std::string lac = testdata::loadTargetUpper("ECOLAC.gcg");
    const auto lacArrays = ComputeCompositionArrays(lac);
    for (int i = 1; i <= static_cast<int>(lac.size()); i += 97) {
        EXPECT_EQ(lacArrays.TargetGCcompositionArray[static_cast<std::size_t>(i)], CompositionAt(lac, i).gc);
        EXPECT_EQ(lacArrays.TargetComplexityArray[static_cast<std::size_t>(i)],
                  CompositionAt(lac, i).complexity);
    }
}

TEST(AmpliconScore, CorrectionAndScore) {
    const QualityParameters q; // GCmax 60
    const ScoringTables tables(16);
    CompositionArrays arrays;
    arrays.TargetGCcompositionArray.assign(101, 50);
    arrays.TargetComplexityArray.assign(101, 90);
    // Samples at 1, 22, 43 (B.pos - 10 = 50): GC 90 (bad), complexity 50.
    for (int x : {1, 22, 43}) {
        arrays.TargetGCcompositionArray[static_cast<std::size_t>(x)] = 90;
        arrays.TargetComplexityArray[static_cast<std::size_t>(x)] = 50;
    }
    const CompositionSource source(arrays);
    const PrimerClass f{"ACGTACGTACGTACGTAC", -4, 90, 60}, b{"ACGTACGTACGTACGTAC", 60, 81, 57};
    std::string report;
    // base 3 x 5 = 15 (equal primers: no dimer search); + 5 x (90 - 60) + 5 x (60 - 50) + 5 x 3.
    EXPECT_EQ(PrimerPairAmpliconCorrectionScore(f, b, report, source, tables, q), 15 + 150 + 50 + 15);
    EXPECT_EQ(report, "");
    // Too short for one sample: the Tm and dimer part only.
    const PrimerClass near{"ACGTACGTACGTACGTAC", 5, 81, 57};
    EXPECT_EQ(PrimerPairAmpliconCorrectionScore(f, near, report, source, tables, q), 15);

    // Score of an amplicon: (90 + 81 - correction) / 2, truncated towards zero.
    std::vector<PrimerMatchQueueElement> m = {match("F", 1, "ACGTACGTACGTACGTAC", 60.0f),
                                              match("B", 5, "ACGTACGTACGTACGTAC", 57.0f)};
    m[0].matchScore.ANS = 90;
    m[1].matchScore.ANS = 81;
    Amplicon a;
    a.PrimerF = 0;
    a.PrimerB = 1;
    EXPECT_EQ(AmpliconScore(a, m, source, tables, q), (90 + 81 - 15) / 2);
    m[0].matchScore.ANS = 1;
    m[1].matchScore.ANS = 2;
    Amplicon low = a;
    EXPECT_EQ(AmpliconScore(low, m, source, tables, q), 78); // cached value kept
    Amplicon fresh;
    fresh.PrimerF = 0;
    fresh.PrimerB = 1;
    EXPECT_EQ(AmpliconScore(fresh, m, source, tables, q), -6); // (1 + 2 - 15) / 2
}

TEST(AmpliconScore, OnDemandCompositionEqualsTheArrays) {
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta");
    const auto arrays = ComputeCompositionArrays(upper);
    const CompositionSource fromArrays(arrays), onDemand(upper);
    const ScoringTables tables(16);
    std::string r1, r2;
    for (int fpos : {-3, 1, 500, 20000})
        for (int bpos : {fpos + 5, fpos + 300, fpos + 3000}) {
            const PrimerClass f{"ACCAGACACCCATCAACAG", fpos, 90, 55}, b{"TATTTATGCCAGCCAGCCAG", bpos, 80, 58};
            EXPECT_EQ(PrimerPairAmpliconCorrectionScore(f, b, r1, onDemand, tables, QualityParameters{}),
                      PrimerPairAmpliconCorrectionScore(f, b, r2, fromArrays, tables, QualityParameters{}))
                << fpos << " " << bpos;
            EXPECT_EQ(r1, r2);
        }
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// Searching primers on 2, 4 and 8 threads must give the queue of the
// one-thread run, with and without a cap. The one-pass search splits the
// target between threads only beyond 100 000 bases a share: the 850 kb target
// (lambda copies with scattered substitutions) is cut into 8 shares, with
// matches across every border.
TEST(RunPCR, EveryThreadCountGivesTheSameQueue) {
    const std::string lambda = testdata::loadTargetUpper("lambda_virus.fasta");
    std::string large;
    std::mt19937 rng(3);
    while (large.size() < 850000)
        large += lambda;
    for (std::size_t i = 0; i < large.size(); i += 97 + rng() % 200)
        large[i] = "ACGT"[rng() % 4];
    const auto rows = testdata::manyPrimers(lambda, 150, 21);
    for (const bool seedIndex : {true, false}) {
        // The plain scan shares rows, not the target: lambda is long enough.
        const std::string& upper = seedIndex ? large : lambda;
        for (int cap : {0, 37}) {
            PcrOptions one;
            one.maxMatches = cap;
            one.useSeedIndex = seedIndex;
            RunControl c1;
            const auto a = RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, c1, one);
            for (int threads : {2, 4, 8}) {
                PcrOptions many = one;
                many.threads = threads;
                RunControl c2;
                const auto b =
                    RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, c2, many);
                ASSERT_EQ(a.queue.size(), b.queue.size()) << cap << " " << seedIndex << " " << threads;
                EXPECT_EQ(a.warning, b.warning);
                for (std::size_t i = 1; i < a.queue.size(); ++i) {
                    EXPECT_EQ(a.queue[i].PrimerGeneralInfo, b.queue[i].PrimerGeneralInfo)
                        << cap << " " << i << " " << threads;
                    EXPECT_EQ(a.queue[i].targetStartMatch, b.queue[i].targetStartMatch);
                    EXPECT_EQ(a.queue[i].brothers, b.queue[i].brothers) << cap << " " << i;
                }
                EXPECT_EQ(c2.progress.load(), a.warning.empty() ? 100 : c1.progress.load());
            }
        }
    }
    // Amplicon values on 2, 4 and 8 threads equal those of one.
    RunControl c;
    PcrOptions all;
    all.maxMatches = 0;
    const auto run = RunPCR_Thread(lambda, rows, *StandardPreset("Smart"), QualityParameters{}, c, all);
    const auto matches = MatchesOf(run.queue);
    const auto x = [&] {
        auto v = CreateAmplicons(matches, static_cast<int>(lambda.size()), lambda);
        ComputeAmpliconValues(v, matches, lambda, lambda, ScoringTables(16), QualityParameters{}, 1);
        return v;
    }();
    ASSERT_GT(x.size(), 300u);
    for (int threads : {2, 4, 8}) {
        auto y = CreateAmplicons(matches, static_cast<int>(lambda.size()), lambda);
        ComputeAmpliconValues(y, matches, lambda, lambda, ScoringTables(16), QualityParameters{}, threads);
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].TA, y[i].TA) << threads;
            EXPECT_EQ(x[i].AmpliconScore, y[i].AmpliconScore) << threads;
            EXPECT_EQ(x[i].PrimerDimerinfo, y[i].PrimerDimerinfo) << threads;
        }
    }
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// The one-pass search against the plain scan where its quick paths step
// aside: a target with N runs and other codes (scored as mismatches), degenerate
// and lower-case primers, primers shorter than 16 bases, overhangs at both ends.
TEST(RunPCR, OnePassEqualsThePlainScanOnUnusualInput) {
    std::string upper = testdata::loadTargetUpper("lambda_virus.fasta").substr(0, 20000);
    for (std::size_t i = 3000; i < upper.size(); i += 4111)
        upper.replace(i, 7, "NNNNNNN");
    // Single codes inside primer sites too (the list primers are taken from the target).
    for (std::size_t i = 101, k = 0; i < upper.size(); i += 97, ++k)
        upper[i] = "NRYKMSWBDHV"[k % 11];
    std::vector<CheckedPrimer> rows = testdata::manyPrimers(upper, 60, 5);
    rows.push_back(row(upper.substr(0, 22), "start"));
    rows.push_back(row(complement(upper.substr(upper.size() - 20)), "end"));
    rows.push_back(row("acc" + upper.substr(5000, 12), "short-lower"));
    rows.push_back(row(upper.substr(7000, 10) + "NRY" + upper.substr(7013, 8), "degenerate"));
    // Sites with one to four substitutions near the 3' end, on both strands:
    // the starts the quick tests keep or drop by a base.
    std::mt19937 rng(11);
    for (int k = 0; k < 40; ++k) {
        const std::size_t at = 200 + static_cast<std::size_t>(k) * 463, a = 18 + k % 9;
        std::string site = upper.substr(at, a);
        for (int m = 0; m <= k % 4; ++m) {
            char& c = site[a - 1 - rng() % 16];
            c = c == 'A' ? 'C' : 'A';
        }
        rows.push_back(row(k % 2 ? complement(site) : site, "mutated" + std::to_string(k)));
    }
    for (const std::string& target : {upper, testdata::loadTargetUpper("ECOLAC.gcg")})
        for (const auto& preset : StandardPresets()) {
            PcrOptions fast, plain;
            fast.maxMatches = plain.maxMatches = 0;
            fast.threads = 2;
            plain.useSeedIndex = false;
            RunControl c1, c2;
            const auto a = RunPCR_Thread(target, rows, preset, QualityParameters{}, c1, fast);
            const auto b = RunPCR_Thread(target, rows, preset, QualityParameters{}, c2, plain);
            ASSERT_EQ(a.queue.size(), b.queue.size()) << preset.Name;
            for (std::size_t i = 1; i < a.queue.size(); ++i) {
                EXPECT_EQ(a.queue[i].PrimerGeneralInfo, b.queue[i].PrimerGeneralInfo)
                    << preset.Name << " " << i;
                EXPECT_EQ(a.queue[i].brothers, b.queue[i].brothers);
            }
        }
}

// Runs one after another that share what they can of the primers' side (a
// genome's records): every change of primer, preset or target is seen.
TEST(RunPCR, OnePassRunsInARowEqualThePlainScan) {
    const std::string lambda = testdata::loadTargetUpper("lambda_virus.fasta");
    const std::string lac = testdata::loadTargetUpper("ECOLAC.gcg");
    const auto rows = testdata::manyPrimers(lambda, 90, 13);
    auto changed = rows; // same count and lengths, one 3' base and one degeneracy limit apart
    changed[40].SEQ.back() = changed[40].SEQ.back() == 'A' ? 'C' : 'A';
    QualityParameters narrow;
    narrow.DegAnalysisLimit = 4;
    auto degenerate = rows;
    degenerate[7].SEQ[degenerate[7].SEQ.size() - 3] = 'N';
    struct Run {
        const std::string* target;
        const std::vector<CheckedPrimer>* rows;
        const char* preset;
        QualityParameters quality;
    };
    const Run runs[] = {{&lambda, &rows, "Smart", {}},           {&lac, &rows, "Smart", {}},
                        {&lambda, &changed, "Smart", {}},        {&lambda, &rows, "Classic", {}},
                        {&lambda, &degenerate, "Smart", {}},     {&lambda, &degenerate, "Smart", narrow},
                        {&lambda, &rows, "Fast and furious", {}}};
    for (const Run& run : runs) {
        PcrOptions fast, plain;
        fast.maxMatches = plain.maxMatches = 0;
        plain.useSeedIndex = false;
        RunControl c1, c2;
        const auto a =
            RunPCR_Thread(*run.target, *run.rows, *StandardPreset(run.preset), run.quality, c1, fast);
        const auto b =
            RunPCR_Thread(*run.target, *run.rows, *StandardPreset(run.preset), run.quality, c2, plain);
        ASSERT_EQ(a.queue.size(), b.queue.size()) << run.preset;
        for (std::size_t i = 1; i < a.queue.size(); ++i)
            EXPECT_EQ(a.queue[i].PrimerGeneralInfo, b.queue[i].PrimerGeneralInfo) << run.preset << " " << i;
    }
}

// Amplicon values from the GC counter (long products) equal those read from
// the product itself; the pairing stops at the bound it is given.
TEST(CreateAmplicons, LongProductsAndTheAmpliconBound) {
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta");
    const auto rows = testdata::manyPrimers(upper, 40, 3);
    PcrOptions all;
    all.maxMatches = 0;
    RunControl c;
    const auto run = RunPCR_Thread(upper, rows, *StandardPreset("Smart"), QualityParameters{}, c, all);
    const auto matches = MatchesOf(run.queue);
    auto amplicons = CreateAmplicons(matches, static_cast<int>(upper.size()), upper);
    ASSERT_GT(amplicons.size(), 100u);
    auto fast = amplicons;
    ComputeAmpliconValues(fast, matches, upper, upper, ScoringTables(16), QualityParameters{});
    for (std::size_t i = 0; i < amplicons.size(); ++i) {
        TAcalculation(amplicons[i], matches, upper);
        ASSERT_EQ(fast[i].TA, amplicons[i].TA) << i << " size " << amplicons[i].size();
    }
    bool stopped = false;
    const auto bounded = CreateAmplicons(matches, static_cast<int>(upper.size()), upper, 50, &stopped);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(bounded.size(), 50u);
    EXPECT_EQ(bounded.back().PrimerB, amplicons[49].PrimerB);
    CreateAmplicons(matches, static_cast<int>(upper.size()), upper, amplicons.size(), &stopped);
    EXPECT_FALSE(stopped);
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// N and the other codes of a target are never a match: whatever the code and
// the primer base facing it, the site scores as with the heaviest mismatch,
// never better than any plain base, and the run (fast or plain) reports the
// site at the file's position with the code shown in the target window.
TEST(RunPCR, TargetCodesOtherThanAcgtScoreAsTheHeaviestMismatch) {
    const std::string primer = "ACCAGACACCCATCAACAGGCT";
    const ScoringTables tables(16);
    const QualityParameters quality;
    std::string buffer;
    for (std::size_t pos : {21u, 19u, 14u, 9u, 3u}) {
        int worstPlain = 100;
        for (char b : std::string("ACGT")) {
            std::string w = primer;
            w[pos] = b;
            if (b != primer[pos])
                worstPlain = std::min(worstPlain, matchQuality_v6(primer, w, 0, 0, tables, quality).ANS);
        }
        std::optional<ScoreClass> first;
        for (char code : std::string("NRYKMSWBDHVnr")) {
            std::string w = primer;
            w[pos] = code;
            const ScoreClass s =
                matchQuality_v6(primer, ScoredTargetWindow(w, buffer), 0, 0, tables, quality);
            SCOPED_TRACE(std::string(1, code) + " at " + std::to_string(pos));
            EXPECT_LE(s.ANS, worstPlain);
            if (!first) first = s;
            EXPECT_EQ(s.ANS, first->ANS);
            EXPECT_EQ(s.identitySequence, first->identitySequence);
        }
    }
    // In the 5' part (outside the priming region) a code breaks the pairing as a mismatch does.
    std::string w = primer;
    w[2] = 'N';
    std::string m = primer;
    m[2] = 'T'; // C against T: a mismatch
    EXPECT_EQ(matchQuality_v6(primer, ScoredTargetWindow(w, buffer), 0, 0, tables, quality).identitySequence,
              matchQuality_v6(primer, m, 0, 0, tables, quality).identitySequence);

    // Positions are the file's: the site after an N run is found where the file has it.
    const std::string text = ">t\n" + std::string(30, 'N') + "acgt\nNNNN" + primer + "RYKM\n";
    TargetFile file = ParseTargetText(text, "t.fa");
    std::string upper = file.sequence;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(upper.size(), 30u + 4 + 4 + primer.size() + 4);
    for (const bool seedIndex : {true, false}) {
        PcrOptions options;
        options.maxMatches = 0;
        options.useSeedIndex = seedIndex;
        RunControl control;
        const auto r =
            RunPCR_Thread(upper, {row(primer, "p")}, StandardPresets()[0], quality, control, options);
        ASSERT_GE(r.queue.size(), 2u);
        EXPECT_EQ(r.queue[1].targetStartMatch, 39);
        EXPECT_EQ(r.queue[1].targetSequence, primer);
    }
}

} // namespace
} // namespace kelvora

namespace kelvora {
namespace {

// A plasmid (circular target): a forward primer near the end and a reverse
// primer near the start give one product across the origin, with the values
// of the joined product; a primer over the origin is found once, at its place
// on the circle. The same target read as linear gives no product.
TEST(RunPCR, CircularTargetsGiveProductsAcrossTheOrigin) {
    const std::string upper = testdata::loadTargetUpper("lambda_virus.fasta").substr(10000, 4876);
    const long n = static_cast<long>(upper.size());
    const std::string forward = upper.substr(4750, 20);                       // F at 4751
    const std::string reverse = complement(upper.substr(60, 20));             // R at 61..80
    const std::string straddling = upper.substr(n - 8) + upper.substr(0, 12); // over the origin
    const std::vector<CheckedPrimer> rows = {row(forward, "F"), row(reverse, "R"), row(straddling, "S")};
    const MATCH_preset& preset = StandardPresets()[0];
    PcrOptions options;
    options.maxMatches = 0;
    RunControl control;

    const PcrRunResult linear = RunPCR_Thread(upper, rows, preset, QualityParameters{}, control, options);
    const auto linearAmplicons = CreateAmplicons(MatchesOf(linear.queue), 3000, upper);
    EXPECT_TRUE(std::none_of(linearAmplicons.begin(), linearAmplicons.end(), [&](const Amplicon& a) {
        return MatchesOf(linear.queue)[static_cast<std::size_t>(a.PrimerF)].PrimerID == "F";
    }));

    for (const int limit : {3000, 0}) {
        SCOPED_TRACE(limit);
        const std::string text = CircularSearchText(upper, limit, 20);
        PcrRunResult run = RunPCR_Thread(text, rows, preset, QualityParameters{}, control, options);
        std::vector<Amplicon> amplicons = CreateAmplicons(MatchesOf(run.queue), limit < 1 ? n : limit, text);
        FoldCircularRun(run, amplicons, n);
        const auto matches = MatchesOf(run.queue);
        for (const auto& m : matches) {
            EXPECT_GE(m.targetStartMatch, 1);
            EXPECT_LE(m.targetStartMatch, n);
            const auto brothers = m.brothers;
            for (int k = 0; k < brothers.size(); ++k)
                EXPECT_EQ(run.queue[static_cast<std::size_t>(brothers[k])].PrimerID, m.PrimerID);
        }
        const auto s = std::count_if(matches.begin(), matches.end(), [&](const auto& m) {
            return m.PrimerID == "S" && m.direction == "F" && m.targetStartMatch == n - 7;
        });
        EXPECT_EQ(s, 1);
        const auto across = std::find_if(amplicons.begin(), amplicons.end(), [&](const Amplicon& a) {
            return matches[static_cast<std::size_t>(a.PrimerF)].PrimerID == "F" &&
                   matches[static_cast<std::size_t>(a.PrimerB)].PrimerID == "R";
        });
        ASSERT_NE(across, amplicons.end());
        EXPECT_EQ(across->MatchStart, 4751);
        EXPECT_EQ(across->MatchEnd, n + 81);
        EXPECT_EQ(across->size(), n - 4750 + 80);
        EXPECT_EQ(matches[static_cast<std::size_t>(across->PrimerB)].targetStartMatch, 61);
        const std::string product = upper.substr(4750) + upper.substr(0, 80);
        EXPECT_NEAR(across->GCpercent, GCcomposition(product), 1e-3);
        // Values computed on the search text are those of the joined product.
        std::vector<Amplicon> one{*across};
        ComputeAmpliconValues(one, matches, text, text, PresetScoringTables(preset), QualityParameters{});
        Amplicon joined = *across;
        EXPECT_EQ(one[0].TA, TAcalculation(joined, matches, text));
        EXPECT_TRUE(one[0].AmpliconScore.has_value());
        for (const Amplicon& a : amplicons)
            EXPECT_LE(a.size(), n);
    }
}

} // namespace
} // namespace kelvora
