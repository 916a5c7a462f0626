/*
 * Runs virtual PCR from the command line and joins sharded runs back into one answer. pcr turns
 * the primers into checked rows, takes its targets from one file, every record of a file, or a
 * genome index, then for each target searches for matches, pairs them into amplicons and streams
 * the answer through PcrWriter. merge rebuilds the whole primer file's match queues from the JSON
 * answers of shards, in primer-row order, and feeds them to the same writer through beginTarget
 * and write, so both commands share one answer format. A writer is given each target in turn and
 * must end with finish, which closes the JSON object.
 */
#include "tools/cli/commands.h"
#include "tools/cli/json_number.h"
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/run_control.h"
#include "documents/amplicon_formats.h"
#include "documents/genbank_export.h"
#include "documents/genome_index.h"
#include "documents/genome_pcr.h"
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
#include <optional>
#include <thread>

namespace kelvora::cli {

namespace {

// JSON texts of single values appended to out, formatted as a dump of the
// whole object would format them. Plain ASCII is escaped here; other texts go
// through the JSON library, which also checks their UTF-8.
void appendJsonText(std::string& out, const std::string& s) {
    // Any byte of 0x80 or above sends the whole text to the JSON library, which also checks its
    // UTF-8. The escaping below therefore only ever sees ASCII.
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
    // Widened to double so that floats and doubles share one number format, AppendJsonDouble's,
    // which writes null for a value that is not finite.
    AppendJsonDouble(out, static_cast<double>(f));
}
void appendJsonNumber(std::string& out, int i) {
    // Sixteen characters are room for any 32-bit int; the longest text, -2147483648, has eleven.
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, i);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Returns the text between <GlobalNote> and </GlobalNote> in a quality report, e.g.
// "x<GlobalNote>ok</GlobalNote>" gives "ok". It returns empty text when the opening tag is absent,
// and runs to the end of the report when the closing tag is absent.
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
    // RunWithProgressBar supplies the RunControl the search reads. The lambda captures upper, rows
    // and options by reference, which holds because the call hands back the finished PcrRunResult.
    return RunWithProgressBar("Locating primer matches on target...", [&](RunControl& control) {
        return RunPCR_Thread(upper, rows, common.preset, common.quality, control, options);
    });
}

// Most amplicons paired on one target: past this the pairing stops with a
// warning (the desktop program's genome runs stop at the same bound).
constexpr std::size_t kMaxAmplicons = kMaxAmpliconsPerTarget;
// Amplicon values are computed and written this many at a time.
constexpr std::size_t kAmpliconBlock = std::size_t{1} << 16;

// Appended to a target's warning when CreateAmplicons reports that pairing stopped at
// kMaxAmplicons.
std::string amplifiedWarning() {
    return "Too many amplicons: pairing stopped at " + std::to_string(kMaxAmplicons) +
           " amplicons (narrow it with --limit or --max-matches).";
}

// The forms of the answer (--format).
enum class Form { Text, Json, Jsonl, Tsv, File, GenBank };

// Writes the answer of one or more targets as it is found.
class PcrWriter {
  public:
    // With an amplicon file format, file_ writes into the same stream as the writer. The Json form
    // opens the top-level object at once. With several records the amplicons go to a temporary
    // file, because every record's matches must come before the single "amplicons" array.
    PcrWriter(std::ostream& out, const Common& common, bool allRecords, Form form,
              std::optional<AmpliconFormat> fileFormat)
        : out_(out), common_(common), all_(allRecords), form_(form) {
        if (fileFormat) file_.emplace(*fileFormat, out);
        if (form_ == Form::Json) {
            out_ << "{\"matches\":[";
            if (all_) {
                spill_ = std::tmpfile(); // the amplicons follow all the matches
                if (!spill_) throw FileError("Cannot create a temporary file for the amplicons.");
            }
        }
    }
    // std::tmpfile's file is removed when it is closed, so no temporary file outlives the writer.
    ~PcrWriter() {
        if (spill_) std::fclose(spill_);
    }

    // record: the record's name up to its first blank (all records), else empty.
    // sequence is upper-cased in place: the searches read the upper-cased
    // target, and the product values (Tm, GC) do not depend on letter case,
    // so one copy of the target is enough.
    // chrom: the record's name up to its first blank, for the file formats.
    // circular: products may run across the origin (see FoldCircularRun).
    void target(const std::string& record, int number, std::string& sequence,
                const std::vector<CheckedPrimer>& rows, int limitOption, int maxMatches,
                const std::string& chrom, int threads, bool circular = false) {
        // beginTarget upper-cases sequence in place before any search reads it, keeping first
        // whatever the file forms need from the letters as read.
        beginTarget(chrom, sequence);
        // A circular target is searched with its first bases once more behind its end.
        std::string circularText;
        if (circular) {
            // How long the added tail of a circular target is depends on the longest primer row
            // and on the limit. A limit below 1 (no limit) is passed as 0.
            std::size_t longest = 0;
            for (const auto& r : rows)
                longest = std::max(longest, r.SEQ.size());
            circularText = CircularSearchText(sequence, limitOption < 1 ? 0 : limitOption, longest);
        }
        // circularLength stays 0 for a linear target, and write takes 0 to mean "not circular".
        const long circularLength = circular ? static_cast<long>(sequence.size()) : 0;
        std::string& upper = circular ? circularText : sequence;
        PcrOptions options;
        options.maxMatches = maxMatches;
        options.threads = threads;
        RunControl own;
        // A RunControl from Common, when there is one, lets the caller cancel the run. Otherwise a
        // local one is used, and nothing outside can cancel it.
        RunControl& control = common_.control ? *common_.control : own;
        // A shard of a larger set searches with the seeds a run of the whole set uses.
        Common common = common_;
        // The preset is sized for the larger of this shard and the whole set, so a shard seeds as
        // an unsharded run does; e.g. 50 rows with setSize_ 200 size it for 200.
        common.preset = PresetForRun(common_.preset, std::max(rows.size(), setSize_), upper.size());
        // On a terminal the search runs under the progress bar with the adjusted preset. Otherwise
        // SearchGenomeRecord is given the run's control and setSize_ itself.
        PcrRunResult run =
            common.progressOnTerminal
                ? runWithProgressBar(upper, rows, common, options)
                : SearchGenomeRecord(upper, rows, common_.preset, common.quality, control, options, setSize_);
        // A cancel seen during or right after the search ends the command with Cancelled before
        // anything of this target is written.
        if (run.cancelled || control.cancelled()) throw Cancelled();
        write(record, number, upper, run, limitOption, options.threads, control, circularLength);
    }

