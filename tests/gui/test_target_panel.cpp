// The target panel: keys, paste and drop cleaning, undo, files (open, refusal,
// save), the context menu, and the enabling of Run PCR.
#include "app/main_window/target_panel.h"
#include "core/file_io.h"
#include "documents/preferences.h"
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
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Drives the target panel through real key clicks, clipboard pastes, drop signals and direct slot
// calls, then checks the target document's state (text, upper copy, case runs, generation, name)
// and the panel's widgets. Every test builds its own Fixture, whose base supplies the panel, the
// target and primer-list documents, the preferences, and scripted prompts that record messages and
// serve queued file paths and record choices. The field swallows typing until it has been clicked,
// so tests that type call clickField first. init turns failure dialogs off and empties the failure
// log, so report counts cover only the current test.
struct Fixture : test::TargetPanelFixture {
    // Default preferences and a fixed 900 by 600 window size, so every test lays the panel out the
    // same way.
    Fixture() : TargetPanelFixture(Preferences{}, QSize(900, 600)) {}
    // The panel's sequence view: the widget that receives keys, selections, drops and undo in
    // these tests.
    SequenceView* field() const { return panel->targetField(); }
    void clickField() {
        // A left click inside the viewport arms the field; without it the key clicks below are
        // swallowed.
        QTest::mouseClick(field()->viewport(), Qt::LeftButton, {}, QPoint(400, 5));
        // The click must leave the panel's keyGuard at 0, or the typing steps that follow would
        // see no change.
        QCOMPARE(panel->keyGuard(), 0);
    }
};

} // namespace

