// The pair design window: field clamping and write-back, consistency colours,
// the selection arithmetic, the imposed primer (only while its box is checked,
// tested again on Find), the search on the runner with its product counts
// (equal to the engine's), cancel and close during a run, adding pairs to the
// primer list, and the exported table.
#include "core/file_io.h"
#include "core/text.h"
#include "design/design_fields.h"
#include "design/product_check.h"
#include "design/ui/pair_design_window.h"
#include "design/ui/range_field.h"
#include "documents/genome_index.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/target_file.h"
#include "matching/target.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/genome_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/progress_window.h"
#include "ui_support/task_runner.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Every test builds its window from this fixture. ctx holds only pointers to the members above it.
// It is declared last, so it is destroyed first, and each PairDesignWindow declared after the
// Fixture is destroyed before any of them.
struct Fixture {
    test::ScriptedGuiPrompts prompts;
    Preferences prefs = StandardPreferences({0, 0, 1400, 900});
    PrimerListDocument primers;
    TargetDocument target;
    QMainWindow main;
    AppContext ctx;

    Fixture() {
        // Each test starts from the ECOLAC test sequence, named "ECOLAC" and read as GCG. The
        // expected positions below (the 7477 range bound, the primer at 1009, the reverse primer
        // at 1214) all depend on this sequence.
        const TargetFile t = LoadTarget(testdata::dataPath("ECOLAC.gcg"));
        target.setTarget(t.sequence, "ECOLAC", "GCG");
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.primers = &primers;
        ctx.target = &target;
        ctx.mainWindow = &main;
    }
};

// Writes the text directly into the RangeField named by its object name, with no clamping. As the
// first test shows, clamping happens only in clampToRange or when the window stores its fields on
// close.
void setField(PairDesignWindow& w, const char* name, const QString& text) {
    w.field(name)->setText(text);
}

// The golden design case: forward 5' ends from 1001, reverse up to 1400, products 200..350, 4 pairs.
void goldenParameters(PairDesignWindow& w) {
    // Only these five fields are set. The others keep the values the window took from the
    // preferences, and the empty xFmax is filled in once the search completes.
    setField(w, "xFminEditField", QStringLiteral("1001"));
    setField(w, "xBmaxEditField", QStringLiteral("1400"));
    setField(w, "LAmpMinField", QStringLiteral("200"));
    setField(w, "LAmpMaxField", QStringLiteral("350"));
    setField(w, "PairNumberField", QStringLiteral("4"));
}

} // namespace