    // Takes a target's sequence as read and upper-cases it in place, keeping
    // what the file formats need of the letters as read (FASTA products keep
    // the file's letter case, GenBank the letters). chrom: the record's name
    // up to its first blank.
    void beginTarget(const std::string& chrom, std::string& sequence) {
        // lowerCase_ keeps the file's lower-case runs only for the amplicon file formats, and
        // asWritten_ keeps a copy of the letters only for GenBank. Both must be taken before the
        // loop below overwrites the letter case.
        chrom_ = chrom;
        lowerCase_ = file_ && form_ == Form::File ? LowerCaseRuns(sequence)
                                                  : std::vector<std::pair<long long, long long>>();
        asWritten_ = form_ == Form::GenBank ? sequence : std::string();
        // Only ASCII a to z move, by 32. Digits, gaps and codes already upper-case stay as they
        // are.
        for (char& c : sequence)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }

    // The answer of one target from its run (after beginTarget). A circular
    // target of circularLength bases was searched as CircularSearchText: its
    // run is brought back to the circle here.
    void write(const std::string& record, int number, std::string& sequence, PcrRunResult& run,
               int limitOption, int threads, const RunControl& control, long circularLength = 0) {
        const std::string& upper = sequence;
        // For a circular target, n is the circle's length, not the length of the longer search
        // text; a 5000-base plasmid gives n = 5000 whatever its tail.
        const int n = circularLength > 0 ? static_cast<int>(circularLength) : static_cast<int>(upper.size());
        // A limit below 1 becomes n, so any two matches on the target may pair; e.g. --limit 0 on
        // 5000 bases gives 5000.
        const int limit = limitOption < 1 ? n : limitOption;
        bool stopped = false;
        // One GcCounter over the target serves both the pairing and the block-wise values below,
        // so the target's GC is counted once.
        const GcCounter gc(sequence);
        std::vector<Amplicon> amplicons =
            CreateAmplicons(MatchesOf(run.queue), limit, upper, kMaxAmplicons, &stopped, &gc);
        // Folding must follow pairing, because the pairs were formed on the search text. The
        // matches are taken from the queue again after folding, so their positions are on the
        // circle.
        if (circularLength > 0) FoldCircularRun(run, amplicons, circularLength);
        const auto matches = MatchesOf(run.queue);
        std::string warning = run.warning;
        if (stopped) warning += (warning.empty() ? "" : "\n") + amplifiedWarning();
        // warnings_ gathers every target's warning, each prefixed with its record name when there
        // are several records. It becomes the single "warning" field of the Json answer.
        if (!warning.empty()) {
            if (!warnings_.empty()) warnings_ += '\n';
            warnings_ += all_ ? record + ": " + warning : warning;
        }

        // The matches are written before any amplicon value is computed, so their bulky texts can
        // be released by the loop below first.
        if (form_ == Form::Text) {
            if (all_) out_ << (number > 1 ? "\n" : "") << "Record " << number << ": " << record << '\n';
            out_ << matches.size() << (matches.size() == 1 ? " match" : " matches") << "\n\n";
            for (const auto& m : matches)
                out_ << m.PrimerGeneralInfo;
        } else if (form_ == Form::Json || form_ == Form::Jsonl) {
            writeJsonMatches(record, matches);
        } else if (form_ == Form::Tsv && !tsvHeader_) {
            out_ << (all_ ? "record\t" : "") << "forward\treverse\tstart\tend\tsize\tgc\tta\tscore\n";
            tsvHeader_ = true;
        } else if (form_ == Form::GenBank) {
            // GenBank writes the target in its letters as read, with a feature per match, and then
            // releases asWritten_ at once.
            GenBankTarget record;
            record.name = chrom_;
            record.sequence = asWritten_;
            record.circular = circularLength > 0;
            out_ << GenBankWithPrimerSites(record, matches);
            std::string().swap(asWritten_);
        } else if (form_ == Form::File) {
            AmpliconRecord source;
            source.chrom = chrom_;
            // A circular target's record is the circle, not the text it was searched in.
            source.sequence = std::string_view(sequence).substr(0, static_cast<std::size_t>(n));
            source.circular = circularLength > 0;
            source.lowerCase = lowerCase_;
            file_->beginRecord(source, matches);
        }
        // What only the output needed is let go before the amplicon values.
        for (auto& e : run.queue) {
            std::string().swap(e.PrimerGeneralInfo);
            std::string().swap(e.targetSequence);
            std::string().swap(e.matchScore.identitySequence);
        }
        if (form_ == Form::Text) {
            out_ << amplicons.size() << (amplicons.size() == 1 ? " amplicon" : " amplicons") << "\n";
            if (!amplicons.empty()) out_ << "forward\treverse\tstart\tend\tsize\tGC%\tTa\tscore\n";
        }
        // For GenBank the amplicons are dropped, so the block loop below runs zero times.
        if (form_ == Form::GenBank) amplicons.clear(); // the record shows the primer sites only
        const ScoringTables tables = PresetScoringTables(run.preset);
        // Amplicons are moved out kAmpliconBlock (65536) at a time, and each block is computed,
        // written and freed before the next. For example, 150000 amplicons run as blocks of 65536,
        // 65536 and 18928.
        for (std::size_t from = 0; from < amplicons.size(); from += kAmpliconBlock) {
            std::vector<Amplicon> block(
                std::make_move_iterator(amplicons.begin() + static_cast<std::ptrdiff_t>(from)),
                std::make_move_iterator(amplicons.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                amplicons.size(), from + kAmpliconBlock))));
            // Cancellation is checked before each block, so a cancel stops the answer at a block
            // boundary.
            if (control.cancelled()) throw Cancelled();
            // Values are computed on the upper-cased text for both sequence arguments, which the
            // letter case does not change.
            ComputeAmpliconValues(block, matches, upper, sequence, tables, common_.quality, threads, &gc);
            if (form_ == Form::Json || form_ == Form::Jsonl)
                writeJsonAmplicons(record, matches, block);
            else if (form_ == Form::Tsv)
                writeTsvAmplicons(record, matches, block);
            else if (form_ == Form::File)
                file_->amplicons(block);
            else
                for (const auto& a : block)
                    out_ << matches[static_cast<std::size_t>(a.PrimerF)].PrimerID << '\t'
                         << matches[static_cast<std::size_t>(a.PrimerB)].PrimerID << '\t' << a.MatchStart
                         << '\t' << a.MatchEnd << '\t' << a.caption() << '\t' << static_cast<int>(a.GCpercent)
                         << '\t' << a.TA << '\t' << a.AmpliconScore.value_or(0) << '\n';
        }
        // Text puts the warning at the end of the target's answer. Tsv, the file forms and GenBank
        // keep it out of the data and send it to stderr through VisibleText. Json carries it in
        // warnings_ alone.
        if (form_ == Form::Text && !warning.empty()) out_ << warning << '\n';
        if ((form_ == Form::Tsv || form_ == Form::File || form_ == Form::GenBank) && !warning.empty())
            std::cerr << VisibleText(all_ ? record + ": " + warning : warning) << '\n';
        if (form_ == Form::File) file_->endRecord();
        // Jsonl writes a warning line after this target's lines, then writes out everything still
        // buffered, so each target's lines are complete on the stream.
        if (form_ == Form::Jsonl) {
            if (!warning.empty()) {
                text_ += "{\"kind\":\"warning\",";
                if (all_) {
                    text_ += "\"record\":";
                    appendJsonText(text_, record);
                    text_ += ',';
                }
                text_ += "\"text\":";
                appendJsonText(text_, warning);
                text_ += "}\n";
            }
            flush(out_, 0);
        }
        // With one target the Json object is closed here and finished_ is set, so finish adds
        // nothing more.
        if (form_ == Form::Json && !all_) {
            // One target: its amplicons follow its matches at once.
            text_ += "],\"warning\":";
            appendJsonText(text_, warnings_);
            text_ += "}\n";
            flush(out_, 0);
            finished_ = true;
        }
    }

    // The primers are a shard of a set of this many primers (0: the whole set).
    void setSetSize(std::size_t size) { setSize_ = size; }

    // Called once after the last target. It flushes the file writer and writes the Tsv header if
    // no target wrote it. For Json it closes the answer: an empty answer if no target ran, or,
    // with several records, the matches array closed and the spilled amplicons copied back in 1
    // MiB reads.
    void finish() {
        if (file_) file_->flush();
        if (form_ == Form::Tsv && !tsvHeader_)
            out_ << (all_ ? "record\t" : "") << "forward\treverse\tstart\tend\tsize\tgc\tta\tscore\n";
        if (form_ != Form::Json || finished_) return;
        if (!all_) { // no target was run
            text_ += "],\"amplicons\":[],\"warning\":\"\"}\n";
            flush(out_, 0);
            return;
        }
        text_ += "],\"amplicons\":[";
        flush(out_, 0);
        // The C stream's buffer is written before rewinding, so fread reads back every amplicon
        // that was spilled.
        std::fflush(spill_);
        std::rewind(spill_);
        std::vector<char> buffer(std::size_t{1} << 20);
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), spill_)) > 0;)
            out_.write(buffer.data(), static_cast<std::streamsize>(got));
        if (std::ferror(spill_)) throw FileError("Cannot read back the temporary file of the amplicons.");
        // After the copy, the amplicons array is closed and the joined warnings of all records
        // follow.
        text_ += "],\"warning\":";
        appendJsonText(text_, warnings_);
        text_ += "}\n";
        flush(out_, 0);
    }

  private:
    // text_ and spillText_ are written out once they reach this size, 1 MiB.
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    // Writes and clears text_ once it holds at least above bytes; above 0 forces the write.
    void flush(std::ostream& os, std::size_t above) {
        if (text_.size() < above) return;
        os.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    // The same for the text bound for the temporary file. A short fwrite throws FileError rather
    // than leaving a silently truncated answer.
    void flushSpill(std::size_t above) {
        if (spillText_.size() < above) return;
        if (std::fwrite(spillText_.data(), 1, spillText_.size(), spill_) != spillText_.size())
            throw FileError("Cannot write the temporary file of the amplicons.");
        spillText_.clear();
    }

    // Written element by element through a small buffer, keys in the
    // documented order: large runs need no document in memory.
    void writeJsonMatches(const std::string& record, std::span<const PrimerMatchQueueElement> matches) {
        // Jsonl puts each match on its own line tagged "kind". Json separates elements with
        // commas, and matchesWritten_ counts across all targets, so only the first match of the
        // whole array has no comma.
        const bool lines = form_ == Form::Jsonl;
        for (const auto& m : matches) {
            text_ += lines ? "{\"kind\":\"match\"," : matchesWritten_++ ? ",{" : "{";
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
            text_ += lines ? "}\n" : "}";
            flush(out_, kChunk);
        }
        // With one target the matches array is closed and the amplicons array opened here. With
        // several, the matches array stays open for the next record.
        if (!all_ && !lines) {
            text_ += "],\"amplicons\":[";
            flush(out_, kChunk);
        }
    }

    void writeJsonAmplicons(const std::string& record, std::span<const PrimerMatchQueueElement> matches,
                            const std::vector<Amplicon>& amplicons) {
        const bool lines = form_ == Form::Jsonl;
        // Json with several records spills: the amplicons go to the temporary file, and finish
        // copies them in after every match.
        const bool spilled = all_ && !lines;
        std::string& text = spilled ? spillText_ : text_;
        for (const auto& a : amplicons) {
            // ampliconsWritten_ counts over the whole answer, so a comma goes before each amplicon
            // except the first, even across records.
            text += lines ? "{\"kind\":\"amplicon\"," : ampliconsWritten_++ ? ",{" : "{";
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
            text += lines ? "}\n" : "}";
            if (spilled)
                flushSpill(kChunk);
            else
                flush(out_, kChunk);
        }
        // Each block's remaining amplicon text reaches the temporary file before the next block is
        // computed.
        if (spilled) flushSpill(0);
    }

    // Numbers as in the JSON answer, texts as they are.
    void writeTsvAmplicons(const std::string& record, std::span<const PrimerMatchQueueElement> matches,
                           const std::vector<Amplicon>& amplicons) {
        // The record column appears only with several records. Numbers use the JSON formatting, so
        // a GC that is not finite prints as null.
        for (const auto& a : amplicons) {
            if (all_) text_ += record + '\t';
            text_ += matches[static_cast<std::size_t>(a.PrimerF)].PrimerID;
            text_ += '\t';
            text_ += matches[static_cast<std::size_t>(a.PrimerB)].PrimerID;
            text_ += '\t';
            appendJsonNumber(text_, a.MatchStart);
            text_ += '\t';
            appendJsonNumber(text_, a.MatchEnd);
            text_ += '\t';
            appendJsonNumber(text_, a.size());
            text_ += '\t';
            appendJsonNumber(text_, a.GCpercent);
            text_ += '\t';
            appendJsonNumber(text_, a.TA);
            text_ += '\t';
            appendJsonNumber(text_, a.AmpliconScore.value_or(0));
            text_ += '\n';
            flush(out_, kChunk);
        }
        // The rest of the block is written to out_ before the next block is computed.
        flush(out_, 0);
    }

    std::ostream& out_;
    const Common& common_;
    bool all_;
    Form form_;
    // Set only when the format names an amplicon file format; the File branches of write use it.
    std::optional<AmpliconWriter> file_;
    // The record being written, for the file forms.
    std::string chrom_, asWritten_;
    std::vector<std::pair<long long, long long>> lowerCase_;
    bool tsvHeader_ = false;
    // Open only in the Json form with several records.
    std::FILE* spill_ = nullptr;
    std::string text_, spillText_;
    std::string warnings_;
    // Counted over the whole answer, not per target, for the comma rules of the Json arrays.
    std::size_t matchesWritten_ = 0, ampliconsWritten_ = 0;
    bool finished_ = false;
    std::size_t setSize_ = 0;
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

const char* const kPcrFormatHelp =
    "Form of the answer: text (default), json (= --json), jsonl (one JSON object a line: "
    "{\"kind\":\"match\"|\"amplicon\", ...} with the json fields, and {\"kind\":\"warning\",\"text\":...}; "
    "shards concatenate), "
    "tsv (the amplicon table with a header line), bed (BED6: chrom, start - 1, start - 1 + size, "
    "FORWARD+REVERSE, score x 10 up to 1000, +; a match in no product as its primer ID and strand), "
    "bed12 (BED6 plus thick = the insert, two blocks = the primer sites), gff3 (PCR_product and "
    "primer_binding_site features with Parent links), fasta (each product, header "
    ">FORWARD+REVERSE chrom:first-last size=N, 1-based inclusive) or primer-bed (7 columns: chrom, start, "
    "end, NAME_LEFT/NAME_RIGHT, pool 1, strand, primer sequence, NAME = FORWARD+REVERSE) or genbank (the "
    "target as a GenBank record with a primer_bind "
    "feature per match; one record per target)";

// The name up to its first space or tab; e.g. "chr1 Homo" gives "chr1", and a name with neither is
// returned whole.
std::string firstWord(const std::string& name) {
    return name.substr(0, name.find_first_of(" \t"));
}

} // namespace

