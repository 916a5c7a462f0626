// The records of a target file: the sequences of a multi-record FASTA file
// (each ">" starts one), of a GenBank or EMBL file (each ends with a "//"
// line), and the single record of a GCG, rough text, DNA Strider file or
// EnzymeX package. The file is read in blocks, so only the record being read
// is held in memory, never the whole file.
//
// Each record is read with the rules of its format as LoadTarget reads the
// first one: the same name, the same cleaned sequence.
//
// A file compressed with gzip or bgzip (known by its first bytes, whatever
// its name) is read the same way, decompressed as it is read (htslib; a bgzip
// file in two threads). With a bgzip file's ".gzi" index a record is reached
// without decompressing the ones before it, and a FASTA file's ".fai" index
// lists its records and gives the bytes of a region without reading the file.
#pragma once

#include "documents/target_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BGZF;

namespace kelvora {

// Longest record a target may be (bases): positions are 32-bit integers,
// with room left for primers overhanging the end.
inline constexpr std::uint64_t kMaxTargetRecordLength = 2000000000;

struct TargetRecordInfo {
    int number = 0;           // 1-based, in file order
    std::string name;         // as the target name field would show it
    std::uint64_t length = 0; // bases after cleaning
    TargetFormat format = TargetFormat::Rough;
    std::uint64_t offset = 0; // byte of the file where the record starts
    // From a ".fai" index: offset is the record's first base (the byte after
    // its header line), name only its first word.
    bool atSequence = false;
};

// Reads the records of one file in order.
class TargetRecordReader {
  public:
    // Opens the file (a folder is read as an EnzymeX package, a ".xdna" file
    // as DNA Strider) and finds its format. Throws FileError when it cannot
    // be read, InputError for a refused file.
    explicit TargetRecordReader(const std::string& path);
    ~TargetRecordReader();
    TargetRecordReader(const TargetRecordReader&) = delete;
    TargetRecordReader& operator=(const TargetRecordReader&) = delete;

    TargetFormat format() const noexcept { return format_; }

    // The next record: its description, and its name, format and cleaned
    // sequence in target when withSequence (otherwise target.sequence stays
    // empty). False after the last record. Throws InputError when a record
    // read with its sequence is longer than kMaxTargetRecordLength.
    bool next(TargetRecordInfo& info, TargetFile* target);

    // Continues at a record listed by an earlier reader of the same file.
    void seek(const TargetRecordInfo& record);

    // The bytes of the (decompressed) file from offset, at most size of them;
    // call seek before reading records again.
    std::string bytesAt(std::uint64_t offset, std::size_t size);
    // The offset of the header line that ends just before sequenceOffset (the
    // first base of a record, from a ".fai" index). Throws InputError when
    // no header line ends there.
    std::uint64_t headerBefore(std::uint64_t sequenceOffset);

  private:
    struct Piece;
    bool nextPiece(Piece& piece);
    bool readLine(std::string& line, std::uint64_t* offset, bool* terminated, std::size_t cap);
    void appendSequence(std::string_view text, TargetFile* target, std::uint64_t& length,
                        const std::string& name);
    // Sets the record's length and, when it is read, the target's name, format and file name.
    void finishRecord(TargetRecordInfo& info, TargetFile* target, std::uint64_t length,
                      const std::string& name, TargetFormat format) const;
    bool nextFasta(TargetRecordInfo& info, TargetFile* target);
    bool nextGenBankOrEmbl(TargetRecordInfo& info, TargetFile* target);
    bool nextWhole(TargetRecordInfo& info, TargetFile* target);
    void detectFormat();

    // The bytes of the file (decompressed), from where it was positioned.
    std::size_t readSource(char* to, std::size_t size);
    void positionSource(std::uint64_t offset);
    void openCompressed();

    std::string path_;
    std::string fileName_;
    std::FILE* file_ = nullptr;
    ::BGZF* bgzf_ = nullptr;      // a gzip or bgzip file
    bool gziLoaded_ = false;      // bgzip with its ".gzi" index: positioned without reading
    std::uint64_t sourcePos_ = 0; // decompressed bytes read since the file was positioned at 0
    std::string decoded_;         // UTF-16 files: their text as UTF-8, read from memory
    TargetFormat format_ = TargetFormat::Rough;
    bool whole_ = false; // Strider file or EnzymeX package: read by LoadTarget
    bool wholeDone_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t bufferOffset_ = 0; // file offset of buffer_[0]
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t nextCr_ = kNone, nextLf_ = kNone; // buffer index of the next CR / LF, end_ when none
    bool eof_ = false;
    bool atLineStart_ = true;
    bool pendingCr_ = false; // a CR ended the last piece: a following LF belongs to it
    int number_ = 0;
    bool started_ = false; // the first record has been begun
    // FASTA: the text after the ">" of the next record, read with the last one.
    std::string carry_;
    bool carryLineEnd_ = false;
    std::uint64_t carryOffset_ = 0;
    bool haveCarry_ = false;
    bool needGt_ = true; // positioned at a record's ">"
};

// Every record of a file, in order, without holding any sequence.
std::vector<TargetRecordInfo> ListTargetRecords(const std::string& path);

// True when the file begins with the gzip magic bytes (gzip or bgzip).
bool IsCompressedFile(const std::string& path);

// One line of a FASTA file's ".fai" index (samtools faidx).
struct FaiRecord {
    std::string name;
    std::uint64_t length = 0;    // bases
    std::uint64_t offset = 0;    // byte of the first base (of the decompressed file)
    std::uint64_t lineBases = 0; // bases a full line
    std::uint64_t lineWidth = 0; // bytes a full line, line end included
};
// The index PATH.fai of a FASTA file, or nothing when there is none. Throws
// InputError for an index that cannot be read as one.
std::optional<std::vector<FaiRecord>> ReadFaiIndex(const std::string& path);

// The records of a file as ListTargetRecords gives them, or from its ".fai"
// index when it has one (names up to the first blank, atSequence set; the
// file itself is not read).
std::vector<TargetRecordInfo> ListTargetRecordsIndexed(const std::string& path);

// A part of one record as the target: "NAME:START-END", positions 1-based and
// inclusive (as samtools writes them), NAME as --record takes it (the name up
// to its first blank in any letter case, or the number). Through the file's
// ".fai" index when it has one (only the region's bytes are read; with a
// bgzip file's ".gzi" only their blocks), else by reading the record. The
// target is named "NAME:START-END". Throws InputError for a malformed region,
// an unknown record, a region outside the record, or an index that does not
// match the file.
TargetFile LoadTargetRegion(const std::string& path, std::string_view region);

// One record of a file listed by ListTargetRecords or ListTargetRecordsIndexed
// (only that record is read). Throws InputError when a record listed from a
// ".fai" index is not where the index puts it.
TargetFile LoadTargetRecord(const std::string& path, const TargetRecordInfo& record);

// The record chosen by a NAME or NUMBER: the first record whose name up to
// its first blank equals the text (without regard to case), else the record
// with that 1-based number. Nothing when none fits.
std::optional<TargetRecordInfo> FindTargetRecord(const std::vector<TargetRecordInfo>& records,
                                                 std::string_view choice);

} // namespace kelvora
