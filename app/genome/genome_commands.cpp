/*
 * Wires the genome menu commands to indexing, choosing a genome, the overview window and opening a
 * region as the target. Indexing runs on a private task runner. runner_ start and end, genome
 * changes and new runs each call refreshCommands, which keeps menu enablement current. Every
 * finished genome run shows the overview. Its regionRequested signal leads to openRegion. That
 * cuts the region from the indexed sequence and hands it to the target document.
 */
#include "app/genome/genome_commands.h"

#include "app/genome/genome_overview_window.h"
#include "app/main_window/menu_names.h"
#include "core/errors.h"
#include "documents/genome_index.h"
#include "documents/target_file.h"
#include "map/model/genome_overview.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/genome_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <filesystem>
#include <system_error>

namespace kelvora::gui {

namespace {

// The index beside its genome: "hg38.fa.gz" -> "hg38.kix".
QString suggestedIndexPath(const QString& genomePath) {
    QFileInfo info(genomePath);
    QString name = info.fileName();
    // The ".gz" is stripped first, case-insensitively, so the real extension before it is removed
    // too.
    if (name.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive)) name.chop(3);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that starts with a dot. A name without a dot keeps its whole name:
    // "genome" becomes "genome.kix".
    if (dot > 0) name.truncate(dot);
    return info.dir().filePath(name + QStringLiteral(".kix"));
}

struct IndexOutcome {
    GenomeIndexSummary summary;
    bool cancelled = false;
};

} // namespace

GenomeCommands::GenomeCommands(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), runner_(*context.prompts, this) {
    setObjectName(QStringLiteral("GenomeCommands"));
    const CommandRegistry& commands = *context_.commands;
    commands.onTriggered(menus::kIndexGenome, this, QStringLiteral("Genome.Index"),
                         [this] { indexGenomeDialog(); });
    commands.onTriggered(menus::kUseGenome, this, QStringLiteral("Genome.Use"),
                         [this] { useGenomeDialog(); });
    commands.onTriggered(menus::kUseTarget, this, QStringLiteral("Genome.UseTarget"),
                         [this] { context_.genome->useTarget(); });
    commands.onTriggered(menus::kGenomeOverview, this, QStringLiteral("Genome.Overview"),
                         [this] { showOverview(); });
    connect(context_.genome, &GenomeDocument::changed, this, &GenomeCommands::refreshCommands);
    connect(context_.genome, &GenomeDocument::lastRunChanged, this, [this] {
        Guarded(QStringLiteral("Genome.RunChanged"), [this] {
            refreshCommands();
            // A new run brings the overview to the front; a cleared run only refreshes the menu.
            if (context_.genome->lastRun()) showOverview();
        });
    });
    connect(&runner_, &TaskRunner::started, this, &GenomeCommands::refreshCommands);
    connect(&runner_, &TaskRunner::ended, this, &GenomeCommands::refreshCommands);
    refreshCommands();
}

GenomeCommands::~GenomeCommands() {
    shutdown();
}

void GenomeCommands::shutdown() {
    // Cancels any indexing and waits for it, so the worker is done before the tool and its runner
    // go away.
    runner_.cancelAndWait();
}

void GenomeCommands::refreshCommands() {
    const CommandRegistry& commands = *context_.commands;
    // Only one indexing at a time: the command is off while the runner is busy.
    commands.command(menus::kIndexGenome)->setEnabled(!runner_.isRunning());
    commands.command(menus::kUseTarget)->setEnabled(context_.genome->inUse());
    commands.command(menus::kGenomeOverview)->setEnabled(context_.genome->lastRun() != nullptr);
}

bool GenomeCommands::indexGenomeDialog() {
    const auto genome =
        context_.prompts->chooseOpenFile({Tx("TChooseGenomeFile"), Tx("TGenomeFileFilter"), {}});
    if (!genome) return false;
    const auto index = context_.prompts->chooseSaveFile(
        {Tx("TSaveGenomeIndex"), Tx("TGenomeIndexFilter"), suggestedIndexPath(*genome)});
    if (!index) return false;
    return indexGenome(*genome, *index);
}

bool GenomeCommands::indexGenome(const QString& genomePath, const QString& indexPath) {
    TaskOptions options;
    options.place = QStringLiteral("Genome.Index");
    options.owner = context_.mainWindow;
    options.showProgress = true;
    options.cancellable = true;
    options.title = Tx("TIndexingGenome");
    options.label = Tx("TIndexingGenome");
    // A maximum of 0 shows a busy indicator with no percentage.
    options.progressMax = 0; // the build tells no progress
    const std::string genome = toStd(genomePath), index = toStd(indexPath);
    return runner_.start<IndexOutcome>(
        options,
        [genome, index, name = QFileInfo(genomePath).fileName()](TaskControl& c) {
            c.setStepInfo(Tx("TIndexingGenomeStep", {{QStringLiteral("\\1\\"), name}}));
            // Built under a name of its own beside the destination, then
            // renamed: a cancel keeps the index the user may already have there.
            const std::string building = index + ".building";
            IndexOutcome outcome;
            outcome.summary = BuildGenomeIndex(genome, building, &c.run);
            std::error_code ignored;
            if (outcome.summary.cancelled || c.cancelled()) {
                // The partial file is deleted on cancel, so nothing is left under the temporary
                // name.
                std::filesystem::remove(building, ignored);
                outcome.cancelled = true;
                return outcome;
            }
            std::error_code failed;
            std::filesystem::rename(building, index, failed);
            if (failed) {
                std::filesystem::remove(building, ignored);
                // On a failed rename, the temporary file is removed before the error is thrown, so
                // no stray file remains.
                throw FileError("Cannot save the genome index as \"" + index + "\": " + failed.message() +
                                ".");
            }
            return outcome;
        },
        [this, indexPath](IndexOutcome outcome) { indexFinished(outcome.summary, indexPath); },
        // A cancel that came once the index was saved leaves the index.
        [this, indexPath](IndexOutcome outcome) {
            // This handler runs when a cancel was asked. If the worker had already saved the
            // index, outcome.cancelled is false, and it is reported as a normal finish.
            if (outcome.cancelled)
                context_.prompts->message(Tx("TIndexCancelled"));
            else
                indexFinished(outcome.summary, indexPath);
            return true;
        });
}

