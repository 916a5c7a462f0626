#include "tools/cli/commands.h"
#include "tools/cli/json_number.h"
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/quality.h"
#include "core/run_control.h"
#include "documents/target_file.h"
#include "documents/target_records.h"
#include "matching/target.h"
#include "matching/virtual_pcr.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <thread>

namespace kelvora::cli {

namespace {

// JSON texts of single values appended to out, formatted as a dump of the
// whole object would format them. Plain ASCII is escaped here; other texts go
// through the JSON library, which also checks their UTF-8.
void appendJsonText(std::string& out, const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) {
            out += nlohmann::json(s).dump();
            return;
        }
    out += '"';
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}
// Written as the JSON library's dump writes a number (null when not finite),
// without building a JSON value per number.
void appendJsonNumber(std::string& out, float f) {
    AppendJsonDouble(out, static_cast<double>(f));
}
void appendJsonNumber(std::string& out, int i) {
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, i);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::string globalNoteOf(const std::string& report) {
    const std::string open = "<GlobalNote>", close = "</GlobalNote>";
    const auto a = report.find(open);
    if (a == std::string::npos) return "";
    const auto b = report.find(close, a + open.size());
    return report.substr(a + open.size(), b == std::string::npos ? std::string::npos : b - a - open.size());
}

// Runs the search on a worker thread and draws a progress bar on stderr
// while it goes on.
PcrRunResult runWithProgressBar(std::string_view upper, const std::vector<CheckedPrimer>& rows,
                                const Common& common, const PcrOptions& options) {
    return RunWithProgressBar("Locating primer matches on target...", [&](RunControl& control) {
        return RunPCR_Thread(upper, rows, common.preset, common.quality, control, options);
    });
}

// Most amplicons paired on one target: past this the pairing stops with a
// warning (every forward match may pair with every backward match downstream).
constexpr std::size_t kMaxAmplicons = 1000000;
// Amplicon values are computed and written this many at a time.
constexpr std::size_t kAmpliconBlock = std::size_t{1} << 16;

std::string amplifiedWarning() {
    return "Too many amplicons: pairing stopped at " + std::to_string(kMaxAmplicons) +
           " amplicons (narrow it with --limit or --max-matches).";
}

// Writes the answer of one or more targets as it is found.
class PcrWriter {
  public:
    PcrWriter(std::ostream& out, const Common& common, bool allRecords)
        : out_(out), common_(common), all_(allRecords) {
        if (common_.json) {
            out_ << "{\"matches\":[";
            if (all_) {
                spill_ = std::tmpfile(); // the amplicons follow all the matches
                if (!spill_) throw FileError("Cannot create a temporary file for the amplicons.");
            }
        }
    }
    ~PcrWriter() {
        if (spill_) std::fclose(spill_);
    }

