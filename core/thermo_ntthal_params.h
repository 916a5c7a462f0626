// The parameter values of primer3's thermodynamic alignment (ntthal), kept as
// text (core/thermo_ntthal_params.cpp, written by scripts/ntthal_params.py):
// one entry a line, its key, dH in cal/mol, dS in cal/(K mol).
#pragma once

namespace kelvora::ntthal_params {

extern const char* const kStack;         // "XY/ZW": Watson-Crick stacks
extern const char* const kStackMismatch; // a pair next to a single internal mismatch
extern const char* const kLoopMismatch;  // the mismatch closing an internal loop
extern const char* const kEndMismatch;   // the mismatch at a duplex end or closing a hairpin loop
extern const char* const kDangle;        // "XY/Z." and "X./YZ": dangling bases
extern const char* const kLoops;         // size, interior dH dS, bulge dH dS, hairpin dH dS
extern const char* const kTriloops;      // closing pair and three-base loop: bonus dH dS
extern const char* const kTetraloops;    // closing pair and four-base loop: bonus dH dS

} // namespace kelvora::ntthal_params
