/*
 * Writes and reads the genome index file. BuildGenomeIndex streams target records through an
 * AtomicFileWriter in a fixed order: prefix, packed bases, other-letter runs, lower-case runs,
 * record table, and finally the header. The running byte count gives each section's offset.
 * GenomeIndex maps the file and checks the header at the file's end, the sizes, the section bounds
 * and the table checksum. upperSequence and sequence then rebuild records from the mapped bytes
 * and check each against its stored checksum. The writer and the reader share the offsets, run
 * sizes and Checksum defined here.
 */
#include "documents/genome_index.h"
#include "core/run_control.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/target_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

// Every multi-byte field is copied in native byte order. A big-endian build fails here instead of
// writing a different layout.
static_assert(std::endian::native == std::endian::little, "the index is read and written little-endian");

namespace {

// File layout: a prefix (the magic and the format version), the packed bases
// of every record (each record starting at a byte), the runs of other
// letters, the lower-case runs, the record table, then the header (written
// last, once every offset is known; it starts with the magic too).
constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'K', 'I', 'X', '\x1a'};
// The prefix holds the magic and a 32-bit version at byte 8, with zeros after. The packed bases
// start right after it.
constexpr std::size_t kPrefixBytes = 16;
// The fields end at byte 136. The remaining header bytes stay zero.
constexpr std::size_t kHeaderBytes = 192;
// Header fields (byte offsets in the header).
enum : std::size_t {
    // The version sits at the same offset as in the prefix, so the reader can take it from either
    // place.
    kAtVersion = 8,
    kAtHeaderBytes = 12,
    kAtFileBytes = 16,
    kAtRecords = 24,
    kAtBases = 32,
    kAtTable = 40,
    kAtTableBytes = 48,
    kAtExceptions = 56,
    kAtExceptionCount = 64,
    kAtLowers = 72,
    kAtLowerCount = 80,
    kAtPacked = 88,
    kAtPackedBytes = 96,
    kAtGenomeBytes = 104,
    kAtGenomeTime = 112,
    kAtTableChecksum = 120,
    kAtHeaderChecksum = 128, // of the header bytes before it
};
// Lower-case runs store their length as a u64, so both kinds of run take 16 bytes.
constexpr std::size_t kRunBytes = 16; // a run: u64 start, u32 length (other letters: + the letter)

// Only called with r = 27, so both shifts stay within 1..63.
std::uint64_t rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// A fast 64-bit checksum of bytes, eight at a time.
class Checksum {
  public:
    // Full 8-byte words are mixed. The 0–7 leftover bytes are zero-padded and tagged with their
    // count in the top byte, and that tail is always mixed. So "abc" and "abc\0" give different
    // values.
    void add(std::string_view bytes) {
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes.data() + i, 8);
            mix(w);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        mix(tail ^ (static_cast<std::uint64_t>(bytes.size() - i) << 56));
        length_ += bytes.size();
    }
    // Mixes one value without counting bytes. The build and the reader use it to fold in the
    // lower-case runs' checksum.
    void add(std::uint64_t v) { mix(v); }
    // Finishes with the total byte length and leaves the state unchanged.
    std::uint64_t value() const {
        std::uint64_t h = h_ ^ length_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        return h ^ (h >> 33);
    }

  private:
    void mix(std::uint64_t w) {
        h_ = (rotl(h_, 27) ^ (w * 0x87c37b91114253d5ULL)) * 0x9E3779B97F4A7C15ULL + 0x52dce729;
    }
    std::uint64_t h_ = 0x6a09e667f3bcc908ULL;
    std::uint64_t length_ = 0;
};

std::uint64_t checksumOf(std::string_view bytes) {
    Checksum c;
    c.add(bytes);
    return c.value();
}

void put64(std::string& s, std::size_t at, std::uint64_t v) {
    std::memcpy(s.data() + at, &v, 8);
}
void append64(std::string& s, std::uint64_t v) {
    s.append(reinterpret_cast<const char*>(&v), 8);
}
void append32(std::string& s, std::uint32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}
// memcpy lets fields be read at any alignment in the mapping.
std::uint64_t get64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
std::uint32_t get32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Maps only upper-case A, C, G and T to 0–3; every other byte maps to -1. Lower-case letters must
// be upper-cased before packing.
constexpr auto kCode = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    t['A'] = 0;
    t['C'] = 1;
    t['G'] = 2;
    t['T'] = 3;
    return t;
}();

