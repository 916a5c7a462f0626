/*
 * Builds a GenBank flat-file record as one string. It writes the LOCUS, DEFINITION and ACCESSION
 * lines, a source feature, then one primer_bind feature per match. Each feature is built from its
 * location line and quote-escaped, column-wrapped qualifiers. The record ends with the ORIGIN
 * block, 60 bases per line in groups of ten.
 */
#include "documents/genbank_export.h"

#include <algorithm>
#include <cstdio>

namespace kelvora {

namespace {

// Every byte at or below space, control characters included, becomes '_'. So "my target" becomes
// "my_target".
std::string noBlanks(std::string_view text) {
    std::string out;
    for (const char c : text)
        out += static_cast<unsigned char>(c) <= ' ' ? '_' : c;
    return out;
}

// A qualifier value: double quotes doubled, blanks kept, wrapped at column 79.
void appendQualifier(std::string& out, std::string_view key, std::string_view value) {
    std::string text = "/";
    text += key;
    text += "=\"";
    for (const char c : value) {
        // A quote is written twice: this line adds the extra one and the next line adds the
        // original.
        if (c == '"') text += '"';
        text += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    }
    text += '"';
    const std::size_t width = 79 - 21;
    // The value is cut into 58-character pieces, each indented 21 columns. A 70-character text
    // gives lines of 58 and 12 characters.
    for (std::size_t from = 0; from < text.size(); from += width) {
        out += std::string(21, ' ');
        out += text.substr(from, width);
        out += '\n';
    }
}

void appendLocation(std::string& out, std::string_view location) {
    // Locations this writer makes are short enough for one line.
    out += location;
    out += '\n';
}

} // namespace

std::string GenBankWithPrimerSites(const GenBankTarget& target,
                                   std::span<const PrimerMatchQueueElement> matches) {
    const long long length = static_cast<long long>(target.sequence.size());
    const std::string name = noBlanks(target.name.empty() ? "target" : target.name);
    std::string out;
    out.reserve(static_cast<std::size_t>(length) * 11 / 10 + matches.size() * 160 + 512);
    char locus[160];
    std::snprintf(locus, sizeof locus, "LOCUS       %-16s %11lld bp    DNA     %-8s UNK %s\n", name.c_str(),
                  length, target.circular ? "circular" : "linear", target.date.c_str());
    out += locus;
    out += "DEFINITION  " + (target.definition.empty() ? name : noBlanks(target.definition)) + ".\n";
    out += "ACCESSION   " + name + "\n";
    out += "FEATURES             Location/Qualifiers\n";
    // An empty sequence still gets the range 1..1.
    out += "     source          1.." + std::to_string(std::max<long long>(length, 1)) + "\n";
    appendQualifier(out, "mol_type", "genomic DNA");
    for (const auto& m : matches) {
        long long first = m.targetStartMatch;
        long long last = first + static_cast<long long>(m.sequence.size()) - 1;
        // The match start is used directly as a 1-based location. With length 100, start 98 and a
        // 5-base primer, last is 102. A circular target gives join(98..100,1..2); a linear one is
        // cut to 98..100.
        if (target.circular && first > length) first -= length, last -= length;
        first = std::max(first, 1LL);
        std::string location;
        if (target.circular && last > length) {
            location = "join(" + std::to_string(first) + ".." + std::to_string(length) + ",1.." +
                       std::to_string(last - length) + ")";
        } else {
            last = std::min(last, length);
            // A site lying wholly past the end of a linear target is dropped.
            if (last < first) continue;
            location = std::to_string(first) + ".." + std::to_string(last);
        }
        if (m.direction == "B") location = "complement(" + location + ")";
        out += "     primer_bind     ";
        appendLocation(out, location);
        appendQualifier(out, "label", m.PrimerID);
        appendQualifier(out, "note",
                        "primer " + m.sequence + ", match score " + std::to_string(m.matchScore.ANS));
    }
    out += "ORIGIN\n";
    char number[24];
    // Each line is a 9-wide position, then up to 60 bases with a space before every tenth. A
    // length of 125 gives lines numbered 1, 61 and 121.
    for (long long i = 0; i < length; i += 60) {
        std::snprintf(number, sizeof number, "%9lld", i + 1);
        out += number;
        for (long long j = i; j < std::min(length, i + 60); ++j) {
            if ((j - i) % 10 == 0) out += ' ';
            out += target.sequence[static_cast<std::size_t>(j)];
        }
        out += '\n';
    }
    out += "//\n";
    return out;
}

} // namespace kelvora
