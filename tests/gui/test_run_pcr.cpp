// Run PCR from the target panel: start checks, the same matches and amplicons
// as the engine run that kelvora-cli makes, the limit field, cancel, results
// of a changed target dropped, a stale cancel flag, clipboard and export;
// the target document owns the selection and the last run, and another
// target leaves nothing of the previous one in view.
#include "app/main_window/amplicon_table_model.h"
#include "app/main_window/target_panel.h"
#include "core/file_io.h"
#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/text.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/target_file.h"
#include "map/ui/sequence_map_view.h"
#include "matching/target.h"
#include "support/scripted_gui_prompts.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/sequence_view.h"

#include "support/target_panel_fixture.h"
#include "support/test_data.h"
#include <QAbstractItemModel>
#include <QClipboard>
#include <QLineEdit>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Adds sample loading and run helpers to the panel fixture, which is built with standard
// preferences for a 1400 x 900 screen and a 1000 x 700 window. The tests below use its panel,
// primer list, target document, scripted prompts, preferences, context and window.
struct Fixture : test::TargetPanelFixture {
    Fixture() : TargetPanelFixture(StandardPreferences(ScreenRect{0, 0, 1400, 900}), QSize(1000, 700)) {}
    // Loads the sample primers with their boxes ticked, then opens ECOLAC.gcg as the target. A
    // failed QVERIFY here returns only from this helper; the failure is still recorded for the
    // test that called it.
    void loadSamples() {
        test::LoadSamplePrimersChecked(primers);
        QVERIFY(panel->openTargetFile(toQ(testdata::dataPath("ECOLAC.gcg"))));
    }
    // Starts a run and polls for up to 30 s until the panel reports it is no longer running. It
    // does not check that results exist, because a cancelled or dropped run also ends this way.
    void runAndWait() {
        QSignalSpy done(panel, &TargetPanel::pcrFinished);
        QVERIFY(panel->runPcr());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isPcrRunning(), 30000);
    }
    // The sample list on ECOLAC with amplicons up to 3000 bases, run to the end.
    const PcrResults* runSamplesUpTo3000() {
        // The limit is set after loading, so the run builds amplicons up to 3000 bases rather than
        // the remembered default.
        loadSamples();
        panel->limitField()->setText(QStringLiteral("3000"));
        runAndWait();
        // Can be null when the run failed, was cancelled or its target changed; callers QVERIFY it
        // before use.
        return panel->results();
    }
};

// Returns the text between the two tags, where 12 is the length of "<GlobalNote>". For
// "x<GlobalNote>ok</GlobalNote>", a is 1 and b is 15, so it takes 15 - 1 - 12 = 2 characters from
// position 13: "ok". When there is no opening tag, the result is empty.
std::string globalNote(const std::string& report) {
    const auto a = report.find("<GlobalNote>");
    const auto b = report.find("</GlobalNote>");
    return a == std::string::npos ? "" : report.substr(a + 12, b - a - 12);
}

