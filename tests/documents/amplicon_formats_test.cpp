// Virtual PCR results as BED, BED12, GFF3, FASTA, primer.bed and GenBank.
#include "documents/amplicon_formats.h"
#include "documents/genbank_export.h"
#include "documents/target_file.h"

#include "core/file_io.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kelvora {
namespace {

// targetStartMatch is 1-based, as the interval comments below show: a 5-base match at 3 covers the
// 0-based half-open span [2, 7).
PrimerMatchQueueElement match(std::string id, std::string seq, int start, std::string direction, int ans) {
    PrimerMatchQueueElement m;
    m.PrimerID = std::move(id);
    m.sequence = std::move(seq);
    m.targetStartMatch = start;
    m.direction = std::move(direction);
    m.matchScore.ANS = ans;
    return m;
}

// MatchEnd is one past the reverse match's last base in 1-based counting. P1 at 3 and P2 at 20
// with 5 bases give MatchStart 3 and MatchEnd 25, which BED writes as [2, 24).
Amplicon amplicon(const std::vector<PrimerMatchQueueElement>& matches, int f, int b, int score) {
    Amplicon a;
    a.PrimerF = f;
    a.PrimerB = b;
    a.MatchStart = matches[static_cast<std::size_t>(f)].targetStartMatch;
    a.MatchEnd = matches[static_cast<std::size_t>(b)].targetStartMatch +
                 static_cast<int>(matches[static_cast<std::size_t>(b)].sequence.size());
    a.AmpliconScore = score;
    return a;
}

// 60 bases, lower case from 10 to 14 (0-based) in the file.
const std::string kSequence = "AAACGTACCCGGGTTTAACCGGCCATTTTTTTTTTTTTCCCCAAAAAAAAAAAAATTGCC";

// P1 primes both amplicons, and P3 runs two bases past the 60-base record. P4 and P;5 belong to no
// amplicon, so the formats that list them write them as lone matches.
struct Fixture {
    std::vector<PrimerMatchQueueElement> matches = {
        match("P1", "ACGTA", 3, "F", 90),  // [2, 7)
        match("P2", "GGCCA", 20, "B", 85), // [19, 24)
        match("P3", "GGCAA", 58, "B", 70), // [57, 62): past the end
        match("P4", "CCCC", 41, "F", 55),  // [40, 44): primes no product
        match("P;5", "AAAA", 1, "B", 60),  // [0, 4): primes no product
    };
    std::vector<Amplicon> amplicons = {amplicon(matches, 0, 1, 85), amplicon(matches, 0, 2, 120)};
    std::vector<std::pair<long long, long long>> lower = {{10, 15}};