// Four bases of a packed byte (first base in the lowest bits).
const std::array<std::uint32_t, 256>& decodeTable() {
    // Each byte value becomes four letters stored in memory order, so one 4-byte copy writes four
    // bases. Byte 0xE4 has the bit pairs 00, 01, 10, 11 from low to high, which decode to "ACGT".
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            char four[4];
            for (int k = 0; k < 4; ++k)
                four[k] = "ACGT"[(b >> (2 * k)) & 3];
            std::memcpy(&t[b], four, 4);
        }
        return t;
    }();
    return table;
}

struct GenomeStamp {
    std::uint64_t bytes = 0;
    std::int64_t time = 0; // modification time, nanoseconds
};

// The size plus the modification time in nanoseconds. These detect a genome that changes during
// the build or after it.
bool stampOf(const std::string& path, GenomeStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    stamp.bytes = static_cast<std::uint64_t>(info.st_size);
    stamp.time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

// Falls back to the path as given when it cannot be made absolute.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

} // namespace

GenomeIndexSummary BuildGenomeIndex(const std::string& genomePath, const std::string& indexPath,
                                    const RunControl* control) {
    // Cancellation is checked before each record and before each block of bases.
    auto stopped = [control] { return control && control->cancelled(); };
    GenomeStamp before;
    if (!stampOf(genomePath, before)) throw FileError("Cannot read the genome file \"" + genomePath + "\".");
    TargetRecordReader reader(genomePath);
    AtomicFileWriter file(indexPath);
    // Every section offset is taken from this running count of bytes written.
    std::uint64_t written = 0;
    auto write = [&](std::string_view bytes) {
        file.write(bytes);
        written += bytes.size();
    };
    std::string prefix(kPrefixBytes, '\0');
    std::memcpy(prefix.data(), kMagic, 8);
    const std::uint32_t version = kGenomeIndexVersion, headerBytes = kHeaderBytes;
    std::memcpy(prefix.data() + kAtVersion, &version, 4);
    write(prefix);

    GenomeIndexSummary summary;
    std::string exceptions, lowers, table, packed;
    std::vector<IndexedRecord> records;
    TargetRecordInfo info;
    // t is reset after each record, so only one record's sequence is held at a time.
    for (TargetFile t; !stopped() && reader.next(info, &t); t = TargetFile{}) {
        IndexedRecord r;
        r.name = info.name;
        std::string& seq = t.sequence;
        r.length = seq.size();
        // This offset is relative to the start of the packed section. Each record is padded to
        // whole bytes: a 10-base record takes 3 bytes, so the next one gets packedByte 3.
        r.packedByte = written - kPrefixBytes;
        // These are indexes into the file-wide run lists, not byte offsets.
        r.firstException = summary.otherLetterRuns;
        r.firstLower = summary.lowerCaseRuns;
        // Lower-case runs, then the upper-cased sequence's other letters.
        const std::size_t n = seq.size();
        // Each run of a–z is recorded and upper-cased in place, so the later passes see only upper
        // case. "ACgtN" gives the run (2,2) and becomes "ACGTN".
        for (std::size_t i = 0; i < n;) {
            if (seq[i] < 'a' || seq[i] > 'z') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && seq[j] >= 'a' && seq[j] <= 'z') {
                seq[j] = static_cast<char>(seq[j] - 32);
                ++j;
            }
            append64(lowers, i);
            append64(lowers, j - i);
            ++r.lowers;
            i = j;
        }
        // Each run repeats one non-ACGT letter and is capped so its length fits in 32 bits.
        // "ACNNRR" gives the runs (2,2,'N') and (4,2,'R'). A lower-case 'n' ends up both in a
        // lower-case run and in an N run.
        for (std::size_t i = 0; i < n;) {
            if (kCode[static_cast<unsigned char>(seq[i])] >= 0) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && seq[j] == seq[i] && j - i < 0xFFFFFFFFu)
                ++j;
            append64(exceptions, i);
            append32(exceptions, static_cast<std::uint32_t>(j - i));
            append32(exceptions, static_cast<unsigned char>(seq[i]));
            ++r.exceptions;
            i = j;
        }
        // The checksum covers the upper-cased text, other letters included, plus the checksum of
        // this record's lower-case runs (0 when there are none). The reader rebuilds exactly these
        // inputs.
        Checksum sum;
        sum.add(seq);
        sum.add(r.lowers == 0 ? 0
                              : checksumOf(std::string_view(lowers).substr(lowers.size() - 16 * r.lowers)));
        r.checksum = sum.value();
        // The bases two bits each, written a block at a time.
        constexpr std::size_t kBlock = std::size_t{1} << 22; // bases
        // Blocks hold 2^22 bases, a multiple of 4, so only a record's last block can end inside a
        // byte. Non-ACGT positions are packed as 0 and later restored from their runs.
        for (std::size_t from = 0; from < n; from += kBlock) {
            if (stopped()) break;
            const std::size_t to = std::min(n, from + kBlock);
            packed.assign((to - from + 3) / 4, '\0');
            for (std::size_t i = from; i < to; ++i) {
                const int c = kCode[static_cast<unsigned char>(seq[i])];
                packed[(i - from) >> 2] =
                    static_cast<char>(packed[(i - from) >> 2] | ((c < 0 ? 0 : c) << (2 * ((i - from) & 3))));
            }
            write(packed);
        }
        summary.otherLetterRuns += r.exceptions;
        summary.lowerCaseRuns += r.lowers;
        summary.bases += r.length;
        ++summary.records;
        records.push_back(std::move(r));
    }
    if (stopped()) { // the temporary file goes with the writer
        GenomeIndexSummary none;
        none.cancelled = true;
        return none;
    }
    // A file whose records are all empty is refused too.
    if (summary.bases == 0) throw InputError("The genome file \"" + genomePath + "\" holds no sequence.");
    GenomeStamp after;
    // A size or time that differs from before reading means the indexed text may mix two versions.
    if (!stampOf(genomePath, after) || after.bytes != before.bytes || after.time != before.time)
        throw InputError("The genome file \"" + genomePath + "\" changed while it was indexed.");

    const std::uint64_t packedBytes = written - kPrefixBytes;
    const std::uint64_t exceptionsAt = written;
    write(exceptions);
    const std::uint64_t lowersAt = written;
    write(lowers);
    // Each table entry is a u32 name length, the name, then seven u64 fields in a fixed order. The
    // table ends with a u32 length and the absolute genome path. The constructor reads them back
    // in the same order.
    for (const auto& r : records) {
        append32(table, static_cast<std::uint32_t>(r.name.size()));
        table += r.name;
        for (std::uint64_t v :
             {r.length, r.packedByte, r.firstException, r.exceptions, r.firstLower, r.lowers, r.checksum})
            append64(table, v);
    }
    const std::string genome = absolute(genomePath);
    append32(table, static_cast<std::uint32_t>(genome.size()));
    table += genome;
    const std::uint64_t tableAt = written;
    write(table);

    std::string header(kHeaderBytes, '\0');
    std::memcpy(header.data(), kMagic, 8);
    std::memcpy(header.data() + kAtVersion, &version, 4);
    std::memcpy(header.data() + kAtHeaderBytes, &headerBytes, 4);
    // The size recorded is the final file size, header included. The reader compares it with the
    // mapped size.
    put64(header, kAtFileBytes, written + kHeaderBytes);
    put64(header, kAtRecords, summary.records);
    put64(header, kAtBases, summary.bases);
    put64(header, kAtTable, tableAt);
    put64(header, kAtTableBytes, table.size());
    put64(header, kAtExceptions, exceptionsAt);
    put64(header, kAtExceptionCount, summary.otherLetterRuns);
    put64(header, kAtLowers, lowersAt);
    put64(header, kAtLowerCount, summary.lowerCaseRuns);
    put64(header, kAtPacked, kPrefixBytes);
    put64(header, kAtPackedBytes, packedBytes);
    put64(header, kAtGenomeBytes, before.bytes);
    put64(header, kAtGenomeTime, static_cast<std::uint64_t>(before.time));
    put64(header, kAtTableChecksum, checksumOf(table));
    // This checksum covers bytes 0–127, including the table checksum, so a change to any header
    // field is caught.
    put64(header, kAtHeaderChecksum, checksumOf(std::string_view(header).substr(0, kAtHeaderChecksum)));
    write(header);
    summary.fileBytes = written;
    file.commit();
    return summary;
}

