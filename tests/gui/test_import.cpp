// Import and export of primers: the column chooser, the separator and binary
// refusals, adding to the list or starting a new one, and a round trip
// through an export.
#include "app/dialogs/column_chooser_dialog.h"
#include "app/dialogs/primer_exchange_commands.h"
#include "support/scripted_gui_prompts.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {
// The one message expected from both kinds of refusal in refusals(): a file with binary content,
// and a text file whose column count differs from the chosen columns.
const QString kMismatch = QStringLiteral("The file doesn't seem to have the same number of columns you "
                                         "specified or it's not a text file with columns "
                                         "separated by tabulation or semicolon.");
// Question asked before imported rows go anywhere; the scripted button index answers it, 0 to add
// to the current list, 1 for a new list and 2 to cancel, as newListAndCancel() traces.
const QString kChoice = QStringLiteral("Do you want to add the imported primer to the current primer list or "
                                       "do you want to create a new primer list?");
} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// slot of the same name, which reads them with QFETCH.
class TestImport : public QObject {
    Q_OBJECT
  private:
    // One temporary directory is shared by every test function of the object, so files written
    // under the same name in different tests overwrite each other; QTemporaryDir removes it when
    // the object is destroyed.
    QTemporaryDir dir_;
    // Writes the bytes as given, with no text conversion, and hands back the full path so it can
    // be queued as the answer to a file dialog.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // Reads the whole file as UTF-8 so exported text can be compared with QString literals.
    static QString read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

