// The virtual PCR side of the target panel: start checks, the run on the
// task runner, the completion, the amplicon limit, the composition task and
// the amplicon table's commands.
#include "app/main_window/target_panel.h"

#include "app/main_window/amplicon_table_model.h"
#include "app/main_window/main_window.h"
#include "app/main_window/primer_list_model.h"
#include "core/file_io.h"
#include "core/parallel.h"
#include "documents/amplicon_formats.h"
#include "documents/genbank_export.h"
#include "documents/preferences.h"
#include "documents/xml_text.h"
#include "map/ui/sequence_map_view.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/sequence_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <optional>
#include <thread>

namespace kelvora::gui {

bool TargetPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only the tab widget's Leave event matters here. The event is never consumed; it goes on to
    // the base filter.
    if (watched == tabs_ && event->type() == QEvent::Leave) keyGuard_ = -1;
    return QWidget::eventFilter(watched, event);
}

bool TargetPanel::isPcrRunning() const {
    return pcrRunner_.isRunning();
}

void TargetPanel::cancelPcr() {
    pcrRunner_.cancel();
}

// Checks run in order: a target or a genome in use, a non-empty primer list, then at least one
// checked primer. Each failure shows its own message and returns false without touching results.
bool TargetPanel::runPcr() {
    const TargetState& s = target_.state();
    if (s.empty() && !genomeInUse()) {
        context_.prompts->message(Tx("TPasDeSequence"));
        return false;
    }
    if (!context_.primers || context_.primers->count() == 0) {
        context_.prompts->message(Tx("TNoPrimerInList"));
        return false;
    }
    const std::vector<int> checked = checkedInViewOrder();
    if (checked.empty()) {
        context_.prompts->message(Tx("TNoCheckedPrimer"));
        return false;
    }
    // A second run is never queued. While one runs, an empty task is handed to start only so that
    // the runner shows its refusal, and its return value is passed on.
    if (pcrRunner_.isRunning()) {
        // The runner answers "Please wait until the previous task ends".
        return pcrRunner_.start<PcrSessionResult>({}, [](TaskControl&) { return PcrSessionResult{}; }, {});
    }
    // The genome run comes after the running check, so it never displaces a run in progress. It
    // leaves the target's last run as it was.
    if (genomeInUse()) return runGenomePcr(checked);
    // The input is a snapshot: generation, upper text, circular flag, primers, preset, quality and
    // limit are copied in. Edits during the run therefore cannot reach the worker, and
    // onPcrFinished compares the generation and topology instead.
    PcrSessionInput input;
    input.generation = s.generation;
    input.upper = s.upper;
    input.rows = checkedPrimerRows(checked);
    input.preset = context_.preferences ? ChosenPreset(*context_.preferences) : StandardPresets().front();
    input.quality = context_.primers->quality();
    // An empty limit field defaults to the target's length here.
    input.limit = AmpliconLimitFromText(toStd(limitField_->text()), static_cast<int>(s.length()));
    input.options.threads = DefaultThreadCount();
    input.options.maxMatches = context_.preferences ? context_.preferences->MatchCap : MatchMaxNumber;
    input.circular = s.circular;
    // Old results go before the run starts, so the table, map and filter show nothing stale while
    // it runs.
    clearResults();
    // Kept on the panel because the session input does not carry it. onPcrFinished copies it into
    // the results. Only one run is allowed at a time, so it cannot be overwritten mid-run.
    runChecked_ = static_cast<int>(checked.size());

    return pcrRunner_.start<PcrSessionResult>(
        pcrTaskOptions(QStringLiteral("Window1.RunPCR_StartMethod")),
        [input = std::move(input)](TaskControl& c) { return RunPcrSession(input, c.run); },
        [this](PcrSessionResult r) { onPcrFinished(std::move(r)); });
}

// Shared by target and genome runs: a cancellable progress window over the panel's top-level
// window, scaled 0 to 100. place names the run in failure reports.
TaskOptions TargetPanel::pcrTaskOptions(const QString& place) {
    TaskOptions options;
    options.place = place;
    options.owner = window();
    options.showProgress = true;
    options.cancellable = true;
    options.title = Tx("TPcrProgressTitle");
    options.label = Tx("TLocateHybridization");
    options.progressMax = 100;
    return options;
}