void GenomeIndex::refuse(const std::string& why) const {
    throw InputError("The genome index \"" + path_ + "\" " + why);
}

// Validation runs from cheap to costly: magic, prefix, version, the header at the end of the file,
// its checksum, the file size, section bounds with the table checksum, then each record's bounds.
GenomeIndex::GenomeIndex(const std::string& path) : path_(path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) refuse("cannot be read (is it missing?).");
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse("is not a regular file.");
    }
    // An empty file is not mapped; data_ stays null and the size test below refuses it before any
    // read.
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ > 0) {
        // The mapping stays valid after the descriptor is closed.
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            refuse("cannot be mapped into memory.");
        }
        data_ = static_cast<const unsigned char*>(map);
    }
    ::close(fd);
    const std::string rebuild = " Build it again with \"kelvora-cli index\".";
    if (size_ < 8 || std::memcmp(data_, kMagic, 8) != 0) refuse("is not a Kelvora genome index.");
    if (size_ < kPrefixBytes) refuse("is truncated." + rebuild);
    const std::uint32_t version = get32(data_ + kAtVersion);
    // A newer format gets its own message; any other mismatch counts as unknown.
    if (version > kGenomeIndexVersion)
        refuse("was written by a newer version of Kelvora (index format " + std::to_string(version) +
               "; this version reads format " + std::to_string(kGenomeIndexVersion) + ").");
    if (version != kGenomeIndexVersion) refuse("has an unknown format." + rebuild);
    // The header ends the file: a cut file has lost it.
    if (size_ < kPrefixBytes + kHeaderBytes) refuse("is truncated." + rebuild);
    // The header fills the last 192 bytes, because it is written last.
    const unsigned char* header = data_ + size_ - kHeaderBytes;
    if (std::memcmp(header, kMagic, 8) != 0 || get32(header + kAtVersion) != version ||
        get32(header + kAtHeaderBytes) != kHeaderBytes)
        refuse("is truncated or damaged (its header is missing)." + rebuild);
    if (get64(header + kAtHeaderChecksum) !=
        checksumOf(std::string_view(reinterpret_cast<const char*>(header), kAtHeaderChecksum)))
        refuse("is damaged (its header does not match its checksum)." + rebuild);
    if (get64(header + kAtFileBytes) != size_)
        refuse("is truncated or damaged (its size is wrong)." + rebuild);
    const std::uint64_t tableAt = get64(header + kAtTable), tableBytes = get64(header + kAtTableBytes);
    packedOffset_ = get64(header + kAtPacked);
    packedBytes_ = get64(header + kAtPackedBytes);
    exceptionsOffset_ = get64(header + kAtExceptions);
    exceptionCount_ = get64(header + kAtExceptionCount);
    lowersOffset_ = get64(header + kAtLowers);
    lowerCount_ = get64(header + kAtLowerCount);
    // Written as at <= size and bytes <= size - at, so nothing can overflow. With size 1000, at
    // 900 and bytes 200, it fails because 200 > 100.
    auto inside = [&](std::uint64_t at, std::uint64_t bytes) { return at <= size_ && bytes <= size_ - at; };
    // Run counts are bounded by size/16 first, so multiplying by 16 cannot overflow.
    if (!inside(tableAt, tableBytes) || !inside(packedOffset_, packedBytes_) ||
        exceptionCount_ > size_ / kRunBytes || !inside(exceptionsOffset_, exceptionCount_ * kRunBytes) ||
        lowerCount_ > size_ / kRunBytes || !inside(lowersOffset_, lowerCount_ * kRunBytes) ||
        get64(header + kAtTableChecksum) !=
            checksumOf(std::string_view(reinterpret_cast<const char*>(data_ + tableAt), tableBytes)))
        refuse("is damaged (its record table does not match its checksum)." + rebuild);

    const unsigned char* p = data_ + tableAt;
    const unsigned char* end = p + tableBytes;
    const std::uint64_t count = get64(header + kAtRecords);
    // Every read from the table first checks the bytes left, even though the checksum already
    // matched.
    auto need = [&](std::uint64_t bytes) {
        if (static_cast<std::uint64_t>(end - p) < bytes)
            refuse("is damaged (its record table is cut)." + rebuild);
    };
    for (std::uint64_t k = 0; k < count; ++k) {
        IndexedRecord r;
        need(4);
        const std::uint32_t nameBytes = get32(p);
        p += 4;
        // 56 bytes are the seven u64 fields after the name.
        need(nameBytes + 56);
        r.name.assign(reinterpret_cast<const char*>(p), nameBytes);
        p += nameBytes;
        std::uint64_t* fields[] = {&r.length,     &r.packedByte, &r.firstException, &r.exceptions,
                                   &r.firstLower, &r.lowers,     &r.checksum};
        for (auto* f : fields) {
            *f = get64(p);
            p += 8;
        }
        // Each record must fit inside the sections: its (length+3)/4 packed bytes, and its ranges
        // within both run lists.
        if (r.packedByte > packedBytes_ || (r.length + 3) / 4 > packedBytes_ - r.packedByte ||
            r.firstException > exceptionCount_ || r.exceptions > exceptionCount_ - r.firstException ||
            r.firstLower > lowerCount_ || r.lowers > lowerCount_ - r.firstLower)
            refuse("is damaged (record " + std::to_string(k + 1) + " lies outside the file)." + rebuild);
        bases_ += r.length;
        records_.push_back(std::move(r));
    }
    // The genome path follows the last record.
    need(4);
    const std::uint32_t pathBytes = get32(p);
    p += 4;
    need(pathBytes);
    genomePath_.assign(reinterpret_cast<const char*>(p), pathBytes);
    genomeBytes_ = get64(header + kAtGenomeBytes);
    genomeTime_ = static_cast<std::int64_t>(get64(header + kAtGenomeTime));
}

