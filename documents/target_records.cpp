#include "documents/target_records.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/xml_text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kLineCap = std::size_t{1} << 20; // longest header line kept
constexpr std::size_t kLineHead = 64; // a piece that starts a line holds at least this much of it

std::string_view fromColumn(std::string_view line, std::size_t column1) {
    return line.size() >= column1 ? line.substr(column1 - 1) : std::string_view();
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

struct TargetRecordReader::Piece {
    std::string_view text; // valid until the next piece is read
    std::uint64_t offset = 0;
    bool lineStart = false; // the piece begins a line
    bool lineEnd = false;   // a line end follows the piece
};

TargetRecordReader::TargetRecordReader(const std::string& path) : path_(path) {
    std::error_code ec;
    fileName_ = fs::path(path).filename().string();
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
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError("Cannot read \"" + path + "\": it is not a regular file (a pipe or a device).");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        ::close(fd);
        throw FileError("Cannot read the file \"" + path + "\".");
    }
    unsigned char bom[2] = {0, 0};
    const std::size_t got = std::fread(bom, 1, 2, file_);
    if (got == 2 && ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF))) {
        // UTF-16 text is converted whole (such files are small) and read from memory.
        std::fclose(file_);
        file_ = nullptr;
        decoded_ = readTextFile(path);
        if (!decoded_.empty()) file_ = ::fmemopen(decoded_.data(), decoded_.size(), "rb");
        if (!file_ && !decoded_.empty()) throw FileError("Cannot read the file \"" + path + "\".");
    } else {
        std::rewind(file_);
    }
    buffer_.resize(kBlock);
    detectFormat();
}

TargetRecordReader::~TargetRecordReader() {
    if (file_) std::fclose(file_);
}

bool TargetRecordReader::nextPiece(Piece& piece) {
    for (;;) {
        if (end_ - pos_ < kLineHead && !eof_) {
            // Refill: keep what is left, read more behind it.
            std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
            bufferOffset_ += pos_;
            end_ -= pos_;
            pos_ = 0;
            if (!file_) eof_ = true;
            while (end_ < buffer_.size() && !eof_) {
                const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
                if (got == 0) {
                    if (std::ferror(file_)) throw FileError("Cannot read the file \"" + path_ + "\".");
                    eof_ = true;
                }
                end_ += got;
            }
            nextCr_ = nextLf_ = kNone;
            if (bufferOffset_ == 0 && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0)
                pos_ = 3; // UTF-8 byte order mark of some editors
        }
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
            if (at < pos_ || at == kNone) {
                const void* hit = std::memchr(start, c, size);
                at = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) : end_;
            }
        };
        nextOf('\r', nextCr_);
        nextOf('\n', nextLf_);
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
        atLineStart_ = piece.lineEnd;
        return true;
    }
}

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

void TargetRecordReader::finishRecord(TargetRecordInfo& info, TargetFile* target, std::uint64_t length,
                                      const std::string& name, TargetFormat format) const {
    info.length = length;
    if (target) {
        target->name = name;
        target->format = format;
        target->fileName = fileName_;
    }
}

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
        wholeDone_ = record.number > 1;
        number_ = 0;
        return;
    }
    if (file_ && std::fseek(file_, static_cast<long>(record.offset), SEEK_SET) != 0)
        throw FileError("Cannot read the file \"" + path_ + "\".");
    bufferOffset_ = record.offset;
    pos_ = end_ = 0;
    nextCr_ = nextLf_ = kNone;
    eof_ = false;
    atLineStart_ = true;
    pendingCr_ = false;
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
            if (terminated && line.size() >= 2 && line.compare(line.size() - 2, 2, "..") == 0) {
                std::string header = line.substr(0, line.size() - 2);
                if (isBlank(header)) header = previous;
                info.name = header.substr(0, header.find("  "));
                break;
            }
            if (!isBlank(line)) previous = line;
        }
    }
    Piece piece;
    while (nextPiece(piece))
        appendSequence(piece.text, target, length, info.name);
    finishRecord(info, target, length, info.name, format_);
    return true;
}

bool TargetRecordReader::nextWhole(TargetRecordInfo& info, TargetFile* target) {
    if (wholeDone_) return false;
    wholeDone_ = true;
    TargetFile t = LoadTarget(path_);
    info = TargetRecordInfo{++number_, t.name, t.sequence.size(), t.format, 0};
    if (target) *target = std::move(t);
    return true;
}

bool TargetRecordReader::nextFasta(TargetRecordInfo& info, TargetFile* target) {
    Piece piece;
    if (needGt_) {
        needGt_ = false;
        // Positioned at the ">" that starts a record.
        if (!nextPiece(piece)) return false;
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
    while (!lineEnd && nextPiece(piece)) {
        if (header.size() < kLineCap) header.append(piece.text.substr(0, kLineCap - header.size()));
        lineEnd = piece.lineEnd;
    }
    info = TargetRecordInfo{++number_, header, 0, TargetFormat::Fasta, carryOffset_};
    std::uint64_t length = 0;
    // The sequence runs to the next ">", wherever it stands.
    while (nextPiece(piece)) {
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

bool TargetRecordReader::nextGenBankOrEmbl(TargetRecordInfo& info, TargetFile* target) {
    const bool genbank = format_ == TargetFormat::GenBank;
    std::string line;
    std::uint64_t offset = 0;
    bool terminated = false;
    // The record's first line: the file's first line for the first record,
    // the next line that is not blank for the others.
    for (;;) {
        if (!readLine(line, &offset, &terminated, kLineCap)) return false;
        if (!started_ || !isBlank(line)) break;
    }
    started_ = true;
    info = TargetRecordInfo{++number_, std::string(fromColumn(line, genbank ? 13 : 5)), 0, format_, offset};
    bool accession = false;
    std::uint64_t length = 0;
    enum class State { Header, Sequence, Tail } state = State::Header;
    bool firstLine = true;
    for (;;) {
        if (state == State::Header || state == State::Tail) {
            if (!firstLine && !readLine(line, &offset, &terminated, kLineCap)) break;
            const bool fileFirst = firstLine && info.number == 1; // the first record starts with the file
            firstLine = false;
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
        if (!nextPiece(piece)) break;
        if (piece.lineStart) {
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
    return true;
}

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
    read.sequence.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(record.length, kMaxTargetRecordLength)));
    if (!reader.next(info, &read)) throw FileError("The file \"" + path + "\" changed while it was read.");
    return read;
}

std::optional<TargetRecordInfo> FindTargetRecord(const std::vector<TargetRecordInfo>& records,
                                                 std::string_view choice) {
    for (const auto& r : records) {
        const std::string_view name = std::string_view(r.name).substr(0, r.name.find_first_of(" \t"));
        if (!name.empty() && equalsNoCase(name, choice)) return r;
    }
    if (!choice.empty() && choice.find_first_not_of("0123456789") == std::string_view::npos &&
        choice.size() < 10) {
        const int number = std::stoi(std::string(choice));
        if (number >= 1 && number <= static_cast<int>(records.size()))
            return records[static_cast<std::size_t>(number - 1)];
    }
    return std::nullopt;
}

} // namespace kelvora
