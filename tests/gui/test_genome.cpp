// The indexed genome in the desktop program: a refused index changes
// nothing, Run PCR on the genome answers as kelvora-cli pcr --index, the
// overview draws the run and a click on an amplicon opens its region as the
// target (where Run PCR finds that amplicon again), and indexing leaves no
// file behind when cancelled.
#include "app/genome/genome_commands.h"
#include "app/genome/genome_overview_view.h"
#include "app/genome/genome_overview_window.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/target_panel.h"
#include "core/file_io.h"
#include "documents/genome_index.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "support/cli_run.h"
#include "support/genome_fixture.h"
#include "support/scripted_gui_prompts.h"
#include "support/target_panel_fixture.h"
#include "support/temp_folder.h"
#include "support/test_data.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/genome_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <filesystem>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Builds a shown main window with a TargetPanel and GenomeCommands that share one AppContext,
// writes a small genome FASTA into a temporary folder and indexes it, so each test starts with an
// index ready to use.
struct Fixture {
    test::ScriptedGuiPrompts prompts;
    // Standard preferences for a 1400 by 900 screen.
    Preferences prefs = StandardPreferences(ScreenRect{0, 0, 1400, 900});
    PrimerListDocument primers{prompts, &prefs, ""};
    TargetDocument target;
    GenomeDocument genome;
    CommandRegistry commands;
    QMainWindow window;
    AppContext ctx;
    TargetPanel* panel = nullptr;
    GenomeCommands* tool = nullptr;
    test::TempFolder folder;
    std::string genomePath, indexPath;

    Fixture() {
        // The context must point at the fixture's members before the panel and the tool are built
        // from it.
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.primers = &primers;
        ctx.target = &target;
        ctx.genome = &genome;
        ctx.commands = &commands;
        ctx.mainWindow = &window;
        // Registers one action for each genome menu command, owned by the window; the tests read
        // and trigger them through the registry.
        for (const char* id :
             {menus::kIndexGenome, menus::kUseGenome, menus::kUseTarget, menus::kGenomeOverview})
            commands.add(id, new QAction(&window));
        panel = new TargetPanel(ctx);
        window.setCentralWidget(panel);
        window.resize(1000, 700);
        // The window is shown so that visibility checks and the overview's width have real values.
        window.show();
        tool = new GenomeCommands(ctx, &window);
        genomePath = folder.write("genome.fa", testdata::smallGenomeFasta());
        indexPath = folder.file("genome.kix");
        // The index is built synchronously, before any test uses it.
        BuildGenomeIndex(genomePath, indexPath);
    }
    // Runs before any member is destroyed, so the tool stops while the context's documents and
    // window still exist.
    ~Fixture() { tool->shutdown(); }

    void loadSamplePrimers() { test::LoadSamplePrimersChecked(primers); }
    void runAndWait() {
        // The spy exists before runPcr starts, so a finish signalled during the call is not
        // missed; the wait allows up to 60 seconds.
        QSignalSpy done(panel, &TargetPanel::pcrFinished);
        QVERIFY(panel->runPcr());
        QVERIFY(done.wait(60000));
    }
};

} // namespace

class TestGenome : public QObject {
    Q_OBJECT
  private slots:
    void init() { FailureLog::clear(); }