// Copies the run's columns from each checked row of the primer list. The output keeps the order of
// checked.
std::vector<CheckedPrimer> TargetPanel::checkedPrimerRows(const std::vector<int>& checked) const {
    std::vector<CheckedPrimer> rows;
    rows.reserve(checked.size());
    for (int row : checked) {
        const PrimerRecord& r = context_.primers->record(row);
        CheckedPrimer p;
        p.SEQ = r[kColSequence];
        p.ID = r[kColID];
        p.Q = r[kColNote];
        p.TM = r[kColTM];
        p.UID = r[kColUID];
        p.Cat = r[kColFamily];
        rows.push_back(std::move(p));
    }
    return rows;
}

std::vector<int> TargetPanel::checkedInViewOrder() const {
    // The run takes the primers as the list shows them (sorted or not); a
    // checked row that the view does not show comes after them.
    std::vector<int> checked = context_.primers->checkedRows();
    // Without a MainWindow, the list document's own order is used. For example, checked rows {2,
    // 5, 7} with a view showing 7 then 2 (5 filtered out) give {7, 2, 5}.
    auto* window = qobject_cast<MainWindow*>(context_.mainWindow);
    if (!window) return checked;
    std::vector<int> ordered;
    ordered.reserve(checked.size());
    for (int r : window->listModel()->viewRows())
        if (context_.primers->isChecked(r)) ordered.push_back(r);
    for (int r : checked)
        if (window->listModel()->viewRow(r) < 0) ordered.push_back(r);
    return ordered;
}

void TargetPanel::onPcrFinished(PcrSessionResult result) {
    // A result is dropped when its generation differs from the target's, or when its circle flag
    // disagrees with the target's circular flag. For example, a linear run finishing after the
    // target was marked circular has circle 0 against circular true, so it is discarded.
    // pcrFinished is still emitted.
    if (result.generation != target_.state().generation || (result.circle > 0) != target_.state().circular) {
        // The target changed during the run: these matches belong to another sequence (or topology).
        if (context_.mainWindow) context_.mainWindow->statusBar()->showMessage(Tx("TStaleRunDropped"), 5000);
        emit pcrFinished();
        return;
    }
    auto r = std::make_unique<PcrResults>();
    r->generation = result.generation;
    r->run = std::move(result.run);
    r->amplicons = std::move(result.amplicons.amplicons);
    r->totalAmplicons = result.amplicons.total;
    r->limit = result.limit;
    r->checkedPrimers = runChecked_;
    // Quality is read from the list at completion, not at the start of the run.
    r->quality = context_.primers ? context_.primers->quality() : QualityParameters{};
    r->circle = result.circle;
    r->circularUpper = std::move(result.circularUpper);
    target_.setLastRun(std::move(r)); // the table, the map and the list follow (onLastRunChanged)
    const PcrResults* run = target_.lastRun();
    if (!run) { // the target changed while the run finished
        emit pcrFinished();
        return;
    }
    // Reporting reads the stored run back from the document, not the local result, which has been
    // moved from.
    reportRun();
    if (!run->run.warning.empty()) context_.prompts->message(toQ(run->run.warning));
    // More amplicons counted than kept means pairing hit its cap. For example, 500 kept of 1200
    // found gives a message naming both numbers.
    if (run->totalAmplicons > static_cast<long long>(run->amplicons.size()))
        context_.prompts->message(
            Tx("TAmpliconCap", {{QStringLiteral("\\1\\"), QString::number(run->amplicons.size())},
                                {QStringLiteral("\\2\\"), QString::number(run->totalAmplicons)}}));
    emit pcrFinished();
}

const PcrResults* TargetPanel::results() const {
    return target_.lastRun();
}

void TargetPanel::clearResults() {
    target_.clearLastRun();
    map_->clearRun();
}