GenomeIndex::~GenomeIndex() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
}

// A genome that can no longer be found does not make the index unusable.
void GenomeIndex::requireCurrentGenome() const {
    GenomeStamp now;
    if (!stampOf(genomePath_, now)) return;
    if (now.bytes != genomeBytes_ || now.time != genomeTime_)
        refuse("is stale: its genome \"" + genomePath_ +
               "\" has changed since the index was built. Build it again with \"kelvora-cli index\".");
}

void GenomeIndex::requireBuiltFrom(const std::string& genomePath) const {
    std::error_code ec;
    GenomeStamp now;
    // equivalent compares the files themselves, so two spellings of the same file pass.
    const bool same = std::filesystem::equivalent(genomePath, genomePath_, ec) && !ec;
    if (!same) refuse("was built from \"" + genomePath_ + "\", not from \"" + genomePath + "\".");
    // If the given path's stamp differs or cannot be read, the decision goes to
    // requireCurrentGenome. That refuses a changed genome but returns silently when the file
    // cannot be stat'd.
    if (!stampOf(genomePath, now) || now.bytes != genomeBytes_ || now.time != genomeTime_)
        requireCurrentGenome();
}

void GenomeIndex::upperSequence(std::size_t r, std::string& out) const {
    // at() throws std::out_of_range for a bad record number.
    const IndexedRecord& rec = records_.at(r);
    const std::size_t n = static_cast<std::size_t>(rec.length);
    out.resize(n);
    const unsigned char* packed = data_ + packedOffset_ + rec.packedByte;
    const auto& table = decodeTable();
    char* o = out.data();
    // Whole bytes decode four bases at a time; the last n % 4 bases come out one by one. With n =
    // 10, two bytes give 8 bases and bases 8–9 come from the low bits of byte 2.
    const std::size_t whole = n / 4;
    for (std::size_t b = 0; b < whole; ++b)
        std::memcpy(o + 4 * b, &table[packed[b]], 4);
    for (std::size_t i = whole * 4; i < n; ++i)
        o[i] = "ACGT"[(packed[i / 4] >> (2 * (i & 3))) & 3];
    // Each run overwrites the placeholder As with the low byte of its stored letter.
    const unsigned char* runs = data_ + exceptionsOffset_ + rec.firstException * kRunBytes;
    for (std::uint64_t k = 0; k < rec.exceptions; ++k, runs += kRunBytes) {
        const std::uint64_t at = get64(runs), length = get32(runs + 8);
        if (at > n || length > n - at)
            refuse("is damaged (record \"" + rec.name + "\" does not match its checksum).");
        std::memset(o + at, static_cast<int>(get32(runs + 12) & 0xFF), static_cast<std::size_t>(length));
    }
    // Recomputed exactly as in the build, with the lower-case runs hashed straight from the
    // mapping.
    Checksum sum;
    sum.add(out);
    sum.add(rec.lowers == 0
                ? 0
                : checksumOf(std::string_view(
                      reinterpret_cast<const char*>(data_ + lowersOffset_ + rec.firstLower * kRunBytes),
                      rec.lowers * kRunBytes)));
    if (sum.value() != rec.checksum)
        refuse("is damaged (record \"" + rec.name +
               "\" does not match its checksum). Build it again with "
               "\"kelvora-cli index\".");
}

void GenomeIndex::sequence(std::size_t r, std::string& out) const {
    // Calling this first means the record's checksum is verified before the lower-case runs are
    // applied.
    upperSequence(r, out);
    const IndexedRecord& rec = records_[r];
    const unsigned char* runs = data_ + lowersOffset_ + rec.firstLower * kRunBytes;
    for (std::uint64_t k = 0; k < rec.lowers; ++k, runs += kRunBytes) {
        const std::uint64_t at = get64(runs), length = get64(runs + 8);
        if (at > out.size() || length > out.size() - at) continue; // checked by the checksum
        // Adding 32 undoes the build's subtraction of 32, since only a–z runs were recorded.
        for (std::uint64_t i = at; i < at + length; ++i)
            out[static_cast<std::size_t>(i)] = static_cast<char>(out[static_cast<std::size_t>(i)] + 32);
    }
}

} // namespace kelvora
