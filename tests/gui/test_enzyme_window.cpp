// The enzyme catalogue: a tick reaches the enzyme of its row after sorting,
// supplier selection, and the list file commands: Cancel at "save changes?"
// while opening another list or reinitialising leaves catalogue, file and
// changes as they were; opening remembers the file; saving writes every tick.
#include "design/ui/enzyme_table_model.h"
#include "design/ui/enzyme_window.h"
#include "documents/preferences.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace kelvora;
using namespace kelvora::gui;

namespace {
const QString kSmall = toQ(testdata::dataPath("design_small.krl"));

// Searches the document's enzymes in order by Name and returns the first matching index, or -1
// when none matches; it maps a sorted table row back to the document's own enzyme order.
int indexOfName(const EnzymeListDocument& doc, const std::string& name) {
    for (int i = 0; i < doc.count(); ++i)
        if (doc.enzyme(i).Name == name) return i;
    return -1;
}
} // namespace

class TestEnzymeWindow : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs this before every test slot: dialogs are turned off so a reported failure cannot
    // block the run, and the log is cleared so each slot checks only its own failures.
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
    }

    // Sorts by name descending, then, for each of the three tick columns, flips the tick in proxy
    // row 3 and checks that the new value lands on the enzyme named in that row.
    void tickGoesToTheEnzymeOfItsRowAfterSorting() {
        test::ScriptedGuiPrompts prompts;
        EnzymeListDocument doc(prompts, nullptr);
        EnzymeWindow w(doc, prompts);
        // A long catalogue makes it likely that row 3 of a descending sort is not enzyme 3, which
        // the loop below asserts.
        QVERIFY(doc.count() > 100);
        // The tester watches the source model for the rest of the slot, so the sort and the edits
        // below are also checked for model consistency.
        QAbstractItemModelTester tester(w.proxy()->sourceModel());
        w.table()->sortByColumn(EnzymeTableModel::Name, Qt::DescendingOrder);
        for (int column : {int(EnzymeTableModel::UseIt), int(EnzymeTableModel::InStock),
                           int(EnzymeTableModel::Validated)}) {
            const QModelIndex cell = w.proxy()->index(3, column);
            const QString name = w.proxy()->index(3, EnzymeTableModel::Name).data().toString();
            const int enzyme = indexOfName(doc, name.toStdString());
            // If the row still held enzyme 3, a write that ignored the sort mapping would pass
            // unnoticed.
            QVERIFY(enzyme != 3);
            // Writing the opposite of the current state makes the check work whatever ticks the
            // enzyme starts with.
            const bool before = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            QVERIFY(w.proxy()->setData(cell, before ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
            // Maps the edited table column to the document flag that column shows.
            const auto flag = column == EnzymeTableModel::UseIt     ? EnzymeListDocument::Flag::UseIt
                              : column == EnzymeTableModel::InStock ? EnzymeListDocument::Flag::InStock
                                                                    : EnzymeListDocument::Flag::Validated;
            QCOMPARE(EnzymeListDocument::flagOf(doc.enzyme(enzyme), flag), !before);
        }
        QVERIFY(doc.isChanged());
        // Sorting on a tick column orders by tick.
        w.table()->sortByColumn(EnzymeTableModel::UseIt, Qt::AscendingOrder);
        // An ascending sort on the tick column must put an unticked enzyme in the first row.
        QCOMPARE(w.proxy()->index(0, EnzymeTableModel::UseIt).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // The supplier tooltip must contain one '=' for each character shown in the supplier cell.
        QCOMPARE(w.proxy()
                     ->index(0, EnzymeTableModel::Suppliers)
                     .data(Qt::ToolTipRole)
                     .toString()
                     .count(QLatin1Char('=')),
                 w.proxy()->index(0, EnzymeTableModel::Suppliers).data().toString().size());
    }

    // Choosing supplier "N" with RadioButton1_1 and pressing PushButton1 ticks exactly the enzymes
    // without 'N' among their supplier codes; "All suppliers" with RadioButton1 then ticks every
    // enzyme.
    void supplierSelection() {
        test::ScriptedGuiPrompts prompts;
        EnzymeListDocument doc(prompts, nullptr);
        EnzymeWindow w(doc, prompts);
        // The widgets are found by object name, so renaming one makes findChild return null and
        // the test crash.
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("PopupMenu1"));
        QCOMPARE(combo->itemText(0), QStringLiteral("All suppliers"));
        // The item is chosen by its data, the code "N", not by its displayed text.
        combo->setCurrentIndex(combo->findData(QStringLiteral("N")));
        w.findChild<QRadioButton*>(QStringLiteral("RadioButton1_1"))->setChecked(true);
        w.findChild<QPushButton*>(QStringLiteral("PushButton1"))->click();
        for (const auto& e : doc.catalogue().REArray)
            QCOMPARE(e.UseIt, e.supplierCodes().find('N') == std::string::npos);
        combo->setCurrentIndex(0);
        w.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->setChecked(true);
        // Applies the selection by a direct call rather than through the button.
        w.applySupplierSelection();
        for (const auto& e : doc.catalogue().REArray)
            QVERIFY(e.UseIt);
        QVERIFY(doc.isChanged());
    }

    // Cancel at the save question leaves the catalogue, the changed state, the empty file path and
    // the preferences untouched; No then loads the list file.
    void cancelWhileOpeningKeepsEverything() {
        test::ScriptedGuiPrompts prompts;
        Preferences prefs;
        EnzymeListDocument doc(prompts, &prefs);
        EnzymeWindow w(doc, prompts);
        // An unsaved change makes openList ask whether to save.
        doc.setFlag(0, EnzymeListDocument::Flag::InStock, true);
        const EnzymeCatalogue before = doc.catalogue();
        // Queues the scripted answers: the file chooser returns kSmall and the save question
        // returns Cancel.
        prompts.openFiles.push_back(kSmall);
        prompts.saveAnswers.push_back(SaveChangesAnswer::Cancel);
        w.openList();
        // The open dialog was shown, yet the cancelled question kept everything.
        QCOMPARE(prompts.fileTitles.back(), QStringLiteral("Open a restriction enzyme list"));
        QVERIFY(doc.catalogue().REArray == before.REArray);
        QVERIFY(doc.isChanged());
        QVERIFY(doc.filePath().isEmpty());
        QVERIFY(prefs.RestrictionEnzymeSaveInfo.empty());

        // "No": the list file replaces the catalogue and is remembered.
        prompts.openFiles.push_back(kSmall);
        prompts.saveAnswers.push_back(SaveChangesAnswer::No);
        w.openList();
        QCOMPARE(doc.count(), 2);
        QCOMPARE(doc.enzyme(1).Name, std::string("BsaJI"));
        QVERIFY(!doc.enzyme(1).UseIt);
        QCOMPARE(doc.filePath(), kSmall);
        QVERIFY(!prefs.RestrictionEnzymeSaveInfo.empty());
        QVERIFY(!doc.isChanged());
        // An opened list holds a lock file; closing releases it so the test data file is not left
        // locked.
        QVERIFY(!doc.file().lockFile().empty());
        QVERIFY(doc.close()); // releases the lock beside the test file
    }

    // Cancel at reinitialise's save question keeps the opened file and its change; Yes saves into
    // that file, then loads the built-in list and forgets the file.
    void reinitialiseClosesFirstAndSaveKeepsTicks() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("mine.krl")).toStdString();
        // Works on a copy so saving never alters the test data.
        std::filesystem::copy_file(kSmall.toStdString(), path);
        test::ScriptedGuiPrompts prompts;
        Preferences prefs;
        EnzymeListDocument doc(prompts, &prefs);
        QVERIFY(doc.openFile(QString::fromStdString(path)));
        doc.setFlag(0, EnzymeListDocument::Flag::Validated, true);

        prompts.saveAnswers.push_back(SaveChangesAnswer::Cancel);
        QVERIFY(!doc.reinitialise());
        QCOMPARE(doc.count(), 2);
        QVERIFY(doc.isChanged());
        QCOMPARE(doc.filePath().toStdString(), path);

        prompts.saveAnswers.push_back(SaveChangesAnswer::Yes); // saved in place, then the built-in list
        QVERIFY(doc.reinitialise());
        QVERIFY(doc.count() > 100);
        QVERIFY(doc.filePath().isEmpty());
        QVERIFY(prefs.RestrictionEnzymeSaveInfo.empty());
        // The saved file is no longer locked once the document has left it.
        QVERIFY(XqFolderItem::ExistingLockFile(path).empty());
        const EnzymeCatalogue saved = OpenREList(path);
        // The Validated tick made before reinitialising is stored in the file as dCAPSvalidated.
        QVERIFY(saved.REArray[0].dCAPSvalidated);
        // Ticks the file already held survive the save unchanged.
        QVERIFY(saved.REArray[0].InStock && !saved.REArray[1].UseIt);

        // Save as: every tick of the built-in list.
        doc.setFlag(5, EnzymeListDocument::Flag::UseIt, false);
        const std::string other = dir.filePath(QStringLiteral("all.krl")).toStdString();
        prompts.saveFiles.push_back(QString::fromStdString(other));
        // Saving as asks for a file name, answered by the queued path.
        QVERIFY(doc.save(true));
        // The file holds every enzyme of the built-in list with all of its ticks, including the
        // UseIt cleared just above.
        QVERIFY(OpenREList(other).REArray == doc.catalogue().REArray);
        QVERIFY(!doc.isChanged());
        QVERIFY(doc.close());
    }

    // Closing the window with unsaved ticks: a list saved then is the one the
    // next start opens; declined ticks do not stay in the catalogue.
    void closingRemembersTheSavedListOrDropsDeclinedTicks() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("first.krl")).toStdString();
        test::ScriptedGuiPrompts prompts;
        Preferences prefs;
        {
            EnzymeListDocument doc(prompts, &prefs); // the built-in list, no file yet
            EnzymeWindow w(doc, prompts);
            doc.setFlag(2, EnzymeListDocument::Flag::InStock, true);
            // With no file yet, Yes has to ask for a path, given by the queued answer.
            prompts.saveAnswers.push_back(SaveChangesAnswer::Yes);
            prompts.saveFiles.push_back(QString::fromStdString(path));
            QVERIFY(w.close());
            QVERIFY(std::filesystem::exists(path));
            QVERIFY(!prefs.RestrictionEnzymeSaveInfo.empty());
        }
        // A new document opens the list remembered in the preferences.
        EnzymeListDocument again(prompts, &prefs);
        // equivalent compares file identity, so a different spelling of the same path still
        // passes.
        QVERIFY(std::filesystem::equivalent(again.filePath().toStdString(), path));
        QVERIFY(again.enzyme(2).InStock);

        EnzymeWindow w(again, prompts);
        QSignalSpy reset(&again, &EnzymeListDocument::catalogueReset);
        again.setFlag(2, EnzymeListDocument::Flag::InStock, false);
        // No drops the change by reloading the catalogue from the file, which emits catalogueReset
        // exactly once.
        prompts.saveAnswers.push_back(SaveChangesAnswer::No);
        QVERIFY(w.close());
        QVERIFY(again.enzyme(2).InStock); // as the file holds it
        QVERIFY(!again.isChanged());
        QCOMPARE(reset.count(), 1);
        // Closing the window releases the file's lock.
        QVERIFY(XqFolderItem::ExistingLockFile(path).empty());
    }
};

QTEST_MAIN(TestEnzymeWindow)
#include "test_enzyme_window.moc"
