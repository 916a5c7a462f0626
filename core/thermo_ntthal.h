// The secondary structures primer3's ntthal reports, for comparisons with that
// program: the same parameter values (its tables, which depart from the
// published ones in places: bonus tables of triloops and tetraloops, a
// hairpin loop beyond 30 bases at the 30-base value, no internal loop that
// opens with two complementary bases, two mismatch entries of AC/TC) and the
// same search. That search is not a plain minimum of the free energy: each
// cell of the alignment keeps the stack or the loop that melts highest, and
// the duplex end or hairpin loop of lower free energy at 37 degrees C; a
// hairpin may hold several stems along the strand; a single mismatch counts
// one salt step; the salt steps of a hairpin leave out a pair at its 3' end
// base.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

struct NtthalStructure {
    bool found = false;
    double dH = 0; // kcal/mol
    double dS = 0; // cal/(K mol), salt term included
    double dG = 0; // kcal/mol at the temperature asked for
    double tm = 0; // degrees C
    // Paired positions, 0-based: (first sequence, second sequence) for a
    // duplex, (5' partner, 3' partner) for a hairpin.
    std::vector<std::pair<int, int>> pairs;
};

// temperatureK: the temperature of the reported free energy (and of the test
// that a hairpin is more stable than the unfolded strand); saltS: the entropy
// added per helix step, cal/(K mol); primerNM: the strand concentration.
// skipping: go straight to the inner pairs a loop can close on (off: look
// at every position, as ntthal does; the same result).
NtthalStructure NtthalHairpin(std::string_view sequence, double temperatureK, double saltS,
                              bool skipping = true);
// seq1 and seq2 5' to 3'; end1: only duplexes in which seq1's 3' end base
// pairs; skipping: skip the loops that cannot change a cell (off: try every
// one, as ntthal does; the same result).
NtthalStructure NtthalDuplex(std::string_view seq1, std::string_view seq2, bool end1, double temperatureK,
                             double saltS, double primerNM, bool skipping = true);

} // namespace kelvora
