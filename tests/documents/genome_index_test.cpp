// The genome index gives back every record exactly as the target reader reads
// it, and refuses a missing, foreign, truncated, damaged, newer or stale index.
#include "documents/genome_index.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/run_control.h"
#include "documents/target_records.h"
#include "support/genome_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvora {
namespace {

namespace fs = std::filesystem;

// Returns the message of the first InputError raised while opening the index, reading every record
// or checking the genome, or an empty string when all steps succeed. Any other exception type
// propagates and fails the test. Reading every record lets a checksum failure surface whichever
// step detects it.
std::string refusal(const std::string& index) {
    try {
        GenomeIndex g(index);
        std::string s;
        for (std::size_t r = 0; r < g.records().size(); ++r)
            g.sequence(r, s);
        g.requireCurrentGenome();
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

TEST(GenomeIndex, GivesBackEveryRecordAsTheTargetReaderReadsIt) {
    const test::TempFolder folder;
    const std::string genome = folder.write("genome.fa", testdata::smallGenomeFasta());
    const std::string index = folder.file("genome.kix");
    const GenomeIndexSummary summary = BuildGenomeIndex(genome, index);
    const GenomeIndex g(index);

    TargetRecordReader reader(genome);
    TargetRecordInfo info;
    std::size_t r = 0;
    std::uint64_t bases = 0;
    std::string got, upper;
    // Walks the FASTA with the target reader and compares each record's name, length, exact-case
    // bases and upper-cased bases with the index, in the same order; t is reset on each pass so no
    // sequence carries over.
    for (TargetFile t; reader.next(info, &t); t = TargetFile{}, ++r) {
        ASSERT_LT(r, g.records().size());
        EXPECT_EQ(g.records()[r].name, info.name);
        EXPECT_EQ(g.records()[r].length, t.sequence.size());
        g.sequence(r, got);
        EXPECT_EQ(got, t.sequence) << info.name;
        g.upperSequence(r, upper);
        for (char& c : t.sequence)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(upper, t.sequence) << info.name;
        bases += t.sequence.size();
    }
    EXPECT_EQ(r, g.records().size());
    EXPECT_EQ(r, 5u);
    EXPECT_EQ(summary.bases, bases);
    EXPECT_EQ(g.bases(), bases);
    EXPECT_GE(summary.lowerCaseRuns, 1u);
    EXPECT_EQ(summary.fileBytes, fs::file_size(index));
    // The bound bases/4 + 4096 bytes allows about two bits per base plus a fixed overhead; for
    // example, 40000 bases must fit in under 14096 bytes.
    EXPECT_LT(summary.fileBytes, bases / 4 + 4096) << "two bits a base";
    EXPECT_EQ(fs::path(g.genomePath()), fs::absolute(genome).lexically_normal());
    g.requireCurrentGenome();
    g.requireBuiltFrom(genome);
}

TEST(GenomeIndex, RefusesWhatItCannotTrust) {
    const test::TempFolder folder;
    const std::string genome = folder.write("genome.fa", testdata::smallGenomeFasta());
    const std::string index = folder.file("genome.kix");
    BuildGenomeIndex(genome, index);
    const std::string bytes = readWholeFile(index);
    auto variant = [&](const std::string& name, const std::string& content) {
        return folder.write(name, content);
    };
    // Each variant changes a copy of a good index in one place, so each refusal message can be
    // tied to a single cause.
    std::string newer = bytes;
    newer[8] = 9; // the format version
    std::string damaged = bytes;
    damaged[200] = static_cast<char>(damaged[200] ^ 0x55); // a base of chr1
    std::string header = bytes;                            // the header ends the file
    // Flips one bit inside the trailing header, leaving the record data intact.
    header[header.size() - 192 + 30] = static_cast<char>(header[header.size() - 192 + 30] ^ 1);
    const struct {
        std::string path, expected;
    } cases[] = {
        {folder.file("missing.kix"), "cannot be read"},
        {genome, "is not a Kelvora genome index"},
        {variant("empty.kix", ""), "is not a Kelvora genome index"},
        {variant("cut.kix", bytes.substr(0, bytes.size() - 100)), "is truncated"},
        {variant("cut_short.kix", bytes.substr(0, 100)), "is truncated"},
        {variant("cut_prefix.kix", bytes.substr(0, 12)), "is truncated"},
        {variant("longer.kix", bytes + "x"), "is truncated or damaged"},
        {variant("newer.kix", newer), "was written by a newer version of Kelvora (index format 9"},
        {variant("damaged.kix", damaged), "record \"chr1 lambda part one\" does not match its checksum"},
        {variant("header.kix", header), "its header does not match its checksum"},
    };
    for (const auto& c : cases) {
        const std::string why = refusal(c.path);
        EXPECT_NE(why.find(c.expected), std::string::npos) << c.path << ": " << why;
        // Every refusal must also name the file that was refused.
        EXPECT_NE(why.find(c.path), std::string::npos) << why;
    }

    // Built from another genome, or from this one since changed.
    const std::string other = folder.write("other.fa", ">x\nACGTACGTACGT\n");
    const GenomeIndex g(index);
    EXPECT_THROW(g.requireBuiltFrom(other), InputError);
    // Appending to the genome makes the index stale: requireCurrentGenome must throw with "is
    // stale", and requireBuiltFrom must refuse the changed genome too.
    std::ofstream(genome, std::ios::app) << ">more\nACGT\n";
    try {
        g.requireCurrentGenome();
        ADD_FAILURE() << "a changed genome was not noticed";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("is stale"), std::string::npos) << e.what();
    }
    EXPECT_THROW(g.requireBuiltFrom(genome), InputError);
    // An index whose genome is gone stays usable.
    fs::remove(genome);
    // A missing genome is not reported as stale, so the index stays usable after the FASTA is
    // deleted.
    EXPECT_NO_THROW(g.requireCurrentGenome());
}

TEST(GenomeIndex, BadGenomeOrFullDiskLeavesNothingBehind) {
    const test::TempFolder folder;
    const std::string genome = folder.write("genome.fa", testdata::smallGenomeFasta());
    const std::string out = folder.file("out") + "/genome.kix";
    fs::create_directories(fs::path(out).parent_path());
    // A FASTA with headers but no bases raises an InputError, while a missing FASTA raises a
    // FileError.
    EXPECT_THROW(BuildGenomeIndex(folder.write("nothing.fa", ">a\n>b\n"), out), InputError);
    EXPECT_THROW(BuildGenomeIndex(folder.file("missing.fa"), out), FileError);
    // A disk that fills: the file size limit stops the writing in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            BuildGenomeIndex(genome, out);
        } catch (const FileError&) {
            _exit(3);
        } catch (...) {
            _exit(4);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "a FileError for the full disk";
    // After the failed build, the output folder must be empty.
    EXPECT_TRUE(fs::is_empty(fs::path(out).parent_path())) << "no index and no temporary file left";

    // A stopped build writes nothing either; a later one writes the whole index.
    RunControl control;
    control.cancel = true;
    // With cancel already set, the build reports cancelled and writes nothing; clearing the flag
    // lets the same control run to completion.
    EXPECT_TRUE(BuildGenomeIndex(genome, out, &control).cancelled);
    EXPECT_TRUE(fs::is_empty(fs::path(out).parent_path()));
    control.cancel = false;
    EXPECT_FALSE(BuildGenomeIndex(genome, out, &control).cancelled);
    EXPECT_NO_THROW(GenomeIndex{out});
}

} // namespace
} // namespace kelvora