void GenomeCommands::indexFinished(const GenomeIndexSummary& summary, const QString& indexPath) {
    const QuestionAnswer answer = context_.prompts->ask(
        {Tx("TGenomeIndexed",
            {{QStringLiteral("\\1\\"), QString::number(summary.records)},
             {QStringLiteral("\\2\\"), toQ(map::GenomeSizeText(static_cast<long long>(summary.bases)))},
             {QStringLiteral("\\3\\"), QFileInfo(indexPath).fileName()}}),
         Tx("TGenomeIndexedRemark"),
         {Tx("BUseGenomeNow"), Tx("BNotNow")},
         false,
         {},
         QStringLiteral("GenomeIndexedQuestion")});
    // Any other answer, including closing the question, leaves the current target as it is.
    if (answer.button == 0) useGenome(indexPath);
}

bool GenomeCommands::useGenomeDialog() {
    const auto path =
        context_.prompts->chooseOpenFile({Tx("TChooseGenomeIndex"), Tx("TGenomeIndexFilter"), {}});
    return path && useGenome(*path);
}

bool GenomeCommands::useGenome(const QString& indexPath) {
    try {
        context_.genome->use(toStd(indexPath));
        return true;
    } catch (const InputError& e) {
        context_.prompts->message(toQ(e.what()));
    } catch (const FileError& e) {
        context_.prompts->message(toQ(e.what()));
    }
    return false;
}

GenomeOverviewWindow* GenomeCommands::overview() const {
    return overview_;
}

GenomeOverviewWindow* GenomeCommands::showOverview() {
    // overview_ is a QPointer and turns null if the window is destroyed, so a closed and deleted
    // overview is simply created again.
    if (!overview_) {
        // It is parented to the main window, so it is deleted with it.
        overview_ = new GenomeOverviewWindow(*context_.genome, context_.mainWindow);
        connect(overview_, &GenomeOverviewWindow::regionRequested, this,
                [this](std::size_t amplicon, long long margin) { openRegion(amplicon, margin); });
    }
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
    return overview_;
}

bool GenomeCommands::openRegion(std::size_t amplicon, long long margin) {
    const std::shared_ptr<const GenomeRun> run = context_.genome->lastRunPtr();
    // A stale index after a new run yields false rather than an out-of-range read.
    if (!run || amplicon >= run->result.amplicons.size()) return false;
    const GenomeAmplicon& a = run->result.amplicons[amplicon];
    const GenomeRecordResult& record = run->result.records[a.record];
    const map::GenomeRegion region =
        map::RegionAround(record.name, record.length, a.start, a.end - 1, margin);
    std::string sequence;
    run->index->sequence(a.record, sequence);
    // region.first is 1-based, hence the - 1 for the 0-based substr.
    std::string text = sequence.substr(static_cast<std::size_t>(region.first - 1),
                                       static_cast<std::size_t>(region.length()));
    // Swapping with an empty string frees the memory of the whole record at once, keeping only the
    // region.
    std::string().swap(sequence);
    // This switches the genome document back to the ordinary target before the new target is set.
    context_.genome->useTarget();
    context_.target->setTarget(std::move(text), region.name,
                               std::string(TargetFormatName(TargetFormat::Fasta)));
    // The product selected, as far as it lies in the region.
    const long long first = std::max<long long>(a.start, region.first),
                    last = std::min<long long>(a.end - 1, region.last);
    // The offset is 0-based within the region. With region 901–1350, start 1001 and end 1251, last
    // is 1250, so the offset is 100 and the length 250. A product wholly outside the region gives
    // length 0.
    context_.target->setSelection(first - region.first, std::max(0LL, last - first + 1));
    if (context_.mainWindow) {
        // Where the target came from: the region, not the file imported before it.
        if (auto* source = context_.mainWindow->findChild<QLabel*>(QStringLiteral("ImportMessageLabel"))) {
            source->setText(Tx("TRegionSource",
                               {{QStringLiteral("\\1\\"), toQ(region.name)},
                                {QStringLiteral("\\2\\"), QFileInfo(toQ(run->index->path())).fileName()}}));
            source->setToolTip(source->text());
        }
        context_.mainWindow->statusBar()->showMessage(
            Tx("TRegionOpened", {{QStringLiteral("\\1\\"), toQ(region.name)},
                                 {QStringLiteral("\\2\\"), QString::number(region.length())}}),
            15000);
        context_.mainWindow->raise();
        context_.mainWindow->activateWindow();
    }
    return true;
}

} // namespace kelvora::gui
