/*
 * Turns a tab-separated pairs table, or an ordered primer list, into PoolPair records and checks
 * them before any pooling. ReadPoolPairsTsv splits each line into space-trimmed cells and resolves
 * each primer cell through the optional ID lookup, or else takes it as a sequence.
 * PoolPairsFromPrimers pairs list entries two by two. Both end in CheckPoolPairs, so a source is
 * refused as a whole at its first duplicate name, shared primer or bad character. Every refusal is
 * an InputError naming the row by its file line, its list positions or the source name.
 */
#include "design/pool_pairs.h"

#include "core/errors.h"
#include "core/nucleotides.h"

#include <algorithm>
#include <string_view>

namespace kelvora {

namespace {

std::string where(const std::string& sourceName, std::size_t line) {
    return "line " + std::to_string(line) + " of \"" + sourceName + "\"";
}

// Splits on every tab and trims only spaces, not tabs, from both ends of each cell. A line without
// tabs gives one cell, so c[0] always exists, and a trailing tab gives a final empty cell: "a",
// tab, " G ", tab gives "a", "G" and "".
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        std::string cell = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
        const auto a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? std::string() : cell.substr(a, b - a + 1));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Only ASCII a to z are raised, so the same sequence typed in either case gives one key in
// CheckPoolPairs.
std::string upperOf(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

} // namespace

std::vector<PoolPair> ReadPoolPairsTsv(std::istream& in, const std::string& sourceName,
                                       const PoolPrimerLookup* lookup) {
    std::vector<PoolPair> pairs;
    std::string line;
    // Counts every line read, skipped ones included, so messages cite the file's own line numbers.
    std::size_t number = 0;
    bool firstContent = true;
    while (std::getline(in, line)) {
        ++number;
        // Drops the carriage return that CRLF line endings leave, before blanks and cells are
        // tested.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line that is blank, or whose first non-blank character is '#', is skipped and does not
        // use up the one chance of a header.
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        const auto c = cells(line);
        // Only the first content line can be a header, and its first cell is not tested; a later
        // line reading forward and reverse is parsed as a pair and then fails the sequence check
        // unless lookup knows those words.
        if (firstContent && c.size() >= 3 && equalsNoCase(c[1], "forward") && equalsNoCase(c[2], "reverse")) {
            firstContent = false;
            continue;
        }
        firstContent = false;
        if (c[0].empty()) throw InputError("The pair on " + where(sourceName, number) + " has no name.");
        PoolPair pair;
        pair.name = c[0];
        pair.line = number;
        // An ID found in lookup wins over reading the cell as a sequence, and the stored primer
        // keeps its own name. Only a cell not found must be all nucleotide codes, and it is then
        // named after the pair with the suffix.
        auto primerOf = [&](std::size_t column, const char* side, const char* suffix) {
            const std::string cell = c.size() > column ? c[column] : std::string();
            if (cell.empty())
                throw InputError("The pair \"" + pair.name + "\" on " + where(sourceName, number) +
                                 " has no " + side + " primer.");
            if (lookup) {
                const auto it = lookup->find(cell);
                if (it != lookup->end()) return it->second;
            }
            for (const char ch : cell)
                if (iupacIndex(ch) < 0)
                    throw InputError("The " + std::string(side) + " primer \"" + cell + "\" of the pair \"" +
                                     pair.name + "\" on " + where(sourceName, number) +
                                     (lookup ? " is neither a primer of the primer file nor a sequence."
                                             : " is not a sequence (give --primers to name primers by ID)."));
            return PoolPrimer{pair.name + suffix, cell};
        };
        pair.forward.push_back(primerOf(1, "forward", "_LEFT"));
        pair.reverse.push_back(primerOf(2, "reverse", "_RIGHT"));
        pairs.push_back(std::move(pair));
    }
    CheckPoolPairs(pairs, sourceName);
    return pairs;
}

std::vector<PoolPair> PoolPairsFromPrimers(const std::vector<PoolPrimer>& primers,
                                           const std::string& sourceName) {
    // An odd count means at least one primer, so primers.back() has an element to name in the
    // message.
    if (primers.size() % 2 != 0)
        throw InputError("\"" + sourceName + "\" holds " + std::to_string(primers.size()) +
                         " primers: taken two by two as forward and reverse, the last one (\"" +
                         primers.back().name + "\") has no partner.");
    std::vector<PoolPair> pairs;
    for (std::size_t i = 0; i + 1 < primers.size(); i += 2) {
        PoolPair pair;
        pair.name = primers[i].name + "+" + primers[i + 1].name;
        pair.forward.push_back(primers[i]);
        pair.reverse.push_back(primers[i + 1]);
        // origin holds 1-based list positions, "primers 3 and 4" for the second pair, and rowOf
        // falls back on it when the pair has no line.
        pair.origin = "primers " + std::to_string(i + 1) + " and " + std::to_string(i + 2) + " of \"" +
                      sourceName + "\"";
        pairs.push_back(std::move(pair));
    }
    CheckPoolPairs(pairs, sourceName);
    return pairs;
}

void CheckPoolPairs(const std::vector<PoolPair>& pairs, const std::string& sourceName) {
    std::map<std::string, std::size_t> names;
    std::map<std::string, std::size_t> sequences; // upper-cased sequence -> pair
    // Places a pair for messages: its file line when set, else its origin, else only the source
    // name.
    auto rowOf = [&](const PoolPair& p) {
        if (p.line) return " (" + where(sourceName, p.line) + ")";
        if (!p.origin.empty()) return " (" + p.origin + ")";
        return " in \"" + sourceName + "\"";
    };
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const PoolPair& p = pairs[k];
        if (p.forward.empty() || p.reverse.empty())
            throw InputError("The pair \"" + p.name + "\"" + rowOf(p) + " has no " +
                             (p.forward.empty() ? "forward" : "reverse") + " primer.");
        // names keeps the first pair of each name, so the message for a duplicate cites both rows.
        const auto [it, fresh] = names.emplace(p.name, k);
        if (!fresh)
            throw InputError("The pair name \"" + p.name + "\"" + rowOf(p) + " is already used by the pair" +
                             rowOf(pairs[it->second]) + ".");
        for (const auto* side : {&p.forward, &p.reverse})
            for (const auto& primer : *side) {
                if (primer.sequence.empty())
                    throw InputError("The primer \"" + primer.name + "\" of the pair \"" + p.name + "\"" +
                                     rowOf(p) + " has no sequence.");
                for (const char ch : primer.sequence)
                    if (iupacIndex(ch) < 0)
                        throw InputError("The primer \"" + primer.name + "\" of the pair \"" + p.name + "\"" +
                                         rowOf(p) + " holds the character '" + std::string(1, ch) +
                                         "', which is not a nucleotide code.");
                // Sequences are keyed upper-cased. A repeat inside one pair (s->second == k)
                // passes, but acgt in pair 2 after ACGT in pair 0 is refused.
                const auto [s, added] = sequences.emplace(upperOf(primer.sequence), k);
                if (!added && s->second != k)
                    throw InputError("The primer \"" + primer.name + "\" of the pair \"" + p.name + "\"" +
                                     rowOf(p) + " is also in the pair \"" + pairs[s->second].name + "\"" +
                                     rowOf(pairs[s->second]) + "; a primer may belong to one pair only.");
            }
    }
}

} // namespace kelvora