  private slots:
    // QtTest runs init() before every test function: failure dialogs are turned off so nothing
    // blocks the run, and the log is cleared so one test's failures can't show up in the next.
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    void chooserOrderTicksAndOkEnabling() {
        ColumnChooserDialog dialog(ColumnChooserDialog::Mode::Import, QStringLiteral("ACGT\tPr1\n"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File columns"));
        // The preview shows each tab as " <TAB> ", so the separator is visible in the dialog.
        QCOMPARE(dialog.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("ACGT <TAB> Pr1\n"));
        // For the line "ACGT\tPr1" the guess is the sequence-like field first, then the ID, giving
        // column codes {2, 3}.
        QCOMPARE(dialog.choice().columns, (std::vector<int>{2, 3}));
        QListWidget* list = dialog.list();
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(1)->setCheckState(Qt::Unchecked);
        // The two default items (0 and 1) were just unticked, so with no column chosen OK stays
        // disabled.
        QVERIFY(!dialog.okButton()->isEnabled());  // nothing ticked
        list->item(2)->setCheckState(Qt::Checked); // Descriptive name
        QVERIFY(dialog.okButton()->isEnabled());
        // Moving "Sequence" below the name changes the file order.
        list->item(0)->setCheckState(Qt::Checked);
        // Taking the Sequence item from the top and inserting it at index 2 leaves the order:
        // unticked item, Descriptive name, Sequence; ticked items are reported in list order, so
        // the choice becomes {4, 2}.
        QListWidgetItem* seq = list->takeItem(0);
        list->insertItem(2, seq);
        QCOMPARE(dialog.choice().columns, (std::vector<int>{4, 2}));
        // Export mode gets no file text, only a different title and a header option instead of the
        // import one.
        ColumnChooserDialog exportDialog(ColumnChooserDialog::Mode::Export, QString());
        QCOMPARE(exportDialog.windowTitle(), QStringLiteral("Column Selector"));
        QCOMPARE(exportDialog.option()->text(), QStringLiteral("Add headers to columns"));
    }

    void chooserFollowsTheFileAndKeepsAWrongChoiceOpen() {
        // Titles in the first line give the order, and that line is skipped.
        ColumnChooserDialog titled(ColumnChooserDialog::Mode::Import,
                                   QStringLiteral("Primer ID\tSequence\tName\nPr1\tACGTACGTAC\tx\n"));
        // The titles "Primer ID", "Sequence", "Name" set the column order, and option comes back
        // set because the first line is a title line.
        QCOMPARE(titled.choice().columns, (std::vector<int>{kColID, kColSequence, kColName}));
        QVERIFY(titled.choice().option);
        // Without titles, an ID before the sequence.
        ColumnChooserDialog data(ColumnChooserDialog::Mode::Import, QStringLiteral("Pr1;ACGTACGTACGT\n"));
        QCOMPARE(data.choice().columns, (std::vector<int>{kColID, kColSequence}));
        QVERIFY(!data.choice().option);
        // A choice the check refuses leaves the dialog open to be mended.
        ColumnChooserDialog dialog(ColumnChooserDialog::Mode::Import, QStringLiteral("ACGTACGTAC\tPr1\n"));
        // The accept check counts its calls and accepts only a choice of exactly two columns.
        int checks = 0;
        dialog.setAcceptCheck([&](const ColumnChoice& c) {
            ++checks;
            return c.columns.size() == 2;
        });
        // Ticking item 2 on top of the two defaults makes three columns for the two fields of the
        // line, which the check refuses.
        dialog.list()->item(2)->setCheckState(Qt::Checked); // three columns for two fields
        // The dialog has to be shown, or isVisible() would be false whether or not OK closed it.
        dialog.show();
        dialog.okButton()->click();
        // One click on OK runs the check once; the refused choice leaves the dialog visible so the
        // ticks can be changed.
        QCOMPARE(checks, 1);
        QVERIFY(dialog.isVisible());
        dialog.list()->item(2)->setCheckState(Qt::Unchecked);
        dialog.okButton()->click();
        // With item 2 unticked the choice has two columns again, the check passes, and the dialog
        // closes as accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("chooserShown");
        // The explicit length keeps the NUL bytes and the text after them, which the char*
        // constructor alone would cut at the first NUL; the chooser must not be offered for this
        // content.
        QTest::newRow("excel file") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0payload", 20)
                                    << false;
        // Three tab-separated fields per line against the stub's two-column choice: the chooser is
        // shown, then the column count check refuses the file.
        QTest::newRow("three columns for two") << QByteArray("ACGT\tPr1\tx\nGGCC\tPr2\ty\n") << true;
    }
    void refusals() {
        QFETCH(QByteArray, content);
        QFETCH(bool, chooserShown);
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        // One checked primer with the changed flag cleared, so the checks below can show that a
        // refused import left the document untouched.
        doc.addPrimer("ACGTACGTAC", "kept", "", true);
        doc.setChanged(false);
        PrimerExchangeCommands commands(doc, prompts);
        int chooserCalls = 0;
        // Stands in for the dialog: counts calls and always answers the two columns {2, 3} with no
        // title line.
        commands.setColumnChooser([&](ColumnChooserDialog::Mode, const QString&) {
            ++chooserCalls;
            return std::optional<ColumnChoice>(ColumnChoice{{2, 3}, false});
        });
        // Both rows use the same file name, so only the content decides how the file is refused.
        prompts.openFiles.push_back(write(QStringLiteral("bad.xls"), content));
        QVERIFY(!commands.importList());
        QCOMPARE(chooserCalls, chooserShown ? 1 : 0);
        QCOMPARE(prompts.messages, std::vector<QString>{kMismatch});
        QCOMPARE(doc.count(), 1);
        QVERIFY(!doc.isChanged());
        // Record 1 is the primer added above; its check mark survives the refusal.
        QVERIFY(doc.isChecked(1));
    }

    void importAddsAfterTheListAndAdvancesIDs() {
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        // Addpriming takes sequence, name, comment and checked state; the new row is numbered from
        // 1.
        doc.addPrimer("ACGTACGTACGTAACG", "first", "", true); // Pr0001, UID 1
        PrimerExchangeCommands commands(doc, prompts);
        commands.setColumnChooser([](ColumnChooserDialog::Mode, const QString&) {
            // Codes {3, 2, 11} map the file's "ID;Seq;Family" fields to ID, sequence and family,
            // and true skips that title line.
            return std::optional<ColumnChoice>(ColumnChoice{{3, 2, 11}, true});
        });
        // QSignalSpy counts emissions of imported, which must fire once per successful import.
        QSignalSpy imported(&commands, &PrimerExchangeCommands::imported);
        prompts.openFiles.push_back(
            write(QStringLiteral("in.csv"), "ID;Seq;Family\nPr0040;acgtuAACCGGTT;red\nX9;GGGCCCAAAT;red\n"));
        // Answer 0 to the kChoice question: add to the current list.
        prompts.buttons.push_back(0); // Add to current list
        QVERIFY(commands.importList());
        QCOMPARE(prompts.questions.front().message, kChoice);
        QCOMPARE(imported.count(), 1);
        QCOMPARE(doc.count(), 3);
        QVERIFY(doc.isChecked(1)); // the existing row keeps its check box
        const PrimerRecord& a = doc.record(2);
        QCOMPARE(a[kColID], std::string("Pr0040"));
        // "acgtuAACCGGTT" keeps its case, and the u becomes t: "acgttAACCGGTT".
        QCOMPARE(a[kColSequence], std::string("acgttAACCGGTT")); // cleaned, U read as T
        // The document assigns UIDs, not the file: the existing primer has 1, so the first
        // imported row gets 0000002, padded to seven digits.
        QCOMPARE(a[kColUID], std::string("0000002"));
        // Rows 2 and 3 both say "red" and end up with the same family value.
        QCOMPARE(a[kColFamily], doc.record(3)[kColFamily]); // one family for the label used twice
        QCOMPARE(doc.list().FamillyColors.size(), std::size_t(2));
        // The TM column is filled for imported rows, so quality figures are computed on import.
        QVERIFY(!a[kColTM].empty());
        QVERIFY(doc.isChanged());
        // The next new primer continues after the imported IDs.
        QCOMPARE(doc.record(doc.addPrimer("ACGTTT", "", "", false))[kColID], std::string("Pr0041"));
    }

    void newListAndCancel() {
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        doc.addPrimer("ACGTACGTACGTAACG", "first", "", false);
        PrimerExchangeCommands commands(doc, prompts);
        commands.setColumnChooser([](ColumnChooserDialog::Mode, const QString&) {
            return std::optional<ColumnChoice>(ColumnChoice{{2, 3}, false});
        });
        QString named;
        bool allowNew = false;
        // The handler stands in for closing the current list before a new one: it records the
        // proposed name, and only when allowed replaces the list with an empty one and reports
        // success.
        commands.setNewListHandler([&](const QString& name) {
            named = name;
            if (allowNew) doc.resetList(PrimerList());
            return allowNew;
        });
        const QString file = write(QStringLiteral("lab.list.txt"), "ACGTTGCA\tP1\nTTGGCCAA\tP2\n");
        // Cancel in the choice, then a cancelled close of the current list.
        prompts.openFiles = {file, file, file};
        prompts.buttons = {2, 1, 1};
        QVERIFY(!commands.importList());
        QVERIFY(!commands.importList());
        // The name proposed for "lab.list.txt" is "lab".
        QCOMPARE(named, QStringLiteral("lab"));
        // Neither failed import added anything to the original one-primer list.
        QCOMPARE(doc.count(), 1);
        allowNew = true;
        QVERIFY(commands.importList());
        QCOMPARE(doc.count(), 2);
        // In the fresh list the file's own ID "P1" is kept while the UID counter starts again at
        // 0000001.
        QCOMPARE(doc.record(1)[kColID], std::string("P1"));
        QCOMPARE(doc.record(1)[kColUID], std::string("0000001"));
    }

    // The file extension picks the separator: tabs for .xls and semicolons for .csv.
    void exportRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        QTest::newRow("xls tabs") << "sel.xls"
                                  << "\t";
        QTest::newRow("csv semicolons") << "sel.csv"
                                        << ";";
    }
    void exportRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QString, separator);
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        // The first primer's comment holds a line break, to see how a multi-line comment is
        // written to a one-line field.
        doc.addPrimer("ACGTACGTACGTAACG", "one", "line 1\nline 2", true);
        doc.addPrimer("GGGGCCCCAAAATTTT", "two", "", false);
        doc.addPrimer("TTTTAAAACCCCGGGG", "three", "", true);
        PrimerExchangeCommands commands(doc, prompts);
        commands.setColumnChooser([](ColumnChooserDialog::Mode, const QString&) {
            // In the exported title line, codes {3, 2, 4, 9} come out as Primer ID, Sequence,
            // Descriptive name and Comments, and true asks for that title line.
            return std::optional<ColumnChoice>(ColumnChoice{{3, 2, 4, 9}, true});
        });
        // The stub gives the checked rows in display order, 3 then 1, and the file follows that
        // order rather than record order; record 2 isn't checked and isn't written.
        commands.setCheckedRows([] { return std::vector<int>{3, 1}; }); // display order
        const QString path = dir_.filePath(name);
        // The queued path answers the save dialog; its title is checked next.
        prompts.saveFiles.push_back(path);
        QVERIFY(commands.exportChecked());
        QCOMPARE(prompts.fileTitles.back(), QStringLiteral("Export checked primers as…"));
        const QString s = separator;
        // Expected file: the title line, then Pr0003 with an empty comment ending in a bare
        // separator, then Pr0001 whose comment line break became " - "; every line ends with "\n".
        QCOMPARE(read(path), QStringList({QStringLiteral("Primer ID"), QStringLiteral("Sequence"),
                                          QStringLiteral("Descriptive name"), QStringLiteral("Comments")})
                                     .join(s) +
                                 QStringLiteral("\nPr0003") + s + QStringLiteral("TTTTAAAACCCCGGGG") + s +
                                 QStringLiteral("three") + s + QStringLiteral("\nPr0001") + s +
                                 QStringLiteral("ACGTACGTACGTAACG") + s + QStringLiteral("one") + s +
                                 QStringLiteral("line 1 - line 2\n"));

