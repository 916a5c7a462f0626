// Small targets, matches and amplicons for the map tests.
#pragma once

#include "core/text.h"
#include "map/model/map_scene.h"
#include "matching/target.h"

#include <memory>
#include <string>

namespace kelvora::map::testing {

// Fills the text, its upper-case copy and a generation. The default generation of 1 equals the
// generation every test here gives its run, so those runs are accepted.
inline std::shared_ptr<const TargetState> Target(std::string text, std::uint64_t generation = 1) {
    auto t = std::make_shared<TargetState>();
    t->text = std::move(text);
    t->upper = toUpperAscii(t->text);
    t->generation = generation;
    return t;
}

inline PrimerMatchQueueElement Match(std::string id, std::string uid, std::string direction, int start,
                                     std::string sequence, int ans = 90) {
    PrimerMatchQueueElement m;
    m.PrimerID = std::move(id);
    m.PrimerUID = std::move(uid);
    m.direction = std::move(direction);
    m.targetStartMatch = start;
    m.targetSequence = sequence;
    // Copied before sequence is moved from on the next line, so both fields hold the same bases.
    m.sequence = std::move(sequence);
    m.matchScore.ANS = ans;
    // The click tests expect exactly this info text: the identifier, then " info" and a newline.
    m.PrimerGeneralInfo = m.PrimerID + " info\n";
    return m;
}

// GC and annealing temperature are fixed for every amplicon, so texts read 53%GC and 58°C.
inline Amplicon Amp(int f, int b, int start, int end, int score = 50) {
    Amplicon a;
    a.PrimerF = f;
    a.PrimerB = b;
    a.MatchStart = start;
    a.MatchEnd = end;
    a.GCpercent = 52.6f;
    a.TA = 58;
    a.AmpliconScore = score;
    return a;
}

inline Viewport View(long long n, double w, double s, double o, double smin = 0.125) {
    Viewport v;
    v.length = n;
    v.width = w;
    v.scale = s;
    v.origin = o;
    v.scaleMin = smin;
    return v;
}

} // namespace kelvora::map::testing
