#include "tools/cli/commands.h"
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/quality.h"
#include "core/run_control.h"
#include "documents/target_file.h"
#include "matching/target.h"
#include "matching/virtual_pcr.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <thread>

namespace kelvora::cli {

namespace {

// The target sequence of a file, as the main window loads it (letter case kept).
std::string loadTargetSequence(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw FileError("Cannot read the file \"" + path + "\".");
    return LoadTarget(path).sequence;
}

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
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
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
// The library's own shortest round-trip form, as its dump writes a number
// (null when not finite), without building a JSON value per number.
void appendJsonNumber(std::string& out, float f) {
    const double d = static_cast<double>(f);
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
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
PcrRunResult runWithProgressBar(std::string_view upper, const std::vector<CheckedPrimer>& rows, const Common& common,
                                const PcrOptions& options) {
    RunControl control;
    PcrRunResult result;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            result = RunPCR_Thread(upper, rows, common.preset, common.quality, control, options);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    int shown = -1;
    while (!finished) {
        const int p = control.progress.load();
        if (p != shown) {
            shown = p;
            const int bar = p * 40 / 100;
            std::cerr << "\rLocating primer matches on target... [" << std::string(static_cast<std::size_t>(bar), '#')
                      << std::string(static_cast<std::size_t>(40 - bar), ' ') << "] " << p << "%" << std::flush;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();
    std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;
    if (failure) std::rethrow_exception(failure);
    return result;
}

} // namespace

void addPcrCommand(CLI::App& app, Registry& registry) {
    struct Args {
        std::string target, primers;
        int limit = 0;
        int maxMatches = MatchMaxNumber;
    };
    auto args = std::make_shared<Args>();
    auto* sub = app.add_subcommand("pcr", "Virtual PCR: primer matches on a target and the amplicons they form");
    sub->add_option("--target", args->target, "Target sequence file")->required();
    sub->add_option("--primers", args->primers, "Primers: a primer list (.kpl), tab-separated (ID, sequence) or FASTA")->required();
    sub->add_option("--limit", args->limit, "Largest distance between paired match starts (below 1: no limit)");
    sub->add_option("--max-matches", args->maxMatches, "Cap on queued matches (0: no cap)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    registry.add(sub, [args](const Common& common, std::ostream& out) {
        const std::string sequence = loadTargetSequence(args->target);
        if (sequence.empty()) throw InputError("The target file \"" + args->target + "\" holds no sequence.");
        const auto primers = readPrimerFile(args->primers);
        if (primers.empty()) throw InputError("The primer file \"" + args->primers + "\" holds no primer.");

        std::vector<CheckedPrimer> rows;
        rows.reserve(primers.size());
        for (const auto& p : primers) {
            requirePrimer(p.sequence, "primer " + p.id);
            CheckedPrimer row;
            row.SEQ = p.sequence;
            row.ID = p.id;
            const std::string report = NewPrimerQuality(p.sequence, row.TM, common.quality);
            row.Q = globalNoteOf(report);
            rows.push_back(std::move(row));
        }

        const std::string upper = UpperCased(sequence);
        PcrOptions options;
        options.maxMatches = args->maxMatches;
        options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
        RunControl control;
        const PcrRunResult run = common.progressOnTerminal
                                     ? runWithProgressBar(upper, rows, common, options)
                                     : RunPCR_Thread(upper, rows, common.preset, common.quality, control, options);

        const auto matches = MatchesOf(run.queue);
        const int n = static_cast<int>(upper.size());
        const int limit = args->limit < 1 ? n : args->limit;
        auto amplicons = CreateAmplicons(matches, limit, upper);
        ComputeAmpliconValues(amplicons, matches, upper, sequence, PresetScoringTables(run.preset), common.quality,
                              options.threads);

        if (common.json) {
            // Written element by element through a small buffer, keys in the
            // documented order: large runs need no document in memory.
            std::string text;
            constexpr std::size_t chunk = std::size_t{1} << 20;
            text.reserve(chunk + 8192);
            auto flush = [&](std::size_t above) {
                if (text.size() < above) return;
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            };
            text += "{\"matches\":[";
            for (std::size_t i = 0; i < matches.size(); ++i) {
                const auto& m = matches[i];
                text += i ? ",{\"id\":" : "{\"id\":";
                appendJsonText(text, m.PrimerID);
                text += ",\"direction\":";
                appendJsonText(text, m.direction);
                text += ",\"start\":";
                appendJsonNumber(text, m.targetStartMatch);
                text += ",\"window\":";
                appendJsonText(text, m.targetSequence);
                text += ",\"ans\":";
                appendJsonNumber(text, m.matchScore.ANS);
                text += ",\"identity\":";
                appendJsonText(text, m.matchScore.identitySequence);
                text += ",\"description\":";
                appendJsonText(text, m.PrimerGeneralInfo);
                text += '}';
                flush(chunk);
            }
            text += "],\"amplicons\":[";
            for (std::size_t i = 0; i < amplicons.size(); ++i) {
                const auto& a = amplicons[i];
                text += i ? ",{\"forward\":" : "{\"forward\":";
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
                flush(chunk);
            }
            text += "],\"warning\":";
            appendJsonText(text, run.warning);
            text += "}\n";
            flush(0);
            return;
        }
        out << matches.size() << (matches.size() == 1 ? " match" : " matches") << "\n\n";
        for (const auto& m : matches) out << m.PrimerGeneralInfo;
        out << amplicons.size() << (amplicons.size() == 1 ? " amplicon" : " amplicons") << "\n";
        if (!amplicons.empty()) out << "forward\treverse\tstart\tend\tsize\tGC%\tTa\tscore\n";
        for (const auto& a : amplicons)
            out << matches[static_cast<std::size_t>(a.PrimerF)].PrimerID << '\t'
                << matches[static_cast<std::size_t>(a.PrimerB)].PrimerID << '\t' << a.MatchStart << '\t' << a.MatchEnd
                << '\t' << a.caption() << '\t' << static_cast<int>(a.GCpercent) << '\t' << a.TA << '\t'
                << a.AmpliconScore.value_or(0) << '\n';
        if (!run.warning.empty()) out << run.warning << '\n';
    });
}

} // namespace kelvora::cli
