// Virtual PCR on every record of an indexed genome, each record a target of
// its own (amplicons never join two records; the match cap and the amplicon
// bound apply per record), as kelvora-cli pcr --index answers it. The result
// keeps what an overview of the genome needs: the matches' places and the
// amplicons' places and primers, without the match descriptions.
//
// Positions are 1-based, as in virtual_pcr.h.
#pragma once

#include "core/quality_parameters.h"
#include "core/run_control.h"
#include "matching/match_preset.h"
#include "matching/virtual_pcr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class GenomeIndex;

// Most amplicons paired on one target (record): past this the pairing stops
// and keeps the first ones (every forward match may pair with every backward
// match downstream).
inline constexpr std::size_t kMaxAmpliconsPerTarget = 1000000;

// One record's search as every genome-scale run performs it: the seed size of
// a run of setSize primers (0: of rows.size()) on this target, then
// RunPCR_Thread. upper is the upper-cased record.
PcrRunResult SearchGenomeRecord(std::string_view upper, const std::vector<CheckedPrimer>& rows,
                                const MATCH_preset& preset, const QualityParameters& quality,
                                RunControl& control, const PcrOptions& options, std::size_t setSize = 0);

struct GenomeMatch {
    int start = 0;  // targetStartMatch
    int length = 0; // the primer's length
    int primer = 0; // 0-based index in the checked rows
    bool forward = true;
};

struct GenomeAmplicon {
    std::uint32_t record = 0;     // 0-based index of the record
    int start = 0;                // Amplicon::MatchStart
    int end = 0;                  // Amplicon::MatchEnd (one past the product)
    int forward = 0, reverse = 0; // 0-based indexes of the primers in the checked rows
    int size() const noexcept { return end - start; }
};

struct GenomeRecordResult {
    std::string name;                 // the record's name up to its first blank
    long long length = 0;             // bases
    std::vector<GenomeMatch> matches; // in run order
    std::string warning;              // the run's warning (match cap), empty when none
    bool pairingStopped = false;      // kMaxAmpliconsPerTarget reached
};

struct GenomePcrOptions {
    int limit = 0; // largest distance between paired match starts; below 1: the record's length
    int maxMatches = MatchMaxNumber; // per record; 0: no cap
    int threads = 1;
    std::size_t maxAmplicons = kMaxAmpliconsPerTarget; // per record
};

struct GenomePcrResult {
    std::vector<GenomeRecordResult> records; // every record of the index, in its order
    std::vector<GenomeAmplicon> amplicons;   // by record, then in pairing order
    std::vector<std::string> primerIds;      // the checked rows' IDs
    bool cancelled = false;                  // records after the cancel are missing

    std::size_t matchCount() const;
    // The records' warnings, one a line, each "NAME: warning" (empty when none).
    std::string warnings() const;
};

// The run on every record of the index. onRecord (when given) is called with
// a record's 0-based index before it is searched. Throws InputError when the
// index no longer matches its genome file or a record fails its checksum,
// and what RunPCR_Thread throws.
GenomePcrResult RunGenomePcr(const GenomeIndex& index, const std::vector<CheckedPrimer>& rows,
                             const MATCH_preset& preset, const QualityParameters& quality,
                             const GenomePcrOptions& options, RunControl& control,
                             const std::function<void(std::size_t record)>& onRecord = {});

} // namespace kelvora