    // record: the record's name up to its first blank (all records), else empty.
    // sequence is upper-cased in place: the searches read the upper-cased
    // target, and the product values (Tm, GC) do not depend on letter case,
    // so one copy of the target is enough.
    // circular: products may run across the origin (see FoldCircularRun).
    void target(const std::string& record, int number, std::string& sequence,
                const std::vector<CheckedPrimer>& rows, int limitOption, int maxMatches,
                bool circular = false) {
        for (char& c : sequence)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        const int n = static_cast<int>(sequence.size());
        const int limit = limitOption < 1 ? n : limitOption;
        // A circular target is searched with its first bases once more behind its end.
        std::string circularText;
        if (circular) {
            std::size_t longest = 0;
            for (const auto& r : rows)
                longest = std::max(longest, r.SEQ.size());
            circularText = CircularSearchText(sequence, limitOption < 1 ? 0 : limitOption, longest);
        }
        const std::string& upper = circular ? circularText : sequence;
        PcrOptions options;
        options.maxMatches = maxMatches;
        options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
        RunControl control;
        PcrRunResult run = common_.progressOnTerminal ? runWithProgressBar(upper, rows, common_, options)
                                                      : RunPCR_Thread(upper, rows, common_.preset,
                                                                      common_.quality, control, options);
        bool stopped = false;
        const GcCounter gc(upper);
        std::vector<Amplicon> amplicons =
            CreateAmplicons(MatchesOf(run.queue), limit, upper, kMaxAmplicons, &stopped, &gc);
        if (circular) FoldCircularRun(run, amplicons, n);
        const auto matches = MatchesOf(run.queue);
        std::string warning = run.warning;
        if (stopped) warning += (warning.empty() ? "" : "\n") + amplifiedWarning();
        if (!warning.empty()) {
            if (!warnings_.empty()) warnings_ += '\n';
            warnings_ += all_ ? record + ": " + warning : warning;
        }

        if (!common_.json) {
            if (all_) out_ << (number > 1 ? "\n" : "") << "Record " << number << ": " << record << '\n';
            out_ << matches.size() << (matches.size() == 1 ? " match" : " matches") << "\n\n";
            for (const auto& m : matches)
                out_ << m.PrimerGeneralInfo;
        } else {
            writeJsonMatches(record, matches);
        }
        // What only the output needed is let go before the amplicon values.
        for (auto& e : run.queue) {
            std::string().swap(e.PrimerGeneralInfo);
            std::string().swap(e.targetSequence);
            std::string().swap(e.matchScore.identitySequence);
        }
        if (!common_.json) {
            out_ << amplicons.size() << (amplicons.size() == 1 ? " amplicon" : " amplicons") << "\n";
            if (!amplicons.empty()) out_ << "forward\treverse\tstart\tend\tsize\tGC%\tTa\tscore\n";
        }
        const ScoringTables tables = PresetScoringTables(run.preset);
        for (std::size_t from = 0; from < amplicons.size(); from += kAmpliconBlock) {
            std::vector<Amplicon> block(
                std::make_move_iterator(amplicons.begin() + static_cast<std::ptrdiff_t>(from)),
                std::make_move_iterator(amplicons.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                amplicons.size(), from + kAmpliconBlock))));
            ComputeAmpliconValues(block, matches, upper, upper, tables, common_.quality, options.threads,
                                  &gc);
            if (common_.json)
                writeJsonAmplicons(record, matches, block);
            else
                for (const auto& a : block)
                    out_ << matches[static_cast<std::size_t>(a.PrimerF)].PrimerID << '\t'
                         << matches[static_cast<std::size_t>(a.PrimerB)].PrimerID << '\t' << a.MatchStart
                         << '\t' << a.MatchEnd << '\t' << a.caption() << '\t' << static_cast<int>(a.GCpercent)
                         << '\t' << a.TA << '\t' << a.AmpliconScore.value_or(0) << '\n';
        }
        if (!common_.json && !warning.empty()) out_ << warning << '\n';
        if (common_.json && !all_) {
            // One target: its amplicons follow its matches at once.
            text_ += "],\"warning\":";
            appendJsonText(text_, warnings_);
            text_ += "}\n";
            flush(out_, 0);
            finished_ = true;
        }
    }

    void finish() {
        if (!common_.json || finished_) return;
        if (!all_) { // no target was run
            text_ += "],\"amplicons\":[],\"warning\":\"\"}\n";
            flush(out_, 0);
            return;
        }
        text_ += "],\"amplicons\":[";
        flush(out_, 0);
        std::fflush(spill_);
        std::rewind(spill_);
        std::vector<char> buffer(std::size_t{1} << 20);
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), spill_)) > 0;)
            out_.write(buffer.data(), static_cast<std::streamsize>(got));
        if (std::ferror(spill_)) throw FileError("Cannot read back the temporary file of the amplicons.");
        text_ += "],\"warning\":";
        appendJsonText(text_, warnings_);
        text_ += "}\n";
        flush(out_, 0);
    }

  private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    void flush(std::ostream& os, std::size_t above) {
        if (text_.size() < above) return;
        os.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    void flushSpill(std::size_t above) {
        if (spillText_.size() < above) return;
        if (std::fwrite(spillText_.data(), 1, spillText_.size(), spill_) != spillText_.size())
            throw FileError("Cannot write the temporary file of the amplicons.");
        spillText_.clear();
    }

    // Written element by element through a small buffer, keys in the
    // documented order: large runs need no document in memory.
    void writeJsonMatches(const std::string& record, std::span<const PrimerMatchQueueElement> matches) {
        for (const auto& m : matches) {
            text_ += matchesWritten_++ ? ",{" : "{";
            if (all_) {
                text_ += "\"record\":";
                appendJsonText(text_, record);
                text_ += ',';
            }
            text_ += "\"id\":";
            appendJsonText(text_, m.PrimerID);
            text_ += ",\"direction\":";
            appendJsonText(text_, m.direction);
            text_ += ",\"start\":";
            appendJsonNumber(text_, m.targetStartMatch);
            text_ += ",\"window\":";
            appendJsonText(text_, m.targetSequence);
            text_ += ",\"ans\":";
            appendJsonNumber(text_, m.matchScore.ANS);
            text_ += ",\"identity\":";
            appendJsonText(text_, m.matchScore.identitySequence);
            text_ += ",\"description\":";
            appendJsonText(text_, m.PrimerGeneralInfo);
            text_ += '}';
            flush(out_, kChunk);
        }
        if (!all_) {
            text_ += "],\"amplicons\":[";
            flush(out_, kChunk);
        }
    }

    void writeJsonAmplicons(const std::string& record, std::span<const PrimerMatchQueueElement> matches,
                            const std::vector<Amplicon>& amplicons) {
        std::string& text = all_ ? spillText_ : text_;
        for (const auto& a : amplicons) {
            text += ampliconsWritten_++ ? ",{" : "{";
            if (all_) {
                text += "\"record\":";
                appendJsonText(text, record);
                text += ',';
            }
            text += "\"forward\":";
            appendJsonText(text, matches[static_cast<std::size_t>(a.PrimerF)].PrimerID);
            text += ",\"reverse\":";
            appendJsonText(text, matches[static_cast<std::size_t>(a.PrimerB)].PrimerID);
            text += ",\"start\":";
            appendJsonNumber(text, a.MatchStart);
            text += ",\"end\":";
            appendJsonNumber(text, a.MatchEnd);
            text += ",\"size\":";
            appendJsonNumber(text, a.size());
            text += ",\"gc\":";
            appendJsonNumber(text, a.GCpercent);
            text += ",\"ta\":";
            appendJsonNumber(text, a.TA);
            text += ",\"score\":";
            appendJsonNumber(text, a.AmpliconScore.value_or(0));
            text += '}';
            if (all_)
                flushSpill(kChunk);
            else
                flush(out_, kChunk);
        }
        if (all_) flushSpill(0);
    }

    std::ostream& out_;
    const Common& common_;
    bool all_;
    std::FILE* spill_ = nullptr;
    std::string text_, spillText_;
    std::string warnings_;
    std::size_t matchesWritten_ = 0, ampliconsWritten_ = 0;
    bool finished_ = false;
};

