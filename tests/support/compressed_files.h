// Compressed copies of test files: gzip (the system's gzip) and bgzip with its
// .fai/.gzi index (htslib, as bgzip and samtools faidx write them).
#pragma once

#include "core/file_io.h"

#include <htslib/bgzf.h>
#include <htslib/faidx.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kelvora::test {

inline void writeGzip(const std::string& from, const std::string& to) {
    const std::string command = "gzip -c '" + from + "' > '" + to + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("gzip failed");
}

inline void writeBgzip(const std::string& from, const std::string& to, bool index) {
    const std::string text = readWholeFile(from);
    BGZF* out = bgzf_open(to.c_str(), "w");
    if (!out) throw std::runtime_error("bgzf_open failed");
    // Small blocks, so that records lie in many of them.
    for (std::size_t at = 0; at < text.size(); at += 4000)
        if (bgzf_write(out, text.data() + at, std::min<std::size_t>(4000, text.size() - at)) < 0)
            throw std::runtime_error("bgzf_write failed");
    bgzf_flush(out);
    if (bgzf_close(out) != 0) throw std::runtime_error("bgzf_close failed");
    if (index && fai_build3(to.c_str(), nullptr, nullptr) != 0) throw std::runtime_error("fai_build3 failed");
}

inline void writeFai(const std::string& fasta) {
    if (fai_build3(fasta.c_str(), nullptr, nullptr) != 0) throw std::runtime_error("fai_build3 failed");
}

// A FASTA genome of several records (60 bases a line) from the test data,
// with N runs and other codes in its records.
inline std::string genomeText(const std::string& lambda, const std::string& ecolac) {
    std::string out;
    auto record = [&](const std::string& header, std::string seq) {
        out += ">" + header + "\n";
        for (std::size_t at = 0; at < seq.size(); at += 60)
            out += seq.substr(at, 60) + "\n";
    };
    record("chrA first part of lambda", lambda.substr(0, 20000));
    std::string b = ecolac;
    b.replace(1000, 25, std::string(25, 'N'));
    b[2000] = 'R';
    b[2100] = 'y';
    record("chrB ECOLAC with Ns", b);
    record("chrC", lambda.substr(20000, 15001));
    record("chrD short", "ACGTNNNNACGTnnnnRYKMacgt");
    record("chrE rest of lambda", lambda.substr(35001));
    return out;
}

} // namespace kelvora::test
