// The records of a target file: the sequences of a multi-record FASTA file
// (each ">" starts one), of a GenBank or EMBL file (each ends with a "//"
// line), and the single record of a GCG, rough text, DNA Strider file or
// EnzymeX package. The file is read in blocks, so only the record being read
// is held in memory, never the whole file.
//
// Each record is read with the rules of its format as LoadTarget reads the
// first one: the same name, the same cleaned sequence.
#pragma once

#include "documents/target_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    std::string path_;
    std::string fileName_;
    std::FILE* file_ = nullptr;
    std::string decoded_; // UTF-16 files: their text as UTF-8, read from memory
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

// One record of a file listed by ListTargetRecords (only that record is read).
TargetFile LoadTargetRecord(const std::string& path, const TargetRecordInfo& record);

// The record chosen by a NAME or NUMBER: the first record whose name up to
// its first blank equals the text (without regard to case), else the record
// with that 1-based number. Nothing when none fits.
std::optional<TargetRecordInfo> FindTargetRecord(const std::vector<TargetRecordInfo>& records,
                                                 std::string_view choice);

} // namespace kelvora