    // Feeds one record through the writer in the order beginRecord, amplicons, endRecord, flush.
    // With oneByOne, each amplicon goes in its own call, which shows the output does not depend on
    // how the amplicons are split.
    std::string write(AmpliconFormat format, bool circular = false, bool oneByOne = false) const {
        std::ostringstream out;
        AmpliconWriter writer(format, out);
        AmpliconRecord record;
        record.chrom = "chr#1";
        record.sequence = kSequence;
        record.lowerCase = lower;
        record.circular = circular;
        writer.beginRecord(record, matches);
        if (oneByOne)
            for (const auto& a : amplicons)
                writer.amplicons(std::span<const Amplicon>(&a, 1));
        else
            writer.amplicons(amplicons);
        writer.endRecord();
        writer.flush();
        return out.str();
    }
};

// The BED score is ten times the amplicon score capped at 1000, so 120 gives 1000. A lone match
// scores ten times its ANS, with - for a backward match. BED12 takes the thick span from the
// forward site's end to the reverse site's start, here 7 to 19. GFF3 is 1-based with record and
// names escaped. Its size, like the FASTA size, is MatchEnd minus MatchStart before cutting: 63 -
// 3 = 60. primer.bed lists only amplicon primers, each sequence as written.
TEST(AmpliconFormats, EachFormatWritesTheDocumentedLines) {
    const Fixture fx;
    const struct {
        AmpliconFormat format;
        std::string expected;
    } cases[] = {
        {AmpliconFormat::Bed, "chr#1\t2\t24\tP1+P2\t850\t+\n"
                              "chr#1\t2\t60\tP1+P3\t1000\t+\n" // cut at the record's end, score at most 1000
                              "chr#1\t40\t44\tP4\t550\t+\n"
                              "chr#1\t0\t4\tP;5\t600\t-\n"},
        {AmpliconFormat::Bed12, "chr#1\t2\t24\tP1+P2\t850\t+\t7\t19\t0\t2\t5,5\t0,17\n"
                                "chr#1\t2\t60\tP1+P3\t1000\t+\t7\t57\t0\t2\t5,3\t0,55\n"
                                "chr#1\t40\t44\tP4\t550\t+\t40\t44\t0\t1\t4\t0\n"
                                "chr#1\t0\t4\tP;5\t600\t-\t0\t4\t0\t1\t4\t0\n"},
        {AmpliconFormat::Gff3,
         "##gff-version 3\n"
         "##sequence-region chr%231 1 60\n"
         "chr%231\tKelvora\tPCR_product\t3\t24\t85\t+\t.\tID=amplicon_1;Name=P1+P2;forward_primer=P1;"
         "reverse_primer=P2;size=22\n"
         "chr%231\tKelvora\tprimer_binding_site\t3\t7\t90\t+\t.\tID=amplicon_1.forward;Name=P1;Parent="
         "amplicon_1\n"
         "chr%231\tKelvora\tprimer_binding_site\t20\t24\t85\t-\t.\tID=amplicon_1.reverse;Name=P2;Parent="
         "amplicon_1\n"
         "chr%231\tKelvora\tPCR_product\t3\t60\t120\t+\t.\tID=amplicon_2;Name=P1+P3;forward_primer=P1;"
         "reverse_primer=P3;size=60\n"
         "chr%231\tKelvora\tprimer_binding_site\t3\t7\t90\t+\t.\tID=amplicon_2.forward;Name=P1;Parent="
         "amplicon_2\n"
         "chr%231\tKelvora\tprimer_binding_site\t58\t60\t70\t-\t.\tID=amplicon_2.reverse;Name=P3;Parent="
         "amplicon_2\n"
         "chr%231\tKelvora\tprimer_binding_site\t41\t44\t55\t+\t.\tID=match_1;Name=P4\n"
         "chr%231\tKelvora\tprimer_binding_site\t1\t4\t60\t-\t.\tID=match_2;Name=P%3B5\n"},
        {AmpliconFormat::Fasta, ">P1+P2 chr#1:3-24 size=22\nACGTACCCgggttTAACCGGCC\n"
                                ">P1+P3 chr#1:3-60 size=60\n"
                                "ACGTACCCgggttTAACCGGCCATTTTTTTTTTTTTCCCCAAAAAAAAAAAAATTGCC\n"},
        {AmpliconFormat::PrimerBed, "chr#1\t2\t7\tP1+P2_LEFT\t1\t+\tACGTA\n"
                                    "chr#1\t19\t24\tP1+P2_RIGHT\t1\t-\tGGCCA\n"
                                    "chr#1\t2\t7\tP1+P3_LEFT\t1\t+\tACGTA\n"
                                    "chr#1\t57\t60\tP1+P3_RIGHT\t1\t-\tGGCAA\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(AmpliconFormatName(c.format)));
        EXPECT_EQ(fx.write(c.format), c.expected);
        // Amplicons given in blocks of one write the same text.
        EXPECT_EQ(fx.write(c.format, false, true), c.expected);
        EXPECT_EQ(AmpliconFormatFromName(AmpliconFormatName(c.format)), c.format);
    }
}

// On a circular record a product past the end goes on from the start.
TEST(AmpliconFormats, CircularProductsWrapOverTheOrigin) {
    // The wrapped product gives two BED lines, and FASTA joins tail and head under a header
    // running from 56 to 7. GFF3 keeps the unwrapped 56 to 67 and marks the record circular in a
    // region line.
    Fixture fx;
    fx.matches = {match("F", "TTGCC", 56, "F", 90),
                  match("R", "ACGTA", 63, "B", 80)}; // [55, 67) -> [55, 60) + [0, 7)
    fx.amplicons = {amplicon(fx.matches, 0, 1, 50)};
    EXPECT_EQ(fx.write(AmpliconFormat::Bed, true), "chr#1\t55\t60\tF+R\t500\t+\nchr#1\t0\t7\tF+R\t500\t+\n");
    EXPECT_EQ(fx.write(AmpliconFormat::Bed12, true), "chr#1\t55\t60\tF+R\t500\t+\t55\t55\t0\t1\t5\t0\n"
                                                     "chr#1\t0\t7\tF+R\t500\t+\t0\t2\t0\t1\t7\t0\n");
    EXPECT_EQ(fx.write(AmpliconFormat::Fasta, true), ">F+R chr#1:56-7 size=12\nTTGCCAAACGTA\n");
    const std::string gff = fx.write(AmpliconFormat::Gff3, true);
    EXPECT_NE(gff.find("chr%231\tKelvora\tregion\t1\t60\t.\t+\t.\tIs_circular=true\n"), std::string::npos)
        << gff;
    EXPECT_NE(gff.find("\tPCR_product\t56\t67\t"), std::string::npos) << gff;
}

// Escaping covers ; = & , % tab and newline but leaves blank and + alone. RecordChrom keeps the
// first word after leading blanks. LowerCaseRuns gives 0-based half-open runs, so aCGtaAc yields
// [0, 1), [3, 5) and [6, 7).
TEST(AmpliconFormats, NamesAndAttributesAreEscaped) {
    EXPECT_EQ(Gff3EscapeAttribute("a;b=c&d,e%f\tg\nh i+j"), "a%3Bb%3Dc%26d%2Ce%25f%09g%0Ah i+j");
    EXPECT_EQ(RecordChrom("  NC_005816.1 Yersinia pestis plasmid"), "NC_005816.1");
    EXPECT_EQ(RecordChrom("chrM"), "chrM");
    EXPECT_EQ(LowerCaseRuns("aCGtaAc"),
              (std::vector<std::pair<long long, long long>>{{0, 1}, {3, 5}, {6, 7}}));
}

// The GenBank record reads back as the same target, and every match is a
// primer_bind feature (complement for a backward match, cut at the end).
TEST(GenBankExport, RecordReadsBackWithItsPrimerSites) {
    // The LOCUS name has its blank replaced by an underscore, locations are 1-based inclusive, and
    // a label keeps the ; that GFF3 escapes. The text is then written to a file and loaded back to
    // compare format, name and sequence.
    const Fixture fx;
    GenBankTarget target;
    target.name = "pTest 1";
    target.sequence = kSequence;
    const std::string text = GenBankWithPrimerSites(target, fx.matches);
    EXPECT_EQ(text.substr(0, 80),
              "LOCUS       pTest_1                   60 bp    DNA     linear   UNK 01-JAN-1980\n");
    EXPECT_NE(text.find("     primer_bind     3..7\n                     /label=\"P1\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("     primer_bind     complement(58..60)\n"), std::string::npos);
    EXPECT_NE(text.find("     primer_bind     complement(1..4)\n                     /label=\"P;5\"\n"),
              std::string::npos);
    const test::TempFolder folder;
    const std::string path = folder.file("sites.gb");
    writeFileAtomically(path, text);
    const TargetFile back = LoadTarget(path);
    EXPECT_EQ(back.format, TargetFormat::GenBank);
    EXPECT_EQ(back.name, "pTest_1");
    EXPECT_EQ(back.sequence, kSequence);
}

} // namespace
} // namespace kelvora
