// A persistent index of a multi-record genome (".kix"): the records of a
// target file as the target reader gives them (names, lengths, sequences),
// stored once so that later runs read no sequence text. Each record's bases
// are packed two bits a base; the letters other than A, C, G and T (N runs,
// IUPAC codes) are kept as runs beside them, and so are the lower-case runs,
// so the index gives back each record exactly.
//
// The file is written through a temporary file renamed only once complete
// (a failure, a full disk included, leaves nothing behind) and memory-mapped
// when used. Its header holds a format version, the size of the file, the
// genome file's path, size and modification time, and checksums: of the
// header and record table (checked when the index is opened) and of each
// record (checked whenever a record is read).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The version of the index format this program writes and reads.
inline constexpr std::uint32_t kGenomeIndexVersion = 1;

struct IndexedRecord {
    std::string name;         // the target name, as the target reader gives it
    std::uint64_t length = 0; // bases
    std::uint64_t packedByte = 0;
    std::uint64_t firstException = 0, exceptions = 0; // runs of other letters
    std::uint64_t firstLower = 0, lowers = 0;         // lower-case runs
    std::uint64_t checksum = 0;
};

struct GenomeIndexSummary {
    std::uint64_t records = 0, bases = 0, otherLetterRuns = 0, lowerCaseRuns = 0, fileBytes = 0;
    bool cancelled = false; // the build was stopped: no file was written
};

struct RunControl;

// Reads every record of the genome file (any target format the target reader
// takes) and writes the index to indexPath. Holds one record at a time.
// Throws FileError (unreadable genome, unwritable or full disk: no file is
// left then) or InputError (a refused genome, one without any base, a genome
// changed while it was read). control, when given, may stop the build
// between blocks of bases: nothing is written then and the summary says
// cancelled.
GenomeIndexSummary BuildGenomeIndex(const std::string& genomePath, const std::string& indexPath,
                                    const RunControl* control = nullptr);

class GenomeIndex {
  public:
    // Opens and maps the index. Throws InputError with a sentence naming the
    // file when it is missing, not an index, written by a newer version,
    // truncated or damaged.
    explicit GenomeIndex(const std::string& path);
    ~GenomeIndex();
    GenomeIndex(const GenomeIndex&) = delete;
    GenomeIndex& operator=(const GenomeIndex&) = delete;

    const std::string& path() const noexcept { return path_; }
    const std::vector<IndexedRecord>& records() const noexcept { return records_; }
    std::uint64_t bases() const noexcept { return bases_; }
    const std::string& genomePath() const noexcept { return genomePath_; }

    // Throws InputError when the genome file the index was built from still
    // exists but has changed since (size or modification time); an index
    // whose genome is gone stays usable.
    void requireCurrentGenome() const;
    // Throws InputError unless genomePath is the file the index was built
    // from, unchanged.
    void requireBuiltFrom(const std::string& genomePath) const;

    // Record r's sequence upper-cased (what the searches read), into out.
    // Throws InputError when the record does not match its checksum.
    void upperSequence(std::size_t r, std::string& out) const;
    // Record r's sequence exactly as the target reader gives it.
    void sequence(std::size_t r, std::string& out) const;

  private:
    [[noreturn]] void refuse(const std::string& why) const;
    std::string path_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::vector<IndexedRecord> records_;
    std::uint64_t bases_ = 0;
    std::uint64_t exceptionsOffset_ = 0, lowersOffset_ = 0, packedOffset_ = 0;
    std::uint64_t exceptionCount_ = 0, lowerCount_ = 0, packedBytes_ = 0;
    std::string genomePath_;
    std::uint64_t genomeBytes_ = 0;
    std::int64_t genomeTime_ = 0;
};

} // namespace kelvora