// The checked-primer rows: a primer list's rows with their cells as the
// list holds them, other files' primers with their quality computed.
std::vector<CheckedPrimer> primerRows(const std::vector<PrimerInput>& primers, const Common& common) {
    std::vector<CheckedPrimer> rows;
    rows.reserve(primers.size());
    for (const auto& p : primers) {
        requirePrimer(p.sequence, "primer " + p.id);
        CheckedPrimer row;
        row.SEQ = p.sequence;
        row.ID = p.id;
        if (p.listCells) {
            row.Q = (*p.listCells)[0];
            row.TM = (*p.listCells)[1];
            row.UID = (*p.listCells)[2];
            row.Cat = (*p.listCells)[3];
        } else {
            const std::string report = NewPrimerQuality(p.sequence, row.TM, common.quality);
            row.Q = globalNoteOf(report);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string firstWord(const std::string& name) {
    return name.substr(0, name.find_first_of(" \t"));
}

} // namespace

void addPcrCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string target, primers, record, region;
        int limit = 0;
        int maxMatches = MatchMaxNumber;
        bool allRecords = false;
        bool circular = false;
    };
    auto args = std::make_shared<Args>();
    auto* sub =
        app.add_subcommand("pcr", "Virtual PCR: primer matches on a target and the amplicons they form");
    sub->add_option("--target", args->target, "Target sequence file")->required();
    sub->add_option("--primers", args->primers,
                    "Primers: a primer list (.kpl), tab-separated (ID, sequence) or FASTA")
        ->required();
    sub->add_option("--limit", args->limit,
                    "Largest distance between paired match starts (below 1: no limit). "
                    "Past 1000000 amplicons on one target the pairing stops with a warning");
    sub->add_option("--max-matches", args->maxMatches, "Cap on queued matches (0: no cap)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    addRecordOption(sub, args->record);
    sub->add_flag("--all-records", args->allRecords,
                  "Run on every record of the target file, each a target of its own; matches and amplicons "
                  "name their record")
        ->excludes("--record");
    addRegionOption(sub, args->region);
    sub->get_option("--all-records")->excludes("--region");
    sub->add_flag("--circular", args->circular,
                  "The target is circular (a plasmid): products may run across its origin, and an "
                  "amplicon's end may then pass the target's length. GenBank and EMBL records marked "
                  "circular are read so without it");
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        // Everything that can refuse the input is checked before the answer starts.
        std::vector<TargetRecordInfo> records;
        TargetFile single;
        if (args->allRecords) {
            records = ListTargetRecords(args->target);
            std::uint64_t total = 0;
            for (const auto& r : records) {
                if (r.length > kMaxTargetRecordLength)
                    throw InputError("The record \"" + r.name + "\" of \"" + args->target +
                                     "\" is longer than " + std::to_string(kMaxTargetRecordLength) +
                                     " bases, the longest target Kelvora searches.");
                total += r.length;
            }
            if (total == 0) throw InputError("The target file \"" + args->target + "\" holds no sequence.");
        } else {
            single = loadTargetChoice(args->target, args->record, args->region);
            if (single.sequence.empty())
                throw InputError("The target file \"" + args->target + "\" holds no sequence.");
        }
        const auto primers = readPrimerFile(args->primers, common.quality);
        if (primers.empty()) throw InputError("The primer file \"" + args->primers + "\" holds no primer.");
        const std::vector<CheckedPrimer> rows = primerRows(primers, common);

        PcrWriter writer(out, common, args->allRecords);
        if (!args->allRecords) {
            writer.target("", 1, single.sequence, rows, args->limit, args->maxMatches,
                          args->circular || single.circular);
        } else {
            // One reader for every record, in order: a compressed file is read
            // through once more, not once for each record.
            TargetRecordReader reader(args->target);
            TargetRecordInfo info;
            TargetFile t;
            for (const auto& r : records) {
                if (!reader.next(info, &t))
                    throw FileError("The file \"" + args->target + "\" changed while it was read.");
                writer.target(firstWord(r.name), r.number, t.sequence, rows, args->limit, args->maxMatches,
                              args->circular || t.circular);
            }
        }
        writer.finish();
    });
}

} // namespace kelvora::cli