// Every view is rebuilt from the document's current last run. The model is cleared before anything
// else because it points into the previous run's amplicons. The table's rows are sized only when
// it was hidden, so a split the user resized survives later runs.
void TargetPanel::onLastRunChanged() {
    PcrResults* run = target_.lastRun();
    model_->clear();
    composition_.reset(); // it may read the text of the previous run
    if (run)
        model_->reset(
            &run->amplicons, run->matches(), [this](Amplicon& a) { computeAmpliconValues(a); }, run->circle);
    const bool tableWasHidden = table_->isHidden();
    table_->setVisible(run != nullptr);
    if (run && tableWasHidden) giveTableRoom();
    showRunOnMap();
    tellWindowOfMatches();
    emit resultsChanged();
    emit stateChanged();
}

void TargetPanel::reportRun() {
    // Every run says what it found, in the status bar; a run without any match
    // also replaces the information area's previous report, which belonged to
    // another run (or another target).
    const PcrResults* run = results();
    if (!run) return;
    const auto matches = run->matches();
    const QString checked = QString::number(run->checkedPrimers);
    QString summary;
    // With matches, the information area keeps its earlier report and only the status bar changes.
    if (matches.empty()) {
        summary = Tx("TPcrNoMatch", {{QStringLiteral("\\1\\"), checked}});
        if (context_.writeInfo) context_.writeInfo(summary, false);
    } else {
        summary = Tx("TPcrSummary", {{QStringLiteral("\\1\\"), QString::number(matches.size())},
                                     {QStringLiteral("\\2\\"), checked},
                                     {QStringLiteral("\\3\\"), QString::number(run->totalAmplicons)}});
    }
    if (context_.mainWindow) context_.mainWindow->statusBar()->showMessage(summary, 15000);
}

void TargetPanel::giveTableRoom() {
    // The amplicon table shows its rows when it appears, from 4 to about a
    // dozen (at most 45 % of the panel), so that a few amplicons leave the map
    // room to draw them; the field and the map share the rest as they did.
    auto* split = qobject_cast<QSplitter*>(table_->parentWidget());
    // Only a splitter of exactly three panes (field, map, table) is resized; any other parent is
    // left as it is.
    if (!split || split->count() != 3) return;
    QList<int> sizes = split->sizes();
    const int total = sizes[0] + sizes[1] + sizes[2];
    if (total <= 0) return;
    // Worked example: 30 rows, 24-pixel rows and a 26-pixel header give 24*12+26+4 = 318. With a
    // total of 900 the cap is 405, so the table gets 318 if its minimum is below that. The
    // remaining 582 is shared in the old ratio, so 200:400 becomes 194 and 388.
    const int shown = std::clamp(model_->rowCount(), 4, 12);
    const int rows =
        table_->verticalHeader()->defaultSectionSize() * shown + table_->horizontalHeader()->height() + 4;
    const int table =
        std::clamp(rows, table_->minimumHeight(), std::max(table_->minimumHeight(), total * 45 / 100));
    const int rest = std::max(0, total - table);
    // At least 1, so two collapsed panes above do not divide by zero.
    const int above = std::max(1, sizes[0] + sizes[1]);
    sizes[0] = rest * sizes[0] / above;
    sizes[1] = rest - sizes[0];
    sizes[2] = table;
    split->setSizes(sizes);
}

void TargetPanel::onSelectionChanged() {
    const map::Selection s = target_.selection();
    // The field's selection is changed only while the field holds text of the target's length, and
    // only when it differs from the document's. The map always takes the selection.
    if (field_->length() == static_cast<long long>(target_.state().length()) &&
        (field_->selectionStart() != s.start || field_->selectionLength() != s.length))
        field_->setSelection(s.start, s.length);
    map_->setSelection(s.start, s.length);
}

void TargetPanel::tellWindowOfMatches() {
    // The list's filter offers "only matching primers" while matches exist.
    auto* window = qobject_cast<MainWindow*>(context_.mainWindow);
    if (!window) return;
    const PcrResults* run = target_.lastRun();
    if (!run || run->matches().empty()) {
        window->setMatchingPrimers(std::nullopt);
        return;
    }
    // Each primer's UID appears once, in order of first match; for example, matches by A, B, A
    // give {A, B}.
    std::vector<std::string> uids;
    for (const auto& m : run->matches())
        if (std::find(uids.begin(), uids.end(), m.PrimerUID) == uids.end()) uids.push_back(m.PrimerUID);
    window->setMatchingPrimers(std::move(uids));
}

