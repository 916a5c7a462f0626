/*
 * Runs virtual PCR on the records of a GenomeIndex in index order, one record at a time. Each
 * record's upper-cased sequence is read into one reused buffer, searched by SearchGenomeRecord,
 * and its matches are paired into amplicons by CreateAmplicons. Matches are reduced to position,
 * length, primer row and direction. Amplicons are reduced to record, positions and the rows of
 * their two primers, which matchRows recovers from each match's primer ID and sequence.
 * Cancellation is checked before and after each record's search, and a cancelled run keeps only
 * the records finished before it.
 */
#include "documents/genome_pcr.h"

#include "documents/genome_index.h"

#include <algorithm>

namespace kelvora {

PcrRunResult SearchGenomeRecord(std::string_view upper, const std::vector<CheckedPrimer>& rows,
                                const MATCH_preset& preset, const QualityParameters& quality,
                                RunControl& control, const PcrOptions& options, std::size_t setSize) {
    // The preset is chosen for the larger of the row count and setSize, so a caller searching part
    // of a set gets the preset of the whole set. With setSize 0, rows.size() stands.
    const MATCH_preset inForce = PresetForRun(preset, std::max(rows.size(), setSize), upper.size());
    return RunPCR_Thread(upper, rows, inForce, quality, control, options);
}

// Counts the kept matches of every finished record; amplicons are not counted.
std::size_t GenomePcrResult::matchCount() const {
    std::size_t n = 0;
    for (const auto& r : records)
        n += r.matches.size();
    return n;
}

std::string GenomePcrResult::warnings() const {
    std::string all;
    // The newline goes only between entries: if records A and C warn, the result is "A: w1\nC:
    // w2", with no trailing newline.
    for (const auto& r : records)
        if (!r.warning.empty()) all += (all.empty() ? "" : "\n") + r.name + ": " + r.warning;
    return all;
}

namespace {

std::string firstWord(const std::string& name) {
    // find_first_of gives npos when there is no blank, and substr(0, npos) keeps the whole name.
    // For example, "chr1 assembled" gives "chr1".
    return name.substr(0, name.find_first_of(" \t"));
}

// The row of each match: matches come in row order, and a row's matches are
// told by the primer's sequence and ID.
std::vector<int> matchRows(std::span<const PrimerMatchQueueElement> matches,
                           const std::vector<CheckedPrimer>& rows) {
    std::vector<int> out;
    out.reserve(matches.size());
    std::size_t row = 0;
    for (const auto& m : matches) {
        // The scan only moves forward, so it relies on matches arriving in row order. Once it runs
        // past the last row, every later match falls to row 0.
        while (row < rows.size() && !(rows[row].ID == m.PrimerID && rows[row].SEQ == m.sequence))
            ++row;
        out.push_back(row < rows.size() ? static_cast<int>(row) : 0);
    }
    return out;
}

} // namespace

GenomePcrResult RunGenomePcr(const GenomeIndex& index, const std::vector<CheckedPrimer>& rows,
                             const MATCH_preset& preset, const QualityParameters& quality,
                             const GenomePcrOptions& options, RunControl& control,
                             const std::function<void(std::size_t record)>& onRecord) {
    // Checked once before any record is read, so a stale index throws before any search starts.
    index.requireCurrentGenome();
    GenomePcrResult result;
    result.primerIds.reserve(rows.size());
    for (const auto& r : rows)
        result.primerIds.push_back(r.ID);
    // Only the match cap and the thread count are passed on; the cap applies to each record's
    // search.
    PcrOptions run;
    run.maxMatches = options.maxMatches;
    run.threads = options.threads;
    // Declared outside the loop so that one buffer is reused for every record.
    std::string upper;
    for (std::size_t r = 0; r < index.records().size(); ++r) {
        if (control.cancelled()) {
            result.cancelled = true;
            break;
        }
        // Called after the cancel check, so a record is announced only if its search will start.
        if (onRecord) onRecord(r);
        const IndexedRecord& record = index.records()[r];
        GenomeRecordResult out;
        out.name = firstWord(record.name);
        out.length = static_cast<long long>(record.length);
        index.upperSequence(r, upper);
        PcrRunResult found = SearchGenomeRecord(upper, rows, preset, quality, control, run);
        // An interrupted record is dropped rather than pushed, so records holds only finished
        // records.
        if (found.cancelled || control.cancelled()) {
            result.cancelled = true;
            break;
        }
        const auto matches = MatchesOf(found.queue);
        // A limit below 1 becomes the record's length. For example, limit 0 on a 5000-base record
        // gives 5000, so any pair on that record may join.
        const int limit = options.limit < 1 ? static_cast<int>(upper.size()) : options.limit;
        const std::vector<Amplicon> amplicons =
            CreateAmplicons(matches, limit, upper, options.maxAmplicons, &out.pairingStopped);
        // rowOf is indexed by match position. An amplicon's PrimerF and PrimerB are indexes into
        // matches, and they are translated to rows through rowOf below.
        const std::vector<int> rowOf = matchRows(matches, rows);
        out.matches.reserve(matches.size());
        for (std::size_t i = 0; i < matches.size(); ++i) {
            const auto& m = matches[i];
            out.matches.push_back(
                {m.targetStartMatch, static_cast<int>(m.sequence.size()), rowOf[i], m.direction == "F"});
        }
        // Amplicons of all records go into one flat vector, each tagged with its record index r.
        for (const auto& a : amplicons)
            result.amplicons.push_back({static_cast<std::uint32_t>(r), a.MatchStart, a.MatchEnd,
                                        rowOf[static_cast<std::size_t>(a.PrimerF)],
                                        rowOf[static_cast<std::size_t>(a.PrimerB)]});
        out.warning = std::move(found.warning);
        result.records.push_back(std::move(out));
    }
    return result;
}

} // namespace kelvora
