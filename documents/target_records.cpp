/*
 * Reads the records of a target file one at a time without holding the whole file, and cuts
 * regions out of indexed FASTA. TargetRecordReader opens a plain, gzip/bgzip or UTF-16 file, scans
 * it once to fix a single format, then next() walks records in order: nextPiece hands out line
 * pieces from a 1 MiB buffer, readLine joins them for header lines, and sequence text is cleaned
 * or only counted as it streams. seek() repositions at a record listed earlier and, for a .fai
 * record, first walks back to its header. RawFile and headerOffsetBefore serve the byte reads of
 * indexed regions.
 */
#include "documents/target_records.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/xml_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <htslib/bgzf.h>
#include <htslib/hts_log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// Size of the read buffer and of each refill; a refill keeps the unread tail and fills the rest.
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kLineCap = std::size_t{1} << 20; // longest header line kept
// A refill happens whenever fewer than kLineHead bytes remain, so the prefix tests on a piece that
// starts a line ("ORIGIN", "SQ   ", "CC   ", "//") never see a line cut by the buffer's end.
constexpr std::size_t kLineHead = 64; // a piece that starts a line holds at least this much of it

// 1-based column as in the file layouts; a line of column1 - 1 characters or fewer gives an empty
// view.
std::string_view fromColumn(std::string_view line, std::size_t column1) {
    return line.size() >= column1 ? line.substr(column1 - 1) : std::string_view();
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Threads that decompress a bgzip file while it is read.
constexpr int kBgzipThreads = 2;

[[noreturn]] void throwDamaged(const std::string& path) {
    throw InputError("The file \"" + path + "\" is damaged: its compressed data is truncated or corrupt.");
}

[[noreturn]] void throwIndexMismatch(const std::string& path) {
    throw InputError("The index \"" + path + ".fai\" does not match the file \"" + path +
                     "\" (rebuild it with samtools faidx).");
}

// The name up to its first blank or tab, the part compared with index names: ">chr1 human" read as
// "chr1 human" gives "chr1".
std::string_view firstWord(std::string_view name) {
    return name.substr(0, name.find_first_of(" \t"));
}

// The offset of the header line that ends just before sequenceOffset (the
// first base of a record, from a .fai index), read through bytesAt(offset, size).
template <class BytesAt>
std::uint64_t headerOffsetBefore(BytesAt&& bytesAt, std::uint64_t sequenceOffset, const std::string& path) {
    // Reads the bytes before sequenceOffset in growing windows, 4096 bytes first and 16 times more
    // each round, until the header line fits. They must end with the header's line end; trailing
    // line ends are stripped and the last remaining line must start with ">". Example: ">chr2 x\n"
    // just before offset 1000 gives 992.
    for (std::uint64_t window = 1 << 12;; window *= 16) {
        const std::uint64_t from = sequenceOffset > window ? sequenceOffset - window : 0;
        const std::string bytes = bytesAt(from, static_cast<std::size_t>(sequenceOffset - from));
        // A short read means the index points past the file's end.
        if (bytes.size() != sequenceOffset - from) throwIndexMismatch(path);
        std::size_t end = bytes.size();
        if (end == 0 || (bytes[end - 1] != '\n' && bytes[end - 1] != '\r')) throwIndexMismatch(path);
        while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
            --end;
        const std::size_t lineEnd = std::string_view(bytes).substr(0, end).find_last_of("\r\n");
        // No line end in the window and more file before it: the header may start earlier, so the
        // window grows.
        if (lineEnd == std::string_view::npos && from > 0) continue; // a longer header: look further back
        const std::size_t start = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
        if (start >= end || bytes[start] != '>') throwIndexMismatch(path);
        return from + start;
    }
}

// A few bytes of a file at given offsets (decompressed), without reading the
// file as records: a plain file through seeks, a bgzip file with its .gzi
// through its blocks, any other compressed file from its start.
class RawFile {
  public:
    // The first two bytes decide: anything but the gzip magic keeps the stdio handle for seeks,
    // while gzip goes through htslib instead.
    explicit RawFile(const std::string& path) : path_(path) {
        unsigned char magic[2] = {0, 0};
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) throw FileError("Cannot read the file \"" + path + "\".");
        const bool compressed = std::fread(magic, 1, 2, f) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
        if (!compressed) {
            file_ = f;
            return;
        }
        std::fclose(f);
        // htslib's own messages are switched off; failures surface as FileError or the
        // damaged-file message.
        hts_set_log_level(HTS_LOG_OFF);
        bgzf_ = bgzf_open(path.c_str(), "r");
        if (!bgzf_) throw FileError("Cannot read the file \"" + path + "\".");
        // A bgzip file (compression 2) must have its end marker; only it can use a .gzi index, and
        // a missing or unloadable index leaves indexed_ false so bytesAt reads from the start.
        if (bgzf_compression(bgzf_) == 2) {
            if (bgzf_check_EOF(bgzf_) == 0) {
                bgzf_close(bgzf_);
                throwDamaged(path);
            }
            std::error_code ec;
            indexed_ =
                fs::is_regular_file(path + ".gzi", ec) && bgzf_index_load(bgzf_, path.c_str(), ".gzi") == 0;
        }
    }
    ~RawFile() {
        if (file_) std::fclose(file_);
        if (bgzf_) bgzf_close(bgzf_);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    std::string bytesAt(std::uint64_t offset, std::size_t size) {
        std::string out(size, '\0');
        std::size_t done = 0;
        // A plain file is read in place; a read past the file's end leaves done below size and the
        // result shorter.
        if (file_) {
            if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
                throw FileError("Cannot read the file \"" + path_ + "\".");
            done = std::fread(out.data(), 1, size, file_);
        } else {
            if (indexed_) {
                if (bgzf_useek(bgzf_, static_cast<off_t>(offset), SEEK_SET) != 0) throwDamaged(path_);
            } else {
                // Without a usable index the stream is reopened and offset bytes are decompressed
                // into out and dropped, in steps of at most size plus one block; a file shorter
                // than offset stops early, and the read below then returns nothing.
                bgzf_close(bgzf_); // from the start again
                bgzf_ = bgzf_open(path_.c_str(), "r");
                if (!bgzf_) throw FileError("Cannot read the file \"" + path_ + "\".");
                for (std::uint64_t skip = offset; skip > 0;) {
                    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(skip, size + kBlock));
                    out.resize(std::max(out.size(), want));
                    const auto got = bgzf_read(bgzf_, out.data(), want);
                    if (got < 0) throwDamaged(path_);
                    if (got == 0) break;
                    skip -= static_cast<std::uint64_t>(got);
                }
                // out is reset after its use as scratch.
                out.assign(size, '\0');
            }
            while (done < size) {
                const auto got = bgzf_read(bgzf_, out.data() + done, size - done);
                if (got < 0) throwDamaged(path_);
                if (got == 0) break;
                done += static_cast<std::size_t>(got);
            }
        }
        out.resize(done);
        return out;
    }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    ::BGZF* bgzf_ = nullptr;
    bool indexed_ = false;
};

} // namespace