namespace {

// The form of the answer --format names (json with --json).
struct AnswerForm {
    // Form::File stays as the default, so a format that names only an amplicon file format keeps
    // it.
    Form form = Form::File;
    std::optional<AmpliconFormat> file;
};

// An empty --format means json with --json and text without it. --json together with any other
// format is refused. The amplicon file format is looked up first, so a name such as bed keeps
// Form::File together with its AmpliconFormat. A name that is neither a form nor a file format is
// refused.
AnswerForm answerForm(const std::string& format, const Common& common) {
    const std::string formatName = format.empty() ? (common.json ? "json" : "text") : format;
    if (common.json && formatName != "json")
        throw InputError("--json and --format " + formatName + " ask for two different answers; give one.");
    AnswerForm a;
    a.file = AmpliconFormatFromName(formatName);
    if (formatName == "text")
        a.form = Form::Text;
    else if (formatName == "json")
        a.form = Form::Json;
    else if (formatName == "jsonl")
        a.form = Form::Jsonl;
    else if (formatName == "tsv")
        a.form = Form::Tsv;
    else if (formatName == "genbank")
        a.form = Form::GenBank;
    else if (!a.file)
        throw InputError("Unknown format \"" + formatName +
                         "\"; the formats are text, json, jsonl, tsv, bed, bed12, gff3, fasta, "
                         "primer-bed and genbank.");
    return a;
}

} // namespace

