/*
 * Drives the main window through MainWindowFixture, which supplies the window, its primer list
 * document, the table model and view, a target, preferences, a home folder and scripted prompts
 * that answer questions, texts and file dialogs from queues. Each test function builds its own
 * fixture, usually opens a copy of a 60-row sample list, then acts through menu actions, key and
 * mouse events or direct document calls. It then checks cells, document records, action states and
 * what the prompts recorded. Document records are numbered from 1 and view rows from 0, so
 * record(1) is the first primer while cell(0, ...) is the first row shown. Queued prompt answers
 * are taken in the order questions are asked, so each queue must match the questions the action
 * asks.
 */
#include "main_window_fixture.h"

#include "app/main_window/info_panel.h"
#include "app/main_window/multi_sort_dialog.h"
#include "ui_support/fixed_font.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>

using namespace kelvora;
using namespace kelvora::gui;
using namespace kelvora::gui::menus;
using kelvora::test::MainWindowFixture;

// Each private slot is a separate QtTest test function with its own fixture, so no window state
// carries from one to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void menusCarryNamesAndShortcuts() {
        MainWindowFixture f;
        QStringList titles;
        for (QAction* a : f.window->menuBar()->actions())
            titles << a->text();
        // Top-level menus are compared by their titles, in menu bar order.
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Primers"),
                              QStringLiteral("PCR"), QStringLiteral("Extra"), QStringLiteral("Window"),
                              QStringLiteral("Help")}));
        // Pairs of action name and the shortcut text that QKeySequence::toString() gives in its
        // portable form, such as "Ctrl+Shift+O".
        const std::pair<const char*, const char*> shortcuts[] = {
            {kNewPrimerList, "Ctrl+N"},  {kOpenPrimerList, "Ctrl+Shift+O"},
            {kOpenTarget, "Ctrl+O"},     {kSavePrimers, "Ctrl+S"},
            {kSaveAs, "Ctrl+Shift+S"},   {kAddPrimer, "Ctrl+L"},
            {kCheckAll, "Ctrl+Shift+A"}, {kCheckNonDeg, "Ctrl+Left"},
            {kUndo, "Ctrl+Z"},           {kPasteComplement, "Ctrl+U"},
            {kFind, "Ctrl+F"},           {kFindNext, "Ctrl+G"},
            {kRunPCR, "Ctrl+R"},         {kPrint, "Ctrl+P"},
            {kQuit, "Ctrl+Q"},           {kPreferences, "Ctrl+,"}};
        for (auto [name, keys] : shortcuts) {
            QAction* a = f.action(name);
            // QVERIFY2 reports the action name and stops before a missing action is dereferenced.
            QVERIFY2(a, name);
            QCOMPARE(a->shortcut().toString(), QString::fromLatin1(keys));
        }
        // Actions with no shortcut are only checked for existence.
        for (const char* name : {kImportPrimers, kExportGraphic,
                                 kPageSetup,     kCut,
                                 kCopy,          kPaste,
                                 kClear,         kSelectAll,
                                 kLowerCase,     kUpperCase,
                                 kInvertCase,    kUncheckAll,
                                 kCheckFound,    kDeleteChecked,
                                 kExportChecked, kLoadFamily,
                                 kMultiSort,     kHardSort,
                                 kDesignPrimers, kCheckDimers,
                                 kDCAPS,         kRestrictionEnzymes,
                                 kHelp,          kHelpTags,
                                 kAbout})
            QVERIFY2(f.action(name), name);
        QCOMPARE(f.action(kAddPrimer)->text(), QStringLiteral("Add a primer"));
        QCOMPARE(f.action(kHardSort)->text(),
                 QStringLiteral("Define as creation order (i.e. standard sort order)..."));
    }

    void enablingFollowsTheList() {
        MainWindowFixture f;
        // With no list open, Save, Check all and Check dimers are off while Add a primer stays on.
        QVERIFY(!f.action(kSavePrimers)->isEnabled());
        QVERIFY(!f.action(kCheckAll)->isEnabled());
        QVERIFY(!f.action(kCheckDimers)->isEnabled());
        QVERIFY(f.action(kAddPrimer)->isEnabled());
        f.openSampleCopy();
        QCOMPARE(f.model()->rowCount(), 60);
        QVERIFY(f.action(kCheckAll)->isEnabled());
        // Opening a list doesn't count as a change, so Save stays disabled.
        QVERIFY(!f.action(kSavePrimers)->isEnabled());
        // One checked primer is enough to enable the dimer check, and the delete command's text is
        // in the singular.
        f.doc->setChecked(1, true);
        QVERIFY(f.action(kCheckDimers)->isEnabled());
        QCOMPARE(f.action(kDeleteChecked)->text(), QString::fromUtf8("Delete the checked primer\u2026"));
        // Run PCR needs a target; setting one enables it.
        QVERIFY(!f.action(kRunPCR)->isEnabled()); // no target
        f.target->setTarget("ACGTACGTACGT", "t", "Rough");
        QVERIFY(f.action(kRunPCR)->isEnabled());
        f.doc->setChecked(2, true);
        // With two checked primers the delete text turns plural.
        QCOMPARE(f.action(kDeleteChecked)->text(), QString::fromUtf8("Delete the checked primers\u2026"));
        // A cell edit marks the list changed: Save turns on, and the window is flagged modified
        // with a title starting with the list's file name, "primers".
        f.doc->setCell(3, kColName, "renamed");
        QVERIFY(f.action(kSavePrimers)->isEnabled());
        QVERIFY(f.window->isWindowModified());
        QVERIFY(f.window->windowTitle().startsWith(QStringLiteral("primers")));
    }

    void addPrimerTypesWithLiveCleaningAndQuality() {
        MainWindowFixture f;
        // With no list open the new list's file is asked first, under a title
        // that says why; Cancel adds nothing.
        f.prompts.saveFiles.push_back(std::nullopt);
        f.action(kAddPrimer)->trigger();
        QCOMPARE(f.prompts.fileTitles.back(), QStringLiteral("Create a new primer list: choose its file"));
        QCOMPARE(f.model()->rowCount(), 0);
        QVERIFY(!f.view()->activeEditor());
        // The second try supplies a path, so the list is created with that file and the new primer
        // gets Pr0001 and UID 0000001.
        f.prompts.saveFiles.push_back(f.home.filePath(QStringLiteral("new list.kpl")));
        f.action(kAddPrimer)->trigger();
        QCOMPARE(f.model()->rowCount(), 1);
        QVERIFY2(f.doc->hasFile(), qPrintable(f.doc->filePath()));
        QCOMPARE(f.cell(0, kColID), QStringLiteral("Pr0001"));
        QCOMPARE(f.doc->record(1)[kColUID], std::string("0000001"));
        PrimerCellEditor* editor = f.view()->activeEditor();
        QVERIFY(editor);
        // The new row opens straight into its sequence cell.
        QCOMPARE(editor->column(), int(kColSequence));
        // x, u, the dash and forward-delete are not taken; lower-case i passes the key test but is cleaned
        // away.
        QTest::keyClicks(editor, QStringLiteral("ACxG-uTiIacgtacgtacgtacgt"));
        // Forward-delete at the end of the text is refused as well and leaves the text and cursor
        // unchanged.
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->text(), QStringLiteral("ACGTIacgtacgtacgtacgt"));
        QCOMPARE(editor->cursorPosition(), editor->text().size());
        // The model follows each key, not only the commit of the cell.
        QCOMPARE(f.cell(0, kColSequence), editor->text());
        QCOMPARE(f.cell(0, kColLength), QStringLiteral("21"));
        QVERIFY(!f.cell(0, kColNote).isEmpty());
        QVERIFY(f.doc->isChanged());
        // The information panel follows the typing.
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("PrimerID"))->text(), QStringLiteral("Pr0001"));
        // "---" is shown when there's nothing to compute; a TM value means the panel follows the
        // typed sequence.
        QVERIFY(f.window->findChild<QLabel*>(QStringLiteral("TMValue"))->text() != QStringLiteral("---"));

        // "Add a primer" on the open list adds to it without a dialog.
        QTest::keyClick(editor, Qt::Key_Escape);
        f.action(kAddPrimer)->trigger();
        QCOMPARE(f.model()->rowCount(), 2);
        QCOMPARE(f.cell(1, kColID), QStringLiteral("Pr0002"));
        // Adding to an open list asks for no file, so only the two earlier file titles are
        // recorded.
        QCOMPARE(f.prompts.fileTitles.size(), size_t(2));
    }

    void undoRestoresARunOfTyping() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->openCell(0, kColSequence);
        PrimerCellEditor* editor = f.view()->activeEditor();
        QVERIFY(editor);
        const QString before = editor->text();
        // The cursor goes to the end so the typed letters are appended.
        editor->setCursorPosition(before.size());
        QTest::keyClicks(editor, QStringLiteral("ACG"));
        QCOMPARE(editor->text(), before + QStringLiteral("ACG"));
        QVERIFY(f.action(kUndo)->isEnabled());
        // Ctrl+Z typed in the cell editor goes to the Edit menu's Undo, which restores the text of
        // the whole typing run.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); // the shortcut reaches the Edit command
        // QTRY_VERIFY waits, up to its timeout, until an editor is active again after the undo.
        QTRY_VERIFY(f.view()->activeEditor());
        QCOMPARE(f.view()->activeEditor()->text(), before);
        QCOMPARE(f.cell(0, kColSequence), before);
        // Undo is one level deep: after one step nothing is left to undo.
        QVERIFY(!f.view()->undoAvailable());
    }

    void cellKeysMoveTheEditing_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        // Tab in a name cell moves to the owner cell of the same row.
        QTest::newRow("tab in name opens owner")
            << 2 << int(kColName) << int(Qt::Key_Tab) << 2 << int(kColOwner);
        // Tab in an owner cell goes on to the sequence cell of the next row.
        QTest::newRow("tab in owner opens next sequence")
            << 2 << int(kColOwner) << int(Qt::Key_Tab) << 3 << int(kColSequence);
        QTest::newRow("return in ID opens name")
            << 0 << int(kColID) << int(Qt::Key_Return) << 0 << int(kColName);
        // Moving up from view row 0 wraps to row 59, the last of the 60 sample rows, and down from
        // it wraps back to 0.
        QTest::newRow("up from first row wraps") << 0 << int(kColID) << int(Qt::Key_Up) << 59 << int(kColID);
        QTest::newRow("down from last row wraps")
            << 59 << int(kColName) << int(Qt::Key_Down) << 0 << int(kColName);
    }
    void cellKeysMoveTheEditing() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->openCell(row, column);
        QVERIFY(f.view()->activeEditor());
        // The key is stored as int in the data table and cast back to Qt::Key here.
        QTest::keyClick(f.view()->activeEditor(), Qt::Key(key));
        QTRY_VERIFY(f.view()->activeEditor());
        QCOMPARE(f.view()->currentIndex().row(), toRow);
        QCOMPARE(f.view()->activeEditor()->column(), toColumn);
        QTest::keyClick(f.view()->activeEditor(), Qt::Key_Escape);
        QVERIFY(!f.view()->activeEditor());
        // After Escape closes the editor, the current cell goes back to the check column.
        QCOMPARE(f.view()->currentIndex().column(), int(kColCheck));
    }

    void deleteWarningsAndTheEmptyFile() {
        MainWindowFixture f;
        const QString path = f.openSampleCopy();
        f.doc->setChecked(5, true);
        // Button 1 cancels the deletion, so all 60 rows remain.
        f.prompts.buttons = {1}; // Cancel
        f.action(kDeleteChecked)->trigger();
        QCOMPARE(
            f.prompts.questions.back().message,
            QStringLiteral(
                "Caution: this operation will definitively delete the  checked primer in the current list."));
        QCOMPARE(f.model()->rowCount(), 60);
        // View rows 1 and 2 are selected; Backspace in the table deletes the selected rows, not
        // the checked one.
        f.view()->selectRow(1);
        f.view()->selectionModel()->select(f.model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.prompts.buttons = {0}; // Continue
        f.view()->setFocus();
        QTest::keyClick(f.view(), Qt::Key_Backspace);
        QCOMPARE(f.prompts.questions.back().message,
                 QStringLiteral("Caution: this operation will definitively delete the 2  selected primers in "
                                "the current list."));
        // Two selected rows deleted: 60 - 2 = 58, and the primer checked earlier wasn't among
        // them, so it stays checked.
        QCOMPARE(f.model()->rowCount(), 58);
        QCOMPARE(f.doc->checkedCount(), 1);
        // Deleting every row of a file this user holds offers to delete the file.
        f.doc->checkAll(true);
        // Two Continue answers: one for the delete caution and one for the question about removing
        // the now empty file.
        f.prompts.buttons = {0, 0};
        f.action(kDeleteChecked)->trigger();
        QCOMPARE(f.model()->rowCount(), 0);
        QCOMPARE(f.prompts.questions.back().objectName, QStringLiteral("RemoveEmptyFile"));
        QCOMPARE(f.prompts.questions.back().message,
                 QStringLiteral(
                     "The file named primers is empty. Do you want to remove it completely from the disk?"));
        // The empty list's file is deleted from disk.
        QVERIFY(!QFile::exists(path));
    }

    // A list with no file gets the delete caution only, without the file removal question.
    void emptyingAnUnsavedListOffersNoFileRemoval() {
        MainWindowFixture f;
        f.doc->addPrimer("ACGTACGTACGTACGTAA", "a", "", true);
        f.prompts.buttons = {0};
        f.action(kDeleteChecked)->trigger();
        QCOMPARE(f.doc->count(), 0);
        QCOMPARE(f.prompts.questions.size(), size_t(1));
    }

    void idMarkOnlyWhenTheIDChanged() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->openCell(1, kColID);
        // The whole ID is replaced by one that record 1 already has, and Escape keeps what was
        // typed, with the duplicate mark added.
        f.view()->activeEditor()->selectAll();
        QTest::keyClicks(f.view()->activeEditor(), QStringLiteral("Pr0001"));
        QTest::keyClick(f.view()->activeEditor(), Qt::Key_Escape);
        QCOMPARE(f.cell(1, kColID), QStringLiteral("Pr0001[duplicate ID!]"));
        // Opening and leaving the marked cell untouched does not mark it twice.
        f.view()->openCell(1, kColID);
        QTest::keyClick(f.view()->activeEditor(), Qt::Key_Escape);
        QCOMPARE(f.cell(1, kColID), QStringLiteral("Pr0001[duplicate ID!]"));
        // "<" cannot enter a stored field.
        f.view()->openCell(1, kColName);
        // The "<" is dropped while typing, so "a<b" is stored as "ab".
        QTest::keyClicks(f.view()->activeEditor(), QStringLiteral("a<b"));
        QTest::keyClick(f.view()->activeEditor(), Qt::Key_Escape);
        QCOMPARE(f.cell(1, kColName), QStringLiteral("ab"));
    }

    void qualityBoundsRecomputeHiddenRowsToo() {
        MainWindowFixture f;
        f.openSampleCopy();
        // The filter leaves one row shown; record 30 is among those hidden, so the check below is
        // on a row out of view.
        f.window->filterBox()->setText(QStringLiteral("PrimA_F"));
        QCOMPARE(f.model()->rowCount(), 1);
        const std::string before = f.doc->record(30)[kColDetails];
        QualityParameters q = f.doc->quality();
        // Changing the degeneracy limit alone leaves every row as it was: recalculateQuality()
        // returns false and the list stays unchanged.
        q.DegAnalysisLimit = 12;
        QVERIFY(!f.doc->recalculateQuality(q)); // the degeneracy limit alone changes nothing
        QVERIFY(!f.doc->isChanged());
        // New TM bounds change the quality details, and every record is recomputed, shown or not.
        q.TMmin = 58;
        q.TMmax = 70;
        QVERIFY(f.doc->recalculateQuality(q));
        QVERIFY(f.doc->isChanged());
        QVERIFY(f.doc->record(30)[kColDetails] != before); // a row the filter hides
        // The list's stored quality string ends with the new TM bounds 58 and 70.
        QCOMPARE(f.doc->list().PrimerListQualityParameter, std::string("40/60/58/70"));
        QCOMPARE(f.model()->rowCount(), 1); // the filter stays
    }

    void filterNarrowsAndUnchecks() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.doc->checkAll(true);
        // Filtering on "prima" leaves two rows and unchecks every primer.
        QTest::keyClicks(f.window->filterBox(), QStringLiteral("prima"));
        QCOMPARE(f.model()->rowCount(), 2);
        QCOMPARE(f.doc->checkedCount(), 0);
        // Hard sort is disabled while a filter is active, and enabled again once the filter box is
        // cleared.
        QVERIFY(!f.action(kHardSort)->isEnabled());
        // Searching IDs only, "prima" matches nothing, so no row is shown.
        f.window->setFilterField(SearchField::IDs);
        QCOMPARE(f.model()->rowCount(), 0);
        f.window->filterBox()->clear();
        QCOMPARE(f.model()->rowCount(), 60);
        QVERIFY(f.action(kHardSort)->isEnabled());
    }

    void findFirstRowEnablesFindNext() {
        MainWindowFixture f;
        f.openSampleCopy();
        QVERIFY(!f.action(kFindNext)->isEnabled());
        // With the first flag set, the search finds Pr0001 at view row 0 and returns an empty
        // string; Find next and Check found are enabled from then on.
        QCOMPARE(f.window->findInPrimerList(QStringLiteral("Pr0001"), true, false, false), QString());
        QCOMPARE(f.window->lastFound(), 0);
        QVERIFY(f.action(kFindNext)->isEnabled());
        QVERIFY(f.action(kCheckFound)->isEnabled());
        f.action(kCheckFound)->trigger();
        // Check found checks the found row, record 1.
        QCOMPARE(f.doc->checkedRows(), std::vector<int>{1});
        // Searching on from the last match finds no second Pr0001.
        QCOMPARE(f.window->findInPrimerList(QStringLiteral("Pr0001"), false, false, false),
                 QStringLiteral("No more occurrences found"));
        // A text found nowhere is quoted in the answer and turns Find next off again.
        QCOMPARE(f.window->findInPrimerList(QStringLiteral("zzz"), true, false, false),
                 QStringLiteral("\"zzz\" was not found!"));
        QVERIFY(!f.action(kFindNext)->isEnabled());
    }

    void sortingByHeaderAndHardSort() {
        MainWindowFixture f;
        f.openSampleCopy();
        // The model is sorted by name descending; hard sort then makes the view order the record
        // order.
        f.model()->sort(kColName, Qt::DescendingOrder);
        const QString first = f.cell(0, kColName);
        // Button 0 confirms the hard sort.
        f.prompts.buttons = {0};
        f.action(kHardSort)->trigger();
        // The first shown name becomes record 1, and UIDs are renumbered from 0000001 in the new
        // order.
        QCOMPARE(f.doc->record(1)[kColName], toStd(first));
        QCOMPARE(f.doc->record(1)[kColUID], std::string("0000001"));
        QVERIFY(f.doc->isChanged());
        // Each criterion is a column and a direction, 1 ascending and -1 descending; TM ascending
        // comes first, so the first shown TM is no greater than the last.
        f.window->multiCriteriaSort({{kColTM, 1}, {kColName, -1}});
        QVERIFY(f.cell(0, kColTM) <= f.cell(59, kColTM));
    }

    void multiSortDialogGivesCriteriaAndHidesChosenKeys() {
        MultiSortDialog dialog;
        // choose() takes the sort slot, the key's index in the list of keys and whether the order
        // is ascending; key 5 is Owner and key 2 the descriptive name.
        dialog.choose(0, 5, true);  // Owner
        dialog.choose(1, 2, false); // Descriptive name
        const auto criteria = dialog.criteria();
        QCOMPARE(criteria.size(), size_t(2));
        QCOMPARE(criteria[0].column, int(kColOwner));
        QCOMPARE(criteria[0].direction, 1);
        QCOMPARE(criteria[1].column, int(kColName));
        QCOMPARE(criteria[1].direction, -1);
        auto* third = dialog.findChild<QComboBox*>(QStringLiteral("SortKey3"));
        // The third box offers the empty choice plus the 9 keys minus the 2 already taken: 8
        // entries, and Owner isn't among them.
        QCOMPARE(third->count(), 1 + 9 - 2); // the empty choice and the keys not taken
        QCOMPARE(third->findText(QStringLiteral("Owner")), -1);
    }

    void dimerCheckWritesTheInformationPanel() {
        MainWindowFixture f;
        f.openSampleCopy();
        std::vector<int> rows;
        for (int r = 1; r <= 21; ++r)
            rows.push_back(r);
        // 21 checked primers is one more than the limit of 20, so the check refuses and leaves the
        // panel empty.
        f.doc->setCheckedRows(rows);
        f.action(kCheckDimers)->trigger();
        QCOMPARE(f.prompts.messages.back(),
                 QStringLiteral("The maximum of checked primers for this analysis is 20"));
        QTextEdit* info = f.window->infoPanel()->infoField();
        QVERIFY(info->toPlainText().isEmpty());
        f.doc->checkAll(false);
        // The second sequence is the reverse complement of the first, so the pair must form an end
        // dimer.
        const int a = f.doc->addPrimer("GTGATTGCTTGAGCTGGACA", "CDS_F254", "", true);
        const int b = f.doc->addPrimer("TGTCCAGCTCAAGCAATCAC", "CDS_R254", "", true);
        const QString idA = toQ(f.doc->record(a)[kColID]), idB = toQ(f.doc->record(b)[kColID]);
        f.action(kCheckDimers)->trigger();
        // The dimer result switches the tab panel to index 2.
        QCOMPARE(f.window->tabPanel()->currentIndex(), 2);
        const QString first = info->toPlainText();
        // The report names the second primer first: "idB versus idA".
        QVERIFY(
            first.contains(QStringLiteral("End Primer Dimer : ") + idB + QStringLiteral(" versus ") + idA));
        // The face drawn, not only the font asked for, keeps the alignment's columns.
        QVERIFY2(ResolvesToFixedPitch(info->currentFont()),
                 qPrintable(QFontInfo(info->currentFont()).family()));
        // Running the check again replaces the panel's text.
        f.action(kCheckDimers)->trigger();
        QCOMPARE(info->toPlainText(), first); // replaced, not appended
        // With the append toggle on, the new report goes below the old one after a line of 95
        // underscores, so the same pair shows twice.
        f.window->infoPanel()->appendToggle()->setChecked(true);
        f.action(kCheckDimers)->trigger();
        QVERIFY(info->toPlainText().contains(QString(95, QLatin1Char('_'))));
        QCOMPARE(info->toPlainText().count(QStringLiteral("End Primer Dimer : ") + idB +
                                           QStringLiteral(" versus ") + idA),
                 2);
    }

    void commentFieldStoresLineEnds() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->selectRow(0);
        QPlainTextEdit* comment = f.window->infoPanel()->commentField();
        QVERIFY(comment->isEnabled());
        comment->setFocus();
        QTRY_VERIFY(comment->hasFocus());
        // selectAll() makes the typing replace the existing comment.
        comment->selectAll();
        QTest::keyClicks(comment, QStringLiteral("first"));
        QTest::keyClick(comment, Qt::Key_Return);
        QTest::keyClicks(comment, QStringLiteral("sec<ond"));
        // A line break is stored as %LF% and the "<" is dropped, inside the COMMENT tags of the
        // details column.
        QVERIFY(f.doc->record(1)[kColDetails].find("<COMMENT>first%LF%second</COMMENT>") !=
                std::string::npos);
        // One run of typing is undone in one step (one-level undo of the field).
        QVERIFY(f.action(kUndo)->isEnabled());
        // Ctrl+Z in the comment field undoes the whole run of typing at once, leaving an empty
        // comment.
        QTest::keyClick(comment, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(comment->toPlainText(), QString());
        QVERIFY(f.doc->record(1)[kColDetails].find("<COMMENT></COMMENT>") != std::string::npos);
        QVERIFY(!f.action(kUndo)->isEnabled());
        QTest::keyClicks(comment, QStringLiteral("first"));
        QTest::keyClick(comment, Qt::Key_Return);
        QTest::keyClicks(comment, QStringLiteral("second"));
        // Without a selected row the comment field is disabled and the panel shows "---".
        f.view()->clearSelection();
        QVERIFY(!comment->isEnabled());
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("GCValue"))->text(), QStringLiteral("---"));
        f.view()->selectRow(0);
        // Selecting the row again brings back the stored comment with its line break restored.
        QCOMPARE(comment->toPlainText(), QStringLiteral("first\nsecond"));
    }

    void pasteIntoCellsAndFilter() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->openCell(0, kColSequence);
        PrimerCellEditor* editor = f.view()->activeEditor();
        editor->selectAll();
        // Pasting "acg-t\r\nGGu 1" drops the dash, the line ends, the blank and the digit, and
        // reads u as t: "acgtGGt".
        QApplication::clipboard()->setText(QStringLiteral("acg-t\r\nGGu 1"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->text(), QStringLiteral("acgtGGt"));
        QCOMPARE(f.cell(0, kColSequence), QStringLiteral("acgtGGt"));
        editor->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("AACCG\n"));
        // Ctrl+U pastes the reverse complement: "AACCG" becomes "CGGTT", and the trailing line end
        // is dropped.
        QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier); // paste complement strand
        QCOMPARE(editor->text(), QStringLiteral("CGGTT"));
        // Lower case acts only on the three selected letters and keeps them selected.
        editor->setSelection(0, 3);
        f.action(kLowerCase)->trigger();
        QCOMPARE(editor->text(), QStringLiteral("cggTT"));
        QCOMPARE(editor->selectedText(), QStringLiteral("cgg"));
        QTest::keyClick(editor, Qt::Key_Escape);
        // The filter box takes pasted line ends as blanks.
        f.window->filterBox()->setFocus();
        QTRY_VERIFY(f.window->filterBox()->hasFocus());
        QApplication::clipboard()->setText(QStringLiteral("first\nprimer"));
        QTest::keyClick(f.window->filterBox(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.window->filterBox()->text(), QStringLiteral("first primer"));
    }

    void filterScopeFollowsMatchResults() {
        MainWindowFixture f;
        f.openSampleCopy();
        QAction* onlyMatching = f.window->findChild<QAction*>(QStringLiteral("TSearchOnlyMatchingPrimers"));
        QVERIFY(onlyMatching && !onlyMatching->isVisible());
        // The match results are given as UIDs; the "only matching" action stays hidden until there
        // are some.
        f.window->setMatchingPrimers(std::vector<std::string>{"0000002", "0000005"});
        QVERIFY(onlyMatching->isVisible());
        onlyMatching->trigger();
        QCOMPARE(f.model()->rowCount(), 2);
        // The second shown row is Pr0005, the primer with UID 0000005.
        QCOMPARE(f.cell(1, kColID), QStringLiteral("Pr0005"));
        // nullopt clears the match results, and the filter falls back to the whole list.
        f.window->setMatchingPrimers(std::nullopt); // matches cleared: the whole list again
        QCOMPARE(f.model()->rowCount(), 60);
    }

    void recentListsAndDefaultList() {
        MainWindowFixture f;
        const QString a = f.openSampleCopy(QStringLiteral("a.kpl"));
        const QString b = f.openSampleCopy(QStringLiteral("b.kpl"));
        // Both opened lists are recorded, the latest first.
        QCOMPARE(f.prefs.RecentPrimerList.size(), size_t(2));
        QCOMPARE(f.prefs.RecentPrimerList.front().path, toStd(b));
        auto* radio = f.window->findChild<QRadioButton*>(QStringLiteral("DefaultPrimerListRadio"));
        QVERIFY(radio->isEnabled() && !radio->isChecked());
        // Clicking the radio button makes b, the open list, the default list.
        radio->click();
        QVERIFY(IsDefaultPrimerList(f.prefs, toStd(b)));
        f.doc->open(a);
        // Opening a, which isn't the default, clears the radio button.
        QVERIFY(!radio->isChecked());
        auto* button = f.window->findChild<QToolButton*>(QStringLiteral("PrimerListNameButton"));
        QCOMPARE(button->text(), QStringLiteral("a"));
        QMenu* recent = button->menu();
        // The recent menu is filled when it is about to show, so the signal is emitted by hand
        // before its entries are read.
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 2);
        // One of the two entries carries the default mark, whichever position it has.
        QVERIFY(recent->actions().at(1)->text().contains(QStringLiteral("[Default file]")) ||
                recent->actions().at(0)->text().contains(QStringLiteral("[Default file]")));
        for (QAction* act : recent->actions())
            if (act->text().startsWith(QLatin1Char('b'))) act->trigger();
        QCOMPARE(button->text(), QStringLiteral("b"));
        QVERIFY(radio->isChecked());
    }

    void headerClicksSortBothWaysAndQuickKeysSwitchTabs() {
        MainWindowFixture f;
        f.openSampleCopy();
        QHeaderView* header = f.view()->horizontalHeader();
        // A point 5 pixels inside the name section, at mid-height of the header.
        const QPoint nameHeader(header->sectionViewportPosition(kColName) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
        const QString first = f.cell(0, kColName), last = f.cell(59, kColName);
        // The first click sorts names ascending, compared without case.
        QVERIFY(first.compare(last, Qt::CaseInsensitive) <= 0);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
        // A second click reverses the order, so the former last name is now first.
        QCOMPARE(f.cell(0, kColName), last);
        f.view()->setFocus();
        // Number keys in the table pick a tab: 3 selects index 2 and 1 selects index 0.
        QTest::keyClick(f.view(), Qt::Key_3);
        QCOMPARE(f.window->tabPanel()->currentIndex(), 2);
        QTest::keyClick(f.view(), Qt::Key_1);
        QCOMPARE(f.window->tabPanel()->currentIndex(), 0);
        int zoomed = 0;
        f.window->setZoomHandler([&](int steps) { zoomed += steps; });
        QTest::keyClick(f.view(), Qt::Key_P);
        QTest::keyClick(f.view(), Qt::Key_O);
        // Together P then O give a net zoom of -1 step.
        QCOMPARE(zoomed, -1);
        // Keys typed into the information field are quick keys until a click into it.
        QTextEdit* info = f.window->infoPanel()->infoField();
        f.window->tabPanel()->setCurrentIndex(2);
        info->setFocus();
        // Before any click, the info field treats "2" as a quick key and switches to tab index 1.
        QTest::keyClick(info, Qt::Key_2);
        QCOMPARE(f.window->tabPanel()->currentIndex(), 1);
        f.window->tabPanel()->setCurrentIndex(2);
        // After a click into the field, number keys no longer switch tabs.
        QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(info, Qt::Key_1);
        QCOMPARE(f.window->tabPanel()->currentIndex(), 2);
    }

    void ownerPopupChoosesAndIndexes() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->openCell(0, kColOwner);
        QTest::keyClicks(f.view()->activeEditor(), QStringLiteral("Zoe"));
        QTest::keyClick(f.view()->activeEditor(), Qt::Key_Escape);
        // After "Zoe" is typed, the owner index holds two entries.
        QCOMPARE(f.doc->list().OwnerIndex.size(), size_t(2));
        // A click on another owner cell shows the index and "New".
        int items = 0;
        QString last;
        // The poll runs from the event loop while the popup is up, so the test can read and answer
        // the menu the click opens.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            poll.stop();
            // The entry count and the last entry's text are kept for the checks after the click.
            items = static_cast<int>(menu->actions().size());
            last = menu->actions().back()->text();
            // Choosing the first entry writes "Zoe" into row 3's owner cell.
            menu->setActiveAction(menu->actions().at(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll.start();
        const QRect cell = f.view()->visualRect(f.model()->index(3, kColOwner));
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(f.cell(3, kColOwner), QStringLiteral("Zoe"));
        QCOMPARE(items, 2);
        QCOMPARE(last, QStringLiteral("New"));
    }

    void modelStaysConsistentThroughEdits() {
        MainWindowFixture f;
        // The tester is attached before the list opens, so it checks every signal from the reset
        // onward.
        QAbstractItemModelTester tester(f.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.openSampleCopy();
        f.model()->sort(kColTM, Qt::DescendingOrder);
        f.window->filterBox()->setText(QStringLiteral("Prim"));
        const int shown = f.model()->rowCount();
        const int added = f.doc->addPrimer("ACGTACGTACGTACGTAA", "new one", "", false);
        // A new primer is shown at the end of the filtered, sorted view, even when the filter text
        // doesn't match it.
        QCOMPARE(f.model()->rowCount(), shown + 1); // a new primer shows at the end of the filtered view
        QCOMPARE(f.model()->recordRow(shown), added);
        f.doc->removeRows({1, 5, added});
        // Rows 1 and 5 were shown and the added row too: shown + 1 - 3 = shown - 2.
        QCOMPARE(f.model()->rowCount(), shown - 2); // rows 1 and 5 (PrimA_F, PrimC_F) were shown
        for (int v = 0; v < f.model()->rowCount(); ++v) {
            const int r = f.model()->recordRow(v);
            // recordRow() and viewRow() must stay inverse to each other for every shown row.
            QCOMPARE(f.model()->viewRow(r), v);
            QCOMPARE(f.cell(v, kColUID), toQ(f.doc->record(r)[kColUID]));
        }
        f.doc->setCell(2, kColName, "Prim renamed");
        f.window->filterBox()->clear();
        // Without the filter, 60 - 2 = 58 rows remain, since the added row was removed too.
        QCOMPARE(f.model()->rowCount(), 58);
    }

    void checkCommandsAndNonDegenerate() {
        MainWindowFixture f;
        f.doc->addPrimer("ACGTACGTACGTACGTAA", "plain", "", false);
        f.doc->addPrimer("ACGTNNNNACGTRYACGT", "deg", "", false);
        f.doc->addPrimer("GGGCCCAAATTTGGGCCC", "plain2", "", false);
        // A sequence with N, R and Y is noted as degenerate.
        QCOMPARE(f.doc->record(2)[kColNote], std::string("deg"));
        f.action(kCheckNonDeg)->trigger();
        // Check non-degenerate checks records 1 and 3 only.
        QCOMPARE(f.doc->checkedRows(), (std::vector<int>{1, 3}));
        f.action(kCheckAll)->trigger();
        QCOMPARE(f.doc->checkedCount(), 3);
        f.action(kUncheckAll)->trigger();
        QCOMPARE(f.doc->checkedCount(), 0);
        // Checking through the model's check column works too: with no sort, view row 1 is record
        // 2.
        f.model()->setData(f.model()->index(1, kColCheck), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(f.doc->checkedRows(), std::vector<int>{2});
    }

    void emptyResultsAndFiltersSaySo() {
        MainWindowFixture f;
        f.openSampleCopy();
        // A dimer test that finds nothing says so in the panel and the status bar.
        f.doc->checkAll(false);
        const int a = f.doc->addPrimer("ACGTTGCAAGGCTTAACCGA", "plain", "", true);
        QVERIFY(a > 0);
        f.action(kCheckDimers)->trigger();
        QCOMPARE(f.window->infoPanel()->infoField()->toPlainText().trimmed(),
                 QStringLiteral("No 3' end dimer found among the 1 checked primer(s)."));
        QCOMPARE(f.window->statusBar()->currentMessage(),
                 f.window->infoPanel()->infoField()->toPlainText().trimmed());
        // A filter change that unchecks primers tells how many, and keeps the column sort.
        f.doc->checkAll(true);
        const int checked = f.doc->checkedCount();
        f.view()->horizontalHeader()->setSortIndicator(kColName, Qt::DescendingOrder);
        f.model()->sort(kColName, Qt::DescendingOrder);
        // The filter unchecks every primer; the status bar gives how many were unchecked and how
        // many rows are shown out of the list.
        f.window->filterBox()->setText(QStringLiteral("Prim"));
        QCOMPARE(f.doc->checkedCount(), 0);
        QCOMPARE(f.window->statusBar()->currentMessage(),
                 QStringLiteral("The filter unchecked %1 primers; %2 of %3 primers shown.")
                     .arg(checked)
                     .arg(f.model()->rowCount())
                     .arg(f.doc->count()));
        QVERIFY(f.model()->rowCount() > 2);
        // The descending name sort stays in force under the filter.
        for (int v = 1; v < f.model()->rowCount(); ++v)
            QVERIFY(f.cell(v - 1, kColName).compare(f.cell(v, kColName), Qt::CaseInsensitive) >= 0);
        QCOMPARE(f.view()->horizontalHeader()->sortIndicatorSection(), int(kColName));
        // Run PCR, greyed out, says what it waits for.
        QVERIFY(!f.action(kRunPCR)->isEnabled());
        // Run PCR is disabled without a target, and its status tip says why.
        QVERIFY(f.action(kRunPCR)->statusTip().contains(QStringLiteral("target")));
    }

    void selfDimerRowIsFilled() {
        MainWindowFixture f;
        // A primer whose 3' end anneals to its own copy, and one that does not.
        const int self = f.doc->addPrimer("ATGCTAGCTAGGCCTAGCTAGCAT", "palindrome", "", false);
        const int plain = f.doc->addPrimer("AAAAACCCCCAAAAACCCCC", "plain", "", false);
        auto* value = f.window->findChild<QLabel*>(QStringLiteral("SelfDimerValue"));
        auto* cls = f.window->findChild<QLabel*>(QStringLiteral("SelfDimerClass"));
        f.view()->selectRow(f.model()->viewRow(self));
        // A self dimer gives a positive value, a class other than "Good", and a tooltip starting
        // with the dimer report for that primer.
        QVERIFY(value->text().toInt() > 0);
        QVERIFY(cls->text() != QStringLiteral("Good"));
        QVERIFY(value->toolTip().startsWith(QStringLiteral("End Primer Dimer : ") +
                                            toQ(f.doc->record(self)[kColID])));
        f.view()->selectRow(f.model()->viewRow(plain));
        // A primer with no self dimer shows 0 and "Good".
        QCOMPARE(value->text(), QStringLiteral("0"));
        QCOMPARE(cls->text(), QStringLiteral("Good"));
    }

    void sequenceColumnTakesTheRoomLeft() {
        MainWindowFixture f;
        f.window->resize(1800, 900);
        f.window->show();
        // Column widths are only set once the window is shown, so the test waits for it to be
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QString sequence = QStringLiteral("ACGTACGTACGTACGTAACGGTTACCAGTACCAGTTGACCAGTACGGAC");
        f.doc->addPrimer(toStd(sequence), "long", "", false);
        const int needed = f.view()->fontMetrics().horizontalAdvance(sequence);
        // The sequence column widens at least to the pixel width of the long sequence.
        QTRY_VERIFY(f.view()->columnWidth(kColSequence) >= needed);
        // A narrow window leaves the other columns as they were.
        const int tm = f.view()->columnWidth(kColTM);
        f.window->resize(500, 900);
        QCoreApplication::processEvents();
        // Narrowing the window leaves the TM column's width as it was.
        QCOMPARE(f.view()->columnWidth(kColTM), tm);
    }

    void closingAnUnsavedListNamesIt() {
        MainWindowFixture f;
        f.doc->addPrimer("ACGTACGTACGTACGTAA", "one", "", false);
        // With no scripted answer queued, the close question is cancelled and the list stays open.
        QVERIFY(!f.doc->closeList()); // the scripted answer cancels
        const QString question = f.prompts.questions.back().message;
        // An unsaved list is called "Unsaved primer list" in the question.
        QVERIFY2(question.contains(QStringLiteral("the primer list \"Unsaved primer list\"")),
                 qPrintable(question));
        QVERIFY(!question.contains(QStringLiteral("Untitled")));
    }

    void undoReachesACommittedCellEdit() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.view()->openCell(0, kColName);
        PrimerCellEditor* editor = f.view()->activeEditor();
        QVERIFY(editor);
        const QString before = editor->text();
        editor->setCursorPosition(before.size());
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        // Return commits the edit and opens the next cell, which Escape then closes without
        // change.
        QTest::keyClick(editor, Qt::Key_Return); // committed: the next cell opens
        QTest::keyClick(f.view()->activeEditor(), Qt::Key_Escape);
        QTRY_VERIFY(!f.view()->activeEditor());
        QCOMPARE(f.cell(0, kColName), before + QStringLiteral("xyz"));
        QVERIFY(f.action(kUndo)->isEnabled());
        // The Undo action still reaches the committed cell edit and restores the name.
        f.action(kUndo)->trigger();
        QTRY_COMPARE(f.cell(0, kColName), before);
    }

    void windowMenuShowsCleanTitlesAndTheActiveWindow() {
        MainWindowFixture f;
        f.openSampleCopy();
        f.doc->setChanged(true);
        QWidget other;
        other.setWindowTitle(QStringLiteral("Other window"));
        other.show();
        // Another window is made active so the Window menu has to check that window's entry.
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QMenu* menu = f.window->findChild<QMenu*>(QLatin1String(kWindowMenu));
        QVERIFY(menu);
        auto checkedTitle = [&] {
            QString title;
            for (QAction* a : menu->actions()) {
                // Any entry still showing the "[*]" title placeholder makes the lambda return a
                // text no comparison accepts.
                if (a->text().contains(QStringLiteral("[*]"))) return QStringLiteral("[*] shown");
                if (a->isChecked()) title = a->text();
            }
            return title;
        };
        // Kept right without opening the menu.
        QTRY_COMPARE(checkedTitle(), QStringLiteral("Other window"));
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Back on the main window, its entry is checked and shows the list's title starting with
        // "primers".
        QTRY_VERIFY(checkedTitle().startsWith(QStringLiteral("primers")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
