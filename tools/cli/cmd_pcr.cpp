#include "tools/cli/commands.h"
#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/quality.h"
#include "core/run_control.h"
#include "matching/target.h"
#include "matching/virtual_pcr.h"

#include "documents/target_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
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

// JSON texts of single values, formatted as a dump of the whole object would.
std::string jsonText(const std::string& s) { return nlohmann::json(s).dump(); }
std::string jsonNumber(float f) { return nlohmann::json(static_cast<double>(f)).dump(); }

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
    sub->add_option("--primers", args->primers, "Primers: tab-separated (ID, sequence) or FASTA")->required();
    sub->add_option("--limit", args->limit, "Largest distance between paired match starts (below 1: no limit)");
    sub->add_option("--max-matches", args->maxMatches, "Cap on queued matches (0: no cap)")->check(CLI::NonNegativeNumber);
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
            // Written element by element, keys in the order of a dump of the
            // whole object, so that large runs need no document in memory.
            out << "{\"amplicons\":[";
            for (std::size_t i = 0; i < amplicons.size(); ++i) {
                const auto& a = amplicons[i];
                out << (i ? ",{" : "{") << "\"end\":" << a.MatchEnd
                    << ",\"forward\":" << jsonText(matches[static_cast<std::size_t>(a.PrimerF)].PrimerID)
                    << ",\"gc\":" << jsonNumber(a.GCpercent)
                    << ",\"reverse\":" << jsonText(matches[static_cast<std::size_t>(a.PrimerB)].PrimerID)
                    << ",\"score\":" << a.AmpliconScore.value_or(0) << ",\"size\":" << a.size()
                    << ",\"start\":" << a.MatchStart << ",\"ta\":" << jsonNumber(a.TA) << "}";
            }
            out << "],\"matches\":[";
            for (std::size_t i = 0; i < matches.size(); ++i) {
                const auto& m = matches[i];
                out << (i ? ",{" : "{") << "\"ans\":" << m.matchScore.ANS
                    << ",\"description\":" << jsonText(m.PrimerGeneralInfo)
                    << ",\"direction\":" << jsonText(m.direction) << ",\"id\":" << jsonText(m.PrimerID)
                    << ",\"identity\":" << jsonText(m.matchScore.identitySequence)
                    << ",\"start\":" << m.targetStartMatch << ",\"window\":" << jsonText(m.targetSequence) << "}";
            }
            out << "],\"warning\":" << jsonText(run.warning) << "}\n";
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