void addPcrCommand(CLI::App& app, Registry& registry) {
    // limit 0 means no limit, and maxMatches starts at MatchMaxNumber. setSize 0 means the primers
    // are the whole set.
    struct Args {
        std::string target, primers, record, index, region;
        int limit = 0;
        int maxMatches = MatchMaxNumber;
        bool allRecords = false;
        bool circular = false;
        int setSize = 0;
        std::string format, out;
        int threads = 0;
    };
    auto args = std::make_shared<Args>();
    auto* sub =
        app.add_subcommand("pcr", "Virtual PCR: primer matches on a target and the amplicons they form");
    sub->add_option("--target", args->target, "Target sequence file (or --index)");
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
    sub->add_option("--set-size", args->setSize,
                    "The primers are a shard of a set of this many primers: search as a run of the whole set "
                    "does, so that merged shards give its answer (see merge)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    sub->add_option("--format", args->format, kPcrFormatHelp);
    sub->add_option("--out", args->out,
                    "Write the answer to this file (through a temporary file renamed once complete) "
                    "instead of standard output");
    sub->add_option("--index", args->index,
                    "Genome index (kelvora-cli index): every record of the genome is a target of its own, as "
                    "with --all-records, read from the index")
        ->excludes("--record");
    addRegionOption(sub, args->region);
    sub->get_option("--all-records")->excludes("--region");
    sub->get_option("--index")->excludes("--region");
    sub->add_flag("--circular", args->circular,
                  "The target is circular (a plasmid): products may run across its origin, and an "
                  "amplicon's end may then pass the target's length. GenBank and EMBL records marked "
                  "circular are read so without it");
    addThreadsOption(sub, args->threads);
    registry.add(sub, [args](const Common& common, std::ostream& stdoutAnswer) {
        // The answer form is resolved first, so conflicting format options fail before any file is
        // opened or read.
        const auto [form, fileFormat] = answerForm(args->format, common);
        if (!args->out.empty() && std::filesystem::is_directory(args->out))
            throw InputError("The output \"" + args->out + "\" is a folder; give a file name.");
        if (args->target.empty() && args->index.empty())
            throw InputError("pcr needs a target: --target FILE or --index FILE.kix.");
        // Everything that can refuse the input is checked before the answer
        // starts, but the records of --all-records: the file is read once, a
        // record at a time, as the answer goes on.
        if (args->target == "-" && args->primers == "-")
            throw InputError("Only one of --target and --primers can read the standard input (\"-\").");
        const TargetInput targetInput(args->target); // "-" or a pipe: read into a temporary copy
        const std::string& targetPath = targetInput.path();
        std::optional<TargetRecordReader> reader;
        std::optional<GenomeIndex> index;
        TargetFile single;
        // An index must have been built from --target when that is given, and otherwise must still
        // match its genome. --record and --region are excluded by the options.
        if (!args->index.empty()) {
            index.emplace(args->index);
            if (!args->target.empty())
                index->requireBuiltFrom(args->target);
            else
                index->requireCurrentGenome();
        } else if (args->allRecords) {
            // --all-records only opens the reader here. Its records are read one at a time later,
            // each inside targetInput.run.
            targetInput.run([&] { reader.emplace(targetPath); });
        } else {
            // A single target is either the chosen record or the given region; an empty sequence
            // is refused before the primers are read.
            single = args->region.empty()
                         ? loadTargetChoice(targetInput, args->record)
                         : targetInput.run([&] { return LoadTargetRegion(targetPath, args->region); });
            if (single.sequence.empty())
                throw InputError("The target file \"" + args->target + "\" holds no sequence.");
        }
        std::vector<CheckedPrimer> rows;
        {
            const auto primers = readPrimerFile(args->primers, common.quality);
            if (primers.empty())
                throw InputError("The primer file \"" + args->primers + "\" holds no primer.");
            rows = primerRows(primers, common); // the primers as read are let go here
        }

        // With --out the answer goes through an AtomicFileStream, which is committed only after
        // writer.finish.
        std::optional<AtomicFileStream> file;
        if (!args->out.empty()) file.emplace(args->out);
        std::ostream& out = file ? static_cast<std::ostream&>(*file) : stdoutAnswer;
        // An index counts as several records, so matches and amplicons name their record as with
        // --all-records.
        PcrWriter writer(out, common, args->allRecords || index, form, fileFormat);
        writer.setSetSize(static_cast<std::size_t>(args->setSize));
        const int threads = ThreadsToUse(args->threads);
        if (index) {
            // The answer of --all-records on the genome, its records read from the index.
            std::string sequence;
            // One string is reused for the upper-cased sequence of each record in turn.
            for (std::size_t r = 0; r < index->records().size(); ++r) {
                index->upperSequence(r, sequence);
                const std::string& name = index->records()[r].name;
                writer.target(firstWord(name), static_cast<int>(r) + 1, sequence, rows, args->limit,
                              args->maxMatches, RecordChrom(name), threads, args->circular);
            }
        } else if (!args->allRecords) {
            // The chrom comes from the record's name, or from the target file's stem when the name
            // gives none; e.g. "dir/pUC.fa" falls back to "pUC".
            std::string chrom = RecordChrom(single.name);
            if (chrom.empty()) chrom = RecordChrom(std::filesystem::path(args->target).stem().string());
            // A target is circular when --circular is given or when the file marks the record
            // circular.
            writer.target("", 1, single.sequence, rows, args->limit, args->maxMatches, chrom, threads,
                          args->circular || single.circular);
        } else {
            std::uint64_t total = 0;
            TargetRecordInfo r;
            // Each record is read into a fresh TargetFile, and t is reset after its target, so
            // only one record's sequence is held at a time.
            for (TargetFile t; targetInput.run([&] { return reader->next(r, &t); }); t = TargetFile{}) {
                total += r.length;
                writer.target(firstWord(r.name), r.number, t.sequence, rows, args->limit, args->maxMatches,
                              RecordChrom(r.name), threads, args->circular || t.circular);
            }
            // The total is known only after every record has been read, so a file with no sequence
            // is refused at this point.
            if (total == 0) throw InputError("The target file \"" + args->target + "\" holds no sequence.");
        }
        writer.finish();
        if (file) file->commit();
    });
}

namespace {

// One match of a shard's answer, with the primer row it belongs to.
struct ShardMatch {
    std::string record;
    PrimerMatchQueueElement element;
    // The index into the whole file's primer rows that this match was assigned to.
    std::size_t row = 0;
    // The index into args->shards, used to find shards that overlap.
    std::size_t shard = 0;
};

// Returns a string field of a shard's match, or refuses the shard with a message naming the shard
// and the key.
std::string jsonText(const nlohmann::json& object, const char* key, const std::string& shard) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw InputError("A match of the shard \"" + shard + "\" has no text \"" + key + "\".");
    return it->get<std::string>();
}

// An integer field. A missing key, a string or a non-integral number such as 3.5 is refused.
int jsonInt(const nlohmann::json& object, const char* key, const std::string& shard) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        throw InputError("A match of the shard \"" + shard + "\" has no whole number \"" + key + "\".");
    return it->get<int>();
}