    // With an index in use, each of four bad paths is refused with the engine's own error, leaving
    // the index, caption and target as they were.
    void aRefusedIndexChangesNothing() {
        Fixture f;
        QVERIFY(f.panel->openTargetFile(toQ(testdata::dataPath("ECOLAC.gcg"))));
        // The target generation shows afterwards that no refusal touched the target.
        const auto generation = f.target.state().generation;
        QVERIFY(f.tool->useGenome(toQ(f.indexPath)));
        QVERIFY(f.genome.inUse());
        QVERIFY(f.panel->genomeBar()->isVisible());
        const QString caption = f.panel->genomeCaption()->text();
        QCOMPARE(
            caption,
            QStringLiteral("Genome: genome.kix, 5 records, 36.6 kb. Run PCR searches every record of it."));
        QVERIFY(f.commands.command(menus::kUseTarget)->isEnabled());

        // A stale index: its genome changed after indexing.
        const std::string stale = f.folder.file("stale.kix");
        // The index is built, then the FASTA gets four more bases, so the index no longer matches
        // its genome.
        const std::string changed = f.folder.write("changed.fa", ">a\nACGTACGTACGTACGT\n");
        BuildGenomeIndex(changed, stale);
        f.folder.write("changed.fa", ">a\nACGTACGTACGTACGTAAAA\n");
        // Only the first 200 bytes of a valid index.
        const std::string damaged = f.folder.write("damaged.kix", readWholeFile(f.indexPath).substr(0, 200));
        // A sequence file, not an index.
        const std::string foreign = testdata::dataPath("ECOLAC.gcg");
        const std::string missing = f.folder.file("missing.kix");
        for (const std::string& path : {stale, damaged, foreign, missing}) {
            f.prompts.messages.clear();
            // The engine must reject each path with InputError; the GUI must then refuse the same
            // path and show exactly that error text as its only message.
            try {
                GenomeIndex refused(path);
                refused.requireCurrentGenome();
                QFAIL(("refused by the engine: " + path).c_str());
            } catch (const InputError& e) {
                QVERIFY(!f.tool->useGenome(toQ(path)));
                QCOMPARE(f.prompts.messages, std::vector<QString>{toQ(e.what())});
            }
            QCOMPARE(f.genome.index()->path(), f.indexPath);
            QVERIFY(f.genome.inUse());
            QCOMPARE(f.panel->genomeCaption()->text(), caption);
            QCOMPARE(f.target.state().generation, generation);
        }
        // Back to the target: the caption goes, the target is as it was.
        f.commands.command(menus::kUseTarget)->trigger();
        QVERIFY(!f.genome.inUse());
        QVERIFY(!f.panel->genomeBar()->isVisible());
        QCOMPARE(f.target.state().generation, generation);
        QVERIFY(FailureLog::reports().empty());
    }

