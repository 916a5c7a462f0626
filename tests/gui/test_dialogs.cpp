// The main window's dialogs reached through its menu actions: find with
// "Find next" and "Check found primers", preferences applied to the list and
// the menus, duplicates, help; and the colour-codes window, the dimer matrix
// and printing on their own.
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/colour_codes_window.h"
#include "app/dialogs/dimer_matrix_model.h"
#include "app/dialogs/dimer_matrix_window.h"
#include "app/dialogs/find_dialog.h"
#include "app/dialogs/help_window.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/dialogs/primer_exchange_commands.h"
#include "app/dialogs/primer_list_printer.h"
#include "app/dialogs/shortcut_editor.h"
#include "app/main_window/dialog_commands.h"
#include "app/main_window/info_panel.h"
#include "app/main_window/target_panel.h"
#include "core/dimer_matrix.h"
#include "main_window_fixture.h"
#include "map/ui/sequence_map_view.h"
#include "ui_support/progress_window.h"
#include "ui_support/qt_prompts.h"
#include "ui_support/sequence_view.h"
#include "ui_support/task_runner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Adds to the main-window fixture a preferences context under the test's home directory and an
// info writer routed to the window. InstallDialogCommands is called after both are in ctx, so menu
// actions can open the dialogs.
struct DialogsFixture : test::MainWindowFixture {
    PreferencesContext prefsContext;
    DialogsFixture() {
        prefsContext = {
            toStd(home.filePath(QStringLiteral("config"))), toStd(home.path()), {0, 0, 1280, 800}};
        ctx.mainWindow = window.get();
        ctx.preferencesContext = &prefsContext;
        // The lambda captures this, so ctx.writeInfo is valid only while the fixture lives.
        ctx.writeInfo = [this](const QString& text, bool append) { window->writeInfo(text, append); };
        InstallDialogCommands(ctx);
    }
    // Returns the first visible child of type T under the main window, or nullptr. Hidden
    // instances left from earlier use are skipped. A dialog opened from a menu is found only if it
    // is parented to the main window.
    template <class T> T* shown() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
};