// Re-pairs the last run's matches with the limit field's current value, without a new search.
// Circular runs pair over the doubled text kept with the run; linear runs pair over the current
// upper text. An empty field defaults to the target's length.
void TargetPanel::rebuildAmplicons() {
    const PcrResults* run = target_.lastRun();
    if (!run) return;
    const TargetState& s = target_.state();
    const int limit = AmpliconLimitFromText(toStd(limitField_->text()), static_cast<int>(s.length()));
    AmpliconSet set = run->circle > 0 && run->circularUpper
                          ? PairCircularAmplicons(run->matches(), limit, *run->circularUpper)
                          : PairAmplicons(run->matches(), limit, s.upper);
    // Cleared first because the model holds a pointer to the amplicons vector that setAmplicons
    // replaces.
    model_->clear();
    target_.setAmplicons(std::move(set.amplicons), set.total, limit); // the views follow
}

// Fills values lazily, once each: Ta only while TA is not positive, and the score only while it is
// zero. The composition source is built at the first score and reused until onLastRunChanged
// resets it.
void TargetPanel::computeAmpliconValues(Amplicon& amplicon) {
    const PcrResults* run = target_.lastRun();
    if (!run) return;
    const TargetState& s = target_.state();
    const auto matches = run->matches();
    // A circular target's values read the target twice, as its run did.
    const bool circle = run->circle > 0 && run->circularUpper;
    if (amplicon.TA <= 0)
        TAcalculation(amplicon, matches, circle ? *run->circularUpper : s.text,
                      run->quality.DegAnalysisLimit);
    if (!amplicon.AmpliconScore) {
        // Composition values computed on demand at the sampled positions only.
        if (!composition_)
            composition_ = std::make_unique<CompositionSource>(circle ? *run->circularUpper : s.upper);
        AmpliconScore(amplicon, matches, *composition_, PresetScoringTables(run->run.preset), run->quality);
    }
}

// Builds the map's composition tracks in the background from a shared pointer to the upper text
// and its generation. replaceRunning lets a newer target's task take the place of an older one.
// The tracks go to the document, which is the only one to judge their generation.
void TargetPanel::startComposition() {
    const TargetState& s = target_.state();
    if (s.empty()) return;
    TaskOptions options;
    options.place = QStringLiteral("Window1.CompositionTask");
    options.replaceRunning = true;
    using Tracks = std::shared_ptr<const map::CompositionTracks>;
    compositionRunner_.start<Tracks>(
        options,
        [upper = target_.upperPtr(), generation = s.generation](TaskControl& c) {
            return map::CompositionTracks::Build(upper, generation, &c.run);
        },
        [this](Tracks tracks) { target_.setComposition(std::move(tracks)); },
        // A composition task is only ever cancelled by a newer target: nothing to tell.
        [](Tracks) { return true; });
}

// Converts the last run into the map's form, with one colour per match. The match's colour text is
// read as a number; values from 1 to one below the family count take the first column of that
// family's row. Any other value is grey. Without a primer list, families has a single row, so
// every match is grey.
void TargetPanel::showRunOnMap() {
    const PcrResults* last = target_.lastRun();
    if (!last) {
        map_->clearRun();
        return;
    }
    map::MapRun run;
    const auto matches = last->matches();
    run.matches.assign(matches.begin(), matches.end());
    run.amplicons = last->amplicons;
    run.strongCutOff = last->run.preset.StrongCutOff;
    run.tables = PresetScoringTables(last->run.preset);
    run.quality = last->quality;
    run.generation = last->generation;
    run.circle = last->circle;
    run.circularUpper = last->circularUpper;
    // Each match in the colour of its primer's family (grey without one).
    const auto& families =
        context_.primers ? context_.primers->list().FamillyColors : std::vector<FamilyRow>(1);
    run.matchColors.reserve(matches.size());
    for (const auto& m : matches) {
        const int family = static_cast<int>(NumericValue(m.MatchColorAsText));
        if (family >= 1 && family < static_cast<int>(families.size())) {
            const RGBColor c = Text2RGB(families[static_cast<std::size_t>(family)][0]);
            run.matchColors.push_back({static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                       static_cast<std::uint8_t>(c.b)});
        } else {
            run.matchColors.push_back({0x80, 0x80, 0x80});
        }
    }
    map_->setRun(std::move(run));
}

