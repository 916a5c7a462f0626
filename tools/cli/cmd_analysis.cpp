// tm, quality, dimer, dimers, score: the primer analysis of the engine.
#include "tools/cli/commands.h"
#include "tools/cli/conditions_options.h"
#include "tools/cli/primer_input.h"

#include "core/dimer_matrix.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/quality.h"
#include "core/run_control.h"
#include "core/scoring.h"
#include "core/thermo_fold.h"
#include "core/thermo_tm.h"
#include "core/tm.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora::cli {

namespace {

// Read-only view of a whole sequence file, mapped rather than copied (the
// --file runs are meant for hundreds of thousands of primers).
class SequenceFile {
  public:
    // The regular-file check comes first, so a directory or a FIFO is refused before open(), which
    // would block on a FIFO without a writer.
    explicit SequenceFile(const std::string& path) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            throw FileError("Cannot read the file \"" + path + "\".");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw FileError("Cannot read the file \"" + path + "\".");
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            throw FileError("Cannot read the file \"" + path + "\".");
        }
        // For an empty file data_ stays null and nothing is mapped, since mmap refuses a length of
        // zero.
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ > 0) {
            // MAP_POPULATE reads the pages in at once. The mapping stays valid after the
            // descriptor is closed below.
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p == MAP_FAILED) {
                ::close(fd);
                throw FileError("Cannot read the file \"" + path + "\".");
            }
            data_ = static_cast<const char*>(p);
        }
        ::close(fd);
    }
    // Only a mapped file is unmapped; an empty one was never mapped.
    ~SequenceFile() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
    }
    // A copy would unmap the same pages a second time, so copying is deleted.
    SequenceFile(const SequenceFile&) = delete;
    SequenceFile& operator=(const SequenceFile&) = delete;

    // The text of the file: as mapped, or converted once when the file starts
    // with a byte order mark (UTF-8 or UTF-16).
    std::string_view text() {
        // An empty file gives an empty view, not a view of a null pointer.
        const std::string_view raw(data_ ? data_ : "", size_);
        // Every byte order mark starts with a byte of 0xEF or above (EF BB BF, FE FF, FF FE), so
        // other files skip DecodeText entirely.
        if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) >= 0xEF) {
            decoded_ = DecodeText(raw);
            // A decoded text of the same length as the raw bytes is taken as unchanged, and the
            // mapping itself is returned.
            if (decoded_.size() != raw.size()) return decoded_;
        }
        return raw;
    }

  private:
    std::string decoded_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Hands a finished answer to out, without a copy when out is the (still empty)
// string stream that collects the answer.
void writeAnswer(std::ostream& out, std::string&& answer) {
    // tellp() of 0 means nothing has been written yet. The answer's buffer is moved in, and the
    // put position is then sent to the end so later writes append instead of overwriting from 0.
    if (auto* collector = dynamic_cast<std::ostringstream*>(&out); collector && collector->tellp() == 0) {
        collector->str(std::move(answer));
        collector->seekp(0, std::ios::end);
        return;
    }
    // Any other stream, or a collector that already holds text, gets the bytes written normally.
    out.write(answer.data(), static_cast<std::streamsize>(answer.size()));
}

// Calls f(sequence) for each line of a sequence file (CR LF, LF or CR ends a
// line): blank lines skipped, spaces and tabs around a sequence removed. Each
// sequence must be a primer.
template <class F> void forEachSequence(std::string_view text, F&& f) {
    int lineNo = 0;
    while (!text.empty()) {
        // A line ends at the first CR or LF; without either, the rest of the text is the last
        // line.
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos)
            text = std::string_view();
        else
            text.remove_prefix(text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2
                                                                                                   : end + 1);
        // Blank lines are counted too, so an error names the line of the file.
        ++lineNo;
        const std::size_t first = line.find_first_not_of(" \t\r");
        // A line of only spaces, tabs or CRs is skipped.
        if (first == std::string_view::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        // The table is built once on the first call. It makes the per-character check a lookup
        // over all 256 byte values.
        static const std::array<bool, 256> isCode = [] {
            std::array<bool, 256> t{};
            for (int c = 0; c < 256; ++c)
                t[static_cast<std::size_t>(c)] = iupacIndex(static_cast<char>(c)) >= 0;
            return t;
        }();
        for (char c : line)
            if (!isCode[static_cast<unsigned char>(c)])
                requirePrimer(std::string(line), "sequence on line " + std::to_string(lineNo));
        f(line);
    }
}