// Maps the view's selected rows to record rows and sorts them, so the checks depend neither on the
// view's sort order nor on the order of selection.
std::vector<int> selectedRecordRows(DialogsFixture& f) {
    std::vector<int> rows;
    for (int v : f.view()->selectedViewRows())
        rows.push_back(f.model()->recordRow(v));
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
  private slots:
    void init() { FailureLog::clear(); }

    // A name typed without extension takes the chosen filter's, so an export
    // under "xls" is written with tabs, not with the ";" of an unknown extension.
    void saveDialogNameTakesTheChosenFilterExtension() {
        // When the name has no extension, the first pattern of the chosen filter supplies it:
        // "/tmp/map" with PNG;;SVG becomes map.png, and "*.kpl *.txt" gives .kpl. An existing
        // extension, a "*" pattern or an empty filter leaves the name as it is.
        const struct {
            const char *path, *filter, *expected;
        } cases[] = {
            {"/tmp/primers", "xls (*.xls)", "/tmp/primers.xls"},
            {"/tmp/primers", "csv (*.csv)", "/tmp/primers.csv"},
            {"/tmp/primers.csv", "xls (*.xls)", "/tmp/primers.csv"},
            {"/tmp/map", "PNG (*.png);;SVG (*.svg)", "/tmp/map.png"},
            {"/tmp/list", "Primer lists (*.kpl *.txt)", "/tmp/list.kpl"},
            {"/tmp/any", "All files (*)", "/tmp/any"},
            {"/tmp/any", "", "/tmp/any"},
        };
        for (const auto& c : cases)
            QCOMPARE(WithChosenSuffix(QString::fromUtf8(c.path), QString::fromUtf8(c.filter)),
                     QString::fromUtf8(c.expected));
    }

    void findNextAndCheckFound() {
        DialogsFixture f;
        // Records 1 and 3 contain TGACC in their sequences. Record 2 matches only through the
        // lower-case "tgacc" in its name, so the search covers names and ignores case.
        for (const char* seq : {"ACGTACGTTTGACCA", "GGGCCCAAATTTGG", "TTGACCAGGGTTTA"})
            f.doc->addPrimer(seq, "", "", false);
        f.doc->setCell(2, kColName, "tgacc in the name only");
        f.action(menus::kFind)->trigger();
        FindDialog* find = f.shown<FindDialog>();
        QVERIFY(find);
        auto* next = find->findChild<QPushButton*>(QStringLiteral("FindNextButton"));
        auto* check = find->findChild<QPushButton*>(QStringLiteral("CheckFoundButton"));
        // Find next stays disabled until a first search has found something.
        QVERIFY(!next->isEnabled());
        QTest::keyClicks(find->findChild<QLineEdit*>(QStringLiteral("FindField")), QStringLiteral("TGACC"));
        find->findChild<QPushButton*>(QStringLiteral("FindButton"))->click();
        // A hit in the first row counts as found; the primer-list tab is in front.
        QCOMPARE(selectedRecordRows(f), std::vector<int>{1});
        QCOMPARE(f.window->tabPanel()->currentIndex(), 1);
        QVERIFY(next->isEnabled());
        QVERIFY(check->isEnabled());
        QVERIFY(f.prompts.messages.empty());
        f.action(menus::kFindNext)->trigger(); // Ctrl+G
        // Find next adds each new hit to the selection instead of moving it, so the rows grow from
        // {1} to {1, 2} to {1, 2, 3}. Check found then checks every selected record.
        QCOMPARE(selectedRecordRows(f), (std::vector<int>{1, 2}));
        next->click();
        QCOMPARE(selectedRecordRows(f), (std::vector<int>{1, 2, 3}));
        check->click();
        QCOMPARE(f.doc->checkedRows(), (std::vector<int>{1, 2, 3}));
        // With no hit left, Find next shows a message and changes nothing.
        next->click();
        QCOMPARE(f.prompts.messages, std::vector<QString>{QStringLiteral("No more occurrences found")});
        // A new search that finds nothing quotes the text.
        find->findChild<QLineEdit*>(QStringLiteral("FindField"))->setText(QStringLiteral("zzz"));
        // A new search with no hit quotes the searched text and disables Check found.
        find->findChild<QPushButton*>(QStringLiteral("FindButton"))->click();
        QCOMPARE(f.prompts.messages.back(), QStringLiteral("\"zzz\" was not found!"));
        QVERIFY(!check->isEnabled());
    }

    void findInTheTargetSequence() {
        DialogsFixture f;
        // In "TTGGTTTACCTT", the reverse complement of ACC, GGT, sits at zero-based 2 and ACC
        // itself at 7. Searching with the complement finds the first one first, and the map view
        // selection mirrors the text selection.
        f.target->setTarget("TTGGTTTACCTT", "t", "rough");
        f.action(menus::kFind)->trigger();
        FindDialog* find = f.shown<FindDialog>();
        auto* inTarget = find->findChild<QRadioButton*>(QStringLiteral("FindInTargetRadio"));
        QVERIFY(inTarget->isEnabled());
        inTarget->setChecked(true);
        find->findChild<QCheckBox*>(QStringLiteral("FindComplementCheckBox"))->setChecked(true);
        find->findChild<QLineEdit*>(QStringLiteral("FindField"))->setText(QStringLiteral("acc"));
        find->findChild<QPushButton*>(QStringLiteral("FindButton"))->click();
        // The reverse complement GGT at 3 comes first, then ACC at 8.
        SequenceView* field = f.window->targetPanel()->targetField();
        QCOMPARE(field->selectionStart(), 2LL);
        QCOMPARE(field->selectionLength(), 3LL);
        QCOMPARE(f.window->targetPanel()->mapView()->selection(), (map::Selection{2, 3}));
        find->findChild<QPushButton*>(QStringLiteral("FindNextButton"))->click();
        QCOMPARE(field->selectionStart(), 7LL);
        QVERIFY(f.prompts.messages.empty());
        // After the last hit, Find next shows the message and leaves the selection on the hit at
        // 7. Check found stays disabled because it applies only to the primer list.
        find->findChild<QPushButton*>(QStringLiteral("FindNextButton"))->click();
        QCOMPARE(f.prompts.messages, std::vector<QString>{QStringLiteral("No more occurrences found")});
        QCOMPARE(field->selectionStart(), 7LL);
        QVERIFY(!find->findChild<QPushButton*>(QStringLiteral("CheckFoundButton"))->isEnabled());
    }

    void preferencesAppliedToListAndMenus() {
        DialogsFixture f;
        f.prefs = StandardPreferences({0, 0, 1280, 800});
        f.doc->addPrimer("ACGTACGTTTGACCAGGAT", "", "", false);
        f.action(menus::kPreferences)->trigger();
        PreferencesDialog* prefs = f.shown<PreferencesDialog>();
        QVERIFY(prefs);
        // On OK, the GC maximum reaches the document's quality settings. The shortcut key "D" with
        // Shift becomes Ctrl+Shift+D on the action, and the preference file is written under the
        // fixture's context.
        prefs->findChild<QLineEdit*>(QStringLiteral("GCmaxField"))->setText(QStringLiteral("70"));
        QVERIFY(prefs->shortcutEditor()->setShortcut(QLatin1String(menus::kCheckDimers), QStringLiteral("D"),
                                                     true, QStringLiteral("Shift")));
        prefs->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        QCOMPARE(f.doc->quality().GCmax, 70);
        QCOMPARE(f.action(menus::kCheckDimers)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
        QVERIFY(QFile::exists(toQ(PreferenceFilePath(f.prefsContext))));
        // The shortcut editor lists the real menu commands.
        f.action(menus::kPreferences)->trigger();
        // The editor checks keys against the real menu actions. Ctrl+S already belongs to another
        // menu, so setShortcut returns false and shows the message.
        QVERIFY(!f.shown<PreferencesDialog>()->shortcutEditor()->setShortcut(
            QLatin1String(menus::kUncheckAll), QStringLiteral("S"), true, QString()));
        QCOMPARE(f.prompts.messages.back(),
                 QStringLiteral("The Ctrl+S shortcut is already used by another menu!"));
        f.shown<PreferencesDialog>()->reject();
    }

    void removedShortcutGivesBackTheCommandsOwn() {
        DialogsFixture f;
        f.prefs = StandardPreferences({0, 0, 1280, 800});
        const QKeySequence own = f.action(menus::kFindNext)->shortcut(); // Ctrl+G
        f.action(menus::kPreferences)->trigger();
        ShortcutEditor* editor = f.shown<PreferencesDialog>()->shortcutEditor();
        // Ctrl+J replaces the command's own Ctrl+G once the dialog is accepted.
        QVERIFY(editor->setShortcut(QLatin1String(menus::kFindNext), QStringLiteral("J"), true, QString()));
        f.shown<PreferencesDialog>()->accept();
        QCOMPARE(f.action(menus::kFindNext)->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
        // Removed again: the command has its own shortcut back, and Ctrl+J is free for another one.
        f.action(menus::kPreferences)->trigger();
        editor = f.shown<PreferencesDialog>()->shortcutEditor();
        // Removing the only custom row empties the custom list. FindNext gets Ctrl+G back, so G is
        // refused for CheckDimers while J is now free for UncheckAll.
        editor->findChild<QTableWidget*>(QStringLiteral("ShortcutList"))->setCurrentCell(0, 0);
        editor->findChild<QPushButton*>(QStringLiteral("RemoveShortcutButton"))->click();
        QVERIFY(editor->customShortcuts().empty());
        QVERIFY(editor->setShortcut(QLatin1String(menus::kUncheckAll), QStringLiteral("J"), true, QString()));
        QVERIFY(
            !editor->setShortcut(QLatin1String(menus::kCheckDimers), QStringLiteral("G"), true, QString()));
        f.shown<PreferencesDialog>()->accept();
        QCOMPARE(f.action(menus::kFindNext)->shortcut(), own);
        QCOMPARE(f.action(menus::kUncheckAll)->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
        // The standard settings drop every custom shortcut.
        f.action(menus::kPreferences)->trigger();
        // The standard settings drop every custom shortcut. UncheckAll, which has no shortcut of
        // its own, is left with none.
        f.shown<PreferencesDialog>()
            ->findChild<QPushButton*>(QStringLiteral("StandardSettingsButton"))
            ->click();
        f.shown<PreferencesDialog>()->accept();
        QVERIFY(f.prefs.CustomMenuShortCuts.empty());
        QVERIFY(f.action(menus::kUncheckAll)->shortcut().isEmpty());
    }

    void importIntoANewListShowsTheFileName() {
        DialogsFixture f;
        const QString list = f.openSampleCopy();
        // No open-file answer is queued, so the import ends without touching the list.
        f.action(menus::kImportPrimers)->trigger(); // no file chosen: nothing happens
        auto* exchange = f.window->findChild<PrimerExchangeCommands*>();
        QVERIFY(exchange);
        // The column chooser is replaced, so no dialog opens and the fixed choice is returned for
        // the file below.
        exchange->setColumnChooser([](ColumnChooserDialog::Mode, const QString&) {
            return std::optional<ColumnChoice>(ColumnChoice{{2, 3}, false});
        });
        const QString file = f.home.filePath(QStringLiteral("lab.list.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("ACGTTGCAACGT\tP1\nTTGGCCAAGGTT\tP2\n");
        out.close();
        f.prompts.openFiles.push_back(file);
        f.prompts.buttons.push_back(1); // New list
        // The imported list takes the part of "lab.list.txt" before the first dot as its name. It
        // has no file yet and brings the primer-list tab and the window title to "lab".
        f.action(menus::kImportPrimers)->trigger();
        QCOMPARE(f.doc->count(), 2);
        QVERIFY(!f.doc->hasFile());
        QCOMPARE(f.doc->listName(), QStringLiteral("lab"));
        QCOMPARE(f.window->tabPanel()->currentIndex(), 1); // the primer-list tab
        QVERIFY(f.window->windowTitle().startsWith(QStringLiteral("lab")));
        QVERIFY(QFile::exists(list)); // the list that was open is only closed
        // A list closed afterwards is an unsaved list again.
        f.doc->setChanged(false);
        // With the change flag cleared, closeList succeeds and the document falls back to the
        // unsaved-list name.
        QVERIFY(f.doc->closeList());
        QCOMPARE(f.doc->listName(), QStringLiteral("Unsaved primer list"));
    }

    void duplicatesSelectedAndReported() {
        DialogsFixture f;
        f.doc->addPrimer("GTGATTGCTTGAGCTGGACA", "a", "", false);
        f.doc->addPrimer("ACGTTTGACCAGG", "b", "", false);
        // Record c is the reverse complement of a behind a lower-case ggatcc tail. Duplicate
        // detection finds the pair despite the tail, selects records 1 and 3, and writes both into
        // the info panel.
        f.doc->addPrimer("ggatccTGTCCAGCTCAAGCAATCAC", "c", "",
                         false); // reverse complement of a, with a tail
        f.action(menus::kFindDuplicates)->trigger();
        QCOMPARE(selectedRecordRows(f), (std::vector<int>{1, 3}));
        const QString info = f.window->infoPanel()->infoField()->toPlainText();
        QVERIFY2(info.contains(QStringLiteral("reverse complement: Pr0001 (a), Pr0003 (c)")),
                 qPrintable(info));
    }

    void helpWindowAndAbout() {
        DialogsFixture f;
        f.action(menus::kHelp)->trigger();
        HelpWindow* help = f.shown<HelpWindow>();
        QVERIFY(help);
        // The guide names the commands by their menu captions.
        for (const char* name :
             {menus::kFindDuplicates, menus::kDimerMatrix, menus::kCheckDimers, menus::kFindNext})
            QVERIFY2(help->browser()->toPlainText().contains(f.action(name)->text()), name);
        AboutDialog about;
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("AboutVersion"))->text(),
                 QStringLiteral("Version 2.1.1"));
    }

    void colourEditsMarkTheListChanged() {
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        doc.addPrimer("ACGTACGTAC", "", "", false);
        doc.setChanged(false);
        ColourCodesWindow window(doc, prompts);
        window.showFor(1);
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("OKButton"))->text(),
                 QStringLiteral("Set the selected color code to the primer"));
        // The family table starts with one entry at index 0, and addCategory appends "0/0/0"/"New
        // category" at index 1. Table row 0 shows family 1, so the item(0, 1) edit below writes
        // FamillyColors[1][1].
        window.addCategory();
        QVERIFY(doc.isChanged());
        QCOMPARE(doc.list().FamillyColors.size(), std::size_t(2));
        QCOMPARE(doc.list().FamillyColors[1], (FamilyRow{"0/0/0", "New category"}));
        doc.setChanged(false);
        // editColour takes the next queued colour from the prompts and stores it as "r/g/b" text.
        prompts.colors.push_back(QColor(10, 200, 30));
        QVERIFY(window.editColour(1));
        QCOMPARE(prompts.fileTitles.back(), QStringLiteral("Choose a color"));
        QCOMPARE(doc.list().FamillyColors[1][0], std::string("10/200/30"));
        QVERIFY(doc.isChanged());
        // "<" is removed before the name is stored. The table cell shows the stored text once it
        // is refreshed, which QTRY_COMPARE waits for.
        window.table()->item(0, 1)->setText(QStringLiteral("Cloning <primers>"));
        QCOMPARE(doc.list().FamillyColors[1][1],
                 std::string("Cloning primers>")); // "<" cannot reach the file
        QTRY_COMPARE(window.table()->item(0, 1)->text(), QStringLiteral("Cloning primers>"));
        window.selectFamily(1);
        window.accept();
        QCOMPARE(doc.record(1)[kColFamily], std::string("1"));
        // Cancel from a swatch leaves the primer's family as it was.
        window.showFor(1);
        // reject() discards the family chosen in the window, so record 1 keeps family 1.
        window.selectFamily(0);
        window.reject();
        QCOMPARE(doc.record(1)[kColFamily], std::string("1"));
    }

    void familyGoesToThePrimerWhoseSwatchWasClicked() {
        // The window stays open while the list changes under it.
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        for (const char* name : {"a", "b", "c"})
            doc.addPrimer("ACGTACGTAC", name, "", false);
        doc.setFamilyTable({{}, {"1/2/3", "Cloning"}});
        ColourCodesWindow window(doc, prompts);
        // The window is opened for record 2, "b". Removing record 1 moves "b" to row 1, and accept
        // still gives the family to "b", so the window follows the primer, not the row number.
        window.showFor(2);
        doc.removeRows({1});
        window.selectFamily(1);
        window.accept();
        QCOMPARE(doc.record(1)[kColName], std::string("b"));
        QCOMPARE(doc.record(1)[kColFamily], std::string("1"));
        QCOMPARE(doc.record(2)[kColFamily], std::string());
        // Gone meanwhile: nobody gets the family.
        window.showFor(2);
        doc.removeRows({2});
        window.selectFamily(1);
        window.accept();
        QCOMPARE(doc.count(), 1);
        QCOMPARE(doc.record(1)[kColName], std::string("b"));
    }

    void undefinedFamilyDrawsNoSwatch() {
        DialogsFixture f;
        f.doc->addPrimer("ACGTACGTAC", "", "", false);
        f.doc->addPrimer("GGCCAATTGG", "", "", false);
        f.doc->setFamilyTable({{}, {"255/0/0", "red"}});
        f.doc->setFamily(1, 1);
        // Family 7 is beyond the two-entry table. The swatch cell returns no background and no
        // tooltip, and the colour window opened from it selects family 0.
        f.doc->setFamily(2, 7); // a number the file does not define
        const int v1 = f.model()->viewRow(1), v2 = f.model()->viewRow(2);
        QCOMPARE(f.model()->index(v1, kColSwatch).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 0, 0));
        QVERIFY(!f.model()->index(v2, kColSwatch).data(Qt::BackgroundRole).isValid());
        QVERIFY(!f.model()->index(v2, kColSwatch).data(Qt::ToolTipRole).isValid());
        // The colour-codes window opened from that swatch selects no family.
        f.window->familySwatchActivated(2);
        ColourCodesWindow* colours = f.shown<ColourCodesWindow>();
        QVERIFY(colours);
        QCOMPARE(colours->selectedFamily(), 0);
        QVERIFY(FailureLog::reports().empty());
    }

    void paletteLoading() {
        test::ScriptedGuiPrompts prompts;
        QTemporaryDir dir;
        PrimerListDocument source;
        source.addPrimer("ACGT", "", "", false);
        source.setFamilyTable({{}, {"255/0/0", "red"}, {"0/0/255", "blue"}});
        const QString path = dir.filePath(QStringLiteral("palette.kpl"));
        // Writes a list whose family table has two colours after the index-0 entry, to be loaded
        // as a palette.
        SavePrimerList(source.list(), toStd(path), QualityParameters{});

        PrimerListDocument doc;
        doc.addPrimer("GGCC", "", "", false);
        doc.setChanged(false);
        ColourCodesWindow window(doc, prompts);
        // Load mode, then Cancel: the list keeps its own (empty) palette.
        prompts.openFiles = {path, path};
        QVERIFY(window.loadPalette());
        QVERIFY(window.inLoadMode());
        // In load mode the table shows the file's two families, and OK becomes "Use this palette".
        // Reject leaves the list's own one-entry table untouched and unchanged.
        QCOMPARE(window.table()->rowCount(), 2);
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("OKButton"))->text(),
                 QStringLiteral("Use this palette"));
        window.reject();
        QCOMPARE(doc.list().FamillyColors.size(), std::size_t(1));
        QVERIFY(!doc.isChanged());
        QVERIFY(window.loadPalette());
        window.accept();
        QCOMPARE(doc.list().FamillyColors[2], (FamilyRow{"0/0/255", "blue"}));
        QVERIFY(doc.isChanged());
        // Refused as soon as a primer has a family.
        doc.setFamily(1, 2);
        window.showFor(0);
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("LoadFamillyButton"))->isEnabled());
        QVERIFY(!window.loadPalette());
        QCOMPARE(prompts.messages.back(),
                 QStringLiteral("You can't load a family/category palette from another primer list "
                                "because the current one already has family descriptors."));
    }

    void dimerMatrixWindow() {
        test::ScriptedGuiPrompts prompts;
        DimerMatrixWindow window(prompts);
        const std::vector<DimerMatrixWindow::Primer> primers{{"Pr0013", "TCCCAAATGTAGATCGTAGCAA"},
                                                             {"Pr0018", "GTGATTGCTTGAGCTGGACA"},
                                                             {"Pr0021", "TGTCCAGCTCAAGCAATCAC"},
                                                             {"Pr0047", "GGTTACCTTGTTACGACTT"}};
        QString report;
        window.setReportSink([&](const QString& text) { report = text; });
        // The last argument is passed both here and to ScoringTables below, so both sides use the
        // same tables. QTRY_COMPARE waits for the rows, since the model is filled after compute
        // returns.
        QVERIFY(window.compute(primers, QualityParameters{}, 16));
        QTRY_COMPARE(window.model()->rowCount(), 4);
        std::vector<std::string> seqs;
        for (const auto& p : primers)
            seqs.push_back(p.sequence);
        // Each cell must equal the serial computation on the same sequences and quality settings.
        const DimerMatrix expected = ComputeDimerMatrixSerial(seqs, ScoringTables(16), QualityParameters{});
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                QCOMPARE(window.model()->index(i, j).data().toInt(), expected.at(i, j));
        // Pr0018 and Pr0021 are exact reverse complements of each other, which gives 100 and a
        // highlighted cell. The label reports a threshold of 10 and 3 pairs over it.
        QVERIFY(window.model()->index(1, 2).data(Qt::BackgroundRole).isValid()); // 100 is above the threshold
        QVERIFY(!window.model()->index(0, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(window.findChild<QLabel*>()->text().contains(QStringLiteral("threshold of 10 (3 pairs)")));
        // Sorting by the Pr0021 column brings Pr0018 (score 100) to the top.
        window.table()->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(window.sortedModel()->headerData(0, Qt::Vertical).toString(), QStringLiteral("Pr0018"));
        // Clicking the top-left sorted cell reports that pair through the sink, with the score on
        // the first line.
        QTest::mouseClick(window.table()->viewport(), Qt::LeftButton, {},
                          window.table()->visualRect(window.sortedModel()->index(0, 2)).center());
        QVERIFY2(report.startsWith(
                     QStringLiteral("Pr0018 / Pr0021: 100\nEnd Primer Dimer : Pr0021 versus Pr0018")),
                 qPrintable(report));
        QTemporaryDir dir;
        prompts.saveFiles.push_back(dir.filePath(QStringLiteral("m.tsv")));
        // The save path comes from the prompts queue, and the file must equal DimerMatrixTSV for
        // the same matrix and names.
        QVERIFY(window.exportTable());
        QFile out(dir.filePath(QStringLiteral("m.tsv")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll().toStdString(),
                 DimerMatrixTSV(expected, {"Pr0013", "Pr0018", "Pr0021", "Pr0047"}));
    }

    void dimerMatrixFromCheckedPrimers() {
        DialogsFixture f;
        // Only the checked records 1 and 3 enter the matrix, named Pr0001 and Pr0003 by record
        // number. They are reverse complements, so their cell reads 100.
        f.doc->addPrimer("GTGATTGCTTGAGCTGGACA", "", "", true);
        f.doc->addPrimer("ACGTTTGACCAGG", "", "", false);
        f.doc->addPrimer("TGTCCAGCTCAAGCAATCAC", "", "", true);
        f.action(menus::kDimerMatrix)->trigger();
        DimerMatrixWindow* m = f.shown<DimerMatrixWindow>();
        QVERIFY(m);
        QTRY_COMPARE(m->model()->rowCount(), 2);
        QCOMPARE(m->model()->names(), (QStringList{QStringLiteral("Pr0001"), QStringLiteral("Pr0003")}));
        QCOMPARE(m->model()->index(0, 1).data().toInt(), 100);
    }

    void printingLaysOutTheList() {
        PrimerListDocument doc;
        doc.addPrimer("ACGTACGTACGTAACG", "A&B >bold", "two\nlines", false);
        doc.addPrimer("GGGGCCCCAAAATTTT", "second", "", false);
        PrimerListPrinter printer(doc);
        // The rows callback decides the printed order. Here record 2 comes before record 1, so
        // "second" precedes "bold" in the HTML.
        printer.setRows([] { return std::vector<int>{2, 1}; });
        const QString html = printer.html();
        // Names are HTML-escaped and newlines in comments become <br>, so the text shows as typed.
        QVERIFY(html.contains(QStringLiteral("A&amp;B &gt;bold")));
        QVERIFY(html.contains(QStringLiteral("two<br>lines")));
        QVERIFY(html.indexOf(QStringLiteral("second")) < html.indexOf(QStringLiteral("bold")));
        QTemporaryDir dir;
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
        printer.render(pdf);
        // A PDF of more than 1000 bytes is taken as a sign that the rendered pages reached the
        // printer.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("list.pdf"))).size() > 1000);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