void TargetPanel::connectMap() {
    connect(this, &TargetPanel::zoomRequested, map_, [this](int steps) { map_->zoom(steps); });
    connect(map_, &SequenceMapView::hoverChanged, infoClipboard_, &QLabel::setText);
    connect(map_, &SequenceMapView::infoRequested, this, [this](const QString& text) {
        if (context_.writeInfo) context_.writeInfo(text, false);
    });
    connect(map_, &SequenceMapView::primerRequested, this, [this](const QString& uid) {
        if (context_.selectPrimer) context_.selectPrimer(uid);
    });
    connect(map_, &SequenceMapView::selectionChanged, this,
            [this](qint64 start0, qint64 length) { target_.setSelection(start0, length); });
    connect(map_, &SequenceMapView::originRequested, this, [this](qint64 start0) {
        Guarded(QStringLiteral("Window1.SetOrigin"), [&] {
            // A click at the selection's own start keeps its length; anywhere else collapses the
            // selection to a caret. The origin is then set there.
            field_->setSelection(start0, field_->selectionStart() == start0 ? field_->selectionLength() : 0);
            setOriginAtSelection();
        });
    });
    connect(map_, &SequenceMapView::ampliconClicked, this, [this](int amplicon) {
        const QModelIndex row = proxy_->mapFromSource(model_->index(amplicon, 0));
        if (!row.isValid()) return;
        // The flag stops currentRowChanged below from sending the selection back to the map that
        // started it.
        syncingSelection_ = true;
        table_->selectRow(row.row());
        table_->scrollTo(row);
        syncingSelection_ = false;
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (syncingSelection_ || !current.isValid()) return;
                // Proxy rows are mapped to source rows, which index the run's amplicons, so a
                // sorted table still selects the right amplicon.
                map_->selectAmplicon(proxy_->mapToSource(current).row());
            });
}

QString TargetPanel::productFasta(int ampliconRow) const {
    const PcrResults* run = target_.lastRun();
    // Empty when there is no run or the row is outside the amplicons. A circular run's product is
    // cut with the circle flag.
    if (!run || ampliconRow < 0 || ampliconRow >= static_cast<int>(run->amplicons.size())) return {};
    return toQ(AmpliconProductFasta(run->amplicons[static_cast<std::size_t>(ampliconRow)], run->matches(),
                                    target_.state().text, run->circle > 0));
}

void TargetPanel::copySelectedProduct() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    // Only the first selected row is copied. An empty product leaves the clipboard untouched.
    const QString text = productFasta(proxy_->mapToSource(rows.front()).row());
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TargetPanel::exportAmplicons() {
    Guarded(QStringLiteral("Window1.ExportAmplicons"), [&] {
        // There is nothing to export without a run, or when the run has neither amplicons nor
        // matches.
        if (!results() || (results()->amplicons.empty() && results()->matches().empty())) return;
        SaveFileRequest request;
        request.title = Tx("TExportAmpliconsTitle");
        request.filter =
            QStringLiteral("Tab-separated text (*.tsv *.txt);;Semicolon-separated text (*.csv);;"
                           "BED (*.bed);;BED12 (*.bed12);;GFF3 (*.gff3 *.gff);;"
                           "FASTA of the products (*.fasta *.fa);;primer.bed scheme (*.primer.bed);;"
                           "GenBank with primer sites (*.gb *.gbk)");
        request.suggestedPath = nameField_->text() + QStringLiteral(" amplicons.tsv");
        const auto path = context_.prompts->chooseSaveFile(request);
        if (path) exportAmpliconsTo(*path);
    });
}

