// A small multi-record genome for the genome index tests: real sequence
// (lambda, the lac region) cut into records of various lengths, with N runs,
// other IUPAC letters, lower-case runs, a record of Ns only and an empty one.
#pragma once

#include "core/file_io.h"
#include "documents/target_file.h"
#include "support/test_data.h"

#include <cctype>
#include <string>

namespace kelvora::testdata {

inline std::string smallGenomeFasta() {
    const std::string lambda = LoadTarget(dataPath("lambda_virus.fasta")).sequence;
    const std::string lac = LoadTarget(dataPath("ECOLAC.gcg")).sequence;
    auto lines = [](const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); i += 61)
            out += s.substr(i, 61) + "\n";
        return out;
    };
    std::string chr1 = lambda.substr(0, 20000);
    chr1.replace(5000, 300, std::string(300, 'N')); // an N run
    chr1.replace(9000, 1, "R");
    chr1.replace(9100, 2, "YY");
    for (std::size_t i = 12000; i < 12500; ++i)
        chr1[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(chr1[i])));
    std::string chr2 = lac;
    chr2.insert(3000, std::string(64, 'N'));
    std::string chr3 = lambda.substr(20000, 28502 - 20000);
    chr3.insert(0, "NNNNNNNNNN");
    chr3 += "nnnnn";
    return ">chr1 lambda part one\n" + lines(chr1) + ">chr2 lac region\n" + lines(chr2) + ">chrN\n" +
           lines(std::string(500, 'N')) + ">chrEmpty\n>chr3 lambda part two\n" + lines(chr3);
}

} // namespace kelvora::testdata
