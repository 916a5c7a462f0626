// Positions of a degenerate motif in a sequence file.
//
// The motif may carry one "^" marking the cut position. A start i (1-based)
// matches when every sequence character i+j-1 pairs perfectly (class 0) with
// motif letter j: A, C, G, T match themselves in any case, a degenerate motif
// code matches each of its bases. Any other character pair (N or a line break
// in the sequence, the motif letter I, a second "^") does not match. Starts run
// from 1 to N - M, so a motif ending on the last character is not examined.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvora {

class MotifSearch {
  public:
    // Reads the whole file; a missing or unreadable file leaves target and motif empty.
    MotifSearch(const std::string& path, std::string motif);
    // Searches motif in text as it is.
    static MotifSearch fromText(std::string target, std::string motif);

    // (start, cut) pairs in increasing start order; cut = start + position of the
    // first "^" in the motif (0 when there is none).
    std::vector<std::pair<long, long>> MatchPositions() const;
    // The same as lines "start;cut".
    std::vector<std::string> Matches() const;
    // Reference scan: the pairing dictionary looked up character by character.
    std::vector<std::pair<long, long>> MatchPositionsByDictionary() const;

    const std::string& target() const { return mTarget; }
    const std::string& motif() const { return mMotif; }

  private:
    MotifSearch() = default;
    std::string mTarget;
    std::string mMotif;
};

// The tool's output: the lines joined by carriage returns, without end-of-line.
std::string joinMotifLines(const std::vector<std::string>& lines);

} // namespace kelvora
