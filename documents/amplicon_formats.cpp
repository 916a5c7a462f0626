/*
 * Writes the PCR products found on a record as BED, BED12, GFF3, FASTA or primer BED text. For
 * each record a caller calls beginRecord with the record and its primer matches, passes products
 * in blocks to amplicons, then calls endRecord. In BED, BED12 and GFF3, endRecord writes the
 * matches no product used as primer sites, and flush empties what is still buffered. Output
 * collects in text_ and goes to the stream whole once it passes about one mebibyte. One-based
 * match positions become 0-based half-open spans, and a product that runs past the end of a
 * circular record is split in two or, in GFF3, keeps an end beyond the length.
 */
#include "documents/amplicon_formats.h"

#include <algorithm>
#include <charconv>

namespace kelvora {

namespace {

constexpr std::size_t kHeldText = std::size_t{1} << 20;
constexpr std::size_t kFastaLine = 60;

struct Interval {
    long long start = 0, end = 0; // 0-based, half-open
    bool empty() const { return end <= start; }
};

void appendNumber(std::string& out, long long value) {
    // 24 characters hold any long long in decimal with its sign (at most 20), so to_chars has room
    // for every value.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// A name in a tab-separated column: blanks and control characters become '_'.
void appendName(std::string& out, std::string_view name) {
    // Bytes above 0x7F pass through unchanged because the test is on the unsigned value, so UTF-8
    // names survive.
    for (const char c : name)
        out += static_cast<unsigned char>(c) <= ' ' || c == 0x7F ? '_' : c;
}

// Example: forward "F1" and reverse "R 2" give "F1+R_2".
std::string pairName(std::string_view forward, std::string_view reverse) {
    std::string name;
    appendName(name, forward);
    name += '+';
    appendName(name, reverse);
    return name;
}

// GFF3 column 1: characters outside [a-zA-Z0-9.:^*$@!+_?-|] as %XX.
void appendSeqId(std::string& out, std::string_view id) {
    static const char* hex = "0123456789ABCDEF";
    for (const char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view(".:^*$@!+_?-|").find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            // The unsigned byte value becomes two upper-case hex digits, so a space gives %20 and
            // '#' gives %23.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
}

// GFF3 column 9 values: ; = & , % and control characters as %XX.
void appendGff3Escaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A tab is a control character here, so it becomes %09 and cannot split a column.
        if (c < 0x20 || c == 0x7F || ch == ';' || ch == '=' || ch == '&' || ch == ',' || ch == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
}

int clampScore(long long value) {
    // This is the BED score range. Callers multiply by 10 first, so a score of 150 gives 1000 and
    // -3 gives 0.
    return static_cast<int>(std::clamp<long long>(value, 0, 1000));
}

} // namespace

std::optional<AmpliconFormat> AmpliconFormatFromName(std::string_view name) {
    // The lookup goes through AmpliconFormatName, so both functions use one set of names. The
    // match is exact and case-sensitive, and an unknown name gives nullopt.
    for (const auto f : {AmpliconFormat::Bed, AmpliconFormat::Bed12, AmpliconFormat::Gff3,
                         AmpliconFormat::Fasta, AmpliconFormat::PrimerBed})
        if (AmpliconFormatName(f) == name) return f;
    return std::nullopt;
}

std::string_view AmpliconFormatName(AmpliconFormat format) {
    switch (format) {
    case AmpliconFormat::Bed:
        return "bed";
    case AmpliconFormat::Bed12:
        return "bed12";
    case AmpliconFormat::Gff3:
        return "gff3";
    case AmpliconFormat::Fasta:
        return "fasta";
    case AmpliconFormat::PrimerBed:
        return "primer-bed";
    }
    return "";
}

std::string RecordChrom(std::string_view recordName) {
    // The chrom is the first word after leading blanks: "  chr1 Homo sapiens" gives "chr1", and an
    // all-blank name gives an empty string.
    const std::size_t first = recordName.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    recordName.remove_prefix(first);
    return std::string(recordName.substr(0, recordName.find_first_of(" \t\r\n")));
}

// Returns maximal runs of ASCII lowercase letters as ascending 0-based half-open pairs. For
// example, "ACgtNnA" gives (2,4) and (5,6).
std::vector<std::pair<long long, long long>> LowerCaseRuns(std::string_view text) {
    std::vector<std::pair<long long, long long>> runs;
    const long long n = static_cast<long long>(text.size());
    for (long long i = 0; i < n;) {
        if (text[static_cast<std::size_t>(i)] >= 'a' && text[static_cast<std::size_t>(i)] <= 'z') {
            long long j = i + 1;
            while (j < n && text[static_cast<std::size_t>(j)] >= 'a' &&
                   text[static_cast<std::size_t>(j)] <= 'z')
                ++j;
            runs.emplace_back(i, j);
            i = j;
        } else {
            ++i;
        }
    }
    return runs;
}

std::string Gff3EscapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendGff3Escaped(out, text);
    return out;
}

AmpliconWriter::AmpliconWriter(AmpliconFormat format, std::ostream& out) : format_(format), out_(out) {
    // The slack above the spill limit lets the line that crosses the limit be appended without a
    // reallocation in most cases.
    text_.reserve(kHeldText + 4096);
}

AmpliconWriter::~AmpliconWriter() = default;

void AmpliconWriter::spill(std::size_t above) {
    // The whole buffer is written only once it holds at least above bytes, so spill(0) always
    // writes it.
    if (text_.size() < above) return;
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
}

void AmpliconWriter::flush() {
    spill(0);
    out_.flush();
}

void AmpliconWriter::beginRecord(const AmpliconRecord& record,
                                 std::span<const PrimerMatchQueueElement> matches) {
    record_ = record;
    // matches_ is a span over the caller's array, so that array must outlive every call up to
    // endRecord.
    matches_ = matches;
    if (format_ == AmpliconFormat::Gff3) {
        // The version line goes before the first record only. Each record with a non-empty
        // sequence gets its own sequence-region line, and a circular record also gets a region
        // feature marked Is_circular.
        if (!started_) text_ += "##gff-version 3\n";
        const long long length = static_cast<long long>(record.sequence.size());
        if (length > 0) {
            text_ += "##sequence-region ";
            appendSeqId(text_, record.chrom);
            text_ += " 1 ";
            appendNumber(text_, length);
            text_ += '\n';
            if (record.circular) {
                appendSeqId(text_, record.chrom);
                text_ += "\tKelvora\tregion\t1\t";
                appendNumber(text_, length);
                text_ += "\t.\t+\t.\tIs_circular=true\n";
            }
        }
    }
    // There is one flag per match, set when a product uses it, so endRecord writes only the
    // matches left unused.
    primed_.assign(matches.size(), false);
    started_ = true;
}

void AmpliconWriter::amplicons(std::span<const Amplicon> block) {
    for (const auto& a : block) {
        amplicon(a);
        // The check runs after each product, so the buffer passes the limit by at most one
        // product's text.
        spill(kHeldText);
    }
}

void AmpliconWriter::bedLine(long long start, long long end, std::string_view name, int score, char strand) {
    appendName(text_, record_.chrom);
    text_ += '\t';
    appendNumber(text_, start);
    text_ += '\t';
    appendNumber(text_, end);
    text_ += '\t';
    text_ += name;
    text_ += '\t';
    appendNumber(text_, score);
    text_ += '\t';
    text_ += strand;
}

void AmpliconWriter::amplicon(const Amplicon& a) {
    ++ampliconNumber_;
    // PrimerF and PrimerB index the matches given to beginRecord.
    const auto& forward = matches_[static_cast<std::size_t>(a.PrimerF)];
    const auto& reverse = matches_[static_cast<std::size_t>(a.PrimerB)];
    const long long length = static_cast<long long>(record_.sequence.size());
    // MatchStart is 1-based. Example: MatchStart 991 and size 20 on a circular record 1000 long
    // give start 990 and raw end 1010, which wraps. On a linear record the end would be cut to
    // 1000.
    const long long start = std::max<long long>(0, a.MatchStart - 1);
    const long long rawEnd = static_cast<long long>(a.MatchStart) - 1 + a.size();
    const bool wraps = record_.circular && rawEnd > length;
    const long long end = wraps ? rawEnd : std::min(rawEnd, length);
    // An amplicon with no score counts as 0.
    const int score = a.AmpliconScore.value_or(0);
    const std::string name = pairName(forward.PrimerID, reverse.PrimerID);

    switch (format_) {
    case AmpliconFormat::Bed:
        primed_[static_cast<std::size_t>(a.PrimerF)] = primed_[static_cast<std::size_t>(a.PrimerB)] = true;
        if (!wraps) {
            bedLine(start, end, name, clampScore(score * 10LL), '+');
            text_ += '\n';
        } else {
            // A wrapping product becomes two lines, from the start to the record's end and then
            // from 0 to the overhang. The example above gives 990-1000 and 0-10.
            bedLine(start, length, name, clampScore(score * 10LL), '+');
            text_ += '\n';
            bedLine(0, end - length, name, clampScore(score * 10LL), '+');
            text_ += '\n';
        }
        break;
    case AmpliconFormat::Bed12:
        primed_[static_cast<std::size_t>(a.PrimerF)] = primed_[static_cast<std::size_t>(a.PrimerB)] = true;
        bed12Amplicon(a, name, clampScore(score * 10LL));
        break;
    case AmpliconFormat::Gff3: {
        primed_[static_cast<std::size_t>(a.PrimerF)] = primed_[static_cast<std::size_t>(a.PrimerB)] = true;
        appendSeqId(text_, record_.chrom);
        text_ += "\tKelvora\tPCR_product\t";
        // GFF3 columns are 1-based and inclusive, so start+1 with the half-open end covers the
        // same letters. A wrapping product keeps its end past the length.
        appendNumber(text_, start + 1);
        text_ += '\t';
        appendNumber(text_, end);
        text_ += '\t';
        appendNumber(text_, score);
        text_ += "\t+\t.\tID=amplicon_";
        appendNumber(text_, static_cast<long long>(ampliconNumber_));
        text_ += ";Name=";
        appendGff3Escaped(text_, forward.PrimerID);
        text_ += '+';
        appendGff3Escaped(text_, reverse.PrimerID);
        text_ += ";forward_primer=";
        appendGff3Escaped(text_, forward.PrimerID);
        text_ += ";reverse_primer=";
        appendGff3Escaped(text_, reverse.PrimerID);
        text_ += ";size=";
        appendNumber(text_, a.size());
        text_ += '\n';
        // Both binding sites are written as children of this product, with IDs amplicon_N.forward
        // and amplicon_N.reverse.
        gffSite(forward, "amplicon_", ampliconNumber_, ".forward");
        gffSite(reverse, "amplicon_", ampliconNumber_, ".reverse");
        break;
    }
    case AmpliconFormat::Fasta: {
        text_ += '>';
        text_ += name;
        text_ += ' ';
        appendName(text_, record_.chrom);
        text_ += ':';
        appendNumber(text_, start + 1);
        text_ += '-';
        // The header range is 1-based, and a wrapping product shows the overhang as its end, for
        // example 991-10.
        appendNumber(text_, wraps ? end - length : end);
        text_ += " size=";
        appendNumber(text_, a.size());
        text_ += '\n';
        // The product's letters, the file's case restored, 60 a line.
        const auto lower = record_.lowerCase;
        std::size_t column = 0;
        auto piece = [&](long long from, long long to) {
            // upper_bound finds the first lowercase run ending after from; earlier runs cannot
            // reach the piece. This relies on sorted, non-overlapping runs, which LowerCaseRuns
            // produces.
            auto run = std::upper_bound(
                lower.begin(), lower.end(), from,
                [](long long v, const std::pair<long long, long long>& r) { return v < r.second; });
            for (long long i = from; i < to;) {
                // Each chunk stops at the piece's end or where the current 60-letter line fills.
                // column carries across both pieces of a wrapping product, so the lines stay 60
                // long across the join.
                const long long stop = std::min(to, i + static_cast<long long>(kFastaLine - column));
                const std::size_t at = text_.size();
                text_.append(
                    record_.sequence.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(stop - i)));
                // Runs overlapping the chunk are lowercased within it. A run reaching past the
                // chunk stops the loop without advancing, so it applies again to the next chunk.
                for (; run != lower.end() && run->first < stop; ++run) {
                    const long long a = std::max(run->first, i), b = std::min(run->second, stop);
                    for (long long k = a; k < b; ++k) {
                        char& c = text_[at + static_cast<std::size_t>(k - i)];
                        // Only ASCII capitals change; adding 32 gives the lowercase letter.
                        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
                    }
                    if (run->second > stop) break;
                }
                column += static_cast<std::size_t>(stop - i);
                i = stop;
                if (column == kFastaLine) {
                    text_ += '\n';
                    column = 0;
                }
            }
        };
        if (!wraps) {
            piece(start, end);
        } else {
            piece(start, length);
            piece(0, end - length);
        }
        // This ends a final partial line. A product whose length is a multiple of 60 already ended
        // with a newline in the loop.
        if (column != 0) text_ += '\n';
        break;
    }
    case AmpliconFormat::PrimerBed: {
        auto site = [&](const PrimerMatchQueueElement& m, const char* suffix, char strand) {
            // Each product gives two lines, _LEFT on + and _RIGHT on -, each with score 1 and the
            // site's sequence as a seventh column. A site starting past the end of a circular
            // record is moved back by the length, and on a linear record its end is cut at the
            // length.
            long long s = static_cast<long long>(m.targetStartMatch) - 1;
            long long e = s + static_cast<long long>(m.sequence.size());
            if (record_.circular && s >= length) s -= length, e -= length;
            s = std::max<long long>(0, s);
            if (!record_.circular) e = std::min(e, length);
            appendName(text_, record_.chrom);
            text_ += '\t';
            appendNumber(text_, s);
            text_ += '\t';
            appendNumber(text_, e);
            text_ += '\t';
            text_ += name;
            text_ += suffix;
            text_ += "\t1\t";
            text_ += strand;
            text_ += '\t';
            appendName(text_, m.sequence);
            text_ += '\n';
        };
        site(forward, "_LEFT", '+');
        site(reverse, "_RIGHT", '-');
        break;
    }
    }
}

// BED12: thick = the insert between the primers, one block per primer site
// (one block over the whole product when the sites overlap). A product past
// the end of a circular record: two lines, one block each.
void AmpliconWriter::bed12Amplicon(const Amplicon& a, std::string_view name, int score) {
    const auto& forward = matches_[static_cast<std::size_t>(a.PrimerF)];
    const auto& reverse = matches_[static_cast<std::size_t>(a.PrimerB)];
    const long long length = static_cast<long long>(record_.sequence.size());
    // Example: MatchStart 101 and size 200 with a 20-letter forward primer and a reverse site at
    // 1-based 281 give a product of 100-300 and an insert of 120-280.
    const long long rawStart = static_cast<long long>(a.MatchStart) - 1;
    const long long rawEnd = rawStart + a.size();
    const Interval insert{rawStart + static_cast<long long>(forward.sequence.size()),
                          static_cast<long long>(reverse.targetStartMatch) - 1};
    auto line = [&](Interval span, bool twoBlocks, long long shift) {
        bedLine(span.start, span.end, name, score, '+');
        // shift moves the insert into the second line's coordinates. A thick part that falls
        // outside the line is written as zero-width at the line's start.
        Interval thick{std::max(insert.start - shift, span.start), std::min(insert.end - shift, span.end)};
        if (thick.empty()) thick = {span.start, span.start};
        text_ += '\t';
        appendNumber(text_, thick.start);
        text_ += '\t';
        appendNumber(text_, thick.end);
        // Next come itemRgb 0, the block count, the block sizes, and the block starts relative to
        // the line's start. The example gives blocks 20,20 at 0,180.
        text_ += "\t0\t";
        if (twoBlocks) {
            const Interval f{span.start,
                             std::min(span.end, rawStart + static_cast<long long>(forward.sequence.size()))};
            const Interval r{std::max(span.start, static_cast<long long>(reverse.targetStartMatch) - 1),
                             span.end};
            // There are two blocks only when both sites fall inside the span and do not overlap;
            // otherwise one block covers the whole line.
            if (!f.empty() && !r.empty() && f.end <= r.start) {
                text_ += "2\t";
                appendNumber(text_, f.end - f.start);
                text_ += ',';
                appendNumber(text_, r.end - r.start);
                text_ += "\t0,";
                appendNumber(text_, r.start - span.start);
                text_ += '\n';
                return;
            }
        }
        text_ += "1\t";
        appendNumber(text_, span.end - span.start);
        text_ += "\t0\n";
    };
    // A wrapped product is cut at the record's end and gets one block per line, with the second
    // line shifted back by the length.
    if (record_.circular && rawEnd > length) {
        line({std::max<long long>(0, rawStart), length}, false, 0);
        line({0, rawEnd - length}, false, length);
    } else {
        line({std::max<long long>(0, rawStart), std::min(rawEnd, length)}, true, 0);
    }
}

// A primer_binding_site: the site cut at the record's ends (on a circular
// record it may pass the end, as its product does). Its ID is kind + number
// + part; a part names the child of product number.
void AmpliconWriter::gffSite(const PrimerMatchQueueElement& m, std::string_view kind, std::uint64_t number,
                             std::string_view part) {
    // Only a product's child may run past the end of a circular record. A standalone match
    // starting past the end is moved back by the length.
    const bool child = !part.empty();
    const long long length = static_cast<long long>(record_.sequence.size());
    long long s = static_cast<long long>(m.targetStartMatch) - 1;
    long long e = s + static_cast<long long>(m.sequence.size());
    if (record_.circular && !child && s >= length) s -= length, e -= length;
    s = std::max<long long>(0, s);
    if (!record_.circular) e = std::min(e, length);
    // A site cut to nothing, such as one wholly past a linear record's end, writes no line.
    if (e <= s) return;
    appendSeqId(text_, record_.chrom);
    text_ += "\tKelvora\tprimer_binding_site\t";
    appendNumber(text_, s + 1);
    text_ += '\t';
    appendNumber(text_, e);
    text_ += '\t';
    appendNumber(text_, m.matchScore.ANS);
    // The score column is the match's ANS, and direction "B" gives the minus strand.
    text_ += m.direction == "B" ? "\t-\t.\tID=" : "\t+\t.\tID=";
    text_ += kind;
    appendNumber(text_, static_cast<long long>(number));
    text_ += part;
    text_ += ";Name=";
    appendGff3Escaped(text_, m.PrimerID);
    if (child) {
        text_ += ";Parent=";
        text_ += kind;
        appendNumber(text_, static_cast<long long>(number));
    }
    text_ += '\n';
}

void AmpliconWriter::endRecord() {
    const long long length = static_cast<long long>(record_.sequence.size());
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        const auto& m = matches_[i];
        long long s = static_cast<long long>(m.targetStartMatch) - 1;
        long long e = s + static_cast<long long>(m.sequence.size());
        if (record_.circular && s >= length) s -= length, e -= length;
        s = std::max<long long>(0, s);
        // BED and BED12 cut each site at the record's end. For GFF3 on a circular record, this
        // only screens out empty sites, since gffSite computes the span again.
        if (!record_.circular || format_ != AmpliconFormat::Gff3) e = std::min(e, length);
        if (e <= s) continue;
        const char strand = m.direction == "B" ? '-' : '+';
        if (format_ == AmpliconFormat::Gff3) {
            // Unused matches become standalone primer_binding_site features numbered by
            // matchNumber_, which beginRecord does not reset, giving IDs match_1, match_2 and so
            // on.
            if (!primed_[i]) gffSite(m, "match_", ++matchNumber_, "");
        } else if ((format_ == AmpliconFormat::Bed || format_ == AmpliconFormat::Bed12) && !primed_[i]) {
            std::string name;
            appendName(name, m.PrimerID);
            bedLine(s, e, name, clampScore(m.matchScore.ANS * 10LL), strand);
            // For BED12 the site gets thick ends equal to the site and one block of its full
            // length.
            if (format_ == AmpliconFormat::Bed12) {
                text_ += '\t';
                appendNumber(text_, s);
                text_ += '\t';
                appendNumber(text_, e);
                text_ += "\t0\t1\t";
                appendNumber(text_, e - s);
                text_ += "\t0";
            }
            text_ += '\n';
        }
        spill(kHeldText);
    }
    // beginRecord sizes the flags again for the next record.
    primed_.clear();
    spill(kHeldText);
}

} // namespace kelvora
