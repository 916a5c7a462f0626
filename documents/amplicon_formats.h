// Virtual PCR results in the files genome browsers and other tools read:
// BED6, BED12, GFF3, FASTA of the products and the 7-column primer.bed scheme.
//
// Positions: an amplicon with MatchStart S and size N covers the 0-based
// half-open interval [S - 1, S - 1 + N) of its record; a match with start t
// and primer length a covers [t - 1, t - 1 + a). Parts outside the record (a
// primer overhanging an end) are left out. On a circular record a product
// that runs past the end continues at the record's start: BED and BED12 write
// it as two lines of the same name (the part up to the end, then the part
// from the start), GFF3 writes one feature whose end passes the record length
// (as GFF3 allows for a circular landmark, marked with Is_circular=true) and
// FASTA the joined sequence.
//
// The writer streams: records and blocks of amplicons come one after another
// and only a small buffer of text is held.
#pragma once

#include "matching/primer_match.h"
#include "matching/virtual_pcr.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

enum class AmpliconFormat { Bed, Bed12, Gff3, Fasta, PrimerBed };

// "bed", "bed12", "gff3", "fasta", "primer-bed"; nothing for another name.
std::optional<AmpliconFormat> AmpliconFormatFromName(std::string_view name);
std::string_view AmpliconFormatName(AmpliconFormat format);

// The name a record goes by in these files: its name up to the first blank.
std::string RecordChrom(std::string_view recordName);

// One target (record) of a run.
struct AmpliconRecord {
    std::string chrom;         // see RecordChrom
    std::string_view sequence; // the record's bases (FASTA products are cut from it)
    // Stretches [first, second) (0-based) to write in lower case: the file's
    // lower-case letters when sequence was upper-cased for the search.
    std::span<const std::pair<long long, long long>> lowerCase;
    bool circular = false;
};

// Lower-case stretches of a text, for AmpliconRecord::lowerCase.
std::vector<std::pair<long long, long long>> LowerCaseRuns(std::string_view text);

class AmpliconWriter {
  public:
    AmpliconWriter(AmpliconFormat format, std::ostream& out);
    ~AmpliconWriter();
    AmpliconWriter(const AmpliconWriter&) = delete;
    AmpliconWriter& operator=(const AmpliconWriter&) = delete;

    // Starts a record whose run found matches (the indexes amplicons use).
    // Both must stay valid until endRecord.
    void beginRecord(const AmpliconRecord& record, std::span<const PrimerMatchQueueElement> matches);
    // The record's amplicons in order, their scores computed; any number of
    // blocks.
    void amplicons(std::span<const Amplicon> block);
    // Ends the record: the matches that prime no product, as binding sites
    // (BED, BED12: named by their primer ID, strand of the match; GFF3:
    // primer_binding_site features without parent). A match in products is
    // written with each product instead (GFF3: its two primer_binding_site
    // children, so every feature has one parent).
    void endRecord();
    // Writes out what is held; the writer may go on afterwards.
    void flush();

  private:
    void amplicon(const Amplicon& a);
    void spill(std::size_t above);
    void bedLine(long long start, long long end, std::string_view name, int score, char strand);
    void bed12Amplicon(const Amplicon& a, std::string_view name, int score);
    void gffSite(const PrimerMatchQueueElement& m, std::string_view kind, std::uint64_t number,
                 std::string_view part);

    AmpliconFormat format_;
    std::ostream& out_;
    std::string text_;
    AmpliconRecord record_;
    std::span<const PrimerMatchQueueElement> matches_;
    std::vector<bool> primed_;         // the match is in a product
    std::uint64_t ampliconNumber_ = 0; // over every record, for unique IDs
    std::uint64_t matchNumber_ = 0;
    bool started_ = false;
};

// GFF3 column 9 value escaping: ; = & , % tab, line ends and other control
// characters as %XX.
std::string Gff3EscapeAttribute(std::string_view text);

} // namespace kelvora