// The engine calls of `kelvora-cli pcr --target T --primers P --limit L` with
// the default preset: primers read from the list in order, Tm recomputed.
struct CliRun {
    // Raw engine result; its queue holds the matches and its warning holds any run warning.
    PcrRunResult run;
    // Amplicons after the limit is applied and their values are computed, for comparison with the
    // panel's table.
    std::vector<Amplicon> amplicons;
};
// Rebuilds the command-line path without the panel, so the GUI run can be checked against an
// independent computation on the same files.
CliRun cliPcr(const std::string& targetPath, const std::string& primerPath, int limit) {
    const std::string sequence = LoadTarget(targetPath).sequence;
    PrimerList list;
    LoadPrimerList(readWholeFile(primerPath), primerPath, std::string(), nullptr, list);
    QualityParameters quality;
    std::vector<CheckedPrimer> rows;
    // Primer rows are read from index 1 through count() inclusive, so index 0 of PrimerArray is
    // never used.
    for (int row = 1; row <= list.count(); ++row) {
        const auto& r = list.PrimerArray[static_cast<std::size_t>(row)];
        CheckedPrimer p;
        p.SEQ = r[kColSequence];
        p.ID = r[kColID];
        // p.TM goes into the quality computation, and only the GlobalNote part of its report is
        // kept as the primer's Q text.
        p.Q = globalNote(NewPrimerQuality(p.SEQ, p.TM, quality));
        rows.push_back(p);
    }
    // Matching runs on an upper-case copy, while the original-case sequence is also handed to
    // ComputeAmpliconValues below.
    const std::string upper = toUpperAscii(sequence);
    RunControl control;
    CliRun out;
    // Uses the first standard preset and a fresh RunControl that nothing cancels, so the run
    // always goes to the end.
    out.run = RunPCR_Thread(upper, rows, StandardPresets().front(), quality, control, {});
    const auto matches = MatchesOf(out.run.queue);
    // A limit below 1 means no limit and becomes the target length. For example, 0 on a 7000-base
    // target gives 7000.
    out.amplicons = CreateAmplicons(matches, limit < 1 ? static_cast<int>(upper.size()) : limit, upper);
    // Values are scored with the tables of the preset the run reports, not with a separately
    // chosen preset.
    ComputeAmpliconValues(out.amplicons, matches, upper, sequence, PresetScoringTables(out.run.preset),
                          quality);
    return out;
}

} // namespace