namespace {

// The file form an export path asks for, by its ending.
std::optional<AmpliconFormat> exportFormatOf(const QString& path) {
    const QString p = path.toLower();
    // .primer.bed is tested before .bed because it also ends in .bed. Unknown endings return
    // nullopt and get the table text.
    if (p.endsWith(QStringLiteral(".primer.bed"))) return AmpliconFormat::PrimerBed;
    if (p.endsWith(QStringLiteral(".bed12"))) return AmpliconFormat::Bed12;
    if (p.endsWith(QStringLiteral(".bed"))) return AmpliconFormat::Bed;
    if (p.endsWith(QStringLiteral(".gff3")) || p.endsWith(QStringLiteral(".gff")))
        return AmpliconFormat::Gff3;
    if (p.endsWith(QStringLiteral(".fasta")) || p.endsWith(QStringLiteral(".fa")) ||
        p.endsWith(QStringLiteral(".fna")))
        return AmpliconFormat::Fasta;
    return std::nullopt;
}

bool isGenBankPath(const QString& path) {
    // Case-insensitive, like the other format checks.
    const QString p = path.toLower();
    return p.endsWith(QStringLiteral(".gb")) || p.endsWith(QStringLiteral(".gbk"));
}

} // namespace

void TargetPanel::exportAmpliconsTo(const QString& path) {
    PcrResults* run = target_.lastRun();
    if (!run) return;
    // GenBank paths are handled first and skip the value computation below.
    if (isGenBankPath(path)) {
        saveGenBankWithSitesTo(path);
        return;
    }
    // Every amplicon gets its Ta and score before writing, so the file never holds unfilled
    // values.
    for (Amplicon& a : run->amplicons)
        computeAmpliconValues(a);
    if (const auto format = exportFormatOf(path)) {
        // The same writers as kelvora-cli pcr --format: matches without a
        // product go in as binding sites.
        const std::string text = target_.state().text;
        AtomicFileStream file(toStd(path));
        AmpliconWriter writer(*format, file);
        AmpliconRecord record;
        // The record's name comes from the name field; when RecordChrom gives an empty name,
        // "target" is used instead.
        record.chrom = RecordChrom(toStd(nameField_->text()));
        if (record.chrom.empty()) record.chrom = "target";
        record.sequence = text;
        record.circular = run->circle > 0;
        writer.beginRecord(record, run->matches());
        writer.amplicons(run->amplicons);
        writer.endRecord();
        writer.flush();
        // The atomic stream is committed only after the writer has flushed every section.
        file.commit();
    } else {
        // Only a .csv ending gives semicolons. Every other ending (.tsv, .txt or anything else)
        // gets tabs.
        const char sep = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? ';' : '\t';
        writeFileAtomically(toStd(path), AmpliconTableText(run->amplicons, run->matches(), sep, run->circle));
    }
    // Repaints the table so the values just computed appear in it.
    table_->viewport()->update();
}

void TargetPanel::saveGenBankWithSites() {
    Guarded(QStringLiteral("Window1.SaveGenBankWithPrimerSites"), [&] {
        // An empty target gives no dialog. A run is not required; without one, the file simply has
        // no sites.
        if (target_.state().text.empty()) return;
        SaveFileRequest request;
        request.title = Tx("TSaveGenBankSitesTitle");
        request.filter = QStringLiteral("GenBank (*.gb *.gbk)");
        request.suggestedPath = nameField_->text() + QStringLiteral(".gb");
        const auto path = context_.prompts->chooseSaveFile(request);
        if (path) saveGenBankWithSitesTo(*path);
    });
}

void TargetPanel::saveGenBankWithSitesTo(const QString& path) {
    GenBankTarget record;
    record.name = RecordChrom(toStd(nameField_->text()));
    record.definition = toStd(nameField_->text());
    record.sequence = target_.state().text;
    record.circular = target_.state().circular;
    // The date is uppercased and formatted in the C locale, so the month abbreviation is English
    // whatever the user's locale.
    record.date = toStd(QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy")).toUpper());
    const std::span<const PrimerMatchQueueElement> matches =
        results() ? results()->matches() : std::span<const PrimerMatchQueueElement>();
    writeFileAtomically(toStd(path), GenBankWithPrimerSites(record, matches));
}

} // namespace kelvora::gui
