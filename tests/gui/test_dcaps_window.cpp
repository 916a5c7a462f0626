// The dCAPS window: its checks in order with their messages (a refused run
// keeps the previous results), the ambiguous mark warning, results equal to
// the engine's (and so to kelvora-cli dcaps), the catalogue's unsaved ticks
// taken into account, the added primer's name and comment, the exported
// separators, the drawing and the gel of the selected row, and a clipboard
// left alone until Copy.
#include "core/file_io.h"
#include "design/dcaps_bands.h"
#include "design/ui/dcaps_canvas.h"
#include "design/ui/dcaps_window.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/target_file.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Builds the documents a DcapsWindow reads through AppContext, without a main window. prompts and
// prefs are declared before the documents and ctx that point at them, so they outlive every
// pointer to them.
struct Fixture {
    test::ScriptedGuiPrompts prompts;
    Preferences prefs = StandardPreferences({0, 0, 1400, 900});
    PrimerListDocument primers;
    TargetDocument target;
    AppContext ctx;
    std::unique_ptr<EnzymeListDocument> enzymes;
    std::string lambda;

    Fixture() {
        // The whole sequence is kept so that tests can build shortened or altered targets from it.
        lambda = LoadTarget(testdata::dataPath("design_dcaps_lambda600.fasta")).sequence;
        target.setTarget(lambda, "lambda_1001_1600", "FASTA");
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.primers = &primers;
        ctx.target = &target;
        // Made after prompts and prefs exist, since the catalogue keeps both.
        enzymes = std::make_unique<EnzymeListDocument>(prompts, &prefs);
        // Drops any open-file answers left over once the documents are built, so each test queues
        // its own.
        prompts.openFiles.clear();
    }
    // Replaces the built-in catalogue with the sample catalogue; tests that skip this analyse
    // against the built-in one.
    void useSampleEnzymes() { QVERIFY(enzymes->openFile(toQ(testdata::dataPath("design_dcaps.krl")))); }
    // Queues one button and one typed text for the substitution question, then runs the analysis;
    // button 1 is the cancel case in the table below.
    bool analyse(DcapsWindow& w, const QString& typed, int button = 0) {
        prompts.buttons.push_back(button);
        prompts.texts.push_back(typed);
        return w.analyse();
    }
};

} // namespace

