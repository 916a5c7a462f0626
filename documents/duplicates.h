// Primers of a list whose sequences are the same oligonucleotide: equal, or
// reverse complements of each other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The text two sequences are compared on: the lower-case 5' tail removed
// (leading lower-case letters; a sequence entirely in lower case is kept
// whole), then upper-cased. Degenerate codes stay as written.
std::string DuplicateKey(std::string_view sequence);

enum class DuplicateKind { Identical, ReverseComplement };

struct DuplicateGroup {
    DuplicateKind kind;
    // 0-based indexes into the sequences given, ascending. An identical group
    // holds every sequence with the same key; a reverse-complement group holds
    // the sequences of a key and of its reverse complement.
    std::vector<int> members;
};

// "identical" or "reverse complement".
const char* DuplicateKindText(DuplicateKind kind);

// Groups of two or more sequences, ordered by their first member. Empty
// sequences are ignored; a palindromic key forms only an identical group.
std::vector<DuplicateGroup> FindDuplicatePrimers(const std::vector<std::string>& sequences);

} // namespace kelvora
