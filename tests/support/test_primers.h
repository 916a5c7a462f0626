// The real primers of tests/data/primers.tsv (ID, sequence, name), for tests
// that compare a fast path with a plain one on real sequences.
#pragma once

#include "support/test_data.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvora::testdata {

struct Primer {
    std::string id, sequence, name;
};

inline std::vector<Primer> realPrimers() {
    std::vector<Primer> out;
    std::ifstream in(dataPath("primers.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        Primer p;
        std::getline(fields, p.id, '\t');
        std::getline(fields, p.sequence, '\t');
        std::getline(fields, p.name, '\t');
        if (!p.sequence.empty()) out.push_back(p);
    }
    return out;
}

} // namespace kelvora::testdata
