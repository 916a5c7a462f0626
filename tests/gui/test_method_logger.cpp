// The developer's method logger: the elapsed-time wording and the lines it
// writes at start, report and end.
#include "ui_support/method_logger.h"

#include <QtTest>

using namespace kelvora::gui;

namespace {
// Tests the timing logger: FormatElapsed's wording and the three lines a MyMethodLogger sends to
// its sink. The static sink is pointed at Collect, which appends each line to gLines, so the test
// can read what was written. The sink is cleared again afterwards so later output does not land in
// gLines.
QStringList gLines;
void Collect(const QString& line) {
    gLines << line;
}
} // namespace

class TestMethodLogger : public QObject {
    Q_OBJECT
  private slots:
    void elapsedWording_data() {
        QTest::addColumn<qlonglong>("us");
        QTest::addColumn<QString>("text");
        // Below 1000 the count stays in microseconds; 1000 switches to milliseconds and 1000000 to
        // seconds.
        QTest::newRow("0") << 0LL << "0 microseconds";
        QTest::newRow("999 us") << 999LL << "999 microseconds";
        QTest::newRow("1000 us") << 1000LL << "1 milliseconds";
        // Values are rounded, not truncated: 1500 us is 1.5 ms and gives 2, 999499 us gives 999,
        // and 2600000 us gives 3.
        QTest::newRow("1500 us rounds up") << 1500LL << "2 milliseconds";
        QTest::newRow("999 499 us") << 999499LL << "999 milliseconds";
        QTest::newRow("1 s") << 1000000LL << "1 seconds";
        QTest::newRow("2.6 s") << 2600000LL << "3 seconds";
    }
    void elapsedWording() {
        QFETCH(qlonglong, us);
        QFETCH(QString, text);
        QCOMPARE(FormatElapsed(us), text);
    }

    void linesAtStartReportAndEnd() {
        // gLines is global, so it is emptied first to keep lines from other tests out of the
        // count.
        gLines.clear();
        MyMethodLogger::setSink(&Collect);
        {
            // The inner block makes the destructor run, and write its end line, while Collect is
            // still the sink.
            MyMethodLogger log(QStringLiteral("recherche Primers"));
            log.write(QStringLiteral(" forward"));
        }
        MyMethodLogger::setSink(nullptr);
        // The three lines come from the constructor, the write call and the destructor, in that
        // order.
        QCOMPARE(gLines.size(), 3);
        QVERIFY(gLines[0].startsWith(QStringLiteral("<recherche Primers> start ")));
        QVERIFY(gLines[0].contains(QStringLiteral(" at")));
        QVERIFY(
            gLines[1].startsWith(QStringLiteral("<recherche Primers> forward Repport at Execution time: ")));
        QVERIFY(gLines[2].startsWith(QStringLiteral("<recherche Primers> destructed at  Execution time: ")));
        // The end line repeats the text passed to write, in brackets.
        QVERIFY(gLines[2].endsWith(QStringLiteral(" [ forward]")));
    }
};

QTEST_MAIN(TestMethodLogger)
#include "test_method_logger.moc"
