// The 7-column primer.bed scheme of amplicon panels: chrom, start, end, name,
// pool, strand, sequence, one primer a line (tab-separated; blanks are taken
// when a line holds no tab). Lines starting with '#', "track" or "browser" and
// blank lines are skipped; columns after the seventh are ignored.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace kelvora {

struct PrimerBedRow {
    std::string chrom;
    long long start = 0; // 0-based, as in the file
    long long end = 0;   // half-open
    std::string name;
    std::string pool;
    char strand = '+';
    std::string sequence; // as written (case kept)
    std::size_t line = 0; // 1-based line number in the file
};

// Rows in file order. Throws InputError (a std::runtime_error) with a sentence
// naming sourceName and the line: fewer than 7 columns, a start or end that is
// not a whole number >= 0 or an end not after the start, a strand other than
// '+' or '-', an empty name, an empty sequence or one holding a character
// outside the IUPAC alphabet.
std::vector<PrimerBedRow> ReadPrimerBed(std::istream& in, const std::string& sourceName);

} // namespace kelvora
