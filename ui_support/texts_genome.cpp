// Keyed texts of the indexed genome: the commands, the target caption, the
// run and the genome overview.
#include "ui_support/keyed_texts.h"

namespace kelvora::gui {

namespace {
constexpr KeyedText kTexts[] = {
    {"MIndexGenome", "Index a genome..."},
    {"MUseGenome", "Use an indexed genome as the PCR target..."},
    {"MUseTarget", "Use the target sequence as the PCR target"},
    {"MGenomeOverview", "Genome overview"},
    {"TChooseGenomeFile", "Choose the genome to index (FASTA, GenBank, EMBL... plain or gzip)"},
    {"TSaveGenomeIndex", "Save the genome index"},
    {"TChooseGenomeIndex", "Choose an indexed genome (.kix)"},
    {"TGenomeIndexFilter", "Genome indexes (*.kix);;All files (*)"},
    {"TGenomeFileFilter",
     "Sequence files (*.fa *.fasta *.fna *.fa.gz *.fasta.gz *.fna.gz *.gb *.gbk *.embl *.gz);;All files (*)"},
    {"TIndexingGenome", "Indexing the genome..."},
    {"TIndexingGenomeStep", "\\1\\ (reading every record; this takes a while for a large genome)"},
    {"TGenomeIndexed", "Genome indexed: \\1\\ records, \\2\\, saved as \\3\\."},
    {"TGenomeIndexedRemark", "Use it for virtual PCR now?"},
    {"BUseGenomeNow", "Use it"},
    {"BNotNow", "Not now"},
    {"TIndexCancelled", "Indexing cancelled: no index was written."},
    {"TGenomeDescription", "\\1\\, \\2\\ records, \\3\\"},
    {"TGenomeDescriptionOne", "\\1\\, 1 record, \\3\\"},
    {"TGenomeCaption", "Genome: \\1\\. Run PCR searches every record of it."},
    {"TGenomeCaptionName", "PCR target: indexed genome"},
    {"BUseTarget", "Back to the target sequence"},
    {"HUseTarget", "Run PCR on the target sequence below again; the genome overview stays available."},
    {"TGenomeSearchRecord", "Record \\1\\ of \\2\\: \\3\\"},
    {"TGenomeRunSummary",
     "Genome: \\1\\ matches of \\2\\ checked primers on \\3\\ records, \\4\\ amplicons."},
    {"TGenomePairingStopped",
     "\\1\\: more than \\2\\ amplicons; the overview shows the first \\2\\ (set a smaller amplicon max "
     "length)."},
    {"TGenomeOverviewTitle", "Genome overview"},
    {"TGenomeOverviewName", "Genome overview: records as bars, amplicons and matches as marks"},
    {"TGenomeOverviewNoRun", "Choose an indexed genome and run PCR to see its amplicons here."},
    {"TGenomeOverviewCaption",
     "\\1\\. \\2\\ matches, \\3\\ amplicons. Click an amplicon (or double-click a row) to open its region."},
    {"LRegionMargin", "Margin around an amplicon:"},
    {"TRegionMarginName", "Margin around an amplicon, in bases"},
    {"HRegionMargin", "The region opened around an amplicon reaches this many bases beyond each end."},
    {"TRegionMarginSuffix", " bp"},
    {"BOpenRegion", "Open the region"},
    {"HOpenRegion", "Open the region around the selected amplicon as the target sequence"},
    {"TGenomeAmpliconTableName", "Amplicons on the genome"},
    {"TGenomeColRecord", "Record"},
    {"TGenomeColStart", "Start"},
    {"TGenomeColEnd", "End"},
    {"TGenomeColSize", "Size"},
    {"TGenomeColForward", "Forward"},
    {"TGenomeColReverse", "Reverse"},
    {"TGenomeTipRecord", "\\1\\ (\\2\\)"},
    {"TGenomeTipPosition", "Position \\1\\"},
    {"TGenomeTipCounts", "Amplicons here: \\1\\, matches here: \\2\\"},
    {"TGenomeTipAmplicon", "Amplicon \\1\\+\\2\\: \\3\\-\\4\\, \\5\\ bp (click to open its region)"},
    {"TGenomeLegend", "Amplicons above the bar, matches below; shades count many marks."},
    {"TCheckingProductsOnGenome", "Checking the products of each pair on the genome"},
    {"TRegionOpened", "Opened \\1\\ (\\2\\ bp) from the genome."},
    {"TRegionSource", "region \\1\\ of the indexed genome \\2\\"},
};
} // namespace

// Returns a span over the constant genome table; it stays valid for the whole run because kTexts
// is a static constexpr array.
std::span<const KeyedText> GenomeTexts() {
    return kTexts;
}

} // namespace kelvora::gui
