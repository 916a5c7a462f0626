// The multiplex pools window: the pools of the command line for the same pairs,
// target and seed; a dragged pair's conflicts; a repair; the export.
#include "app/dialogs/pool_heat_map.h"
#include "app/dialogs/pools_window.h"
#include "core/file_io.h"
#include "core/text.h"
#include "documents/target_file.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/progress_window.h"
#include "ui_support/task_runner.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Pool of every pair named in the tree, 0-based.
std::map<std::string, int> treePools(QTreeWidget* tree) {
    // Tests that the pools window assigns pairs to pools exactly as the command line does, then
    // keeps its conflict list, heat map and export consistent with later edits. Each pool search
    // runs in the background, so every findPools is followed by a QTRY wait of up to 30 seconds
    // for the run to end with the expected result. ScriptedGuiPrompts answers the window's
    // dialogs. Save dialogs take their answers from saveFiles. Messages and the parents of file
    // dialogs are recorded for later checks.
    std::map<std::string, int> out;
    // Top-level items are the pools in order, and their children are the pairs; column 0 holds the
    // pair name. A name that occurs twice keeps the pool of its last occurrence.
    for (int q = 0; q < tree->topLevelItemCount(); ++q)
        for (int k = 0; k < tree->topLevelItem(q)->childCount(); ++k)
            out[tree->topLevelItem(q)->child(k)->text(0).toStdString()] = q;
    return out;
}

// Linear search over the window's pairs. Returns -1 when no pair has that name.
int pairIndex(const PoolsWindow& w, const std::string& name) {
    for (std::size_t p = 0; p < w.pairs().size(); ++p)
        if (w.pairs()[p].name == name) return static_cast<int>(p);
    return -1;
}

} // namespace

class TestPoolsWindow : public QObject {
    Q_OBJECT
  private slots:
    void samePoolsAsTheCommandLineThenDragRepairAndExport() {
        test::ScriptedGuiPrompts prompts;
        PoolsWindow window(prompts);
        QVERIFY(window.loadPairsFile(QString::fromStdString(testdata::dataPath("lambda_panel60.tsv"))));
        QCOMPARE(window.pairs().size(), std::size_t{60});
        const TargetFile lambda = LoadTarget(testdata::dataPath("lambda_virus.fasta"));
        // The target sequence is uppercased before the window gets it.
        window.setTarget(std::make_shared<const std::string>(toUpperAscii(lambda.sequence)), lambda.name);
        window.poolCountField()->setValue(3);
        QVERIFY(window.findPools());
        // The wait also requires three pools, so a result from before this run cannot satisfy it.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning() && window.result().poolCount == 3, 30000);

        // kelvora-cli pools --pairs lambda_panel60.tsv --target lambda_virus.fasta --pools 3 --json
        const auto golden = nlohmann::json::parse(
            readTextFile(testdata::sourcePath("tests/golden/pools_panel_json/expected")));
        std::map<std::string, int> expected;
        for (const auto& pool : golden["pools"])
            for (const auto& name : pool["pairs"])
                expected[name.get<std::string>()] = pool["number"].get<int>() - 1;
        // Comparing whole maps checks that every pair is present and that each one is in the right
        // pool.
        QCOMPARE(treePools(window.poolTree()), expected);
        QCOMPARE(window.conflictList()->count(), 0);
        // The heat map orders all 60 pairs.
        QCOMPARE(window.heatMap()->order().size(), std::size_t{60});

        // Neighbours of a tiling overlap: L02 dragged into the pool of L01 (and L03) conflicts with both.
        const int l01 = pairIndex(window, "L01"), l02 = pairIndex(window, "L02");
        // movePair takes a pair index and a target pool index. poolOf is indexed by pair, so this
        // moves L02 into the pool that holds L01.
        QVERIFY(window.movePair(l02, window.result().poolOf[static_cast<std::size_t>(l01)]));
        QCOMPARE(window.conflictList()->count(), 2);
        // On failure, QVERIFY2 prints the actual conflict text.
        QVERIFY2(window.conflictList()->item(0)->text().contains(QStringLiteral("overlapping products")),
                 qPrintable(window.conflictList()->item(0)->text()));
        QVERIFY(window.heatMap()->cell(l01, l02) != 0); // a weak dimer (18) besides the overlap

        // Repair: the conflict goes, with few pairs moved.
        QVERIFY(window.removePair(pairIndex(window, "L30")));
        // With true, the run reports in result().moved the pairs it relocated, which is checked
        // below.
        QVERIFY(window.findPools(true));
        QTRY_VERIFY_WITH_TIMEOUT(
            !window.isRunning() && window.pairs().size() == 59 && window.result().poolOf.size() == 59, 30000);
        QCOMPARE(window.conflictList()->count(), 0);
        QVERIFY(window.result().moved.size() <= 3);

        QTemporaryDir dir;
        // This queued path answers the save dialog that exportPools opens.
        prompts.saveFiles.push_back(dir.filePath(QStringLiteral("pools.tsv")));
        QVERIFY(window.exportPools());
        // The exported file must match PoolsTsv for the same pairs and assignment, byte for byte.
        QCOMPARE(readTextFile(dir.filePath(QStringLiteral("pools.tsv")).toStdString()),
                 PoolsTsv(window.pairs(), window.result().poolOf));
    }

