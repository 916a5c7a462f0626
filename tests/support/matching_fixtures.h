// Real targets and primers of tests/data for the matching tests.
#pragma once

#include "core/file_io.h"
#include "matching/primer_match.h"
#include "matching/target.h"
#include "support/test_data.h"
#include "support/test_primers.h"

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace kelvora::testdata {

// The sequence letters of a one-record FASTA file (after the header line) or a
// GCG file (after the ".." line), upper-cased.
inline std::string loadTargetUpper(const std::string& name) {
    const std::string text = readWholeFile(dataPath(name));
    std::size_t from = 0;
    if (!text.empty() && text[0] == '>')
        from = text.find('\n');
    else if (const auto dots = text.find(".."); dots != std::string::npos)
        from = text.find('\n', dots);
    std::string seq;
    for (std::size_t i = from; i < text.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i])))
            seq.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
    return seq;
}

inline std::vector<CheckedPrimer> realPrimerRows() {
    std::vector<CheckedPrimer> out;
    for (const Primer& primer : realPrimers()) {
        CheckedPrimer p;
        p.ID = primer.id;
        p.SEQ = primer.sequence;
        p.Q = "100";
        p.TM = "60";
        out.push_back(p);
    }
    return out;
}

// Primers cut from the target on both strands (18..28 bases), some with a
// substitution, plus the real primers: many sites, perfect and imperfect.
inline std::vector<CheckedPrimer> manyPrimers(const std::string& upper, int count, unsigned seed) {
    std::vector<CheckedPrimer> out = realPrimerRows();
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        const int len = 18 + static_cast<int>(rng() % 11);
        const int at = static_cast<int>(rng() % (upper.size() - static_cast<std::size_t>(len)));
        std::string p = upper.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(len));
        if (rng() % 2) p = complement(p);
        if (rng() % 3 == 0) p[rng() % p.size()] = "ACGT"[rng() % 4];
        if (rng() % 7 == 0) p[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
        CheckedPrimer row;
        row.SEQ = p;
        row.ID = "R";
        row.ID += std::to_string(i);
        row.Q = "100";
        row.TM = "60";
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace kelvora::testdata