class TestDesignWindow : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test. With dialogs off, failures are recorded instead of blocking on a
    // modal box. Clearing the log means each FailureLog::reports().empty() check sees only the
    // current test's reports.
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    void defaultsClampingAndWriteBack() {
        Fixture f;
        // PairNumber is set and changed is cleared before the window exists, so the later changed
        // == true can only come from the window's own write-back.
        f.prefs.PairNumber = 100;
        f.prefs.changed = false;
        {
            // The window lives in an inner block so that its close and its destruction both happen
            // before the preferences are inspected below.
            PairDesignWindow w(f.ctx);
            QCOMPARE(w.field("LminField")->text(), QStringLiteral("19"));
            QCOMPARE(w.field("PairNumberField")->text(), QStringLiteral("100"));
            // The forward window's upper bound is taken from the loaded target. 20 is the smallest
            // amplicon the LAmpMin field accepts.
            QCOMPARE(w.field("xFminEditField")->maxRange(), 7477);
            QCOMPARE(w.field("LAmpMinField")->minRange(), 20);

            RangeField* pairs = w.field("PairNumberField");
            // 1500 is above the field's range and clampToRange brings it down to the maximum, 999.
            pairs->setText(QStringLiteral("1500"));
            pairs->clampToRange();
            QCOMPARE(pairs->text(), QStringLiteral("999"));
            pairs->setText(QString());
            pairs->clampToRange();
            QCOMPARE(pairs->text(), QString());                          // an emptied field stays empty
            // keyClicks goes through the field's input handling, so a non-digit is refused and the
            // text stays "19".
            QTest::keyClicks(w.field("LminField"), QStringLiteral("x")); // digits only
            QCOMPARE(w.field("LminField")->text(), QStringLiteral("19"));
            w.field("LminField")->setText(QStringLiteral("30")); // above 25, not yet clamped
            w.close();
        }
        // Closing the window writes its fields back and marks the preferences changed. LminField's
        // 30 is stored as 25, its maximum.
        QVERIFY(f.prefs.changed);
        QCOMPARE(f.prefs.PairNumber, 100);     // the emptied field is not stored as 0
        QCOMPARE(f.prefs.PrimerLengthMin, 25); // stored clamped
    }

    void consistencyColours() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        // A forward window with min 500 above max 100 sets the dynamic "conflict" property on both
        // of its fields. The untouched reverse window is not flagged.
        setField(w, "xFminEditField", QStringLiteral("500"));
        setField(w, "xFmaxEditField", QStringLiteral("100"));
        QVERIFY(w.field("xFminEditField")->property("conflict").toBool());
        QVERIFY(w.field("xFmaxEditField")->property("conflict").toBool());
        QVERIFY(!w.field("xBminEditField")->property("conflict").toBool());
        // Raising only the max to 600 clears the flag on the min field as well, so both fields of
        // the pair are re-evaluated on either edit.
        setField(w, "xFmaxEditField", QStringLiteral("600"));
        QVERIFY(!w.field("xFminEditField")->property("conflict").toBool());
    }

    void amplifyTheSelection() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        // With the margin at 100, the reverse window runs from the selection's end, 149, to 149 +
        // 100 = 249. LAmpMax is the 50 selected bases plus twice the margin: 50 + 200 = 250.
        f.target.setSelection(99, 50); // bases 100..149
        setField(w, "margeSelectionField", QStringLiteral("100"));
        auto* box = w.findChild<QCheckBox*>(QStringLiteral("CheckBox2"));
        // click() ticks the box as a user would, and the window fills the windows and amplicon
        // bounds from the selection and the margin.
        box->click();
        QVERIFY(box->isChecked());
        QCOMPARE(w.field("xFminEditField")->text(), QStringLiteral("1"));
        QCOMPARE(w.field("xFmaxEditField")->text(), QStringLiteral("100"));
        QCOMPARE(w.field("xBminEditField")->text(), QStringLiteral("149"));
        QCOMPARE(w.field("xBmaxEditField")->text(), QStringLiteral("249"));
        // The minimum amplicon the search will use (the selection's 50 bases), not
        // the target length in red.
        QCOMPARE(w.field("LAmpMinField")->text(), QStringLiteral("50"));
        QCOMPARE(w.field("LAmpMaxField")->text(), QStringLiteral("250"));
        QVERIFY(!w.field("LAmpMinField")->property("conflict").toBool());
        // Editing a window by hand unticks the box.
        QTest::keyClicks(w.field("xFminEditField"), QStringLiteral("0"));
        QVERIFY(!box->isChecked());
        // Editing the margin (now 1000): xFmax = s, LAmpMin = n, and the box is ticked.
        QTest::keyClicks(w.field("margeSelectionField"), QStringLiteral("0"));
        QVERIFY(box->isChecked());
        QCOMPARE(w.field("xFmaxEditField")->text(), QStringLiteral("99"));
        QCOMPARE(w.field("xBmaxEditField")->text(), QStringLiteral("1149"));
        QCOMPARE(w.field("LAmpMinField")->text(), QStringLiteral("50"));
        QCOMPARE(w.field("LAmpMaxField")->text(), QStringLiteral("2050"));
        // Ticked through the accessibility layer (its Toggle action), as automation does.
        QTest::keyClicks(w.field("xFminEditField"), QStringLiteral("5"));
        QVERIFY(!box->isChecked());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        QVERIFY(a && a->actionInterface());
        // The toggle action may not change the box within the doAction call itself, so QTRY_VERIFY
        // polls until the box is checked.
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(box->isChecked());
        QCOMPARE(w.field("xFmaxEditField")->text(), QStringLiteral("100"));
        QCOMPARE(w.field("LAmpMinField")->text(), QStringLiteral("50"));
    }

    void searchEqualsTheEngineRowForRow() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        goldenParameters(w);
        // find() returns true once the search has started on the window's runner. The test then
        // waits up to 20 s for the runner to stop before reading any result.
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QCOMPARE(w.field("xFmaxEditField")->text(), QStringLiteral("1201")); // completed and written back

        // Runs the same search again straight through the engine, with the window's parameters,
        // the chosen preset and the quality settings, and a fresh RunControl. The window must
        // match it pair for pair.
        DesignParameters p = w.parameters();
        DesignInput in;
        const std::string text = f.target.state().text;
        in.target = text;
        in.parameters = p;
        in.preset = ChosenPreset(f.prefs);
        in.quality = QualityParametersOf(f.prefs);
        RunControl control;
        const DesignResult want = SearchPrimerPairs(in, control);
        // Products are counted on the upper-cased target, with LAmpMax as the longest product, as
        // the window is expected to do.
        const auto products =
            CountPairProducts(toUpperAscii(text), want.pairs, p.LAmpMax, in.preset, in.quality);
        const auto& run = w.results().run();
        QCOMPARE(run.pairs.size(), want.pairs.size());
        QCOMPARE(run.pairs.size(), std::size_t{4});
        for (std::size_t i = 0; i < want.pairs.size(); ++i)
            QVERIFY(run.pairs[i] == want.pairs[i]);
        QCOMPARE(run.products, products);
        // As kelvora-cli design --check-products prints it (golden case design_pairs_products).
        QCOMPARE(run.pairs[0].forward.seq, std::string("CAGGCGGTGAAGGGCAATCA"));
        QCOMPARE(run.pairs[0].reverse.pos, 1214);
        QCOMPARE(run.products, (std::vector<int>{1, 1, 1, 1}));
        QCOMPARE(run.targetName, std::string("ECOLAC"));
        QVERIFY(w.infoText().contains(QStringLiteral("Found 4  primer pairs")));
        // Column 10 of the results model shows the product count. The first row reads "1",
        // matching run.products[0].
        QCOMPARE(w.table()->model()->data(w.table()->model()->index(0, 10)).toString(), QStringLiteral("1"));
        QVERIFY(FailureLog::reports().empty());
    }

    void productsAreCountedOnTheGenomeInUse() {
        // The target twice as a genome of two records: every pair amplifies once on each.
        Fixture f;
        QTemporaryDir dir;
        const std::string text = f.target.state().text;
        const std::string genomePath = (dir.path() + QStringLiteral("/two.fa")).toStdString();
        const std::string indexPath = (dir.path() + QStringLiteral("/two.kix")).toStdString();
        // Writes a two-record FASTA file holding the same target text twice, then indexes it. Each
        // of the four pairs then amplifies once in each record.
        writeFileAtomically(genomePath, ">lac\n" + text + "\n>again\n" + text + "\n");
        BuildGenomeIndex(genomePath, indexPath);
        GenomeDocument genome;
        // The genome document is installed in ctx before the window is built, so the window counts
        // products on the genome in use.
        f.ctx.genome = &genome;
        genome.use(indexPath);
        PairDesignWindow w(f.ctx);
        goldenParameters(w);
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QCOMPARE(w.results().run().pairs.size(), std::size_t{4});
        QCOMPARE(w.results().run().products, (std::vector<int>{2, 2, 2, 2}));
        // Back to the target: the products are the target's again.
        genome.useTarget();
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QCOMPARE(w.results().run().products, (std::vector<int>{1, 1, 1, 1}));
        QVERIFY(FailureLog::reports().empty());
    }

    void repeatedRegionGivesTwoProductsAndIsFilteredOut() {
        Fixture f;
        const std::string& e = f.target.state().text;
        // The 600 bases at offsets 1000..1599 appear at both ends of a 3200-base target, with 2000
        // other bases between the copies. The windows 1..600 keep both primers inside the first
        // copy, so every pair also amplifies the second copy: 2 products each.
        const std::string region = e.substr(1000, 600);
        // A target set with an empty name and format is reported with the title "No title
        // sequence".
        f.target.setTarget(region + e.substr(3000, 2000) + region, "", ""); // typed: no name
        PairDesignWindow w(f.ctx);
        // QAbstractItemModelTester checks the model's signals and indexes for consistency during
        // the filtering and sorting below.
        QAbstractItemModelTester tester(w.table()->model());
        setField(w, "xFminEditField", QStringLiteral("1"));
        setField(w, "xBmaxEditField", QStringLiteral("600"));
        setField(w, "LAmpMinField", QStringLiteral("200"));
        setField(w, "LAmpMaxField", QStringLiteral("350"));
        setField(w, "PairNumberField", QStringLiteral("10"));
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QCOMPARE(w.results().run().products, std::vector<int>(10, 2));
        QCOMPARE(w.results().run().targetName, std::string("No title sequence"));
        QCOMPARE(w.table()->model()->rowCount(), 10);
        // OnlySpecificBox hides pairs with more than one product. Here every pair has 2 products,
        // so all 10 rows go.
        w.findChild<QCheckBox*>(QStringLiteral("OnlySpecificBox"))->setChecked(true);
        QCOMPARE(w.table()->model()->rowCount(), 0);
        // Sorting on a numeric column sorts numbers, not texts.
        w.findChild<QCheckBox*>(QStringLiteral("OnlySpecificBox"))->setChecked(false);
        // Column 8 is sorted and then compared as integers. A text sort would put "10" before "9"
        // and fail the check.
        w.table()->sortByColumn(8, Qt::AscendingOrder);
        auto* m = w.table()->model();
        for (int r = 1; r < m->rowCount(); ++r)
            QVERIFY(m->index(r - 1, 8).data().toString().toInt() <= m->index(r, 8).data().toString().toInt());
    }

    void cancelAndCloseKeepThePreviousList() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        goldenParameters(w);
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        // This copy of the first run's pairs is the reference that the cancelled and the closed
        // runs must leave untouched.
        const auto before = w.results().run().pairs;
        QCOMPARE(before.size(), std::size_t{4});

        // A long search on the whole target, cancelled at once.
        for (const char* name : {"xFminEditField", "xFmaxEditField", "xBminEditField", "xBmaxEditField"})
            setField(w, name, QString());
        setField(w, "LAmpMinField", QStringLiteral("100"));
        setField(w, "LAmpMaxField", QStringLiteral("3000"));
        setField(w, "PairNumberField", QStringLiteral("999"));
        QVERIFY(w.find());
        // Cancels right after the start. The window reports the cancellation through the prompts
        // and keeps the previous results, not a partial list.
        w.runner().cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QVERIFY(!f.prompts.messages.empty());
        QVERIFY(f.prompts.messages.back().endsWith(QStringLiteral(" cancelled by the user")));
        QVERIFY(w.results().run().pairs == before);

        // Closing during a run cancels it and waits: nothing arrives afterwards.
        QVERIFY(w.find());
        // close() must cancel the run and wait for it, because the runner is checked as stopped on
        // the very next line. The 50 ms wait lets any queued result arrive, and none may replace
        // the list.
        w.close();
        QVERIFY(!w.runner().isRunning());
        QTest::qWait(50);
        QVERIFY(w.results().run().pairs == before);
    }

    void imposedPrimerOnlyWhileChecked() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        auto* box = w.findChild<QCheckBox*>(QStringLiteral("CheckBox1_0"));
        auto* field = w.findChild<QLineEdit*>(QStringLiteral("ImposedFprimField"));
        const QString primer =
            QString::fromStdString(f.target.state().upper.substr(1008, 20)); // CAGGCGGTGAAGGGCAATCA
        field->setText(primer);
        box->setChecked(true);
        // testImposedPrimer returns 0 when the primer is accepted. It returns -1 when the user
        // chooses Stop at a caution, as the next test shows.
        QCOMPARE(w.testImposedPrimer(), 0);
        QCOMPARE(w.field("xFminEditField")->text(), QStringLiteral("1009"));
        QCOMPARE(w.field("xFmaxEditField")->text(), QStringLiteral("1009"));
        // Pasted as a sequence file shows it (numbers, blanks, U): cleaned as typed target text is.
        field->setText(QStringLiteral(" 1009 caggcggtga agggcaaUca"));
        w.field("xFminEditField")->setText(QString());
        QCOMPARE(w.testImposedPrimer(), 0);
        QCOMPARE(field->text(), QStringLiteral("caggcggtgaagggcaaTca"));
        QCOMPARE(w.field("xFminEditField")->text(), QStringLiteral("1009"));
        field->setText(primer);

        setField(w, "xBmaxEditField", QStringLiteral("1400"));
        setField(w, "LAmpMinField", QStringLiteral("200"));
        setField(w, "LAmpMaxField", QStringLiteral("350"));
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        // With the box checked, every pair found uses the imposed primer as its forward primer.
        for (const auto& p : w.results().run().pairs)
            QCOMPARE(p.forward.seq, primer.toStdString());
        QVERIFY(!w.results().run().pairs.empty());

        // Tested again on Find: a primer that no longer fits is refused.
        field->setText(QStringLiteral("ACGTTTTTTTTTTTTTTTTTGCA"));
        QVERIFY(!w.find());
        QCOMPARE(f.prompts.messages.back(), QStringLiteral("Caution : the given primer doesn't match to the "
                                                           "target. (At least wth the choosen parameters.)"));

        // Unchecked: the typed primer is ignored and forward candidates are searched.
        box->setChecked(false);
        // With the box unchecked, the forward window is reopened from 1001 with no upper bound, so
        // forward candidates have to be searched.
        setField(w, "xFminEditField", QStringLiteral("1001"));
        setField(w, "xFmaxEditField", QString());
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QVERIFY(w.infoText().contains(QStringLiteral("Forward primer")));
    }

    void imposedPrimerCautionsContinueOrStop() {
        Fixture f;
        f.prefs.TMmax = "60";
        PairDesignWindow w(f.ctx);
        auto* field = w.findChild<QLineEdit*>(QStringLiteral("imposedBprimField"));
        // A 34-base reverse primer (Tm 68): one site, on the reverse strand, above TMmax.
        const std::string up = f.target.state().upper.substr(1300, 34);
        std::string rc(up.rbegin(), up.rend());
        for (char& c : rc)
            c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : 'C';
        field->setText(QString::fromStdString(rc));
        w.findChild<QCheckBox*>(QStringLiteral("CheckBox1_1"))->setChecked(true);
        // Scripted answers are used in order. Index 1 is "Stop", so the test returns -1 and the
        // question's text and buttons are recorded.
        f.prompts.buttons.push_back(1); // Stop
        QCOMPARE(w.testImposedPrimer(), -1);
        QCOMPARE(f.prompts.questions.back().message,
                 QStringLiteral("Caution : the given primer doesn't respect the TM criteria"));
        QCOMPARE(f.prompts.questions.back().buttons,
                 (QStringList{QStringLiteral("Continue"), QStringLiteral("Stop")}));
        // Index 0 is "Continue". The primer is then accepted and the caution is copied into the
        // info text.
        f.prompts.buttons.push_back(0); // Continue
        QCOMPARE(w.testImposedPrimer(), 0);
        QVERIFY(w.infoText().contains(
            QStringLiteral("Caution : the given primer doesn't respect the TM criteria")));
        QCOMPARE(w.field("xBminEditField")->text(), QStringLiteral("1334"));
        QCOMPARE(w.field("xBmaxEditField")->text(), QStringLiteral("1334"));

        // Tested again on Find, the primer the user went on with is not asked
        // about twice; a changed primer (or target) is.
        const auto asked = f.prompts.questions.size();
        QCOMPARE(w.testImposedPrimer(), 0);
        QCOMPARE(f.prompts.questions.size(), asked);
        QVERIFY(w.infoText().contains(QStringLiteral("TM criteria")));
        // Appends the complement of the target base just before the site, offset 1299. This
        // lengthens the primer by one base at its 3' end, so it still matches. Because the text
        // changed, the TM question is asked again, and the queued Continue answers it.
        const std::string longer = rc + std::string(1, f.target.state().upper[1299] == 'A'   ? 'T'
                                                       : f.target.state().upper[1299] == 'T' ? 'A'
                                                       : f.target.state().upper[1299] == 'C' ? 'G'
                                                                                             : 'C');
        field->setText(QString::fromStdString(longer));
        f.prompts.buttons.push_back(0);
        QCOMPARE(w.testImposedPrimer(), 0);
        QCOMPARE(f.prompts.questions.size(), asked + 1);
    }

    void addToPrimerListWithNamesAndComments() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        goldenParameters(w);
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        // The target changes after the search: the names keep the one searched.
        f.target.setTarget("ACGT", "other", "");
        w.table()->selectRow(0);
        // One selected pair adds two records, forward then reverse, numbered 1 and 2. Both are
        // checked, and the list is marked changed.
        w.addSelectedToPrimerList();
        QCOMPARE(f.primers.count(), 2);
        const auto& pair = w.results().run().pairs[0];
        QCOMPARE(f.primers.record(1)[kColName], "ECOLAC(" + std::to_string(pair.forward.pos) + ") Fwd");
        QCOMPARE(f.primers.record(2)[kColName], "ECOLAC(" + std::to_string(pair.reverse.pos) + ") Rev");
        QCOMPARE(f.primers.record(1)[kColSequence], pair.forward.seq);
        QVERIFY(f.primers.isChecked(1) && f.primers.isChecked(2));
        QVERIFY(f.primers.isChanged());
        // CommentOf extracts the comment from the details column. The reverse record's comment
        // names the target the pair was designed against.
        const std::string comment = CommentOf(f.primers.record(2)[kColDetails]);
        QVERIFY(comment.find(": Primer designed with Kelvora version 2.1.1 against ECOLAC") !=
                std::string::npos);
    }

    void exportSeparatorsAndCopy() {
        Fixture f;
        PairDesignWindow w(f.ctx);
        goldenParameters(w);
        QVERIFY(w.find());
        QTRY_VERIFY_WITH_TIMEOUT(!w.runner().isRunning(), 20000);
        QTemporaryDir dir;
        const auto& run = w.results().run();
        // Each export consumes one queued save path. The file must equal DesignTableText for the
        // same pairs and products, with ';' for the .csv and a tab for the .tsv.
        for (const auto& [name, sep] : {std::pair{"pairs.csv", ';'}, {"pairs.tsv", '\t'}}) {
            const QString path = dir.filePath(QLatin1String(name));
            f.prompts.saveFiles.push_back(path);
            w.exportResults();
            QCOMPARE(readWholeFile(path.toStdString()), DesignTableText(run.pairs, run.products, sep));
        }
        // A file that cannot be written: the message of the dCAPS export, not a failure report.
        f.prompts.saveFiles.push_back(dir.filePath(QStringLiteral("missing/pairs.csv")));
        w.exportResults();
        QCOMPARE(f.prompts.messages.back(),
                 QStringLiteral(
                     "Can't save: a file with the same name must already be open in another application"));
        QVERIFY(FailureLog::reports().empty());
        // The file dialogs opened over the window; the program's next ones open over the main window.
        QCOMPARE(f.prompts.fileParents, (std::vector<QWidget*>(3, &w)));
        QCOMPARE(f.prompts.parentWindow, &f.main);
        // After selecting row 1, the copied text is the header line plus that one row, each ending
        // with '\n', which gives two newlines.
        w.table()->selectRow(1);
        const QString copied = w.selectedRowsText();
        QCOMPARE(copied.count(QLatin1Char('\n')), 2);
        QVERIFY(copied.startsWith(QStringLiteral("Forward primer\tPos")));
        QVERIFY(copied.contains(QString::fromStdString(run.pairs[1].reverse.seq)));
    }
};

QTEST_MAIN(TestDesignWindow)
#include "test_design_window.moc"