// requirePrimer accepts an empty sequence, so emptiness is refused here first.
void requireNonEmptyPrimer(const std::string& seq, const std::string& what) {
    if (seq.empty()) throw InputError("The " + what + " is empty.");
    requirePrimer(seq, what);
}

// Shortest text that reads back as the same float.
void appendFloat(std::string& out, float v) {
    // std::to_chars without a precision writes the shortest text that reads back as the same
    // float; 32 bytes fit any float.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The text runs from the first <tag> to the next </tag> after it; a missing opening or closing tag
// gives empty. For "<GC><Value>50</Value></GC>" and tag "GC" the result is "<Value>50</Value>".
std::string elementText(const std::string& report, const std::string& tag) {
    const auto open = report.find("<" + tag + ">");
    if (open == std::string::npos) return {};
    const auto from = open + tag.size() + 2;
    const auto close = report.find("</" + tag + ">", from);
    return close == std::string::npos ? std::string() : report.substr(from, close - from);
}

// tm with reaction conditions: every variant of a degenerate primer is
// computed; the mean is the answer, the range goes with it.
template <class Args>
void tmUnderConditions(const Args& args, bool fromFile, const Common& common, std::ostream& out) {
    // The conditions are resolved once, and the one model serves every sequence of a file.
    const ReactionConditions c = args.conditions.resolve();
    const ConditionsTm model(c);
    const long limit = common.quality.DegAnalysisLimit;
    auto json = [](std::string_view seq, const ThermoTmResult& r) {
        nlohmann::ordered_json j;
        // The single-sequence answer passes an empty seq, so it has no "sequence" key.
        if (!seq.empty()) j["sequence"] = seq;
        j["tm"] = r.tm;
        // The range and the variant count appear only when there is more than one variant.
        if (r.variants > 1) {
            j["tm_min"] = r.min;
            j["tm_max"] = r.max;
            j["variants"] = r.variants;
        }
        return j;
    };
    auto text = [](const ThermoTmResult& r) {
        // JSON number text keeps the text answer's digits the same as the JSON answer's.
        std::string t = nlohmann::json(r.tm).dump();
        if (r.variants > 1)
            t += " (" + nlohmann::json(r.min).dump() + " to " + nlohmann::json(r.max).dump() + " over " +
                 std::to_string(r.variants) + " variants)";
        return t;
    };
    if (!fromFile) {
        // Here only the text is available, not the option count, so an absent and an empty SEQ are
        // refused alike.
        if (args.sequence.empty()) throw InputError("Give a sequence or --file FILE.");
        requireNonEmptyPrimer(args.sequence, "primer");
        const ThermoTmResult r = ThermoTm(args.sequence, model, limit);
        if (common.json) {
            nlohmann::ordered_json j = json({}, r);
            j["conditions"] = conditionsJson(c);
            printJson(out, j);
        } else {
            out << text(r) << '\n';
        }
        return;
    }
    SequenceFile file(args.file);
    const std::string_view body = file.text();
    // The JSON answer is one object, so nothing is printed until every line of the file has been
    // computed.
    if (common.json) {
        nlohmann::ordered_json results = nlohmann::ordered_json::array();
        forEachSequence(
            body, [&](std::string_view seq) { results.push_back(json(seq, ThermoTm(seq, model, limit))); });
        printJson(out, {{"results", std::move(results)}, {"conditions", conditionsJson(c)}});
        return;
    }
    std::string lines;
    forEachSequence(body, [&](std::string_view seq) {
        lines.append(seq).push_back('\t');
        lines += text(ThermoTm(seq, model, limit));
        lines.push_back('\n');
    });
    writeAnswer(out, std::move(lines));
}

void addTm(CLI::App& app, Registry& registry) {
    struct Args {
        std::string sequence, file;
        bool degenerate = false;
        ConditionsOptions conditions;
    };
    // The options bind to fields of args when added. The registered work shares ownership of args,
    // so they outlive addTm.
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("tm", "Nearest-neighbour melting temperature (degrees C, not rounded)");
    addConditionsOptions(sub, args->conditions);
    auto* seqOpt = sub->add_option("SEQ", args->sequence, "Primer sequence");
    auto* fileOpt = sub->add_option("--file", args->file, "File of sequences, one a line");
    seqOpt->excludes(fileOpt);
    sub->add_flag("--degenerate", args->degenerate,
                  "Mean over the plain-base variants of a degenerate primer");
    registry.add(sub, [args, seqOpt, fileOpt](const Common& common, std::ostream& out) {
        const long limit = common.quality.DegAnalysisLimit;
        // Any conditions option switches to the conditions model; that path does not read
        // --degenerate.
        if (args->conditions.given()) return tmUnderConditions(*args, fileOpt->count() > 0, common, out);
        if (fileOpt->count() == 0) {
            // The option count, not emptiness, decides, so SEQ given as "" reaches
            // requireNonEmptyPrimer and gets "is empty".
            if (seqOpt->count() == 0) throw InputError("Give a sequence or --file FILE.");
            requireNonEmptyPrimer(args->sequence, "primer");
            const float tm = TMmethodNN(args->sequence, args->degenerate, limit);
            if (common.json) {
                // The float is widened to double for the JSON value.
                printJson(out, {{"tm", static_cast<double>(tm)}});
            } else {
                std::string line;
                appendFloat(line, tm);
                out << line << '\n';
            }
            return;
        }
        SequenceFile file(args->file);
        const std::string_view text = file.text();
        if (common.json) {
            nlohmann::ordered_json results = nlohmann::ordered_json::array();
            forEachSequence(text, [&](std::string_view seq) {
                results.push_back({{"sequence", seq},
                                   {"tm", static_cast<double>(TMmethodNN(seq, args->degenerate, limit))}});
            });
            printJson(out, {{"results", std::move(results)}});
        } else {
            // Sequence, tab, Tm: about 1.4 times the input.
            std::string lines;
            // A 21-base primer takes 22 bytes with its line end and gives about 30 bytes of
            // output, roughly 1.4 times. The extra 64 bytes cover a tiny input.
            lines.reserve(text.size() + text.size() / 2 + 64);
            forEachSequence(text, [&](std::string_view seq) {
                lines.append(seq).push_back('\t');
                appendFloat(lines, TMmethodNN(seq, args->degenerate, limit));
                lines.push_back('\n');
            });
            writeAnswer(out, std::move(lines));
        }
    });
}

void addQuality(CLI::App& app, Registry& registry) {
    struct Args {
        std::string sequence, file;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("quality", "Quality report of a primer");
    auto* seqOpt = sub->add_option("SEQ", args->sequence, "Primer sequence");
    auto* fileOpt = sub->add_option("--file", args->file, "File of sequences, one a line");
    seqOpt->excludes(fileOpt);
    registry.add(sub, [args, seqOpt, fileOpt](const Common& common, std::ostream& out) {
        struct Row {
            std::string sequence, report, tmText, note;
        };
        // NewPrimerQuality returns the XML report and fills the Tm text through its out parameter.
        // The global note is then taken from the report.
        auto evaluate = [&](std::string_view seq) {
            Row r{std::string(seq), {}, {}, {}};
            r.report = NewPrimerQuality(seq, r.tmText, common.quality);
            r.note = elementText(r.report, "GlobalNote");
            return r;
        };
        if (fileOpt->count() == 0) {
            if (seqOpt->count() == 0) throw InputError("Give a sequence or --file FILE.");
            requireNonEmptyPrimer(args->sequence, "primer");
            const Row r = evaluate(args->sequence);
            if (common.json) {
                printJson(out, {{"report", r.report}, {"tm_text", r.tmText}, {"global_note", r.note}});
                return;
            }
            out << "Tm: " << r.tmText << '\n';
            // Each element is printed as its Value and its Class; an element absent from the
            // report is skipped.
            for (const char* tag :
                 {"TM", "GC", "EndStability", "Complexity", "SelfEndDimer", "Triplet", "SelfDimer"}) {
                const std::string e = elementText(r.report, tag);
                if (e.empty()) continue;
                out << tag << ": " << elementText(e, "Value") << " (" << elementText(e, "Class") << ")\n";
            }
            out << "GlobalNote: " << r.note << '\n';
            return;
        }
        SequenceFile file(args->file);
        const std::string_view text = file.text();
        if (common.json) {
            nlohmann::ordered_json results = nlohmann::ordered_json::array();
            forEachSequence(text, [&](std::string_view seq) {
                const Row r = evaluate(seq);
                results.push_back({{"sequence", r.sequence},
                                   {"report", r.report},
                                   {"tm_text", r.tmText},
                                   {"global_note", r.note}});
            });
            printJson(out, {{"results", std::move(results)}});
        } else {
            forEachSequence(text, [&](std::string_view seq) {
                const Row r = evaluate(seq);
                // Per line: sequence, Tm text, note and the whole report, separated by tabs.
                out << r.sequence << '\t' << r.tmText << '\t' << r.note << '\t' << r.report << '\n';
            });
        }
    });
}

void addDimer(CLI::App& app, Registry& registry) {
    struct Args {
        std::string primer1, primer2, name1 = "Primer1", name2 = "Primer2";
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("dimer", "3'-end dimer search of the second primer against the first");
    sub->add_option("PRIMER1", args->primer1, "First primer (the partner)")->required();
    sub->add_option("PRIMER2", args->primer2, "Second primer (its 3' end is searched)")->required();
    sub->add_option("--name1", args->name1, "Name of the first primer in the report");
    sub->add_option("--name2", args->name2, "Name of the second primer in the report");
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        requireNonEmptyPrimer(args->primer1, "first primer");
        requireNonEmptyPrimer(args->primer2, "second primer");
        // The scoring tables come from the preset's priming length, so --priming-length changes
        // dimer scores.
        const ScoringTables tables(common.preset.PrimingLength);
        const DimerResult d = EndPrimerDimerMatch(args->primer1, args->primer2, args->name1, args->name2,
                                                  tables, common.quality);
        if (common.json)
            printJson(out, {{"report", d.report}, {"score", d.score}});
        else
            out << d.report << "Best score: " << d.score << '\n';
    });
}

// CheckDimers on a worker thread with a progress bar on stderr.
DimerResult checkDimersWithProgressBar(const std::vector<NamedPrimer>& primers, const ScoringTables& tables,
                                       const QualityParameters& quality) {
    // The label is fixed; the work gets the RunControl that the bar reads its progress from.
    return RunWithProgressBar("Checking primer dimers...", [&](RunControl& control) {
        return CheckDimers(primers, tables, quality, &control);
    });
}

void addDimers(CLI::App& app, Registry& registry) {
    auto file = std::make_shared<std::string>();
    auto matrix = std::make_shared<bool>(false);
    struct Thermo {
        bool dg = false;
        double temperature = 37;
        ConditionsOptions conditions;
    };
    auto thermo = std::make_shared<Thermo>();
    auto* sub =
        app.add_subcommand("dimers", "Dimer check of every ordered pair of primers (the work grows with the "
                                     "square of the number of primers: 1000 primers make a million checks)");
    sub->add_option("--primers", *file, "Primer file: tab-separated (ID, sequence) or FASTA")->required();
    sub->add_flag("--matrix", *matrix,
                  "Print the best score of every ordered pair (row: first primer) instead");
    sub->add_flag("--dg", thermo->dg,
                  "With --matrix: the dimer free energy (kcal/mol) of every pair beside the scores");
    sub->add_option("--temperature", thermo->temperature,
                    "With --dg: temperature of the free energies (degrees C)");
    addConditionsOptions(sub, thermo->conditions);
    registry.add(sub, [file, matrix, thermo](const Common& common, std::ostream& out) {
        // --dg and the conditions options are refused without --matrix. Conditions given with
        // --matrix but without --dg pass and are not used.
        if ((thermo->dg || thermo->conditions.given()) && !*matrix)
            throw InputError("--dg and the conditions options go with --matrix.");
        std::vector<NamedPrimer> primers;
        for (auto& p : readPrimerFile(*file)) {
            // Every primer must be a non-empty sequence of codes; the message names its ID.
            requireNonEmptyPrimer(p.sequence, "primer " + p.id);
            primers.push_back({std::move(p.id), std::move(p.sequence)});
        }
        if (primers.empty()) throw InputError("The primer file \"" + *file + "\" holds no primer.");
        if (*matrix && thermo->dg) {
            const ReactionConditions c = thermo->conditions.resolve();
            const ThermoFolder folder(c, thermo->temperature);
            std::vector<std::string> ids, sequences;
            for (const auto& p : primers) {
                // The matrix rows and columns are labelled in file order.
                ids.push_back(p.name);
                sequences.push_back(p.sequence);
            }
            const DimerMatrix scores =
                ComputeDimerMatrix(sequences, ScoringTables(common.preset.PrimingLength), common.quality);
            const DimerDGMatrix dg = ComputeDimerDGMatrix(sequences, folder);
            if (common.json) {
                nlohmann::ordered_json s = nlohmann::ordered_json::array(),
                                       g = nlohmann::ordered_json::array();
                for (int i = 0; i < scores.size; ++i) {
                    nlohmann::ordered_json rs = nlohmann::ordered_json::array(),
                                           rg = nlohmann::ordered_json::array();
                    for (int j = 0; j < scores.size; ++j) {
                        rs.push_back(scores.at(i, j));
                        // Free energies are rounded to two decimals in JSON, so -3.456 becomes
                        // -3.46.
                        rg.push_back(std::round(dg.at(i, j) * 100) / 100);
                    }
                    s.push_back(std::move(rs));
                    g.push_back(std::move(rg));
                }
                printJson(out, {{"ids", ids},
                                {"scores", std::move(s)},
                                {"dg", std::move(g)},
                                {"temperature", thermo->temperature},
                                {"conditions", conditionsJson(c)}});
                return;
            }
            // The text answer is the score matrix, then a second table headed "dG (kcal/mol)" with
            // the same IDs.
            std::string text = DimerMatrixTSV(scores, ids) + "\ndG (kcal/mol)";
            for (const auto& id : ids)
                text += "\t" + id;
            text += '\n';
            char cell[32];
            for (int i = 0; i < dg.size; ++i) {
                text += ids[static_cast<std::size_t>(i)];
                for (int j = 0; j < dg.size; ++j) {
                    // A negative zero compares equal to 0, so it is printed as "0.00" instead of
                    // "-0.00".
                    std::snprintf(cell, sizeof cell, "\t%.2f", dg.at(i, j) == 0 ? 0.0 : dg.at(i, j));
                    text += cell;
                }
                text += '\n';
            }
            out << text;
            return;
        }
        // --matrix without --dg prints only the score matrix.
        if (*matrix) return printDimerMatrix(primers, common, out);
        const ScoringTables tables(common.preset.PrimingLength);
        // The bar is drawn only when stderr is a terminal, so redirected runs get no
        // carriage-return output on stderr.
        const DimerResult d = common.progressOnTerminal
                                  ? checkDimersWithProgressBar(primers, tables, common.quality)
                                  : CheckDimers(primers, tables, common.quality);
        if (common.json)
            printJson(out, {{"report", d.report}});
        else
            out << d.report;
    });
}

void addScore(CLI::App& app, Registry& registry) {
    struct Args {
        std::string primer, window;
        int primingLength = 0, cutOff = 0;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("score", "Site score of a primer against a window of the same length");
    sub->add_option("PRIMER", args->primer, "Primer sequence")->required();
    sub->add_option("WINDOW", args->window, "Target stretch on the primer's strand, as long as the primer")
        ->required();
    sub->add_option("--window-length", args->primingLength, "Priming length of the scorer (0 = the preset's)")
        ->check(CLI::Range(0, 30));
    sub->add_option("--cutoff", args->cutOff, "Cut-off: lower scores give 0")->check(CLI::Range(0, 100));
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        requireNonEmptyPrimer(args->primer, "primer");
        // The lengths must be equal before scoring. A 20-base primer needs a 20-character window.
        if (args->window.size() != args->primer.size())
            throw InputError("The window must be as long as the primer (" +
                             std::to_string(args->primer.size()) + " characters).");
        const ScoringTables tables(common.preset.PrimingLength);
        // The window length and the cut-off reach the scorer as given, while the tables come from
        // the preset's priming length.
        const ScoreClass s = matchQuality_v6(args->primer, args->window, args->primingLength, args->cutOff,
                                             tables, common.quality);
        if (common.json) {
            // The Tm is widened to double; the text answer writes it the shortest way instead.
            printJson(out, {{"ans", s.ANS},
                            {"identity", s.identitySequence},
                            {"tm", static_cast<double>(s.matchingTM)},
                            {"quality", s.matchingPrimerQualtity}});
            return;
        }
        std::string tm;
        appendFloat(tm, s.matchingTM);
        out << "Score: " << s.ANS << '\n'
            << "5'" << args->primer << " 3'\n"
            << "  " << s.identitySequence << '\n'
            << "5'" << args->window << " 3'\n"
            << "Tm: " << tm << '\n'
            << "Quality: " << s.matchingPrimerQualtity << '\n';
    });
}

} // namespace

// The five analysis subcommands are added in this order, which is the order the parser lists them.
void addAnalysisCommands(CLI::App& app, Registry& registry) {
    addTm(app, registry);
    addQuality(app, registry);
    addDimer(app, registry);
    addDimers(app, registry);
    addScore(app, registry);
}

} // namespace kelvora::cli