// A run of one line's bytes inside the buffer: text views buffer_, offset is its position in the
// decompressed file.
struct TargetRecordReader::Piece {
    std::string_view text; // valid until the next piece is read
    std::uint64_t offset = 0;
    bool lineStart = false; // the piece begins a line
    bool lineEnd = false;   // a line end follows the piece
};

TargetRecordReader::TargetRecordReader(const std::string& path) : path_(path) {
    std::error_code ec;
    fileName_ = fs::path(path).filename().string();
    // Folders and ".xdna" files are read whole by LoadTarget as a single record; this first load
    // already throws for an unreadable or refused file.
    if (fs::is_directory(path, ec) || endsWithNoCase(path, ".xdna")) {
        whole_ = true;
        const TargetFile first = LoadTarget(path); // reports unreadable and refused files
        format_ = first.format;
        return;
    }
    // Opened without blocking, and only a regular file is read: a pipe or a
    // device such as /dev/zero would never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileError("Cannot read the file \"" + path + "\".");
    struct stat info {};
    // fstat on the open descriptor checks the file itself; a non-regular file is closed before the
    // throw.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError("Cannot read \"" + path + "\": it is not a regular file (a pipe or a device).");
    }
    // O_NONBLOCK is cleared once the file is known to be regular, so later reads are ordinary
    // blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        ::close(fd);
        throw FileError("Cannot read the file \"" + path + "\".");
    }
    try {
        // Its kind (gzip, UTF-16, text) and its format.
        unsigned char bom[2] = {0, 0};
        const std::size_t got = std::fread(bom, 1, 2, file_);
        if (got == 2 && bom[0] == 0x1F && bom[1] == 0x8B) {
            // gzip or bgzip, whatever the file's name.
            std::fclose(file_);
            file_ = nullptr;
            openCompressed();
        } else if (got == 2 && ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF))) {
            // UTF-16 text is converted whole (such files are small) and read from memory.
            std::fclose(file_);
            file_ = nullptr;
            decoded_ = readTextFile(path);
            // decoded_ is a member, so the memory stream stays valid for the reader's life; an
            // empty text leaves file_ null and the reader sees an empty file.
            if (!decoded_.empty()) file_ = ::fmemopen(decoded_.data(), decoded_.size(), "rb");
            if (!file_ && !decoded_.empty()) throw FileError("Cannot read the file \"" + path + "\".");
        } else {
            // Plain text: the two probe bytes are read again.
            std::rewind(file_);
        }
        buffer_.resize(kBlock);
        // buffer_ must be sized before detectFormat, which reads the whole source once.
        detectFormat();
    } catch (...) {
        // A refused file is closed here: the destructor does not run.
        if (file_) std::fclose(file_);
        if (bgzf_) bgzf_close(bgzf_);
        file_ = nullptr;
        bgzf_ = nullptr;
        throw;
    }
}