    // Each row sets MatchCap and --max-matches from cap, and the limit field and --limit from
    // limit; an empty limit passes no --limit.
    void runOnTheGenomeAnswersAsTheCommandLine_data() {
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("limit");
        QTest::newRow("standard cap") << 100 << QStringLiteral("4000");
        QTest::newRow("no cap, whole records") << 0 << QString();
        QTest::newRow("small cap") << 5 << QStringLiteral("3000");
    }
    // Runs PCR on the genome in the GUI and through the command line with the same settings, then
    // compares matches, amplicons and the warning as ordered lists of strings.
    void runOnTheGenomeAnswersAsTheCommandLine() {
        QFETCH(int, cap);
        QFETCH(QString, limit);
        Fixture f;
        f.prefs.MatchCap = cap;
        f.loadSamplePrimers();
        f.panel->limitField()->setText(limit);
        // No target sequence is needed: the genome is the target.
        QVERIFY(f.tool->useGenome(toQ(f.indexPath)));
        QVERIFY(f.panel->canRunPcr());
        f.runAndWait();
        const GenomeRun* run = f.genome.lastRun();
        QVERIFY(run);
        // The run searched the genome directly, without loading any sequence into the target.
        QVERIFY(f.target.state().empty()); // nothing was loaded into the target field
        std::vector<std::string> args{"pcr",
                                      "--index",
                                      f.indexPath,
                                      "--primers",
                                      testdata::samplePath("primers.kpl"),
                                      "--max-matches",
                                      std::to_string(cap)};
        if (!limit.isEmpty()) args.insert(args.end(), {"--limit", toStd(limit)});
        // The command line is given the preset chosen from the same preferences, so both sides
        // search with the same settings.
        const auto want = nlohmann::json::parse(cli::runCli(args, ChosenPreset(f.prefs).Name));
        const GenomePcrResult& got = run->result;
        std::vector<std::string> gotMatches, wantMatches, gotAmplicons, wantAmplicons;
        // Each match becomes "record id F|B start", so the GUI's run and the JSON can be compared
        // string by string, in order.
        for (const auto& record : got.records)
            for (const auto& m : record.matches)
                gotMatches.push_back(record.name + " " + got.primerIds[static_cast<std::size_t>(m.primer)] +
                                     (m.forward ? " F " : " B ") + std::to_string(m.start));
        for (const auto& m : want["matches"])
            wantMatches.push_back(m["record"].get<std::string>() + " " + m["id"].get<std::string>() + " " +
                                  m["direction"].get<std::string>() + " " +
                                  std::to_string(m["start"].get<int>()));
        // Each amplicon becomes "record forward+reverse start..end".
        for (const auto& a : got.amplicons)
            gotAmplicons.push_back(got.records[a.record].name + " " +
                                   got.primerIds[static_cast<std::size_t>(a.forward)] + "+" +
                                   got.primerIds[static_cast<std::size_t>(a.reverse)] + " " +
                                   std::to_string(a.start) + ".." + std::to_string(a.end));
        for (const auto& a : want["amplicons"])
            wantAmplicons.push_back(a["record"].get<std::string>() + " " + a["forward"].get<std::string>() +
                                    "+" + a["reverse"].get<std::string>() + " " +
                                    std::to_string(a["start"].get<int>()) + ".." +
                                    std::to_string(a["end"].get<int>()));
        // Guards against two empty lists passing the comparison.
        QVERIFY(!wantMatches.empty());
        QCOMPARE(gotMatches, wantMatches);
        QCOMPARE(gotAmplicons, wantAmplicons);
        // The cap's warning is the command line's, record by record.
        const std::string warning = want["warning"];
        // No warning means no message; otherwise the one message is exactly the command line's
        // warning.
        if (warning.empty())
            QVERIFY(f.prompts.messages.empty());
        else
            QCOMPARE(f.prompts.messages, std::vector<QString>{toQ(warning)});
        // Of the three rows, only the cap of 5 gives the "Too much matches" warning.
        QCOMPARE(cap == 5, warning.find("Too much matches") != std::string::npos);
        QVERIFY(FailureLog::reports().empty());
    }

