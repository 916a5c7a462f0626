// Melting temperature of a primer by the nearest-neighbour method (unified
// parameters of SantaLucia 1998; 50 mM monovalent salt, 75 nM strands).
#pragma once

#include <string_view>

namespace kelvora {

// Tm in degrees C, not rounded (displays round it half away from zero).
// Letter case does not matter.
//
// degenerate == false: the sequence as written. Every dinucleotide made of two
//   plain bases (A, C, G, T) adds its stacking values; a dinucleotide holding any
//   other character adds nothing. A terminal A or T adds the A-T initiation
//   term, any other terminal character the G-C one. A sequence over 100 bases
//   uses the GC formula 81.5 + 16.6 log10(0.05) + 0.41 GC% - 675/N.
// degenerate == true: the mean of the Tm of every plain-base variant
//   (ResolveDegeneratePrimer); -1 when there are more variants than
//   degAnalysisLimit; 0 when a character is not a nucleotide code.
// An empty sequence gives 0.
//
// Accumulators and the result are single precision. Never allocates, except
// with degenerate == true on a sequence of more than 128 characters.
float TMmethodNN(std::string_view sequence, bool degenerate, long degAnalysisLimit = 256);
// The Tm TMmethodNN gives (flag off) a sequence of more than 100 bases, from
// its number of G and C (either case) and its length alone.
float LongSequenceTm(long gcCount, std::size_t length);

// The stacking parameters as one text: entries "XY/X'Y',dH,dS" separated by
// ";" (dH in kcal/mol, dS in cal/(K mol)). The table TMmethodNN uses is read
// from it: for each plain dinucleotide, the entry at its first occurrence
// (compared without regard to case).
extern const std::string_view NearestNeighbourParameters;

} // namespace kelvora