TargetRecordReader::~TargetRecordReader() {
    if (file_) std::fclose(file_);
    if (bgzf_) bgzf_close(bgzf_);
}

// Also used to restart an unindexed stream from its start; sourcePos_ counts decompressed bytes
// from there.
void TargetRecordReader::openCompressed() {
    hts_set_log_level(HTS_LOG_OFF); // a damaged file is told in one sentence, below
    if (bgzf_) bgzf_close(bgzf_);
    bgzf_ = bgzf_open(path_.c_str(), "r");
    if (!bgzf_) throw FileError("Cannot read the file \"" + path_ + "\".");
    sourcePos_ = 0;
    if (bgzf_compression(bgzf_) == 2) { // bgzip: blocks, an end marker, maybe an index
        // bgzf_check_EOF gives 0 when the end marker block is missing, taken here as a truncated
        // file.
        if (bgzf_check_EOF(bgzf_) == 0) throwDamaged(path_);
        std::error_code ec;
        // The index is tried at most once per reader; after a reopen gziLoaded_ already holds the
        // outcome.
        if (!gziLoaded_ && fs::is_regular_file(path_ + ".gzi", ec))
            gziLoaded_ = bgzf_index_load(bgzf_, path_.c_str(), ".gzi") == 0;
        // kBgzipThreads threads decompress ahead of the reads.
        bgzf_mt(bgzf_, kBgzipThreads, 256);
    }
}

// Reads decompressed bytes for nextPiece and bytesAt; 0 means end of data or no source at all.
// Only the compressed path tracks sourcePos_, which positionSource needs to skip forward.
std::size_t TargetRecordReader::readSource(char* to, std::size_t size) {
    if (bgzf_) {
        const auto got = bgzf_read(bgzf_, to, size);
        if (got < 0) throwDamaged(path_);
        sourcePos_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
    if (!file_) return 0;
    const std::size_t got = std::fread(to, 1, size, file_);
    if (got == 0 && std::ferror(file_)) throw FileError("Cannot read the file \"" + path_ + "\".");
    return got;
}

// A plain file seeks directly and a bgzip file with its .gzi seeks through the index. Other
// compressed streams cannot seek: going back reopens the file, then the bytes up to offset are
// read and dropped, so such a seek costs a pass from the current position or from the start.
void TargetRecordReader::positionSource(std::uint64_t offset) {
    if (bgzf_) {
        if (gziLoaded_) {
            if (bgzf_useek(bgzf_, static_cast<off_t>(offset), SEEK_SET) != 0) throwDamaged(path_);
            sourcePos_ = offset;
            return;
        }
        // Without an index the bytes before offset are decompressed and dropped.
        if (offset < sourcePos_) {
            bgzf_close(bgzf_);
            bgzf_ = nullptr;
            openCompressed();
        }
        std::vector<char> scratch(
            std::min<std::uint64_t>(kBlock, std::max<std::uint64_t>(offset - sourcePos_, 1)));
        while (sourcePos_ < offset) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), offset - sourcePos_));
            // A file that ends before offset stops the skipping; later reads then return nothing.
            if (readSource(scratch.data(), want) == 0) break;
        }
        return;
    }
    if (file_ && ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        throw FileError("Cannot read the file \"" + path_ + "\".");
}

// Used only while seeking to a header; seek() resets the piece state right after.
std::string TargetRecordReader::bytesAt(std::uint64_t offset, std::size_t size) {
    positionSource(offset);
    std::string out(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = readSource(out.data() + done, size - done);
        if (got == 0) break;
        done += got;
    }
    out.resize(done);
    // The reader reads on from where it was: the next record is found anew.
    pos_ = end_ = 0;
    eof_ = true;
    return out;
}

std::uint64_t TargetRecordReader::headerBefore(std::uint64_t sequenceOffset) {
    return headerOffsetBefore([this](std::uint64_t o, std::size_t n) { return bytesAt(o, n); },
                              sequenceOffset, path_);
}

