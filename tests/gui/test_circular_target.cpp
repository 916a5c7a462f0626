// A circular target in the main window: a GenBank file marked circular opens
// checked, Run PCR gives the product across the origin with kelvora-cli's
// numbers (table, product, map, exports), a new limit pairs again across the
// origin, and marking the target linear drops the run and finds no product.
#include "app/main_window/amplicon_table_model.h"
#include "app/main_window/target_panel.h"
#include "core/file_io.h"
#include "documents/target_file.h"
#include "main_window_fixture.h"
#include "map/ui/sequence_map_view.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

void runAndWait(TargetPanel* panel) {
    QVERIFY(panel->runPcr());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isPcrRunning(), 30000);
}

} // namespace

class TestCircularTarget : public QObject {
    Q_OBJECT
  private slots:
    void init() { FailureLog::clear(); }

    void productAcrossTheOriginAndBackToLinear() {
        test::MainWindowFixture f;
        TargetPanel* panel = f.window->targetPanel();
        QCheckBox* circular = panel->circularCheck();
        QVERIFY(circular);
        QCOMPARE(circular->objectName(), QStringLiteral("CircularTargetCheck"));
        QVERIFY(!circular->accessibleName().isEmpty() && !circular->toolTip().isEmpty());

        // A linear file leaves it unchecked, the plasmid's LOCUS line checks it.
        QVERIFY(panel->openTargetFile(toQ(testdata::dataPath("ECOLAC.gcg"))));
        QVERIFY(!circular->isChecked());
        const std::string plasmid = testdata::dataPath("pbad_like.gb");
        QVERIFY(panel->openTargetFile(toQ(plasmid)));
        QVERIFY(circular->isChecked());
        QVERIFY(f.target->state().circular);

        f.doc->addPrimer("GAAATTTGCATATACCCATT", "pBAD_F", "", true);
        f.doc->addPrimer("AGGGCCGCGACCTGAGCAGC", "pBAD_R", "", true);
        panel->limitField()->setText(QString());
        runAndWait(panel);
        QVERIFY(panel->results());
        QCOMPARE(panel->results()->matches().size(), std::size_t{2});

        // kelvora-cli pcr on the plasmid: start 4851, size 106, GC 57.5, Ta 51, score 50;
        // the table's End is the product's last base on the circle.
        const QAbstractItemModel* table = panel->ampliconTable()->model();
        QCOMPARE(table->rowCount(), 1);
        auto cell = [&](int column) { return table->index(0, column).data().toString(); };
        QCOMPARE(cell(AmpliconTableModel::Start), QStringLiteral("4851"));
        QCOMPARE(cell(AmpliconTableModel::End), QStringLiteral("80"));
        QCOMPARE(cell(AmpliconTableModel::Size), QStringLiteral("106 bp"));
        QCOMPARE(cell(AmpliconTableModel::GC), QStringLiteral("57.5"));
        QCOMPARE(cell(AmpliconTableModel::Ta), QStringLiteral("51"));
        QCOMPARE(cell(AmpliconTableModel::Score), QStringLiteral("50"));

        // The product is the end of the plasmid joined to its start.
        const std::string text = LoadTarget(plasmid).sequence;
        QCOMPARE(panel->productFasta(0), QStringLiteral(">Pr0001+Pr0002 4851..80 106 bp\n") +
                                             toQ(text.substr(4850) + text.substr(0, 80)) +
                                             QStringLiteral("\n"));

        // The map draws it in two pieces: to the end of the target, and from its start.
        const auto bars = panel->mapView()->scene().allAmplicons();
        QCOMPARE(bars.size(), std::size_t{1});
        QVERIFY(bars[0].wraps);
        QVERIFY(bars[0].wrapX0 < bars[0].x0);

        // Exports: the table's text as shown, BED as two pieces of one product.
        QTemporaryDir dir;
        const QString tsv = dir.filePath(QStringLiteral("a.tsv"));
        panel->exportAmpliconsTo(tsv);
        QCOMPARE(QString::fromStdString(readWholeFile(toStd(tsv))).split(QLatin1Char('\n'))[1],
                 QStringLiteral("Pr0001\tPr0002\t4851\t80\t106\t57.5\t51\t50"));
        const QString bed = dir.filePath(QStringLiteral("a.bed"));
        panel->exportAmpliconsTo(bed);
        QCOMPARE(QString::fromStdString(readWholeFile(toStd(bed))),
                 QStringLiteral("pBAD_like\t4850\t4876\tPr0001+Pr0002\t500\t+\n"
                                "pBAD_like\t0\t80\tPr0001+Pr0002\t500\t+\n"));

        // A new limit pairs again across the origin, without a search: the
        // reverse site starts 86 bases after the forward one.
        const auto* queue = panel->results()->run.queue.data();
        panel->limitField()->setText(QStringLiteral("85"));
        QCOMPARE(table->rowCount(), 0);
        panel->limitField()->setText(QStringLiteral("86"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(cell(AmpliconTableModel::End), QStringLiteral("80"));
        QCOMPARE(panel->results()->run.queue.data(), queue);

        // Linear: the run goes like after any change of the target, and a new
        // run finds both sites but no product.
        circular->click();
        QVERIFY(!f.target->state().circular);
        QVERIFY(!panel->results());
        QVERIFY(panel->mapView()->scene().amplicons().empty());
        runAndWait(panel);
        QVERIFY(panel->results());
        QCOMPARE(panel->results()->matches().size(), std::size_t{2});
        QCOMPARE(table->rowCount(), 0);
        // Circular again, and a run under way on the other topology is dropped.
        circular->click();
        QVERIFY(f.target->state().circular);
        QVERIFY(panel->runPcr());
        circular->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isPcrRunning(), 30000);
        QVERIFY(!panel->results());
        QVERIFY(FailureLog::reports().empty());
    }
};

QTEST_MAIN(TestCircularTarget)
#include "test_circular_target.moc"