        // Read back into a new document with the same column choice.
        PrimerListDocument back;
        // The importer shares the same prompts object, so the queues below are appended after what
        // the export used.
        PrimerExchangeCommands importer(back, prompts);
        importer.setColumnChooser([](ColumnChooserDialog::Mode, const QString&) {
            return std::optional<ColumnChoice>(ColumnChoice{{3, 2, 4, 9}, true});
        });
        prompts.openFiles.push_back(path);
        // Answer 0 adds to the list of the new, empty document.
        prompts.buttons.push_back(0);
        QVERIFY(importer.importList());
        QCOMPARE(back.count(), 2);
        // Export order was 3 then 1, so the first record read back is the original record 3.
        QCOMPARE(back.record(1)[kColSequence], doc.record(3)[kColSequence]);
        QCOMPARE(back.record(2)[kColName], std::string("one"));
        // The comment comes back in its joined " - " form; the line break isn't restored.
        QCOMPARE(CommentOf(back.record(2)[kColDetails]), std::string("line 1 - line 2"));
    }

    // Order sheets of the checked primers, in display order: a plate (CSV),
    // tubes with the scale and purification typed in (TSV), and a name the
    // supplier would refuse (told before any file is chosen; nothing written).
    void orderSheet_data() {
        // kind is the button index answering the OrderSheetKind question (0 plate CSV, 1 tubes
        // TSV); firstId replaces record 1's ID; expected is the file text, empty when the sheet
        // must be refused.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("expected");
        // Plate wells run A1 then B1; sequences keep their case, so record 1's lower-case start
        // stays.
        QTest::newRow("plate csv") << "order.csv" << 0 << "Pr0001"
                                   << "Well Position,Name,Sequence\nA1,Pr0003,TTTTAAAACCCCGGGG\n"
                                      "B1,Pr0001,acgtACGTACGTAACG\n";
        // Tube rows carry the scale and purification typed in, as separate columns.
        QTest::newRow("tubes tsv") << "order.tsv" << 1 << "Pr0001"
                                   << "Name\tSequence\tScale\tPurification\nPr0003\tTTTTAAAACCCCGGGG\t100nm\t"
                                      "HPLC\nPr0001\tacgtACGTACGTAACG\t100nm\tHPLC\n";
        // A 31-character ID is refused; expected is empty, so no file may be written.
        QTest::newRow("name too long") << "refused.csv" << 0 << QString(31, QLatin1Char('x')) << QString();
    }
    void orderSheet() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, firstId);
        QFETCH(QString, expected);
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        doc.addPrimer("acgtACGTACGTAACG", "one", "", true);
        doc.addPrimer("GGGGCCCCAAAATTTT", "two", "", false);
        doc.addPrimer("TTTTAAAACCCCGGGG", "three", "", true);
        // The ID goes on record 1, which is second in display order {3, 1}; that is why the
        // refusal remark names "Row 2".
        doc.setCell(1, kColID, gui::toStd(firstId));
        PrimerExchangeCommands commands(doc, prompts);
        commands.setCheckedRows([] { return std::vector<int>{3, 1}; });
        const QString path = dir_.filePath(name);
        // The first button answers the sheet kind; the two zeros answer the later questions.
        prompts.buttons = {kind, 0, 0};
        // Every ask() takes one text in order; "100nm  HPLC" is split on the blanks into the scale
        // "100nm" and the purification "HPLC" seen in the tube sheet.
        prompts.texts = {QString(), QStringLiteral("100nm  HPLC")}; // every ask() takes one
        prompts.saveFiles.push_back(path);
        // exportOrderSheet() succeeds exactly when a sheet is expected.
        QCOMPARE(commands.exportOrderSheet(), !expected.isEmpty());
        QCOMPARE(prompts.questions.front().objectName, QStringLiteral("OrderSheetKind"));
        if (expected.isEmpty()) {
            QVERIFY(!QFile::exists(path));
            QVERIFY(prompts.questions.back().remark.contains(QStringLiteral("Row 2")));
            // The queued path is still there, so the save dialog was never opened for the refused
            // name.
            QCOMPARE(prompts.saveFiles.size(), std::size_t(1)); // no file was asked for
            return;
        }
        QCOMPARE(read(path), expected);
        // The closing message counts the two oligos written.
        QVERIFY(prompts.messages.back().contains(QStringLiteral("2 oligos")));
        // Only the plate sheet gets the remark about plates of fewer than 24.
        if (kind == 0) // a plate of 2 costs extra
            QVERIFY(prompts.questions.back().remark.contains(QStringLiteral("fewer than 24")));
    }

    void exportToUnwritablePlaceKeepsMessage() {
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument doc;
        doc.addPrimer("ACGTACGTACGTAACG", "one", "", true);
        PrimerExchangeCommands commands(doc, prompts);
        commands.setColumnChooser([](ColumnChooserDialog::Mode, const QString&) {
            // A single column, code 2, with no title line; the export fails at saving, not at the
            // choice.
            return std::optional<ColumnChoice>(ColumnChoice{{2}, false});
        });
        // A folder that doesn't exist under the temporary directory makes the save fail.
        prompts.saveFiles.push_back(dir_.filePath(QStringLiteral("no/such/folder/x.csv")));
        QVERIFY(!commands.exportChecked());
        // The failed save is reported once, with the fixed message below even though the cause
        // here is a missing folder.
        QCOMPARE(prompts.messages.size(), std::size_t(1));
        QCOMPARE(prompts.messages.front(),
                 QStringLiteral(
                     "Can't save: a file with the same name must already be open in another application"));
    }
};

QTEST_MAIN(TestImport)
#include "test_import.moc"