// Hands out the next stretch of text up to a CR or LF, or to the buffer's end when no line end is
// in it; a line that runs past the buffer's end comes as several pieces, the first with lineStart
// and the last with lineEnd. False once the buffer is empty and the source has ended.
bool TargetRecordReader::nextPiece(Piece& piece) {
    for (;;) {
        if (end_ - pos_ < kLineHead && !eof_) {
            // Refill: keep what is left, read more behind it.
            std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
            // bufferOffset_ keeps the file offset of buffer_[0], so piece offsets are file
            // positions.
            bufferOffset_ += pos_;
            end_ -= pos_;
            pos_ = 0;
            // With no open source, as for an empty decoded UTF-16 text, the refill reads nothing.
            if (!file_ && !bgzf_) eof_ = true;
            while (end_ < buffer_.size() && !eof_) {
                const std::size_t got = readSource(buffer_.data() + end_, buffer_.size() - end_);
                if (got == 0) eof_ = true;
                end_ += got;
            }
            // Buffer positions moved, so cached line-end hits no longer hold.
            nextCr_ = nextLf_ = kNone;
            if (bufferOffset_ == 0 && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0)
                pos_ = 3; // UTF-8 byte order mark of some editors
        }
        // A CR just ended a line: an LF right after it, even one that only arrives with this
        // refill, is part of the same line end.
        if (pendingCr_) {
            pendingCr_ = false;
            if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
            continue;
        }
        if (pos_ == end_) return false;
        const char* start = buffer_.data() + pos_;
        const std::size_t size = end_ - pos_;
        // The next CR and LF are each looked for once (a file may hold only
        // one kind): a search that found none stands until the next refill.
        auto nextOf = [&](char c, std::size_t& at) {
            // at below pos_ means that hit was used up, kNone means no search since the refill; a
            // search with no hit stores end_, which stands until the next refill.
            if (at < pos_ || at == kNone) {
                const void* hit = std::memchr(start, c, size);
                at = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) : end_;
            }
        };
        nextOf('\r', nextCr_);
        nextOf('\n', nextLf_);
        // The nearer of the two ends the piece; the line end itself is consumed but left out of
        // text.
        const std::size_t stopAt = std::min(nextCr_, nextLf_);
        const char* stop = stopAt < end_ ? buffer_.data() + stopAt : nullptr;
        piece.offset = bufferOffset_ + pos_;
        piece.lineStart = atLineStart_;
        if (stop) {
            piece.text = std::string_view(start, static_cast<std::size_t>(stop - start));
            piece.lineEnd = true;
            pos_ += piece.text.size() + 1;
            if (*stop == '\r') pendingCr_ = true; // CR LF is one line end
        } else {
            // No line end in the buffer: the line goes on in the next piece.
            piece.text = std::string_view(start, size);
            piece.lineEnd = false;
            pos_ = end_;
        }
        // The next piece starts a line only if this one ended one.
        atLineStart_ = piece.lineEnd;
        return true;
    }
}

// Joins the pieces of one line; cap bounds what is kept, but the rest of the line is still
// consumed. terminated is false for a last line without a line end, and offset is the position of
// the line's first piece.
bool TargetRecordReader::readLine(std::string& line, std::uint64_t* offset, bool* terminated,
                                  std::size_t cap) {
    Piece piece;
    line.clear();
    if (!nextPiece(piece)) return false;
    if (offset) *offset = piece.offset;
    for (;;) {
        if (line.size() < cap) line.append(piece.text.substr(0, cap - line.size()));
        if (piece.lineEnd) {
            if (terminated) *terminated = true;
            return true;
        }
        if (!nextPiece(piece)) {
            if (terminated) *terminated = false;
            return true;
        }
    }
}

// Without a target only a count is kept, as a listing needs; with one, bases are appended and
// length is the sequence size, checked against kMaxTargetRecordLength as it grows so an oversized
// record stops early.
void TargetRecordReader::appendSequence(std::string_view text, TargetFile* target, std::uint64_t& length,
                                        const std::string& name) {
    if (!target) {
        length += CountCleanTargetBases(text);
        return;
    }
    AppendCleanTargetText(text, target->sequence);
    length = target->sequence.size();
    if (length > kMaxTargetRecordLength)
        throw InputError("The record \"" + name + "\" of \"" + fileName_ + "\" is longer than " +
                         std::to_string(kMaxTargetRecordLength) +
                         " bases, the longest target Kelvora searches.");
}

// Name, format and file name are set only at the end, once the header has given its final name.
void TargetRecordReader::finishRecord(TargetRecordInfo& info, TargetFile* target, std::uint64_t length,
                                      const std::string& name, TargetFormat format) const {
    info.length = length;
    if (target) {
        target->name = name;
        target->format = format;
        target->fileName = fileName_;
    }
}

// Scans the whole source once. A first piece starting with ">" means FASTA, an empty file rough
// text; otherwise the markers keep ParseTargetText's order, GenBank returning at its first ORIGIN
// line while SQ and ".." only decide after the scan. Each outcome resets the reader through seek
// with an empty record.
void TargetRecordReader::detectFormat() {
    Piece piece;
    if (!nextPiece(piece)) {
        format_ = TargetFormat::Rough;
        seek({});
        return;
    }
    if (!piece.text.empty() && piece.text[0] == '>') {
        format_ = TargetFormat::Fasta;
        seek({});
        return;
    }
    // First marker wins, as LoadTarget decides: an ORIGIN line (not the
    // first line), else an SQ line, else ".." before a line end.
    bool sq = false, dots = false, firstLine = true;
    // last2 holds the last two characters of the current line across pieces and is cleared when a
    // line starts, so a line ending in ".." is seen even when split.
    char last2[2] = {0, 0};
    do {
        if (piece.lineStart) {
            if (!firstLine && startsWithNoCase(piece.text, "ORIGIN")) {
                format_ = TargetFormat::GenBank;
                seek({});
                return;
            }
            if (!firstLine && startsWithNoCase(piece.text, "SQ   ")) sq = true;
            last2[0] = last2[1] = 0;
        }
        // Only a piece's last two characters matter; with a shorter piece, earlier characters stay
        // shifted in.
        for (const char c : piece.text.substr(piece.text.size() > 2 ? piece.text.size() - 2 : 0)) {
            last2[0] = last2[1];
            last2[1] = c;
        }
        if (piece.lineEnd) {
            if (last2[0] == '.' && last2[1] == '.') dots = true;
            firstLine = false;
        }
    } while (nextPiece(piece));
    format_ = sq ? TargetFormat::EMBL : dots ? TargetFormat::GCG : TargetFormat::Rough;
    seek({});
}

