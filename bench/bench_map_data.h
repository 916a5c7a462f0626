// A synthetic map scene for the map benchmarks: a 5 Mb target with a lower-case
// stretch every 50 kb, 5 000 matches (2 500 forward, 2 500 backward, 50
// primers) and 10 000 amplicons, scores already computed.
#pragma once

#include "map/model/map_scene.h"

#include <memory>
#include <random>
#include <string>

namespace kelvora::map::bench {

// The mt19937 seed is fixed at 42, so every call yields the same text. In each 50 000-base block,
// offsets 15 000 to 19 999 (where (i / 5000) % 10 == 3) are made lower case by adding 32; for
// example i = 15 000 gives 3 and i = 20 000 gives 4.
inline std::shared_ptr<const TargetState> BenchTarget(std::size_t n = 5'000'000) {
    auto t = std::make_shared<TargetState>();
    std::mt19937 rng(42);
    t->text.resize(n);
    const char bases[] = "ACGT";
    for (std::size_t i = 0; i < n; ++i) {
        char c = bases[rng() & 3];
        if ((i / 5000) % 10 == 3) c = static_cast<char>(c + 32);
        t->text[i] = c;
    }
    // upper is the same sequence with every base upper-cased. SetUpBenchScene builds the
    // composition tracks from it.
    t->upper = t->text;
    for (char& c : t->upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    t->generation = 1;
    return t;
}

// Matches 0 to 2499 are forward and 2500 to 4999 backward, with 50 primer IDs cycling by i % 50.
// Starts fall in 1 to n - 30, which keeps a 20-base match inside the target.
inline MapRun BenchRun(long long n) {
    MapRun run;
    run.generation = 1;
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) {
        PrimerMatchQueueElement m;
        m.PrimerID = "Pr" + std::to_string(1000 + i % 50);
        m.PrimerUID = std::to_string(i % 50);
        m.direction = i < 2500 ? "F" : "B";
        m.sequence = "ACGTACGTACGTACGTACGT";
        m.targetSequence = m.sequence;
        m.targetStartMatch = static_cast<int>(rng() % static_cast<unsigned>(n - 30)) + 1;
        m.matchScore.ANS = 50 + static_cast<int>(rng() % 50);
        run.matches.push_back(m);
        // The casts to uint8_t wrap the channel values; for example i = 10 gives 370, stored as
        // 114.
        run.matchColors.push_back(
            {static_cast<std::uint8_t>(i * 37), 120, static_cast<std::uint8_t>(i * 11)});
    }
    for (int k = 0; k < 10000; ++k) {
        Amplicon a;
        // Amplicon k pairs forward match k % 2500 with backward match 2500 + 7k % 2500; for
        // example k = 3000 pairs match 500 with match 3500. It starts at the forward match and
        // ends 200 to 3199 bases later.
        a.PrimerF = k % 2500;
        a.PrimerB = 2500 + (k * 7) % 2500;
        a.MatchStart = run.matches[static_cast<std::size_t>(a.PrimerF)].targetStartMatch;
        a.MatchEnd = a.MatchStart + 200 + static_cast<int>(rng() % 3000);
        a.GCpercent = 50;
        a.TA = 58;
        a.AmpliconScore = static_cast<int>(rng() % 100);
        run.amplicons.push_back(a);
    }
    return run;
}

// The scene of the benchmarks: the target, its composition tracks, the run,
// 800 pixels high.
inline void SetUpBenchScene(MapScene& scene, const std::shared_ptr<const TargetState>& target) {
    scene.setTarget(target);
    scene.setComposition(CompositionTracks::Build(std::make_shared<const std::string>(target->upper), 1));
    // The run is sized from the target's length, so match starts stay inside it.
    scene.setRun(BenchRun(target->length()));
    scene.setHeight(800);
}

inline Viewport BenchView(long long n, double width, double scale, double origin) {
    Viewport v;
    v.length = n;
    v.width = width;
    v.scale = scale;
    v.origin = origin;
    v.scaleMin = 0.125;
    return v;
}

} // namespace kelvora::map::bench