    // A click on a drawn amplicon loads its region, widened by the margin and clipped to the
    // record, as the target; Run PCR on that region finds the amplicon again at shifted positions.
    void anAmpliconOpensItsRegionAsTheTarget() {
        Fixture f;
        f.loadSamplePrimers();
        QVERIFY(f.tool->useGenome(toQ(f.indexPath)));
        f.runAndWait();
        GenomeOverviewWindow* overview = f.tool->overview();
        QVERIFY(overview && overview->isVisible()); // a run shows the overview
        const GenomePcrResult& result = f.genome.lastRun()->result;
        QVERIFY(!result.amplicons.empty());
        QCOMPARE(overview->table()->model()->rowCount(), static_cast<int>(result.amplicons.size()));

        // The view finds each amplicon where it draws it.
        GenomeOverviewView* view = overview->view();
        // Waits for the layout, since points in the view are only meaningful once it has its
        // width.
        QTRY_VERIFY(view->width() > 400);
        const std::size_t pick = result.amplicons.size() - 1; // on the last record that has one
        const GenomeAmplicon a = result.amplicons[pick];
        const QPoint point = view->ampliconPoint(pick);
        // Another amplicon may be drawn at the same pixel, so only the record of the hit is
        // compared.
        QVERIFY(view->ampliconAt(point) >= 0);
        QCOMPARE(result.amplicons[static_cast<std::size_t>(view->ampliconAt(point))].record, a.record);
        QVERIFY(view->toolTipAt(point).contains(toQ(result.records[a.record].name)));

        // A click opens the region: 300 bases beyond each end, clipped to the record.
        overview->marginField()->setValue(300);
        const std::size_t clicked = static_cast<std::size_t>(view->ampliconAt(point));
        const GenomeAmplicon c = result.amplicons[clicked];
        QTest::mouseClick(view, Qt::LeftButton, {}, point);
        const std::string record = result.records[c.record].name;
        // For an amplicon from 1000 to 1500, first = max(1, 700) = 700 and last = 1499 + 300 =
        // 1799 unless the record is shorter.
        const long long first = std::max(1, c.start - 300);
        const long long last = std::min<long long>(result.records[c.record].length, c.end - 1 + 300);
        QCOMPARE(f.target.state().name, record + ":" + std::to_string(first) + "-" + std::to_string(last));
        std::string whole;
        GenomeIndex(f.indexPath).sequence(c.record, whole);
        // The target text is the 1-based inclusive stretch first..last of the record.
        QCOMPARE(f.target.state().text, whole.substr(static_cast<std::size_t>(first - 1),
                                                     static_cast<std::size_t>(last - first + 1)));
        // The line naming where the target came from names the region, not an earlier file.
        QCOMPARE(
            f.panel->importLabel()->text(),
            QStringLiteral("region %1 of the indexed genome genome.kix").arg(toQ(f.target.state().name)));
        QVERIFY(!f.genome.inUse());  // Run PCR works on the region now
        QVERIFY(f.genome.lastRun()); // and the overview keeps the genome run
        QVERIFY(overview->isVisible());
        // The selection starts at the amplicon's 0-based offset in the region: 1000 - 700 = 300.
        QCOMPARE(f.target.selection().start, std::max(0LL, c.start - first));

        // Run PCR on the region finds that amplicon, shifted to the region.
        f.panel->limitField()->setText(QStringLiteral("4000"));
        f.runAndWait();
        const PcrResults* region = f.panel->results();
        QVERIFY(region);
        const auto matches = region->matches();
        bool found = false;
        // In region coordinates the amplicon starts at c.start - first + 1, here 301, and it must
        // also have the same forward primer.
        for (const Amplicon& r : region->amplicons)
            found = found || (r.MatchStart == c.start - first + 1 && r.MatchEnd == c.end - first + 1 &&
                              matches[static_cast<std::size_t>(r.PrimerF)].PrimerID ==
                                  result.primerIds[static_cast<std::size_t>(c.forward)]);
        QVERIFY(found);

        // The table opens a region too (Enter or a double-click activates a row).
        overview->table()->selectRow(0);
        // Emitting activated directly stands in for Enter or a double-click on the row.
        emit overview->table()->activated(overview->table()->currentIndex());
        // The new target is named after the record of the current amplicon, or record 0 when none
        // is current.
        QVERIFY(
            toQ(f.target.state().name)
                .startsWith(
                    toQ(result
                            .records
                                [overview->currentAmplicon() >= 0
                                     ? result.amplicons[static_cast<std::size_t>(overview->currentAmplicon())]
                                           .record
                                     : 0]
                            .name) +
                    QLatin1Char(':')));
        QVERIFY(FailureLog::reports().empty());
    }