// The matches of a shard: a JSON answer of pcr, or JSON Lines (one object a
// line, matches with "kind": "match"). warning receives the answer's warning.
std::vector<nlohmann::json> shardMatches(const std::string& path, std::string& warning) {
    // The whole text is parsed once without exceptions. A discarded result means it is not one
    // JSON document, and the text is then read as JSON Lines.
    const std::string text = readTextInput(path);
    std::vector<nlohmann::json> matches;
    const nlohmann::json whole = nlohmann::json::parse(text, nullptr, false);
    // (A JSON Lines answer of one line also reads as one object: its "kind" tells.)
    if (!whole.is_discarded() && !(whole.is_object() && whole.contains("kind"))) {
        if (!whole.is_object() || !whole.contains("matches") || !whole["matches"].is_array())
            throw InputError("The shard \"" + path +
                             "\" is not an answer of pcr --json (it has no \"matches\").");
        if (whole.contains("warning") && whole["warning"].is_string()) warning = whole["warning"];
        for (const auto& m : whole["matches"])
            matches.push_back(m);
        return matches;
    }
    // JSON Lines: blank lines are skipped, but lineNo counts every line, so the message's number
    // is the file's line.
    std::size_t from = 0;
    int lineNo = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + from, end - from);
        from = end + 1;
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object())
            throw InputError("Line " + std::to_string(lineNo) + " of the shard \"" + path +
                             "\" is not a JSON object: the shard is neither pcr --json nor JSON Lines.");
        const auto kind = object.find("kind");
        // Only match objects are kept; amplicon lines are skipped, and merge builds its amplicons
        // again from the matches.
        if (kind != object.end() && *kind == "match") matches.push_back(object);
        // Warning objects whose "warning" key holds text add it to warning, joined with newlines.
        if (kind != object.end() && *kind == "warning" && object.contains("warning") &&
            object["warning"].is_string())
            warning += (warning.empty() ? "" : "\n") + object["warning"].get<std::string>();
    }
    return matches;
}