void TargetRecordReader::seek(const TargetRecordInfo& record) {
    if (whole_) {
        // Whole-file readers have one record: seeking to record 2 or later leaves nothing to read.
        wholeDone_ = record.number > 1;
        number_ = 0;
        return;
    }
    // An index record points at its first base, so its header is found first; headerBefore reads
    // through bytesAt, which is why the piece state is reset only after it.
    const std::uint64_t offset = record.atSequence ? headerBefore(record.offset) : record.offset;
    positionSource(offset);
    bufferOffset_ = offset;
    pos_ = end_ = 0;
    nextCr_ = nextLf_ = kNone;
    eof_ = false;
    atLineStart_ = true;
    pendingCr_ = false;
    // number_ sits one below the record's number so next() gives it its own number; started_ makes
    // GenBank and EMBL skip blank lines before it and ends GCG and rough files, which have one
    // record; needGt_ makes FASTA look for the ">".
    number_ = record.number > 0 ? record.number - 1 : 0;
    started_ = record.number > 1;
    carry_.clear();
    haveCarry_ = false;
    needGt_ = true;
}

bool TargetRecordReader::next(TargetRecordInfo& info, TargetFile* target) {
    if (target) {
        target->sequence.clear(); // its capacity is kept
        target->name.clear();
        target->fileName.clear();
        target->circular = false;
    }
    if (whole_) return nextWhole(info, target);
    switch (format_) {
    case TargetFormat::Fasta:
        return nextFasta(info, target);
    case TargetFormat::GenBank:
    case TargetFormat::EMBL:
        return nextGenBankOrEmbl(info, target);
    default:
        break;
    }
    // GCG and rough text: one record.
    if (started_) return false;
    started_ = true;
    info = TargetRecordInfo{++number_, fileName_, 0, format_, 0};
    std::uint64_t length = 0;
    std::string line, previous;
    bool terminated = false;
    if (format_ == TargetFormat::GCG) {
        // The header line ends with ".."; when ".." stands on a line of its
        // own, the name comes from the nearest line above it.
        while (readLine(line, nullptr, &terminated, kLineCap)) {
            // Only a line with a line end counts, so ".." at the very end of the file is no
            // header; previous keeps the last non-blank line for a ".." standing alone.
            if (terminated && line.size() >= 2 && line.compare(line.size() - 2, 2, "..") == 0) {
                std::string header = line.substr(0, line.size() - 2);
                if (isBlank(header)) header = previous;
                info.name = header.substr(0, header.find("  "));
                break;
            }
            if (!isBlank(line)) previous = line;
        }
    }
    // Everything after the header line, or the whole file for rough text, is sequence; the filter
    // drops GCG position numbers and blanks.
    Piece piece;
    while (nextPiece(piece))
        appendSequence(piece.text, target, length, info.name);
    finishRecord(info, target, length, info.name, format_);
    return true;
}

// Loads the folder or Strider file whole; the record's name and length come from that load.
bool TargetRecordReader::nextWhole(TargetRecordInfo& info, TargetFile* target) {
    if (wholeDone_) return false;
    wholeDone_ = true;
    TargetFile t = LoadTarget(path_);
    info = TargetRecordInfo{++number_, t.name, t.sequence.size(), t.format, 0};
    if (target) *target = std::move(t);
    return true;
}

