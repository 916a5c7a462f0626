// The indexed genome side of the target panel: the caption that names the
// genome Run PCR searches, and the run on every record of it (the result goes
// to the GenomeDocument, which the genome overview shows).
#include "app/main_window/target_panel.h"

#include "core/parallel.h"
#include "documents/genome_index.h"
#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/genome_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

namespace kelvora::gui {

// True only when the context holds a genome document and that document says it is in use. runPcr
// and updateGenomeCaption both branch on it, so without a genome document every run is a run on
// the target.
bool TargetPanel::genomeInUse() const {
    return context_.genome && context_.genome->inUse();
}

// Builds the genome bar hidden. A bold, selectable caption sits beside a button that hands Run PCR
// back to the target. When a genome document exists, each of its changed signals refreshes the
// caption and the enabling rules. After this, the bar's visibility is set only by
// updateGenomeCaption.
void TargetPanel::buildGenomeBar() {
    genomeBar_ = new QWidget;
    genomeBar_->setObjectName(QStringLiteral("GenomeBar"));
    auto* row = new QHBoxLayout(genomeBar_);
    row->setContentsMargins(4, 2, 2, 0);
    genomeCaption_ = new QLabel;
    genomeCaption_->setObjectName(QStringLiteral("GenomeCaption"));
    genomeCaption_->setAccessibleName(Tx("TGenomeCaptionName"));
    genomeCaption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    genomeCaption_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* back = new QPushButton(Tx("BUseTarget"));
    back->setObjectName(QStringLiteral("UseTargetButton"));
    back->setAccessibleName(Tx("BUseTarget"));
    back->setToolTip(Tx("HUseTarget"));
    // The button does not touch the bar itself. It only asks the document to use the target; the
    // bar follows through the document's changed connection below.
    connect(back, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("Window1.UseTarget"), [this] {
            if (context_.genome) context_.genome->useTarget();
        });
    });
    row->addWidget(genomeCaption_, 1);
    row->addWidget(back);
    // Stays hidden until updateGenomeCaption finds a genome in use.
    genomeBar_->setVisible(false);
    if (context_.genome)
        connect(context_.genome, &GenomeDocument::changed, this, [this] {
            Guarded(QStringLiteral("Window1.GenomeChanged"), [this] {
                updateGenomeCaption();
                refreshEnabling();
            });
        });
}

void TargetPanel::updateGenomeCaption() {
    const bool on = genomeInUse();
    genomeCaption_->setText(
        on ? Tx("TGenomeCaption", {{QStringLiteral("\\1\\"), context_.genome->description()}}) : QString());
    genomeCaption_->setToolTip(on ? toQ(context_.genome->index()->path()) : QString());
    genomeBar_->setVisible(on);
}

// Runs the checked primers on every record of the genome index. The worker captures everything by
// value (index pointer, primer rows, preset, quality, options, count), so it never reads the panel
// or the list while it runs. Returns what pcrRunner_.start returns.
bool TargetPanel::runGenomePcr(const std::vector<int>& checked) {
    auto index = context_.genome->index();
    std::vector<CheckedPrimer> rows = checkedPrimerRows(checked);
    const MATCH_preset preset =
        context_.preferences ? ChosenPreset(*context_.preferences) : StandardPresets().front();
    const QualityParameters quality = context_.primers->quality();
    // The default handed to AmpliconLimitFromText is 0 here, where runPcr passes the target's
    // length.
    GenomePcrOptions options;
    // An empty (or zero) limit pairs within each whole record.
    options.limit = AmpliconLimitFromText(toStd(limitField_->text()), 0);
    options.maxMatches = context_.preferences ? context_.preferences->MatchCap : MatchMaxNumber;
    options.threads = DefaultThreadCount();
    // Counted on the GUI thread so the summary can name how many primers were checked without
    // reading the list again after the run.
    const int checkedCount = static_cast<int>(checked.size());

    return pcrRunner_.start<std::shared_ptr<GenomeRun>>(
        pcrTaskOptions(QStringLiteral("Window1.RunPCR_Genome")),
        [index, rows = std::move(rows), preset, quality, options, checkedCount](TaskControl& c) {
            auto run = std::make_shared<GenomeRun>();
            run->index = index;
            run->checkedPrimers = checkedCount;
            // The record count is formatted once, before the search. The progress callback gets a
            // zero-based record index and shows it one-based. For example, index 2 of 5 records
            // reads as 3 of 5, followed by that record's name.
            const QString records = QString::number(index->records().size());
            run->result = RunGenomePcr(*index, rows, preset, quality, options, c.run, [&](std::size_t r) {
                c.setStepInfo(
                    Tx("TGenomeSearchRecord", {{QStringLiteral("\\1\\"), QString::number(r + 1)},
                                               {QStringLiteral("\\2\\"), records},
                                               {QStringLiteral("\\3\\"), toQ(index->records()[r].name)}}));
            });
            return run;
        },
        [this](std::shared_ptr<GenomeRun> run) {
            // Nothing is reported for a cancelled run, when the genome document is gone, or when
            // setLastRun returns false. In those cases pcrFinished is not emitted either.
            if (!context_.genome || run->result.cancelled || !context_.genome->setLastRun(run)) return;
            const GenomePcrResult& r = run->result;
            const QString summary =
                Tx("TGenomeRunSummary", {{QStringLiteral("\\1\\"), QString::number(r.matchCount())},
                                         {QStringLiteral("\\2\\"), QString::number(run->checkedPrimers)},
                                         {QStringLiteral("\\3\\"), QString::number(r.records.size())},
                                         {QStringLiteral("\\4\\"), QString::number(r.amplicons.size())}});
            // The same summary goes to the status bar for 15 seconds and to the information area.
            if (context_.mainWindow) context_.mainWindow->statusBar()->showMessage(summary, 15000);
            if (context_.writeInfo) context_.writeInfo(summary, false);
            // Collects the result's own warnings, then adds one line for each record whose pairing
            // stopped at kMaxAmpliconsPerTarget. Lines are joined by newlines with no leading
            // separator. One message is shown only if any text was gathered.
            QString warnings = toQ(r.warnings());
            for (const auto& record : r.records)
                if (record.pairingStopped)
                    warnings += (warnings.isEmpty() ? QString() : QStringLiteral("\n")) +
                                Tx("TGenomePairingStopped",
                                   {{QStringLiteral("\\1\\"), toQ(record.name)},
                                    {QStringLiteral("\\2\\"), QString::number(kMaxAmpliconsPerTarget)}});
            if (!warnings.isEmpty()) context_.prompts->message(warnings);
            emit pcrFinished();
        });
}

} // namespace kelvora::gui