// The part of a match description that names the primer's sequence.
std::string primerTextOf(const std::string& direction, const std::string& sequence) {
    return direction == "F" ? "5' " + sequence + " 3' (" : ") 3' " + complement(sequence) + " 5' (1)";
}

} // namespace

// Registers merge, which joins pcr answers on consecutive shards of one primer file into the
// answer of the whole file. Matches are assigned back to primer rows and regrouped per record into
// queues shaped like a pcr run, then written through PcrWriter with the amplicons paired again.
void addMergeCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string target, primers, record;
        std::vector<std::string> shards;
        int limit = 0;
        int maxMatches = MatchMaxNumber;
        bool allRecords = false;
        std::string format;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand(
        "merge",
        "Join the answers of pcr on shards of a primer file (consecutive parts of it, each run on the "
        "same target with the same options) into the answer of the whole file");
    sub->add_option("SHARD", args->shards, "Answers of pcr --json (or JSON Lines) on the shards")->required();
    sub->add_option("--target", args->target, "The target of the shards' runs")->required();
    sub->add_option("--primers", args->primers, "The whole primer file the shards were cut from")->required();
    sub->add_option("--limit", args->limit, "The shards' --limit");
    sub->add_option("--max-matches", args->maxMatches, "The shards' --max-matches")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    addRecordOption(sub, args->record);
    sub->add_flag("--all-records", args->allRecords, "The shards were run with --all-records")
        ->excludes("--record");
    sub->add_option("--format", args->format,
                    "Form of the merged answer, as pcr --format writes it (default text; json = --json)");
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        const auto [form, fileFormat] = answerForm(args->format, common);
        const auto primers = readPrimerFile(args->primers, common.quality);
        if (primers.empty()) throw InputError("The primer file \"" + args->primers + "\" holds no primer.");
        // The rows are built as pcr builds them, so row indexes and sequences agree with those the
        // shards searched with.
        const std::vector<CheckedPrimer> rows = primerRows(primers, common);

        const TargetInput targetInput(args->target);
        const std::string& targetPath = targetInput.path();
        std::vector<TargetRecordInfo> records;
        std::vector<std::string> names;  // the records' names up to their first blank
        std::vector<std::string> chroms; // the names the file formats give them, as pcr does
        TargetFile single;
        // With --all-records, shards name a record by its first word only, so names must be
        // unique; "chr1 a" and "chr1 b" both give chr1 and are refused.
        if (args->allRecords) {
            records = targetInput.run([&] { return ListTargetRecords(targetPath); });
            for (const auto& r : records) {
                chroms.push_back(RecordChrom(r.name));
                const std::string name = firstWord(r.name);
                if (std::find(names.begin(), names.end(), name) != names.end())
                    throw InputError("The target file \"" + args->target + "\" holds two records named \"" +
                                     name + "\": their matches cannot be told apart in the shards.");
                names.push_back(name);
            }
        } else {
            single = loadTargetChoice(targetInput, args->record);
            if (single.sequence.empty())
                throw InputError("The target file \"" + args->target + "\" holds no sequence.");
            // The single target's name is empty text, which matches the shards' matches that have
            // no record field.
            names.push_back("");
            std::string chrom = RecordChrom(single.name);
            if (chrom.empty()) chrom = RecordChrom(std::filesystem::path(args->target).stem().string());
            chroms.push_back(chrom);
        }

        // Every match, given back to its primer row: a shard's matches of one
        // record come in row order, so each one is looked for from the row of
        // the last (an ID may be used twice: the description tells the rows apart).
        std::vector<std::vector<ShardMatch>> perRecord(names.size());
        std::vector<bool> shardCapped(args->shards.size(), false);
        for (std::size_t s = 0; s < args->shards.size(); ++s) {
            const std::string& shard = args->shards[s];
            std::string warning;
            const auto matches = shardMatches(shard, warning);
            // A shard counts as capped when its warning holds the text the cap writes, the same
            // text as the merged run's cap warning below.
            shardCapped[s] = warning.find("Too much matches") != std::string::npos;
            std::string lastRecord;
            std::size_t row = 0;
            for (const auto& m : matches) {
                if (!m.is_object())
                    throw InputError("A match of the shard \"" + shard + "\" is not an object.");
                ShardMatch sm;
                sm.shard = s;
                if (args->allRecords) {
                    sm.record = jsonText(m, "record", shard);
                } else if (m.contains("record")) {
                    throw InputError("The shard \"" + shard +
                                     "\" was run with --all-records: merge it with --all-records too.");
                }
                // Rows restart at 0 for each new record, because a shard lists each record's
                // matches in row order.
                if (sm.record != lastRecord) row = 0;
                lastRecord = sm.record;
                PrimerMatchQueueElement& e = sm.element;
                e.PrimerID = jsonText(m, "id", shard);
                e.direction = jsonText(m, "direction", shard);
                if (e.direction != "F" && e.direction != "B")
                    throw InputError("A match of the shard \"" + shard + "\" has the direction \"" +
                                     e.direction + "\" (F or B expected).");
                e.targetStartMatch = jsonInt(m, "start", shard);
                e.targetSequence = jsonText(m, "window", shard);
                e.matchScore.ANS = jsonInt(m, "ans", shard);
                e.matchScore.identitySequence = jsonText(m, "identity", shard);
                e.PrimerGeneralInfo = jsonText(m, "description", shard);
                // The search moves forward from the previous match's row. A row fits when its ID
                // matches and the description holds its sequence text, which tells apart two rows
                // sharing an ID. For example, the second of two P1 rows is found by its sequence.
                while (row < rows.size() &&
                       !(rows[row].ID == e.PrimerID && e.PrimerGeneralInfo.find(primerTextOf(
                                                           e.direction, rows[row].SEQ)) != std::string::npos))
                    ++row;
                // Not found from the previous row onwards: the shard's primer, or the order of its
                // primers, is not this file's.
                if (row == rows.size())
                    throw InputError("The shard \"" + shard + "\" holds a match of the primer \"" +
                                     e.PrimerID + "\" that is not in \"" + args->primers +
                                     "\" at that place (shards must be cut from this file, in its order).");
                sm.row = row;
                // The shard's JSON holds no sequence or Tm, so both are taken from the assigned
                // row.
                e.sequence = rows[row].SEQ;
                e.TM = static_cast<float>(NumericValue(rows[row].TM));
                const auto at = std::find(names.begin(), names.end(), sm.record);
                if (at == names.end())
                    throw InputError("The shard \"" + shard + "\" holds matches on the record \"" +
                                     sm.record + "\", which \"" + args->target + "\" does not hold.");
                perRecord[static_cast<std::size_t>(at - names.begin())].push_back(std::move(sm));
            }
        }

        // The runs of the whole file, record by record, before anything is written.
        std::vector<PcrRunResult> runs(names.size());
        bool anyCapped = false;
        for (std::size_t k = 0; k < names.size(); ++k) {
            auto& list = perRecord[k];
            // The stable sort keeps each shard's own order within a row while bringing together
            // the rows from all shards.
            std::stable_sort(list.begin(), list.end(),
                             [](const ShardMatch& a, const ShardMatch& b) { return a.row < b.row; });
            PcrRunResult& run = runs[k];
            for (std::size_t i = 0; i < list.size();) {
                std::size_t j = i;
                // Collects the run of matches of one row. A second shard in the same row means two
                // shards hold the same primer row.
                while (j < list.size() && list[j].row == list[i].row) {
                    if (list[j].shard != list[i].shard)
                        throw InputError("The primer \"" + list[i].element.PrimerID +
                                         "\" has matches in two shards, \"" + args->shards[list[i].shard] +
                                         "\" and \"" + args->shards[list[j].shard] +
                                         "\": the shards overlap.");
                    ++j;
                }
                // Each match of the row is given the queue position of the row's first match and
                // the row's match count; e.g. 3 matches after 10 already queued give {10, 3}.
                const BrotherIndexes brothers{static_cast<int>(run.queue.size()), static_cast<int>(j - i)};
                for (std::size_t m = i; m < j; ++m) {
                    list[m].element.brothers = brothers;
                    run.queue.push_back(std::move(list[m].element));
                }
                const std::size_t row = list[i].row;
                i = j;
                // The match cap of the whole run, counted as the run counts it: after each primer.
                if (args->maxMatches > 0 && static_cast<int>(run.queue.size()) - 1 > args->maxMatches) {
                    run.warning = "Too much matches ! Skip " + std::to_string(rows.size() - 1 - row) +
                                  " last checked primers!";
                    anyCapped = true;
                    break;
                }
            }
            // The shard matches of this record are released once moved into the queue.
            std::vector<ShardMatch>().swap(list);
            // Each rebuilt queue is closed by an element whose description is kEndOfQueueMarker.
            PrimerMatchQueueElement marker;
            marker.PrimerGeneralInfo = std::string(kEndOfQueueMarker);
            run.queue.push_back(std::move(marker));
        }
        // A shard stopped by the cap while no merged record was means the shards and the merge
        // used different --max-matches.
        for (std::size_t s = 0; s < shardCapped.size(); ++s)
            if (shardCapped[s] && !anyCapped)
                throw InputError(
                    "The shard \"" + args->shards[s] +
                    "\" was stopped by the match cap, but the merged run is not: run the shards and "
                    "the merge with the same --max-matches (0 for no cap).");

        PcrWriter writer(out, common, args->allRecords, form, fileFormat);
        // One or two threads. hardware_concurrency may return 0, which the clamp turns into 1.
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Records are loaded one at a time from the target. Without --all-records there is one
            // name, so single is moved exactly once.
            TargetFile t = args->allRecords
                               ? targetInput.run([&] { return LoadTargetRecord(targetPath, records[k]); })
                               : std::move(single);
            writer.beginTarget(chroms[k], t.sequence);
            // The preset is sized for the whole primer file's row count and this target's length,
            // as an unsharded run's would be.
            runs[k].preset = PresetForRun(common.preset, rows.size(), t.sequence.size());
            RunControl control;
            writer.write(names[k], records.empty() ? 1 : records[k].number, t.sequence, runs[k], args->limit,
                         threads, control);
            // Each run is released once written, so only one record's matches stay in memory
            // during the output.
            runs[k] = PcrRunResult();
        }
        writer.finish();
    });
}

} // namespace kelvora::cli