// carry_ holds the text after the ">" that starts the next record, found while reading the
// previous one; haveCarry_ false means no further ">" was found, so the file is done.
bool TargetRecordReader::nextFasta(TargetRecordInfo& info, TargetFile* target) {
    Piece piece;
    if (needGt_) {
        needGt_ = false;
        // Positioned at the ">" that starts a record.
        if (!nextPiece(piece)) return false;
        // After a seek the first piece should hold the ">"; text before it on that piece is
        // skipped, and a piece without one ends the reading.
        const std::size_t gt = piece.text.find('>');
        if (gt == std::string_view::npos) return false;
        carry_.assign(piece.text.substr(gt + 1));
        carryLineEnd_ = piece.lineEnd;
        carryOffset_ = piece.offset + gt;
        haveCarry_ = true;
    }
    if (!haveCarry_) return false;
    haveCarry_ = false;
    std::string header = carry_;
    bool lineEnd = carryLineEnd_;
    // The header is the rest of the ">" line, gathered across pieces and cut at kLineCap.
    while (!lineEnd && nextPiece(piece)) {
        if (header.size() < kLineCap) header.append(piece.text.substr(0, kLineCap - header.size()));
        lineEnd = piece.lineEnd;
    }
    // The record offset is that of its ">", the offset seek() returns to.
    info = TargetRecordInfo{++number_, header, 0, TargetFormat::Fasta, carryOffset_};
    std::uint64_t length = 0;
    // The sequence runs to the next ">", wherever it stands.
    while (nextPiece(piece)) {
        // A ">" anywhere, even inside a line, ends the sequence; the text after it is carried as
        // the next header's start.
        const std::size_t gt = piece.text.find('>');
        if (gt == std::string_view::npos) {
            appendSequence(piece.text, target, length, header);
            continue;
        }
        appendSequence(piece.text.substr(0, gt), target, length, header);
        carry_.assign(piece.text.substr(gt + 1));
        carryLineEnd_ = piece.lineEnd;
        carryOffset_ = piece.offset + gt;
        haveCarry_ = true;
        break;
    }
    finishRecord(info, target, length, header, TargetFormat::Fasta);
    return true;
}

// Header state reads whole lines until ORIGIN (GenBank) or SQ (EMBL); Sequence streams pieces;
// Tail, entered at an EMBL CC line, skips lines until one holding "//".
bool TargetRecordReader::nextGenBankOrEmbl(TargetRecordInfo& info, TargetFile* target) {
    const bool genbank = format_ == TargetFormat::GenBank;
    std::string line;
    std::uint64_t offset = 0;
    bool terminated = false;
    // The record's first line: the file's first line for the first record,
    // the next line that is not blank for the others.
    for (;;) {
        // The first record begins with the file's first line whatever it holds; later records skip
        // blank lines before their first line.
        if (!readLine(line, &offset, &terminated, kLineCap)) return false;
        if (!started_ || !isBlank(line)) break;
    }
    started_ = true;
    // Name from column 13 of the GenBank first line or column 5 of the EMBL one; a GenBank
    // ACCESSION line replaces it. Example: "ID   X56734; SV 1" gives "X56734; SV 1".
    info = TargetRecordInfo{++number_, std::string(fromColumn(line, genbank ? 13 : 5)), 0, format_, offset};
    const bool circular = MarksCircular(line);
    bool accession = false;
    std::uint64_t length = 0;
    enum class State { Header, Sequence, Tail } state = State::Header;
    bool firstLine = true;
    for (;;) {
        if (state == State::Header || state == State::Tail) {
            // The record's first line is already in line; later lines are read here.
            if (!firstLine && !readLine(line, &offset, &terminated, kLineCap)) break;
            // The file's first line is never taken as ORIGIN or SQ, as in detectFormat.
            const bool fileFirst = firstLine && info.number == 1; // the first record starts with the file
            firstLine = false;
            // A "//" line ends the record even before its sequence, leaving length 0.
            if (line.rfind("//", 0) == 0) break;
            if (state == State::Tail) {
                if (line.find("//") != std::string::npos) break;
                continue;
            }
            if (genbank) {
                if (!accession && startsWithNoCase(line, "ACCESSION")) {
                    info.name = std::string(fromColumn(line, 13));
                    accession = true;
                }
                if (!fileFirst && startsWithNoCase(line, "ORIGIN")) state = State::Sequence;
            } else if (!fileFirst && startsWithNoCase(line, "SQ   ")) {
                state = State::Sequence;
            }
            continue;
        }
        // Sequence lines, piece by piece (a line may be very long).
        Piece piece;
        // Sequence lines are read piece by piece so a long line is never copied whole.
        if (!nextPiece(piece)) break;
        if (piece.lineStart) {
            // GenBank ends at a "//" line; EMBL moves to Tail at a CC line once the rest of that
            // line is skipped.
            if (genbank ? piece.text.rfind("//", 0) == 0 : startsWithNoCase(piece.text, "CC   ")) {
                // Skip the rest of this line.
                while (!piece.lineEnd && nextPiece(piece)) {
                }
                if (genbank) break;
                state = State::Tail;
                continue;
            }
        }
        if (!genbank) {
            // In EMBL any "//" ends the sequence, also one after bases in the same piece: the
            // bases before it are kept and the rest of the line dropped.
            const std::size_t slashes = piece.text.find("//");
            if (slashes != std::string_view::npos) {
                appendSequence(piece.text.substr(0, slashes), target, length, info.name);
                while (!piece.lineEnd && nextPiece(piece)) {
                }
                break;
            }
        }
        appendSequence(piece.text, target, length, info.name);
    }
    finishRecord(info, target, length, info.name, format_);
    // Topology comes from the record's first line only.
    if (target) target->circular = circular;
    return true;
}

