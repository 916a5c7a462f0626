/*
 * Finds each start at which a motif, with an optional "^" cut mark, pairs perfectly with a target
 * text. A table built once from the mismatch classes and the IUPAC codes says which sequence
 * letter and motif letter pair in class 0. MatchPositions turns it into accepted bytes per motif
 * position and scans with a 64-bit shift-and, or letter by letter for longer motifs.
 * MatchPositionsByDictionary looks each pair up and reports the same starts.
 */
#include "tools/motifsearch/lib/motif_search.h"

#include "core/nucleotides.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace kelvora {

namespace {

// Pairing classes keyed by sequence character + motif character, upper case:
// the plain keys of the mismatch table, then for each degenerate motif code D
// and base B the smallest class of B + R over the bases R of D.
const std::map<std::string, int>& stadhoudersMatchPairs() {
    // Built on first use and kept for the rest of the run.
    static const std::map<std::string, int> pairs = [] {
        std::map<std::string, int> m;
        for (const auto& [key, cls] : MismatchClassTableEntries())
            if (std::string_view("ACGT").find(key[0]) != std::string_view::npos &&
                std::string_view("ACGT").find(key[1]) != std::string_view::npos)
                m[key] = cls;
        // For R, covering A and G, the key "AR" takes the smaller class of "AA" and "AG", so it is
        // 0 when either pair is.
        for (char d : std::string_view("MRWSYKVHDBN")) {
            const auto bases = IUPAC_equiv[iupacIndex(d)];
            for (char b : std::string_view("ACGT")) {
                int best = 99;
                for (char r : bases)
                    best = std::min(best, m.at(std::string{b, r}));
                m[std::string{b, d}] = best;
            }
        }
        return m;
    }();
    return pairs;
}

char upper(char c) {
    // Only ASCII a-z are raised; the table keys are upper case, so every lookup goes through this.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

struct PreparedMotif {
    std::string letters; // motif without its first "^"
    long cut = 0;        // 1-based position of the first "^", 0 when none
};

PreparedMotif prepare(const std::string& motif) {
    PreparedMotif p;
    const auto caret = motif.find('^');
    p.letters = motif;
    if (caret != std::string::npos) {
        // Only the first "^" is removed: "GA^ATTC" gives letters "GAATTC" and cut 3; a second "^"
        // stays among the letters and matches nothing.
        p.cut = static_cast<long>(caret) + 1;
        p.letters.erase(caret, 1);
    }
    return p;
}

} // namespace

MotifSearch::MotifSearch(const std::string& path, std::string motif) {
    std::error_code ec;
    // The error_code overload keeps a bad path from throwing; any early return leaves target and
    // motif empty, which yields no matches.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
    // Read in binary, so CR bytes stay in the target, where they match no letter.
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream content;
    content << in.rdbuf();
    mTarget = content.str();
    mMotif = std::move(motif);
}

MotifSearch MotifSearch::fromText(std::string target, std::string motif) {
    MotifSearch m;
    m.mTarget = std::move(target);
    m.mMotif = std::move(motif);
    return m;
}

std::vector<std::pair<long, long>> MotifSearch::MatchPositionsByDictionary() const {
    const auto p = prepare(mMotif);
    const auto& pairs = stadhoudersMatchPairs();
    const long n = static_cast<long>(mTarget.size()), m = static_cast<long>(p.letters.size());
    std::vector<std::pair<long, long>> out;
    // i is 1-based, so mTarget[i + j - 2] is sequence character i + j - 1.
    for (long i = 1; i <= n - m; ++i) {
        bool all = true;
        for (long j = 1; j <= m && all; ++j) {
            const auto it = pairs.find(std::string{upper(mTarget[i + j - 2]), upper(p.letters[j - 1])});
            all = it != pairs.end() && it->second == 0;
        }
        // A match of "GA^ATTC" at start 10 gives (10, 13); with no caret the cut equals the start.
        if (all) out.emplace_back(i, i + p.cut);
    }
    return out;
}

std::vector<std::pair<long, long>> MotifSearch::MatchPositions() const {
    const auto p = prepare(mMotif);
    const long n = static_cast<long>(mTarget.size()), m = static_cast<long>(p.letters.size());
    std::vector<std::pair<long, long>> out;
    // There is no start to examine when the motif is not shorter than the target.
    if (n - m < 1) return out;

    // allowed[j][byte]: sequence byte pairs perfectly with motif letter j.
    const auto& pairs = stadhoudersMatchPairs();
    std::vector<std::array<bool, 256>> allowed(static_cast<std::size_t>(m));
    for (long j = 0; j < m; ++j) {
        allowed[j].fill(false);
        for (char b : std::string_view("ACGT")) {
            const auto it = pairs.find(std::string{b, upper(p.letters[j])});
            if (it != pairs.end() && it->second == 0) {
                allowed[j][static_cast<unsigned char>(b)] = true;
                // The lower-case byte, b + 32 in ASCII, is accepted too.
                allowed[j][static_cast<unsigned char>(b + 32)] = true;
            }
        }
    }

    const auto* seq = reinterpret_cast<const unsigned char*>(mTarget.data());
    if (m == 0) {
        // An empty motif matches at every position 1..n, as in the dictionary scan.
        for (long i = 1; i <= n; ++i)
            out.emplace_back(i, i + p.cut);
        return out;
    }
    if (m <= 64) {
        // Shift-and: bit j of state is set when the motif prefix of length j+1
        // ends at the current byte.
        std::array<std::uint64_t, 256> mask{};
        for (long j = 0; j < m; ++j)
            for (int b = 0; b < 256; ++b)
                if (allowed[j][b]) mask[b] |= std::uint64_t{1} << j;
        const std::uint64_t last = std::uint64_t{1} << (m - 1);
        std::uint64_t state = 0;
        // Only starts 1..n-m are examined, so the last byte read is n-1.
        for (long k = 0; k < n - 1; ++k) {
            // The shift moves every live prefix one letter on, the OR starts a new prefix at this
            // byte, and the mask keeps only the prefixes whose next letter accepts the byte.
            state = ((state << 1) | 1) & mask[seq[k]];
            if (state & last) {
                // A match ending at 0-based byte k starts at 1-based k - m + 2; with n = 10 and m
                // = 3 the last k is 8, giving start 7 = n - m.
                const long start = k - m + 2;
                out.emplace_back(start, start + p.cut);
            }
        }
        return out;
    }
    for (long i = 1; i <= n - m; ++i) {
        long j = 0;
        // Stops at the first letter that rejects its byte; the highest byte read is n - 2.
        while (j < m && allowed[j][seq[i - 1 + j]])
            ++j;
        if (j == m) out.emplace_back(i, i + p.cut);
    }
    return out;
}

std::vector<std::string> MotifSearch::Matches() const {
    std::vector<std::string> lines;
    for (const auto& [start, cut] : MatchPositions())
        lines.push_back(std::to_string(start) + ";" + std::to_string(cut));
    return lines;
}

std::string joinMotifLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Carriage returns go only between lines; no matches give an empty string.
        if (i) out += '\r';
        out += lines[i];
    }
    return out;
}

} // namespace kelvora