class TestDcapsWindow : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    // A valid first run fills the results; every refused run afterwards must leave them exactly as
    // they are.
    void checksInOrderKeepThePreviousResults() {
        Fixture f;
        f.useSampleEnzymes();
        DcapsWindow w(f.ctx, *f.enzymes);
        QVERIFY(f.analyse(w, QStringLiteral("c")));
        // Copied, not referenced, so the comparisons below are against the first run's rows.
        const auto rows = w.run().analysis.rows;
        QVERIFY(!rows.empty());
        QCOMPARE(
            f.prompts.questions.back().message,
            QStringLiteral(
                "Put here what is the substitution (a, c, t) of g at position 300 of the target sequence."));

        // Each case breaks one check: 199 bases is under the 200 minimum, 250 upper-case 'A's mark
        // no base, "ct" is two letters, and button 1 cancels without a message.
        struct Case {
            std::string target;
            QString typed;
            int button;
            QString message; // empty: no message (Cancel)
        } cases[] = {
            {f.lambda.substr(0, 199), QStringLiteral("c"), 0,
             QStringLiteral(
                 "You have to trim the target sequence to a length between 200 and 3000 nucl. Take care to "
                 "have "
                 "the edited nucleotide (the one subject to the polymorphism/mutation) approximately in the "
                 "middle of the sequence.")},
            {std::string(250, 'A'), QStringLiteral("c"), 0,
             QStringLiteral("To use dCAPS design feature you need to mark the nucleotide of interest (ie the "
                            "SNP) in lowercase.")},
            {f.lambda, QStringLiteral("ct"), 0,
             QStringLiteral("You typed: ' ct ' but you can only choose a single nucleotide substitution with "
                            " a, c, t.")},
            {f.lambda, QStringLiteral("c"), 1, QString()},
        };
        // The queues are cleared for each case so that messages.back() can only come from that
        // case.
        for (const auto& c : cases) {
            f.target.setTarget(c.target, "t", "");
            f.prompts.messages.clear();
            f.prompts.buttons.clear();
            f.prompts.texts.clear();
            QVERIFY(!f.analyse(w, c.typed, c.button));
            if (c.message.isEmpty())
                QVERIFY(f.prompts.messages.empty());
            else
                QCOMPARE(f.prompts.messages.back(), c.message);
            // The table keeps the earlier row count too, not only the stored analysis.
            QVERIFY(w.run().analysis.rows == rows);
            QCOMPARE(w.table()->model()->rowCount(), static_cast<int>(rows.size()));
        }
    }

    void resultsEqualTheEngineWithUnsavedTicks() {
        Fixture f;
        f.useSampleEnzymes();
        f.enzymes->setFlag(0, EnzymeListDocument::Flag::UseIt, false); // unsaved: the analysis uses it
        f.target.setTarget(f.lambda, "", "");                          // typed, without a name
        DcapsWindow w(f.ctx, *f.enzymes);
        // An upper-case "C" is accepted like a lower-case one.
        QVERIFY(f.analyse(w, QStringLiteral("C"))); // upper case accepted
        // A target set without a name gets this default name.
        QCOMPARE(w.run().targetName, std::string("No title sequence"));
        // Built from the same document catalogue, so the unsaved untick of enzyme 0 is part of the
        // expected result.
        const DcapsAnalysis want = dCAPSAnalyse(f.lambda, "C", f.enzymes->catalogue(), ChosenPreset(f.prefs),
                                                QualityParametersOf(f.prefs));
        QVERIFY(w.run().analysis.rows == want.rows);
        QVERIFY(w.run().analysis.RSLT == want.RSLT);
        // Enzyme 0 is unticked, so its name must appear in none of the expected rows.
        const std::string skipped = f.enzymes->enzyme(0).Name;
        for (const auto& row : want.rows)
            QVERIFY(row[0] != skipped);
        auto* m = w.table()->model();
        // Each of the first ten columns is compared as shown text against the engine's strings.
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < 10; ++c)
                QCOMPARE(m->index(r, c).data().toString().toStdString(),
                         want.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    }

    // The detail panel's texts as written, quirks kept (two blanks after the
    // version, "upstreamof"); built-in catalogue, rows as kelvora-cli dcaps gives them.
    void detailPanelTexts() {
        // Uses the built-in catalogue, since useSampleEnzymes is not called.
        Fixture f;
        DcapsWindow w(f.ctx, *f.enzymes);
        QVERIFY(f.analyse(w, QStringLiteral("c")));
        const auto& rows = w.run().analysis.rows;
        // A row is found by columns 0, 3 and 5 (name, CAPS or dCAPS, strand), since one enzyme can
        // appear in several rows.
        struct Case {
            const char *name, *type, *strand;
            QString heading, text;
        } cases[] = {
            {"BsaJI", "CAPS", "Fwd",
             QStringLiteral(
                 "Found enzymes that can discriminate WT and MUT versions of the sequence (CAPS analysis)"),
             QStringLiteral("BsaJI (CCNNGG WT  Fwd)")},
            {"BstC8I", "dCAPS", "Rev", QStringLiteral("Enzymes that allow a dCAPS analysis"),
             QStringLiteral(
                 "BstC8I (GCNNGC/GTCAgC MUT  Rev) Suggested primer: ACTTTGGCCAGACCGAGCCTTCAATACGCTTGCCA <!>: "
                 "BstC8I cut also WT and MUT sequences  191 upstreamof suggested primer")},
            {"AfiI", "dCAPS", "Fwd", QStringLiteral("Enzymes that allow a dCAPS analysis"),
             QStringLiteral("AfiI (CCNNNNNNNGG/ACGTTCCTGGg WT  Fwd) - Suggested primer: "
                            "TGATATTGAACAGGAAGGCTCTCCGCCGTTCCTGG "
                            "<!>: AfiI cut also WT and MUT sequences  140 downstream of suggested primer")},
        };
        for (const auto& c : cases) {
            // Stops at the first row matching all three columns.
            int row = -1;
            for (std::size_t i = 0; i < rows.size() && row < 0; ++i)
                if (rows[i][0] == c.name && rows[i][3] == c.type && rows[i][5] == c.strand)
                    row = static_cast<int>(i);
            // The failure message is the enzyme's name, which shows which case found no row.
            QVERIFY2(row >= 0, c.name);
            w.table()->selectRow(row);
            const QStringList lines = w.details()->toPlainText().split(QLatin1Char('\n'));
            // value() returns an empty string past the end, so a panel with fewer lines fails the
            // comparison instead of indexing out of range.
            QCOMPARE(lines.value(0), c.heading);
            QCOMPARE(lines.value(1), c.text);
        }
        // Nothing selected: the panel stays as it was.
        const QString shown = w.details()->toPlainText();
        // Clearing the selection must not blank or change the panel.
        w.table()->clearSelection();
        QCOMPARE(w.details()->toPlainText(), shown);
    }

    void ambiguousMarkIsNamed() {
        Fixture f;
        f.useSampleEnzymes();
        std::string t = f.lambda;
        // A second lower-case letter at position 450; the message says the first one, at position
        // 300, is taken.
        t[450] = 'a';
        f.target.setTarget(t, "t", "");
        DcapsWindow w(f.ctx, *f.enzymes);
        QVERIFY(f.analyse(w, QStringLiteral("c")));
        QCOMPARE(f.prompts.messages.front(),
                 QStringLiteral("The target holds 2 lower-case letters: the first one, 'g' at position 300, "
                                "is taken as the marked base."));
    }

    void addToListExportDrawingAndGel() {
        Fixture f;
        f.useSampleEnzymes();
        DcapsWindow w(f.ctx, *f.enzymes);
        w.resize(1100, 640);
        QVERIFY(f.analyse(w, QStringLiteral("c")));
        // A known clipboard value; the checks below show that selecting, saving and exporting
        // never overwrite it.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        const auto& rows = w.run().analysis.rows;
        int dcapsRow = -1;
        // Takes the first forward dCAPS row that has a suggested primer in column 6.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i][3] == "dCAPS" && !rows[i][6].empty() && rows[i][5] == "Fwd") {
                dcapsRow = static_cast<int>(i);
                break;
            }
        QVERIFY(dcapsRow >= 0);
        w.table()->selectRow(dcapsRow);
        QCOMPARE(w.selectedResult(), dcapsRow);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept")); // selecting copies nothing

        // Drawing: the canvas lays out the selected result with its target's length.
        const DcapsPicture pic = w.canvas()->picture();
        QVERIFY(!pic.texts.empty());
        QCOMPARE(QString::fromStdString(pic.texts[0].text),
                 QString::fromStdString(rows[static_cast<std::size_t>(dcapsRow)][0]));
        QCOMPARE(pic.texts[0].y, 20.0);
        // The first line ends at the canvas width, the analysed bases spread over the whole width.
        QVERIFY(qAbs(pic.lines.front().x2 - w.canvas()->width()) < 1e-3); // 600 bases over the whole width
        // The target emptied afterwards: the drawing keeps the analysed length.
        f.target.setTarget("", "", "");
        QCOMPARE(w.canvas()->picture().lines.size(), pic.lines.size());

        // Gel and text: the bands of the engine.
        const auto idx = static_cast<std::size_t>(dcapsRow);
        // The engine's bands for the same row, the 'c' substitution and the selected enzyme's
        // recognition site, with the same preset and quality parameters as the window.
        const GenotypeBands want = dCAPSGenotypeBands(
            w.run().analysis, idx, f.lambda, 'c', RecognitionOf(f.enzymes->catalogue(), rows[idx][0]),
            BandOptions{}, ChosenPreset(f.prefs), QualityParametersOf(f.prefs));
        QVERIFY(w.gel()->bands().has_value());
        QCOMPARE(w.gel()->bands()->WT, want.WT);
        QCOMPARE(w.gel()->bands()->MUT, want.MUT);
        QVERIFY(w.details()->toPlainText().contains(QStringLiteral("Enzymes that allow a dCAPS analysis")));
        QVERIFY(w.details()->toPlainText().contains(QStringLiteral("Suggested primer: ") +
                                                    QString::fromStdString(rows[idx][6])));

        // Add: name from the template, comment on two lines stored with %LF%.
        w.addSelectedToPrimerList();
        QCOMPARE(f.primers.count(), 1);
        // The template keeps two blanks after "against".
        const std::string name = "dCAPS primer designed against  lambda_1001_1600 Fwd WT  Restriction Enz. " +
                                 rows[idx][0] + " (" + rows[idx][1] + ")";
        QCOMPARE(f.primers.record(1)[kColName], name);
        QCOMPARE(f.primers.record(1)[kColSequence], rows[idx][6]);
        QVERIFY(f.primers.isChecked(1));
        const std::string details = f.primers.record(1)[kColDetails];
        // The comment's line break is stored as %LF%, so the stored field holds no raw newline.
        QVERIFY(details.find("against lambda_1001_1600%LF%" + name + "</COMMENT>") != std::string::npos);
        QVERIFY(details.find('\n') == std::string::npos);

        // Export: tab for .xls, ";" otherwise, eleven fields a line.
        QTemporaryDir dir;
        // The separator follows the file extension: tab for .xls, ';' for .csv.
        for (const auto& [file, sep] : {std::pair{"r.xls", '\t'}, {"r.csv", ';'}}) {
            const QString path = dir.filePath(QLatin1String(file));
            // Each export takes the next queued save path, one per call.
            f.prompts.saveFiles.push_back(path);
            w.exportResults();
            QCOMPARE(readWholeFile(path.toStdString()), dCAPSExportText(rows, sep));
        }
        // Picture as PNG and SVG.
        for (const char* file : {"d.png", "d.svg"}) {
            const QString path = dir.filePath(QLatin1String(file));
            f.prompts.saveFiles.push_back(path);
            w.savePicture();
            // Only a size over 100 bytes is checked, showing that something was written in each
            // format.
            QVERIFY(QFileInfo(path).size() > 100);
        }
        // The saved picture holds the whole drawing, also what runs past a
        // narrow canvas (the suggested primer's line).
        w.canvas()->resize(w.canvas()->minimumWidth(), w.canvas()->height());
        double right = 0;
        for (const auto& t : w.canvas()->picture().texts)
            right = std::max(right, t.x + DcapsCanvas::measure(t.text, t.font));
        const QString whole = dir.filePath(QStringLiteral("whole.png"));
        f.prompts.saveFiles.push_back(whole);
        w.savePicture();
        // The saved image is at least as wide as both the rightmost text and the canvas.
        QVERIFY(QImage(whole).width() >= right);
        QVERIFY(QImage(whole).width() >= w.canvas()->width());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        // Copy (only when asked): the selected row with its heading line.
        w.findChild<QAction*>(QStringLiteral("EditCopy"))->trigger();
        // Copy puts the selected row on the clipboard in the same tab-separated form as the
        // export, heading line included.
        QCOMPARE(QApplication::clipboard()->text().toStdString(), dCAPSExportText({rows[idx]}, '\t'));
        QVERIFY(FailureLog::reports().empty());
    }
};

QTEST_MAIN(TestDcapsWindow)
#include "test_dcaps_window.moc"