// A counting pass: with no target, sequences are only measured.
std::vector<TargetRecordInfo> ListTargetRecords(const std::string& path) {
    TargetRecordReader reader(path);
    std::vector<TargetRecordInfo> out;
    TargetRecordInfo info;
    while (reader.next(info, nullptr))
        out.push_back(info);
    return out;
}

TargetFile LoadTargetRecord(const std::string& path, const TargetRecordInfo& record) {
    TargetRecordReader reader(path);
    reader.seek(record);
    TargetRecordInfo info;
    TargetFile read;
    // The reserve spares regrowing the sequence for a large record; it is capped at
    // kMaxTargetRecordLength whatever length the record claims.
    read.sequence.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(record.length, kMaxTargetRecordLength)));
    // next() false here means the record is no longer where it was listed.
    if (!reader.next(info, &read)) throw FileError("The file \"" + path + "\" changed while it was read.");
    // For a record from a .fai index, the record read must carry the indexed name and length, or
    // the index is for another file.
    if (record.atSequence && (firstWord(info.name) != record.name || info.length != record.length))
        throwIndexMismatch(path);
    return read;
}

bool IsCompressedFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {0, 0};
    // Only the two gzip magic bytes are checked; a shorter or unreadable file gives false.
    return in.read(magic, 2) && static_cast<unsigned char>(magic[0]) == 0x1F &&
           static_cast<unsigned char>(magic[1]) == 0x8B;
}

std::optional<std::vector<FaiRecord>> ReadFaiIndex(const std::string& path) {
    const std::string faiPath = path + ".fai";
    std::error_code ec;
    // No index file gives nullopt so callers fall back to reading records; an index that exists
    // must be well formed throughout.
    if (!fs::is_regular_file(faiPath, ec)) return std::nullopt;
    std::ifstream in(faiPath, std::ios::binary);
    if (!in) throw FileError("Cannot read the file \"" + faiPath + "\".");
    std::vector<FaiRecord> out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // CR LF line ends and blank lines are accepted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(std::string_view(line).substr(from, tab == std::string::npos ? std::string::npos
                                                                                          : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        FaiRecord r;
        // Five tab-separated fields: name, length, offset, bases per line and bytes per line, each
        // whole decimal text. Example: "chr1\t248956422\t6\t60\t61".
        bool ok = fields.size() == 5 && !fields[0].empty();
        std::uint64_t* values[] = {&r.length, &r.offset, &r.lineBases, &r.lineWidth};
        for (std::size_t k = 1; ok && k < 5; ++k) {
            const auto f = fields[k];
            const auto [end, err] = std::from_chars(f.data(), f.data() + f.size(), *values[k - 1]);
            ok = err == std::errc() && end == f.data() + f.size();
        }
        // A non-empty record needs bases per line above zero, as byteOf divides by it, and a line
        // width above that, since each line also holds its line end.
        ok = ok && (r.length == 0 || (r.lineBases > 0 && r.lineWidth > r.lineBases));
        if (!ok)
            throw InputError("The index \"" + faiPath + "\" is not a FASTA index (line " +
                             std::to_string(number) + ").");
        r.name = std::string(fields[0]);
        out.push_back(std::move(r));
    }
    return out;
}

namespace {

// Records from an index carry atSequence, so seek() and LoadTargetRecord treat their offsets as
// first-base offsets and check them.
std::vector<TargetRecordInfo> recordsOfIndex(const std::vector<FaiRecord>& fai) {
    std::vector<TargetRecordInfo> out;
    out.reserve(fai.size());
    int number = 0;
    for (const auto& r : fai) {
        TargetRecordInfo info;
        info.number = ++number;
        info.name = r.name;
        info.length = r.length;
        info.format = TargetFormat::Fasta;
        info.offset = r.offset;
        info.atSequence = true;
        out.push_back(std::move(info));
    }
    return out;
}

std::string noRecordMessage(const std::string& path, std::string_view choice, std::size_t count) {
    return "The target file \"" + path + "\" has no record named or numbered \"" + std::string(choice) +
           "\" (it holds " + std::to_string(count) + (count == 1 ? " record)." : " records).");
}

} // namespace

std::vector<TargetRecordInfo> ListTargetRecordsIndexed(const std::string& path) {
    // An empty index counts as none.
    if (auto fai = ReadFaiIndex(path); fai && !fai->empty()) return recordsOfIndex(*fai);
    return ListTargetRecords(path);
}

