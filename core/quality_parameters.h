// Bounds of the quality evaluation, taken from the preferences and passed
// explicitly to every analysis that needs them.
#pragma once

namespace kelvora {

struct QualityParameters {
    int GCmin = 40;                  // lower bound of the good GC range, percent
    int GCmax = 60;                  // upper bound of the good GC range, percent
    int TMmin = 50;                  // lower bound of the good Tm range, degrees C
    int TMmax = 68;                  // upper bound of the good Tm range, degrees C
    long DegAnalysisLimit = 256;     // most plain-base variants analysed for a degenerate primer
    int EndDimerScoreThreshold = 10; // end-dimer score above which the note is penalised (fixed)

    bool operator==(const QualityParameters&) const = default;
};

} // namespace kelvora