// Each private slot is one QTest case; init runs before every one of them.
class TestTargetPanel : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // No modal failure window may appear during a run, so failures are only logged.
        FailureLog::setShowDialogs(false);
        // Cleared here so checks like reports().size() == 1 count only the failures of this test.
        FailureLog::clear();
    }

    void keysFollowTheFieldRules() {
        Fixture f;
        // Records each zoomRequested emission with its integer step.
        QSignalSpy zoom(f.panel, &TargetPanel::zoomRequested);
        // Before a click into the field, typing is swallowed.
        QTest::keyClicks(f.field(), QStringLiteral("acg"));
        QCOMPARE(f.target.state().text, std::string());
        f.clickField();
        // Bases are kept with their case, u and U become t and T, and r, - and x are dropped:
        // "acguAUr-x" gives "acgtAT".
        QTest::keyClicks(f.field(), QStringLiteral("acguAUr-x"));
        QCOMPARE(f.target.state().text, std::string("acgtAT"));
        // Quick keys zoom instead of typing (either case).
        QTest::keyClicks(f.field(), QStringLiteral("PmNo"));
        QCOMPARE(f.target.state().text, std::string("acgtAT"));
        // The four quick keys give one zoom each: P gives +1, m gives -1, N gives +2 and o gives
        // -2.
        QCOMPARE(zoom.size(), 4);
        QCOMPARE(zoom.at(0).at(0).toInt(), 1);
        QCOMPARE(zoom.at(1).at(0).toInt(), -1);
        QCOMPARE(zoom.at(2).at(0).toInt(), 2);
        QCOMPARE(zoom.at(3).at(0).toInt(), -2);
        // Backspace and arrows work; a run of erasing and typing at one place
        // is undone at once (the bases after the caret stay the same).
        QTest::keyClick(f.field(), Qt::Key_Left);
        // Left puts the caret between "A" and "T" (index 5), so Backspace removes the "A" at index
        // 4: "acgtAT" becomes "acgtT".
        QTest::keyClick(f.field(), Qt::Key_Backspace);
        QCOMPARE(f.target.state().text, std::string("acgtT"));
        // The two g's go in at the caret left by Backspace, giving "acgtggT".
        QTest::keyClicks(f.field(), QStringLiteral("gg"));
        QCOMPARE(f.target.state().text, std::string("acgtggT"));
        // The Backspace and both g's happened at one place, so a single undo takes all three back
        // to "acgtAT".
        f.field()->undo();
        QCOMPARE(f.target.state().text, std::string("acgtAT"));
        // Derived state follows every change.
        QCOMPARE(f.target.state().upper, std::string("ACGTAT"));
        // "acgtAT" has a lower run over bases 1 to 4 and an upper run over 5 to 6.
        QCOMPARE(f.target.state().caseRuns.size(), std::size_t(2));
    }

    void pasteAndDropAreCleanedAndSelected() {
        Fixture f;
        // Name "t", format "Fasta".
        f.target.setTarget("AAAA", "t", "Fasta");
        f.clickField();
        // Caret at index 2 with nothing selected, between the two pairs of A's.
        f.field()->setSelection(2, 0);
        // Cleaning keeps "acgt" (u turned to t), "nnn" and "ACGT", and drops spaces, CR, LF and
        // digits: eleven bases.
        QApplication::clipboard()->setText(QStringLiteral("acgu nnn ACGT\r\n12"));
        QTest::keyClick(f.field(), Qt::Key_V, Qt::ControlModifier);
        // The eleven cleaned bases land between "AA" and "AA".
        QCOMPARE(f.target.state().text, std::string("AAacgtnnnACGTAA"));
        QCOMPARE(f.field()->selectionStart(), 2LL);
        // The pasted bases stay selected: start 2, length 11.
        QCOMPARE(f.field()->selectionLength(), 11LL);
        // Paste complement strand: the reverse complement of the cleaned text.
        f.field()->setSelection(0, 0);
        QApplication::clipboard()->setText(QStringLiteral("AAcg"));
        // "AAcg" reversed is "gcAA"; complementing base by base, with case kept, gives "cgTT",
        // inserted at the caret at 0.
        f.panel->pasteIntoTarget(true);
        QCOMPARE(f.target.state().text.substr(0, 4), std::string("cgTT"));
        // A drop from elsewhere is cleaned in place.
        emit f.field()->textDropped(QStringLiteral("gg ,x CC"), 0);
        QCOMPARE(f.target.state().text.substr(0, 4), std::string("ggCC"));
        // The undo removes just the drop, not the earlier paste.
        f.field()->undo();
        QCOMPARE(f.target.state().text.substr(0, 4), std::string("cgTT"));
    }

    void everyChangeClearsResultsAndRebuildsState() {
        Fixture f;
        // Baseline to prove that typing bumps the generation counter.
        const auto g0 = f.target.state().generation;
        f.clickField();
        QTest::keyClicks(f.field(), QStringLiteral("ACGTacgt"));
        QVERIFY(f.target.state().generation > g0);
        // Case runs use 1-based inclusive ends and the flag is true for upper case: "ACGT" is
        // bases 1 to 4, "acgt" 5 to 8.
        QCOMPARE(f.target.state().caseRuns, (std::vector<CaseRun>{{1, 4, true}, {5, 8, false}}));
        // The composition of the new text arrives in the background.
        QTRY_VERIFY(f.target.composition() != nullptr);
        QCOMPARE(f.target.composition()->length(), 8LL);
        // Equal generations show the composition belongs to the current text and not to an older
        // one.
        QCOMPARE(f.target.composition()->generation(), f.target.state().generation);
        f.field()->setSelection(2, 3);
        // Selection is indices 2 to 4 ("GTa"); mode 2 inverts case, giving "gtA", so the text
        // becomes "ACgtAcgt".
        f.panel->changeSelectionCase(2);
        QCOMPARE(f.target.state().text, std::string("ACgtAcgt"));
        f.field()->setSelection(3, 0);
        // With the caret at 3, the text is rotated so index 3 comes first: "tAcgt" followed by
        // "ACg".
        f.panel->setOriginAtSelection();
        QCOMPARE(f.target.state().text, std::string("tAcgtACg"));
    }

    void openShowsImportLabelAndRefusesStriderKeepingTarget() {
        Fixture f;
        // Returns true on success.
        QVERIFY(f.panel->openTargetFile(toQ(testdata::dataPath("ECOLAC.gcg"))));
        QVERIFY(f.target.state().length() > 7000);
        // The label names the file and the format the parser chose.
        QVERIFY(f.panel->importLabel()->text().startsWith(
            QStringLiteral("sequence imported from file : ECOLAC.gcg (parsed as GCG format)")));
        // Kept to prove that each refused open below leaves the target untouched.
        const std::string before = f.target.state().text;

        QTemporaryDir dir;
        // 112 header bytes, mostly zero, followed by the four bases; with the two header bytes set
        // below, the panel refuses the file with the degenerate-nucleotide sentence.
        std::string strider(112 + 4, '\0');
        strider[1] = 2; // degenerate DNA
        strider[31] = 4;
        strider.replace(112, 4, "ACGT");
        const QString path = dir.filePath(QStringLiteral("deg.xdna"));
        // Written into the temporary directory, which is removed with dir.
        writeFileAtomically(path.toStdString(), strider);
        // Refused: false, exactly one message and the old text kept.
        QVERIFY(!f.panel->openTargetFile(path));
        QCOMPARE(f.prompts.messages.size(), std::size_t(1));
        QCOMPARE(f.prompts.messages[0],
                 QStringLiteral("Kelvora can't open Strider files with degenerate nucleotides."));
        QCOMPARE(f.target.state().text, before);

        // A missing file yields no prompt message; it goes to the failure log, titled with the
        // place "Window1.LoadTarget".
        QVERIFY(!f.panel->openTargetFile(dir.filePath(QStringLiteral("missing.gb"))));
        QCOMPARE(FailureLog::reports().size(), std::size_t(1));
        QVERIFY(FailureLog::reports()[0].title.endsWith(QStringLiteral("in Window1.LoadTarget")));
        QCOMPARE(f.target.state().text, before);

        // Through the dialog: its title, then the file chosen.
        f.prompts.openFiles.push_back(toQ(testdata::dataPath("U87107.embl")));
        f.panel->openTargetDialog();
        QCOMPARE(f.prompts.fileTitles.back(), QStringLiteral("Select the target sequence file"));
        QVERIFY(f.panel->importLabel()->text().contains(QStringLiteral("EMBL format")));
    }

    void severalRecordsAskWhichOne() {
        Fixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.fasta"));
        // Two records; the second spans two lines, "ggccAATT" and "TT", ten bases in all.
        writeFileAtomically(path.toStdString(), ">first one\nACGTACGT\n>second\nggccAATT\nTT\n");
        f.target.setTarget("AAAA", "old", "Fasta");
        // No record choice is scripted yet, so the chooser answers as cancelled, the open returns
        // false and "AAAA" stays.
        QVERIFY(!f.panel->openTargetFile(path)); // the chooser cancelled
        QCOMPARE(f.target.state().text, std::string("AAAA"));
        QCOMPARE(f.prompts.recordChoices.back().objectName, QStringLiteral("ChooseTargetRecord"));
        // The chooser lists each header's full text, spaces included, as the record name.
        QCOMPARE(f.prompts.recordChoices.back().names,
                 (std::vector<QString>{QStringLiteral("first one"), QStringLiteral("second")}));
        // Lengths count bases over all of a record's lines: 8 and 10.
        QCOMPARE(f.prompts.recordChoices.back().lengths, (std::vector<long long>{8, 10}));
        // Zero-based choice: index 1 picks the second record.
        f.prompts.records = {1};
        QVERIFY(f.panel->openTargetFile(path));
        // The record's lines are joined without breaks and its header becomes the target name.
        QCOMPARE(f.target.state().text, std::string("ggccAATTTT"));
        QCOMPARE(f.target.state().name, std::string("second"));
    }

    // Compressed files open like the plain one (gzip, bgzip with its index);
    // a truncated one is refused with a sentence and the target stays.
    void compressedTargetsOpenAndACutOneIsRefused() {
        Fixture f;
        // Index 1: the second of the file's three records.
        f.prompts.records = {1};
        QVERIFY(f.panel->openTargetFile(toQ(testdata::dataPath("three_records.fasta"))));
        // Reference text that each compressed form must reproduce.
        const std::string plain = f.target.state().text;
        QVERIFY(plain.size() > 1000);
        for (const char* name : {"compressed/three_records.fasta.gz", "compressed/three_records.bgz",
                                 "compressed/indexed/three_records.fasta.gz"}) {
            f.prompts.records = {1};
            // Reset before each file, so matching text cannot be left over from the previous open.
            f.target.setTarget("AAAA", "old", "Fasta");
            QVERIFY2(f.panel->openTargetFile(toQ(testdata::dataPath(name))), name);
            // Each compressed form still offers all three records to the chooser.
            QCOMPARE(f.prompts.recordChoices.back().names.size(), std::size_t(3));
            QVERIFY2(f.target.state().text == plain, name);
        }
        // Emptied so that the check below sees only what the truncated file produced.
        f.prompts.messages.clear();
        FailureLog::clear();
        QVERIFY(!f.panel->openTargetFile(toQ(testdata::dataPath("compressed/truncated.fasta.gz"))));
        QCOMPARE(f.target.state().text, plain);
        // Either channel counts: a message from the prompts or a report in the failure log.
        const bool told = !f.prompts.messages.empty() || !FailureLog::reports().empty();
        QVERIFY(told);
    }

    void saveAsFastaRenamesAnUntitledTarget() {
        Fixture f;
        f.clickField();
        QTest::keyClicks(f.field(), QStringLiteral("acgtAC"));
        // An untitled target shows this placeholder name.
        QCOMPARE(f.panel->nameField()->text(), QStringLiteral("No title sequence"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mygene.fasta"));
        // Answer for the next save dialog.
        f.prompts.saveFiles.push_back(path);
        QVERIFY(f.panel->saveTargetDialog());
        QCOMPARE(f.prompts.fileTitles.back(), QStringLiteral("Save a sequence file"));
        // FASTA output: ">" with the file's base name, then the bases with their case kept.
        QCOMPARE(readWholeFile(path.toStdString()), std::string(">mygene\nacgtAC\n"));
        QCOMPARE(f.panel->nameField()->text(), QStringLiteral("mygene"));
        // The base name of the saved file renames both the field and the document.
        QCOMPARE(f.target.state().name, std::string("mygene"));
    }

    void contextMenuOrderAndFontSize() {
        Fixture f;
        f.target.setTarget("ACGTACGT", "x", "Fasta");
        // Built without a parent, so unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(f.panel->buildTargetContextMenu(nullptr));
        QStringList names;
        // Separators have no object name and are skipped, leaving the actions in menu order.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) names << a->objectName();
        QCOMPARE(
            names.join(QLatin1Char(' ')),
            QStringLiteral(
                "TargetUndo TargetOpen TargetSave TargetCut TargetCopy TargetPaste TargetPasteComplement "
                "TargetClear TargetSelectAll TargetUpperCase TargetLowerCase TargetInvertCase "
                "TargetSetOrigin TargetRunPCR TargetIncreaseFont TargetDecreaseFont"));
        // Looks an action up by object name among the menu's children.
        auto action = [&](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };
        // setTarget leaves no selection, so there is nothing to copy.
        QVERIFY(!action("TargetCopy")->isEnabled()); // no selection
        // With only a caret the origin label names the insertion point; compare the selected case
        // at the end.
        QCOMPARE(action("TargetSetOrigin")->text(), QStringLiteral("Set the origin at the insertion point"));
        const double before = f.field()->pointSize();
        action("TargetIncreaseFont")->trigger();
        // One trigger adds exactly one point.
        QCOMPARE(f.field()->pointSize(), before + 1);
        QCOMPARE(f.prefs.UserFontSizes.at("Target"), before + 1);
        // The new size is stored in the preferences under "Target" and they are marked changed, so
        // it can be written out.
        QVERIFY(f.prefs.changed);
        f.field()->setSelection(1, 2);
        // A menu is built fresh each time, so its labels follow the selection at build time.
        std::unique_ptr<QMenu> menu2(f.panel->buildTargetContextMenu(nullptr));
        QCOMPARE(menu2->findChild<QAction*>(QStringLiteral("TargetSetOrigin"))->text(),
                 QStringLiteral("Set origin at start of selection"));
    }

    void runPcrEnablingFollowsTargetAndChecks() {
        Fixture f;
        // No target and no primers yet.
        QVERIFY(!f.panel->runButton()->isEnabled());
        // Last argument false: the primer starts unchecked.
        const int row = f.primers.addPrimer("ACGTACGTACGTACGTAC", "p", "", false);
        f.target.setTarget("ACGTACGTACGTACGTACGGG", "t", "Fasta");
        // A target alone is not enough while no primer is checked.
        QVERIFY(!f.panel->runButton()->isEnabled());
        f.primers.setChecked(row, true);
        // A target and one checked primer enable Run PCR.
        QVERIFY(f.panel->runButton()->isEnabled());
        // Emptying the target disables it again.
        f.target.setText("");
        QVERIFY(!f.panel->runButton()->isEnabled());
    }
};

QTEST_MAIN(TestTargetPanel)
#include "test_target_panel.moc"
