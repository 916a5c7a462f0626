// The record chooser: a searchable list that stays quick with 100 000
// records and is driven from the keyboard.
#include "ui_support/record_chooser.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace kelvora::gui;

class TestRecordChooser : public QObject {
    Q_OBJECT
  private slots:
    void manyRecordsSearchAndKeyboard() {
        RecordChoiceRequest request;
        request.message = QStringLiteral("Which one?");
        constexpr int kRecords = 100000;
        for (int i = 0; i < kRecords; ++i) {
            request.names.push_back(QStringLiteral("contig_%1").arg(i + 1));
            request.lengths.push_back(1000 + i);
        }
        RecordChooser dialog(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.shownCount(), kRecords);
        QCOMPARE(dialog.chosen(), std::optional<int>(0)); // the first record is preselected
        QVERIFY(dialog.searchField()->hasFocus());

        // The arrows move the selection while the focus stays in the search field.
        QTest::keyClick(dialog.searchField(), Qt::Key_Down);
        QTest::keyClick(dialog.searchField(), Qt::Key_Down);
        QCOMPARE(dialog.chosen(), std::optional<int>(2));
        QVERIFY(dialog.searchField()->hasFocus());

        // A part of a name narrows the list; a number finds that record too.
        QTest::keyClicks(dialog.searchField(), QStringLiteral("contig_9999"));
        QCOMPARE(dialog.shownCount(), 11); // 9999 and 99990..99999
        QCOMPARE(dialog.chosen(), std::optional<int>(9998));
        dialog.searchField()->setText(QStringLiteral("152"));
        QVERIFY(dialog.shownCount() > 1);
        QTest::keyClick(dialog.searchField(), Qt::Key_Down);
        const std::optional<int> picked = dialog.chosen();
        QVERIFY(picked && request.names[static_cast<std::size_t>(*picked)].contains(QStringLiteral("152")));

        // Nothing matches: nothing to choose; Enter accepts a choice.
        dialog.searchField()->setText(QStringLiteral("no such record"));
        QCOMPARE(dialog.shownCount(), 0);
        QCOMPARE(dialog.chosen(), std::optional<int>());
        dialog.searchField()->setText(QStringLiteral("contig_42"));
        QTest::keyClick(dialog.searchField(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), std::optional<int>(41));
    }
};

QTEST_MAIN(TestRecordChooser)
#include "test_record_chooser.moc"