TargetFile LoadTargetRegion(const std::string& path, std::string_view region) {
    const std::string regionText(region);
    const auto malformed = [&] {
        return InputError("The region \"" + regionText +
                          "\" is not written NAME:START-END (positions from 1, END included, START <= END).");
    };
    // The last colon splits, so names holding colons still work; commas in the range are dropped,
    // so "chr1:1,001-1,010" reads as chr1, 1001 to 1010.
    const std::size_t colon = region.rfind(':');
    if (colon == std::string_view::npos || colon == 0) throw malformed();
    const std::string_view name = region.substr(0, colon);
    std::string range;
    for (const char c : region.substr(colon + 1))
        if (c != ',') range += c;
    const std::size_t dash = range.find('-');
    std::uint64_t start = 0, end = 0;
    auto number = [](std::string_view t, std::uint64_t& v) {
        const auto [e, err] = std::from_chars(t.data(), t.data() + t.size(), v);
        return !t.empty() && err == std::errc() && e == t.data() + t.size();
    };
    // Both numbers must be whole decimal text, start at least 1 and end no smaller than start.
    if (dash == std::string::npos || !number(std::string_view(range).substr(0, dash), start) ||
        !number(std::string_view(range).substr(dash + 1), end) || start < 1 || end < start)
        throw malformed();
    const auto outside = [&](const std::string& recordName, std::uint64_t length) {
        return InputError("The region \"" + regionText + "\" lies outside the record \"" + recordName +
                          "\" (" + std::to_string(length) + " bases).");
    };

    TargetFile out;
    out.fileName = fs::path(path).filename().string();
    out.format = TargetFormat::Fasta;
    if (auto fai = ReadFaiIndex(path); fai && !fai->empty()) {
        const auto records = recordsOfIndex(*fai);
        const auto found = FindTargetRecord(records, name);
        if (!found) throw InputError(noRecordMessage(path, name, records.size()));
        // The record found is a copy whose number is its 1-based place in records, which matches
        // its place in the index.
        const FaiRecord& r = (*fai)[static_cast<std::size_t>(found->number - 1)];
        if (end > r.length) throw outside(r.name, r.length);
        if (end - start + 1 > kMaxTargetRecordLength)
            throw InputError("The region \"" + regionText + "\" is longer than " +
                             std::to_string(kMaxTargetRecordLength) +
                             " bases, the longest target Kelvora searches.");
        // Byte offset of 1-based base pos: the whole lines before it times the line width, plus
        // its place in its line. Example: offset 6, 60 bases in 61-byte lines, pos 61 gives 6 + 61
        // + 0 = 67.
        auto byteOf = [&](std::uint64_t pos) {
            return r.offset + (pos - 1) / r.lineBases * r.lineWidth + (pos - 1) % r.lineBases;
        };
        RawFile reader(path);
        // The record's header must be the one the index names.
        const std::uint64_t header = headerOffsetBefore(
            [&reader](std::uint64_t o, std::size_t n) { return reader.bytesAt(o, n); }, r.offset, path);
        // header + 1 skips the ">"; the read runs to the sequence offset, so it includes the
        // header's line end, cut off below.
        const std::string headerLine =
            reader.bytesAt(header + 1, static_cast<std::size_t>(r.offset - header - 1));
        if (firstWord(headerLine.substr(0, headerLine.find_first_of("\r\n"))) != r.name)
            throwIndexMismatch(path);
        // The bytes from the first to the last base include the line ends between them; the filter
        // drops those, and any count other than end - start + 1 means the index's line layout is
        // wrong.
        const std::uint64_t first = byteOf(start), last = byteOf(end);
        AppendCleanTargetText(reader.bytesAt(first, static_cast<std::size_t>(last - first + 1)),
                              out.sequence);
        if (out.sequence.size() != end - start + 1) throwIndexMismatch(path);
        out.name = r.name + ":" + std::to_string(start) + "-" + std::to_string(end);
        return out;
    }
    // Without an index the records are listed, then the chosen one is loaded whole and cut, which
    // takes one pass over the file for the listing and another for the load.
    const auto records = ListTargetRecords(path);
    const auto found = FindTargetRecord(records, name);
    if (!found) throw InputError(noRecordMessage(path, name, records.size()));
    const std::string recordName(firstWord(found->name));
    if (end > found->length) throw outside(recordName, found->length);
    TargetFile whole = LoadTargetRecord(path, *found);
    out.format = whole.format;
    // Positions are 1-based with END included: 1001-1010 keeps ten bases from index 1000.
    out.sequence =
        whole.sequence.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
    out.name = recordName + ":" + std::to_string(start) + "-" + std::to_string(end);
    return out;
}

std::optional<TargetRecordInfo> FindTargetRecord(const std::vector<TargetRecordInfo>& records,
                                                 std::string_view choice) {
    // A name match is tried first over all records, comparing only the first word without regard
    // to case; a record whose first word is empty never matches by name.
    for (const auto& r : records) {
        const std::string_view name = std::string_view(r.name).substr(0, r.name.find_first_of(" \t"));
        if (!name.empty() && equalsNoCase(name, choice)) return r;
    }
    // Then a number of at most nine digits, which fits an int for stoi, is taken as a 1-based
    // record number: "2" with no record named "2" gives the second record.
    if (!choice.empty() && choice.find_first_not_of("0123456789") == std::string_view::npos &&
        choice.size() < 10) {
        const int number = std::stoi(std::string(choice));
        if (number >= 1 && number <= static_cast<int>(records.size()))
            return records[static_cast<std::size_t>(number - 1)];
    }
    return std::nullopt;
}

} // namespace kelvora