class TestRunPcr : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before every test slot. Failure dialogs are turned off so nothing blocks,
    // and the log is cleared so the check for no failure reports sees only the current test.
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    // Each missing precondition stops the run with its own prompt, in a fixed order: target, then
    // any primer, then a checked primer.
    void startChecksInOrder() {
        Fixture f;
        // With nothing loaded, only the target message is expected; the later checks are not
        // reached.
        QVERIFY(!f.panel->runPcr());
        f.target.setTarget("ACGTACGTAAAACCCGGGTTT", "t", "Fasta");
        QVERIFY(!f.panel->runPcr());
        const int row = f.primers.addPrimer("ACGTACGTAAAACCC", "p", "", false);
        QVERIFY(!f.panel->runPcr());
        QCOMPARE(f.prompts.messages,
                 (std::vector<QString>{
                     QStringLiteral("Please, paste a target sequence first."),
                     QStringLiteral("There is no primer in the Primer List"),
                     QStringLiteral("Please, check some primers in the Primer List before running a PCR")}));
        // Once the only primer is ticked, all three checks pass and a real run produces results.
        f.primers.setChecked(row, true);
        f.runAndWait();
        QVERIFY(f.panel->results());
    }

    // The run button's enabled state and tooltip track the same preconditions before any click.
    void zeroMatchesAndAGreyedRunSaySo() {
        Fixture f;
        QVERIFY(!f.panel->runButton()->isEnabled());
        QCOMPARE(f.panel->runButton()->toolTip(), Tx("HRunPCRNeedsTarget"));
        f.target.setTarget("ACGTACGTACGTACGTACGTACGTACGTACGTACGT", "t", "Fasta");
        const int row = f.primers.addPrimer("GGGGGGGGGGGGGGGGGGGG", "p", "", false);
        QVERIFY(!f.panel->runButton()->isEnabled());
        QVERIFY(f.panel->runButton()->toolTip().contains(QStringLiteral("tick their box")));
        f.primers.setChecked(row, true);
        QVERIFY(f.panel->runButton()->isEnabled());
        // A run without any match replaces the previous report and says so.
        QString info = QStringLiteral("the previous target's report");
        // Captures what the panel writes to the information area so the no-match report can be
        // compared.
        f.ctx.writeInfo = [&](const QString& text, bool) { info = text; };
        f.runAndWait();
        QVERIFY(f.panel->results());
        QVERIFY(f.panel->results()->matches().empty());
        // The count in the message is the number of checked primers, which is 1 here.
        QCOMPARE(info, QStringLiteral("No match: none of the 1 checked primers matches the target with the "
                                      "current preset."));
        // The same text is shown in the status bar.
        QCOMPARE(f.window.statusBar()->currentMessage(), info);
    }

    // The limit field is kept in sync with the preferences on each edit, and a later panel reads
    // it when constructed.
    void limitFieldStartsAtTheRememberedLimit() {
        Fixture f;
        QLineEdit* limit = f.panel->limitField();
        QCOMPARE(limit->text(), QStringLiteral("4000"));
        QVERIFY(limit->toolTip().contains(QStringLiteral("An empty field means no limit")));
        limit->selectAll();
        // Clearing the field stores an empty string, which means no limit, rather than keeping the
        // old value.
        QTest::keyClick(limit, Qt::Key_Backspace); // no limit is still there, and remembered
        QCOMPARE(f.prefs.AmpliconLimitDefault, std::string());
        QTest::keyClicks(limit, QStringLiteral("2500"));
        QCOMPARE(f.prefs.AmpliconLimitDefault, std::string("2500"));
        // The preferences are flagged as changed, so the new default is kept.
        QVERIFY(f.prefs.changed);
        // The next start begins with it.
        Fixture next;
        next.prefs.AmpliconLimitDefault = f.prefs.AmpliconLimitDefault;
        // A panel built on the next fixture's context starts from the copied limit.
        TargetPanel panel(next.ctx);
        QCOMPARE(panel.limitField()->text(), QStringLiteral("2500"));
    }

    // The match cap comes from the preferences: a small one stops the run
    // with the run's warning, no cap finds what the standard run finds.
    void matchCapComesFromThePreferences() {
        // Cap 0 runs first in the loop, so the uncapped count is known before the capped run is
        // compared with it.
        std::size_t uncapped = 0;
        for (int cap : {0, 5}) {
            Fixture f;
            f.prefs.MatchCap = cap;
            const PcrResults* run = f.runSamplesUpTo3000();
            QVERIFY(run);
            if (cap == 0) {
                QVERIFY(run->run.warning.empty());
                uncapped = run->matches().size();
                // ECOLAC with the sample list and no cap gives 13 matches.
                QCOMPARE(uncapped, std::size_t(13));
            } else {
                // A cap of 5 stops the run early and leaves its warning in the run result as well
                // as in a prompt.
                QVERIFY(run->run.warning.find("Too much matches") != std::string::npos);
                QVERIFY(run->matches().size() < uncapped);
                QVERIFY(f.prompts.messages.back().contains(QStringLiteral("Too much matches")));
            }
        }
    }

    // Match for match and amplicon for amplicon, the panel must reproduce cliPcr, in the same
    // order, since items are compared by index.
    void ecolacWithSampleListGivesTheCliNumbers() {
        Fixture f;
        const PcrResults* r = f.runSamplesUpTo3000();
        QVERIFY(r);
        const CliRun cli =
            cliPcr(testdata::dataPath("ECOLAC.gcg"), testdata::samplePath("primers.kpl"), 3000);
        const auto matches = r->matches();
        const auto expected = MatchesOf(cli.run.queue);
        QCOMPARE(matches.size(), expected.size());
        QVERIFY(!matches.empty());
        for (std::size_t i = 0; i < matches.size(); ++i) {
            QCOMPARE(matches[i].PrimerID, expected[i].PrimerID);
            QCOMPARE(matches[i].direction, expected[i].direction);
            QCOMPARE(matches[i].targetStartMatch, expected[i].targetStartMatch);
            QCOMPARE(matches[i].matchScore.ANS, expected[i].matchScore.ANS);
            QCOMPARE(matches[i].PrimerGeneralInfo, expected[i].PrimerGeneralInfo);
        }
        QCOMPARE(r->amplicons.size(), cli.amplicons.size());
        QVERIFY(!r->amplicons.empty());
        // The table shows one row per amplicon, with none dropped or merged.
        QCOMPARE(f.panel->ampliconTable()->model()->rowCount(), static_cast<int>(cli.amplicons.size()));
        for (std::size_t i = 0; i < cli.amplicons.size(); ++i) {
            // The stored amplicon is copied and the panel computes values on the copy before the
            // comparison.
            Amplicon a = r->amplicons[i];
            f.panel->computeAmpliconValues(a);
            const Amplicon& e = cli.amplicons[i];
            QCOMPARE(a.PrimerF, e.PrimerF);
            QCOMPARE(a.PrimerB, e.PrimerB);
            QCOMPARE(a.MatchStart, e.MatchStart);
            QCOMPARE(a.MatchEnd, e.MatchEnd);
            QCOMPARE(a.GCpercent, e.GCpercent);
            QCOMPARE(a.TA, e.TA);
            QCOMPARE(a.AmpliconScore, e.AmpliconScore);
        }
        QCOMPARE(toQ(r->run.warning), toQ(cli.run.warning));
        // The table's End is the product's last base: Start..End holds Size bases.
        const QAbstractItemModel* table = f.panel->ampliconTable()->model();
        for (int row = 0; row < table->rowCount(); ++row) {
            // End is inclusive. For example, Start 10 and End 109 hold 109 - 10 + 1 = 100 bases,
            // the Size read through Qt::UserRole.
            const int start = table->index(row, AmpliconTableModel::Start).data().toInt();
            const int end = table->index(row, AmpliconTableModel::End).data().toInt();
            const int size = table->index(row, AmpliconTableModel::Size).data(Qt::UserRole).toInt();
            QCOMPARE(end - start + 1, size);
        }
    }

    // Editing the limit rebuilds amplicons from the stored matches without searching the target
    // again.
    void limitFieldRebuildsWithoutSearching() {
        Fixture f;
        const PcrResults* r = f.runSamplesUpTo3000();
        QVERIFY(r);
        // The address of the match queue is recorded; an unchanged pointer at the end shows no new
        // run replaced the results.
        const auto* queueBefore = r->run.queue.data();
        const std::string& upper = f.target.state().upper;
        const int n = static_cast<int>(upper.size());
        QSignalSpy changed(f.panel, &TargetPanel::resultsChanged);
        for (const QString& text : {QStringLiteral("500"), QStringLiteral(""), QStringLiteral("abc"),
                                    QStringLiteral("0"), QStringLiteral("100")}) {
            f.panel->limitField()->setText(text);
            // The expected limit comes from the same text-to-limit rule the panel uses, given the
            // target length n.
            const int limit = AmpliconLimitFromText(toStd(text), n);
            QCOMPARE(r->limit, limit);
            // The amplicon count must equal a fresh pairing of the same matches with that limit.
            QCOMPARE(r->amplicons.size(), CreateAmplicons(r->matches(), limit, upper).size());
        }
        // Each of the five edits emits resultsChanged once.
        QCOMPARE(changed.size(), 5);
        QCOMPARE(f.panel->results()->run.queue.data(), queueBefore); // the same matches, no new run
    }

    // A cancelled run leaves no results and shows the cancel message.
    void cancelShowsMessageAndKeepsNoResult() {
        Fixture f;
        f.loadSamples();
        QVERIFY(f.panel->runPcr());
        f.panel->cancelPcr();
        QTRY_VERIFY(!f.panel->isPcrRunning());
        QVERIFY(!f.panel->results());
        QCOMPARE(f.prompts.messages.back(), Tx("TCancelActionMessage"));
        // The next run has its own cancel flag.
        f.runAndWait();
        QVERIFY(f.panel->results());
        QVERIFY(!f.panel->results()->amplicons.empty());
    }

    void shutdownDuringARunCancelsAndWaits() {
        Fixture f;
        f.loadSamples();
        QSignalSpy finished(f.panel, &TargetPanel::pcrFinished);
        QVERIFY(f.panel->runPcr());
        // After shutdown returns, the run has already stopped, with no further waiting needed.
        f.panel->shutdown();
        QVERIFY(!f.panel->isPcrRunning());
        // Any queued finish signal would be delivered here; none arrives and no results are kept.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QVERIFY(!f.panel->results());
    }

    // Checks that the amplicon list is cut at kAmpliconCap while the total still counts every
    // pair.
    void tooManyAmpliconsKeepsTheFirstOnesAndWarns() {
        Fixture f;
        // One primer facing its own reverse complement 150 times: 300 matches
        // and 150 x 151 / 2 = 11 325 pairs within the target.
        const std::string primer = "GATCCTAGGACTTGCAGTCC";
        // Each site is 80 bases: the primer, 20 spacer bases, its complement and 20 more. 150
        // sites make 12000 bases.
        const std::string site =
            primer + "TTTTTAAAAATTTTTAAAAA" + complement(primer) + "AAAAATTTTTAAAAATTTTT";
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += site;
        f.target.setTarget(text, "repeats", "Fasta");
        f.primers.setChecked(f.primers.addPrimer(primer, "rep", "", false), true);
        // With no limit, every forward match pairs with each reverse match at or after its site,
        // giving 150 + 149 + ... + 1 pairs.
        f.panel->limitField()->clear(); // no limit
        f.runAndWait();
        const PcrResults* r = f.panel->results();
        QVERIFY(r);
        QCOMPARE(r->matches().size(), std::size_t(300));
        QCOMPARE(r->totalAmplicons, 11325LL);
        // kAmpliconCap is the 10000 named in the warning below.
        QCOMPARE(r->amplicons.size(), std::size_t(kAmpliconCap));
        QCOMPARE(f.prompts.messages.back(),
                 QStringLiteral("Too many amplicons: only the first 10000 of 11325 are shown."));
        // The first ones are those the full pairing gives first.
        const auto all = CreateAmplicons(r->matches(), static_cast<int>(text.size()), f.target.state().upper);
        // The last kept amplicon equals entry kAmpliconCap - 1 of the full list, so the first ones
        // are kept in pairing order.
        QCOMPARE(r->amplicons.back().PrimerB, all[kAmpliconCap - 1].PrimerB);
        QCOMPARE(r->amplicons.back().PrimerF, all[kAmpliconCap - 1].PrimerF);
    }

    // Editing the target while a run is going still ends the run, but its results are thrown away
    // and the table stays empty.
    void resultOfAChangedTargetIsDropped() {
        Fixture f;
        f.loadSamples();
        QSignalSpy finished(f.panel, &TargetPanel::pcrFinished);
        QVERIFY(f.panel->runPcr());
        f.target.setText(f.target.state().text + "ACGT");
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!f.panel->results());
        QCOMPARE(f.panel->ampliconTable()->model()->rowCount(), 0);
    }

    void mapTableAndInformationPanelFollowEachOther() {
        Fixture f;
        QStringList info;
        QStringList selectedUids;
        // Both context callbacks are replaced with recorders, so what the panel sends out can be
        // inspected.
        f.ctx.writeInfo = [&](const QString& text, bool) { info << text; };
        f.ctx.selectPrimer = [&](const QString& uid) { selectedUids << uid; };
        const PcrResults* r = f.runSamplesUpTo3000();
        QVERIFY(r && r->amplicons.size() >= 2);
        SequenceMapView* view = f.panel->mapView();
        QCOMPARE(view->scene().matches().size(), r->matches().size());
        QCOMPARE(view->scene().amplicons().size(), r->amplicons.size());
        // A table row selects its amplicon on the map.
        f.panel->ampliconTable()->selectRow(1);
        // Row 1 of the table selects amplicon 1 on the map, so table rows and map indices line up.
        QCOMPARE(view->scene().selectedItem(), (map::ItemRef{map::ItemKind::Amplicon, 1}));
        // A click on an amplicon of the map: information, product copied, table row.
        view->activateItem({map::ItemKind::Amplicon, 0});
        QCOMPARE(f.panel->ampliconTable()->currentIndex().row(), 0);
        QVERIFY(!info.isEmpty());
        QVERIFY(!QApplication::clipboard()->text().isEmpty());
        // A click on a match selects its primer in the list.
        view->activateItem({map::ItemKind::Match, 0});
        QCOMPARE(selectedUids.size(), 1);
        // A match activates its primer by UID through the context's selectPrimer.
        QCOMPARE(toStd(selectedUids[0]), r->matches()[0].PrimerUID);
        // The field's selection and the map's follow each other.
        f.panel->targetField()->setSelection(100, 20);
        QCOMPARE(view->selection(), (map::Selection{100, 20}));
        // A new limit rebuilds the map's amplicons too.
        f.panel->limitField()->setText(QStringLiteral("100"));
        // A new limit rebuilds the map's amplicons together with the results.
        QCOMPARE(view->scene().amplicons().size(), f.panel->results()->amplicons.size());
    }

    // The target document holds the selection and the last run; the field and the map follow it
    // either way.
    void theDocumentOwnsSelectionAndLastRun() {
        Fixture f;
        const PcrResults* r = f.runSamplesUpTo3000();
        QVERIFY(r && !r->amplicons.empty());
        // The document's last run is the same object the panel shows, not a copy.
        QCOMPARE(f.target.lastRun(), r);
        // The document's selection is what the field and the map show, whoever set it.
        f.target.setSelection(10, 5);
        QCOMPARE(f.panel->targetField()->selectionStart(), 10LL);
        QCOMPARE(f.panel->targetField()->selectionLength(), 5LL);
        QCOMPARE(f.panel->mapView()->selection(), (map::Selection{10, 5}));
        // A selection made in the field is written back to the document and then reaches the map.
        f.panel->targetField()->setSelection(20, 7);
        QCOMPARE(f.target.selection(), (map::Selection{20, 7}));
        QCOMPARE(f.panel->mapView()->selection(), (map::Selection{20, 7}));
        // The run dropped by the document empties the table and the map.
        f.target.clearLastRun();
        QVERIFY(!f.panel->results());
        QCOMPARE(f.panel->ampliconTable()->model()->rowCount(), 0);
        QVERIFY(f.panel->mapView()->scene().amplicons().empty());
    }

    void anotherTargetLeavesNothingOfThePreviousOne() {
        Fixture f;
        QVERIFY(f.runSamplesUpTo3000());
        SequenceMapView* view = f.panel->mapView();
        SequenceView* field = f.panel->targetField();
        // Selecting deep into ECOLAC scrolls the field, which gives the later reset check
        // something to undo.
        field->setSelection(5000, 40);
        // Hover text and a mouse move fill the information clipboard and the map position label
        // before the new target is opened.
        emit view->hoverChanged(QStringLiteral("Pr0059 (2194)"));
        auto* position = view->findChild<QLabel*>(QStringLiteral("MapPositionLabel"));
        QVERIFY(position);
        QTest::mouseMove(view->canvas(), QPoint(view->canvas()->width() / 2, 20));
        QTRY_VERIFY(!position->text().isEmpty());
        QVERIFY(field->verticalScrollBar()->value() > 0);

        // Opening U87107.embl must reset the selection, scrolling, hover and position texts,
        // results, table and map matches.
        QVERIFY(f.panel->openTargetFile(toQ(testdata::dataPath("U87107.embl"))));
        QCOMPARE(f.target.selection(), (map::Selection{0, 0}));
        QCOMPARE(field->selectionStart(), 0LL);
        QCOMPARE(field->selectionLength(), 0LL);
        QCOMPARE(view->selection(), (map::Selection{0, 0}));
        QCOMPARE(field->verticalScrollBar()->value(), 0);
        QCOMPARE(f.panel->infoClipboard()->text(), QString());
        QCOMPARE(position->text(), QString());
        QVERIFY(!f.panel->results());
        QVERIFY(f.panel->ampliconTable()->isHidden());
        QVERIFY(view->scene().matches().empty());
    }

    // Checks the product's FASTA text and each export format chosen by file ending.
    void productClipboardAndExports() {
        Fixture f;
        const PcrResults* r = f.runSamplesUpTo3000();
        QVERIFY(r && !r->amplicons.empty());
        const Amplicon& a = r->amplicons[0];
        const QString fasta = f.panel->productFasta(0);
        const QStringList lines = fasta.split(QLatin1Char('\n'));
        QVERIFY(lines[0].startsWith(QLatin1Char('>')));
        QVERIFY(lines[0].endsWith(QStringLiteral(" bp")));
        QCOMPARE(lines[1].size(), a.size());
        // MatchStart is 1-based, so the product starts at index MatchStart - 1 of the target text.
        QCOMPARE(toStd(lines[1]), f.target.state().text.substr(static_cast<std::size_t>(a.MatchStart - 1),
                                                               static_cast<std::size_t>(a.size())));

        QTemporaryDir dir;
        // TSV and CSV share one layout; only the separator differs, with ';' for CSV.
        for (const QString name : {QStringLiteral("a.tsv"), QStringLiteral("a.csv")}) {
            const QString path = dir.filePath(name);
            f.panel->exportAmpliconsTo(path);
            const QStringList rows = QString::fromStdString(readWholeFile(path.toStdString()))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The header plus one row per amplicon; empty lines are skipped when counting.
            QCOMPARE(rows.size(), static_cast<int>(r->amplicons.size()) + 1);
            const QChar sep = name.endsWith(QStringLiteral("csv")) ? QLatin1Char(';') : QLatin1Char('\t');
            QCOMPARE(
                rows[0],
                QStringLiteral("forward|reverse|start|end|size|GC|Ta|score").replace(QLatin1Char('|'), sep));
            const QStringList first = rows[1].split(sep);
            QCOMPARE(first[2].toInt(), a.MatchStart);
            // Column 2 is the start and column 7 is the score, as in the header.
            QCOMPARE(first[7].toInt(), *r->amplicons[0].AmpliconScore);
        }
        // The file forms by the name's ending: BED (products, then matches
        // without product), GFF3, and the target as GenBank with its sites.
        const QString bed = dir.filePath(QStringLiteral("a.bed"));
        f.panel->exportAmpliconsTo(bed);
        const QStringList bedRows = QString::fromStdString(readWholeFile(bed.toStdString()))
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The count can be larger because matches without a product follow the products.
        QVERIFY(bedRows.size() >= static_cast<int>(r->amplicons.size()));
        const QStringList cells = bedRows[0].split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 6);
        // BED positions are 0-based and half-open. For example, MatchStart 101 with size 50 gives
        // 100 and 150.
        QCOMPARE(cells[1].toInt(), a.MatchStart - 1);
        QCOMPARE(cells[2].toInt(), a.MatchStart - 1 + a.size());
        const QString gff = dir.filePath(QStringLiteral("a.gff3"));
        f.panel->exportAmpliconsTo(gff);
        // rfind at position 0 tests only whether the file starts with the GFF3 header.
        QVERIFY(readWholeFile(gff.toStdString()).rfind("##gff-version 3\n", 0) == 0);
        const QString gb = dir.filePath(QStringLiteral("a.gb"));
        f.panel->exportAmpliconsTo(gb);
        const std::string genbank = readWholeFile(gb.toStdString());
        std::size_t sites = 0;
        for (std::size_t at = genbank.find("primer_bind"); at != std::string::npos;
             at = genbank.find("primer_bind", at + 1))
            ++sites;
        // Each match is written as one primer_bind feature.
        QCOMPARE(sites, r->matches().size());
        // Reading the GenBank file back gives exactly the target text.
        QCOMPARE(LoadTarget(gb.toStdString()).sequence, f.target.state().text);
        QVERIFY(FailureLog::reports().empty());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestRunPcr)
#include "test_run_pcr.moc"