    // The worst couple and the dimer conflict show the free energy the command
    // line reports for them (tests/golden/pools_dimer_conflict_text).
    void reportedCouplesShowTheirFreeEnergy() {
        test::ScriptedGuiPrompts prompts;
        PoolsWindow window(prompts);
        QVERIFY(window.loadPairsFile(QString::fromStdString(
            testdata::sourcePath("tests/golden/pools_dimer_conflict_text/pairs.tsv"))));
        // With a single pool, every pair shares it, so every pair's couples are reported.
        window.poolCountField()->setValue(1);
        QVERIFY(window.findPools());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning() && window.result().poolCount == 1, 30000);
        const std::string golden =
            readTextFile(testdata::sourcePath("tests/golden/pools_dimer_conflict_text/expected"));
        const auto at = golden.find("dG ");
        QVERIFY(at != std::string::npos);
        // Takes the text after "dG " up to the next space. For example, "dG -7.20 kcal/mol" yields
        // "-7.20".
        const QString energy =
            QString::fromStdString(golden.substr(at + 3, golden.find(' ', at + 3) - at - 3));
        // Column 2 of a pool row holds its worst couple.
        const QString worst = window.poolTree()->topLevelItem(0)->text(2);
        QVERIFY2(worst.startsWith(QStringLiteral("pA_LEFT / pB_RIGHT: score 100, ")) &&
                     worst.contains(QString(QChar(0x394)) + QStringLiteral("G ") + energy +
                                    QStringLiteral(" kcal/mol")),
                 qPrintable(worst));
        QCOMPARE(window.conflictList()->count(), 1);
        QVERIFY2(window.conflictList()->item(0)->text().endsWith(energy + QStringLiteral(" kcal/mol")),
                 qPrintable(window.conflictList()->item(0)->text()));
    }

    // A file dialog asked from the window opens over it (over the main window,
    // the window manager would raise the main window above this one); later
    // dialogs of the program open over the main window again.
    void fileDialogsOpenOverTheWindow() {
        test::ScriptedGuiPrompts prompts;
        // main owns the window through the parent argument below, so the window is deleted with
        // it.
        QWidget main;
        prompts.setParentWindow(&main);
        auto* window = new PoolsWindow(prompts, &main);
        QVERIFY(window->setPrimers({{"A", "ACCAGACACCCATCAACAG"}, {"B", "TATTTATGCCAGCCAGCCAG"}},
                                   QStringLiteral("list")));
        window->findPools();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isRunning() && window->result().poolCount == 1, 30000);
        // Clicking the load button opens a file dialog. With no answer scripted, the dialog is
        // cancelled.
        window->findChild<QPushButton*>(QStringLiteral("LoadPairsButton"))->click();
        QVERIFY(!window->exportPools()); // cancelled
        // Both the load dialog and the export dialog were opened over the pools window.
        QCOMPARE(prompts.fileParents, (std::vector<QWidget*>{window, window}));
        // After those dialogs, the prompts' parent is main again.
        QCOMPARE(prompts.parentWindow, &main);
    }

    void refusedPairsLeaveTheSetAlone() {
        test::ScriptedGuiPrompts prompts;
        PoolsWindow window(prompts);
        QVERIFY(window.setPrimers({{"A", "ACCAGACACCCATCAACAG"}, {"B", "TATTTATGCCAGCCAGCCAG"}},
                                  QStringLiteral("list")));
        // A primer without its partner is refused, and the pair loaded just before stays.
        QVERIFY(!window.setPrimers({{"A", "ACCAGACACCCATCAACAG"}}, QStringLiteral("list")));
        QVERIFY(prompts.messages.back().contains(QStringLiteral("has no partner")));
        QCOMPARE(window.pairs().size(), std::size_t{1});
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.bed"));
        // This one-line BED file holds a LEFT primer with no RIGHT primer.
        writeFileAtomically(bad.toStdString(), "c\t1\t20\tamp1_LEFT\t1\t+\tACCAGACACCCATCAACAG\n");
        QVERIFY(!window.loadPairsFile(bad));
        QVERIFY(prompts.messages.back().contains(QStringLiteral("has a LEFT primer but no RIGHT primer")));
        // The failed load also leaves the single earlier pair in place.
        QCOMPARE(window.pairs().size(), std::size_t{1});
    }
};

QTEST_MAIN(TestPoolsWindow)
#include "test_pools_window.moc"