    // A built run of two records, without the fixture or any index, checks when marks are drawn as
    // counts.
    void manyMarksAreDrawnAsCounts() {
        // Record "dense": 1000 amplicons of 100 bases every 1000 bases; record
        // "sparse": 3. Bars of 1000 pixels for 1 Mb: 1000 bases a pixel.
        auto run = std::make_shared<GenomeRun>();
        GenomePcrResult& r = run->result;
        r.primerIds = {"F", "R"};
        r.records.push_back({"dense", 1000000, {}, {}, false});
        r.records.push_back({"sparse", 500000, {}, {}, false});
        for (int i = 0; i < 1000; ++i)
            r.amplicons.push_back({0, 1 + 1000 * i, 1 + 1000 * i + 100, 0, 1});
        for (int i = 0; i < 3; ++i)
            r.amplicons.push_back({1, 1 + 100000 * i, 1 + 100000 * i + 5000, 0, 1});
        GenomeOverviewView view;
        // The width gives a bar of exactly 1000 pixels; the x coordinates below add 200 to reach
        // the bar's column.
        view.resize(200 + 1000 + 12, 200);
        view.setRun(run);
        QCOMPARE(view.geometry().barWidth(), 1000);
        // The 1000 amplicons of the dense record are drawn as counts; the sparse record's 3 are
        // drawn one by one, and the run has no matches to count.
        QVERIFY(view.ampliconsAsDensity(0));
        QVERIFY(!view.ampliconsAsDensity(1));
        QVERIFY(!view.matchesAsDensity(0));
        // Pixel column 500 (bases 500 001..501 000) holds the amplicon from 500 001.
        const int y = view.geometry().rowTop(0) + 5;
        QVERIFY(
            view.toolTipAt({200 + 500, y}).contains(QStringLiteral("Amplicons here: 1, matches here: 0")));
        // Dense amplicon i starts at 1 + 1000 i, so column 500 holds amplicon 500.
        QCOMPARE(view.ampliconAt({200 + 500, y}), std::ptrdiff_t{500});
        // The sparse record's second amplicon spans 100 001..105 000: columns 100..104.
        const int y1 = view.geometry().rowTop(1) + 5;
        // Index 1001 counts the 1000 dense amplicons, then the sparse record's second; column 150
        // lies past its end at 104, so nothing is found there.
        QCOMPARE(view.ampliconAt({200 + 102, y1}), std::ptrdiff_t{1001});
        QCOMPARE(view.ampliconAt({200 + 150, y1}), std::ptrdiff_t{-1});
        QVERIFY(view.toolTipAt({200 + 102, y1}).contains(QStringLiteral("F+R: 100001-105000, 5000 bp")));
    }

    // A finished build writes and uses the new index; a build cancelled right after starting
    // leaves no temporary ".building" file and, if it had not finished, no index.
    void indexingLeavesNothingBehindWhenCancelled() {
        Fixture f;
        const std::string out = f.folder.file("new.kix");
        // Answers the question after indexing with its first button, "Use it".
        f.prompts.buttons.push_back(0); // "Use it"
        QVERIFY(f.tool->indexGenome(toQ(f.genomePath), toQ(out)));
        QTRY_VERIFY_WITH_TIMEOUT(!f.tool->isIndexing(), 30000);
        QVERIFY(std::filesystem::exists(out));
        QVERIFY(f.genome.inUse());
        QCOMPARE(f.genome.index()->path(), out);

        const std::string cancelled = f.folder.file("cancelled.kix");
        QVERIFY(f.tool->indexGenome(toQ(f.genomePath), toQ(cancelled)));
        // Cancels at once, so the build may or may not have ended first.
        f.tool->cancelIndexing();
        QTRY_VERIFY_WITH_TIMEOUT(!f.tool->isIndexing(), 30000);
        QVERIFY(!std::filesystem::exists(cancelled + ".building"));
        // Unless the build had ended before the cancel, nothing was written.
        if (!std::filesystem::exists(cancelled))
            QCOMPARE(f.prompts.messages.back(), QStringLiteral("Indexing cancelled: no index was written."));
        // Scans the whole folder, not just the cancelled path, for leftover ".building" files.
        for (const auto& entry : std::filesystem::directory_iterator(f.folder.file("")))
            QVERIFY2(entry.path().extension() != ".building", entry.path().c_str());
        QVERIFY(FailureLog::reports().empty());
    }
};

QTEST_MAIN(TestGenome)
#include "test_genome.moc"
