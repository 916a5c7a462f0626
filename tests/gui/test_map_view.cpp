// The sequence map widget on ECOLAC with the sample primers: clicks, hover,
// the clipboard, zoom buttons, keys, accessibility and export files.
#include "core/file_io.h"
#include "core/quality.h"
#include "core/text.h"
#include "documents/primer_list.h"
#include "documents/target_file.h"
#include "map/ui/map_canvas.h"
#include "map/ui/map_painter.h"
#include "map/ui/sequence_map_view.h"
#include "matching/target.h"
#include "matching/virtual_pcr.h"
#include "support/test_data.h"
#include "ui_support/failure_reporter.h"

#include <QAccessible>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// ECOLAC with every primer of the sample list checked, limit 3000.
struct EcolacRun {
    // Generation 1 equals run.generation below; staleRunAndEmptyTarget shows that a run with
    // another generation displays no matches.
    std::shared_ptr<TargetState> target = std::make_shared<TargetState>();
    map::MapRun run;

    // Builds the shared fixture: it loads ECOLAC, loads the sample primer list, runs the virtual
    // PCR with the Smart preset and turns the matches into amplicons.
    EcolacRun() {
        const TargetFile file = LoadTarget(testdata::dataPath("ECOLAC.gcg"));
        target->text = file.sequence;
        // Matching and composition work on the upper-case copy while text keeps the original case;
        // editedTargetKeepsTheView inserts into both so they stay the same length.
        target->upper = toUpperAscii(file.sequence);
        target->generation = 1;
        PrimerList list;
        const std::string kpl = readWholeFile(testdata::samplePath("primers.kpl"));
        LoadPrimerList(kpl, "primers.kpl", QualityParameters{}, list);
        std::vector<CheckedPrimer> rows;
        // Rows are read from index 1 through count() inclusive, so PrimerArray is used one-based
        // here and slot 0 is never read.
        for (int r = 1; r <= list.count(); ++r) {
            const PrimerRecord& p = list.PrimerArray[static_cast<std::size_t>(r)];
            // Each CheckedPrimer takes six columns in this order: sequence, ID, note, TM, UID,
            // family.
            rows.push_back({p[kColSequence], p[kColID], p[kColNote], p[kColTM], p[kColUID], p[kColFamily]});
        }
        RunControl control;
        // The preset is dereferenced without a check, so a Smart preset must exist.
        const MATCH_preset preset = *StandardPreset("Smart");
        const PcrRunResult result = RunPCR_Thread(target->upper, rows, preset, QualityParameters{}, control);
        const auto matches = MatchesOf(result.queue);
        run.matches.assign(matches.begin(), matches.end());
        run.amplicons = CreateAmplicons(matches, 3000, target->upper);
        // The cut-off and scoring tables come from result.preset, the preset the run reports back,
        // not from the local copy.
        run.strongCutOff = result.preset.StrongCutOff;
        run.tables = PresetScoringTables(result.preset);
        run.generation = 1;
    }
};

// Centre of a box in whole canvas pixels, used as the point to click or hover an item; left 10 and
// right 15 give x 12.
QPoint centre(const map::Box& b) {
    return {static_cast<int>((b.left + b.right) / 2), static_cast<int>((b.top + b.bottom) / 2)};
}

// Writes a screenshot only when KELVORA_MAP_SHOTS names a directory, so the tests run the same
// without it.
void saveShot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("KELVORA_MAP_SHOTS");
    if (!dir.isEmpty())
        w.grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) +
                      QStringLiteral(".png"));
}

} // namespace

class TestMapView : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every slot: dialogs are turned off so failures only go to FailureLog, and a
    // fresh 1000 by 360 view gets the target, the composition tracks and the run, in that order.
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
        view = std::make_unique<SequenceMapView>();
        view->resize(1000, 360);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->setTarget(std::shared_ptr<const TargetState>(data.target));
        auto upper = std::make_shared<const std::string>(data.target->upper);
        view->setComposition(map::CompositionTracks::Build(upper, 1));
        view->setRun(data.run);
    }
    void cleanup() {
        // The view is destroyed first so any failure it reports while tearing down is counted
        // before the check for zero reports.
        view.reset();
        QCOMPARE(FailureLog::reports().size(), 0);
    }

    void runIsShown() {
        QVERIFY(view->scene().matches().size() > 0);
        QVERIFY(view->scene().amplicons().size() > 0);
        QVERIFY(!view->scene().gcTrack().empty());
        QVERIFY(view->scene().viewport().width > 0);
        // Origin 1.0 means a new target is shown from its first base; editedTargetKeepsTheView
        // checks the same start after a non-edit setTarget.
        QCOMPARE(view->scene().viewport().origin, 1.0);
        saveShot(*view, "map_whole");
    }

    void clickOnAmpliconCopiesProductAndSelects() {
        QSignalSpy clicked(view.get(), &SequenceMapView::ampliconClicked);
        QSignalSpy selection(view.get(), &SequenceMapView::selectionChanged);
        QSignalSpy info(view.get(), &SequenceMapView::infoRequested);
        QSignalSpy summary(view.get(), &SequenceMapView::hoverChanged);
        // Row 0's amplicon is clicked at its box centre, which must give exactly one
        // ampliconClicked and one selectionChanged.
        const int amp = view->scene().ampliconInRow(0);
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {},
                          centre(view->scene().boxOf({map::ItemKind::Amplicon, amp})));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), amp);
        const Amplicon& a = view->scene().amplicons()[static_cast<std::size_t>(amp)];
        QCOMPARE(selection.count(), 1);
        // The selection start is MatchStart minus 1 and its length is the amplicon size;
        // MatchStart 101 and size 250 give (100, 250).
        QCOMPARE(selection.at(0).at(0).toLongLong(), static_cast<qint64>(a.MatchStart - 1));
        QCOMPARE(selection.at(0).at(1).toLongLong(), static_cast<qint64>(a.size()));
        QVERIFY(info.at(0).at(0).toString().startsWith(QStringLiteral("Amplified fragment size: ")));
        QCOMPARE(summary.last().at(0).toString(),
                 QString::number(a.size()) + QStringLiteral(" nucleotides copied into the clipboard."));
        // The product is on the clipboard as plain text of exactly a.size() characters and as HTML
        // that contains italic-underline markup.
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        QCOMPARE(mime->text().size(), a.size());
        QVERIFY(mime->html().contains(QStringLiteral("<i><u>")));
        saveShot(*view, "map_amplicon_clicked");
    }

    void clickOnEmptySpaceDoesNothing() {
        // The clipboard is seeded so the test can show that a click on empty space leaves it
        // untouched.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QSignalSpy clicked(view.get(), &SequenceMapView::ampliconClicked);
        QSignalSpy info(view.get(), &SequenceMapView::infoRequested);
        const int amp = view->scene().ampliconInRow(0);
        // Hover an amplicon, then press where nothing is drawn.
        QTest::mouseMove(view->canvas(), centre(view->scene().boxOf({map::ItemKind::Amplicon, amp})));
        // Three pixels in from the bottom-right corner of the canvas, where nothing is drawn at
        // this size.
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {},
                          QPoint(view->canvas()->width() - 3, view->canvas()->height() - 3));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(info.count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void clickOnMatchAsksForItsPrimer() {
        QSignalSpy primer(view.get(), &SequenceMapView::primerRequested);
        QSignalSpy clicked(view.get(), &SequenceMapView::matchClicked);
        const auto glyphs = view->scene().visibleMatches();
        QVERIFY(!glyphs.empty());
        // The last visible match glyph is clicked; primerRequested must carry that match's
        // PrimerUID.
        const int m = glyphs.back().match;
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {},
                          centre(view->scene().boxOf({map::ItemKind::Match, m})));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(primer.at(0).at(0).toString(),
                 QString::fromStdString(view->scene().matches()[static_cast<std::size_t>(m)].PrimerUID));
    }

    void hoverShowsSummary() {
        QSignalSpy summary(view.get(), &SequenceMapView::hoverChanged);
        const int amp = view->scene().ampliconInRow(1);
        QTest::mouseMove(view->canvas(), centre(view->scene().boxOf({map::ItemKind::Amplicon, amp})));
        // hoverChanged may arrive after the move has been handled, so the count is polled.
        QTRY_VERIFY(summary.count() >= 1);
        QVERIFY(summary.last().at(0).toString().contains(QStringLiteral(" nucl.")));
        QCOMPARE(view->scene().hovered(), (map::ItemRef{map::ItemKind::Amplicon, amp}));
    }

    void zoomButtonsAndKeys() {
        auto* in = view->findChild<QToolButton*>(QStringLiteral("ZoomInButton"));
        auto* bases = view->findChild<QToolButton*>(QStringLiteral("BaseScaleButton"));
        auto* restore = view->findChild<QToolButton*>(QStringLiteral("RestoreButton"));
        QVERIFY(in && bases && restore);
        // whole is the scale with the entire target shown; one zoom-in halves it, e.g. 8.0 becomes
        // 4.0.
        const double whole = view->viewport().scale;
        in->click();
        QCOMPARE(view->viewport().scale, whole / 2);
        bases->click();
        QVERIFY(view->viewport().atBaseScale());
        // At base scale no further zoom-in is possible, so the button is disabled, and the target
        // line has texts to draw.
        QVERIFY(!in->isEnabled());
        QVERIFY(!view->scene().targetLine().texts.empty());
        saveShot(*view, "map_bases");
        view->canvas()->setFocus();
        // End moves the horizontal bar to its maximum; Home then brings the origin to 0.0.
        QTest::keyClick(view->canvas(), Qt::Key_End);
        const auto* h = view->findChild<QScrollBar*>(QStringLiteral("MapHScrollBar"));
        QCOMPARE(h->value(), h->maximum());
        QTest::keyClick(view->canvas(), Qt::Key_Home);
        QCOMPARE(view->viewport().origin, 0.0);
        restore->click();
        // Restore returns exactly to the whole-target scale.
        QCOMPARE(view->viewport().scale, whole);
    }

    void wheelZoomsAboutThePointerAndScrollsRows() {
        QWidget* c = view->canvas();
        // y 52 is the height that the drag test also uses for the target line.
        const QPointF at(400, 52);
        const long long under = view->viewport().positionAt(at.x());
        // A Ctrl wheel step of +120 zooms in around the pointer: the position under x 400 may move
        // by at most one.
        QWheelEvent zoom(at, c->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &zoom);
        QVERIFY(view->viewport().scale < view->viewport().scaleMax());
        QVERIFY(std::abs(view->viewport().positionAt(at.x()) - under) <= 1);
        view->zoomWhole();
        // At 220 pixels high the amplicon rows no longer fit, so a row offset becomes possible;
        // the resize is handled later, hence the polling.
        view->resize(1000, 220); // fewer rows than amplicons
        QTRY_VERIFY(view->scene().maxRowOffset() > 0);
        // A plain wheel step of -120 without Ctrl scrolls the rows down, here by three amplicon
        // spacers.
        QWheelEvent down(at, c->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                         false);
        QApplication::sendEvent(c, &down);
        QCOMPARE(view->scene().rowOffset(), 3 * map::kAmpliconSpacer);
    }

    // Rows scrolled down, then the map grows taller than all rows: rows and bar agree again.
    void growingMapBringsRowsBackWithItsBar() {
        auto* bar = view->findChild<QScrollBar*>(QStringLiteral("MapVScrollBar"));
        view->resize(1000, 220);
        // The maximum offset must exceed 30 so that setting the bar to 30 lies inside its range.
        QTRY_VERIFY(view->scene().maxRowOffset() > 30);
        bar->setValue(30);
        QCOMPARE(view->scene().rowOffset(), 30);
        // 200 pixels beyond the full height leaves no row offset, so the bar and the scene must
        // both fall back to 0, and row 0's amplicon must be the first one visible.
        view->resize(1000, view->fullHeight() + 200);
        QTRY_COMPARE(view->scene().maxRowOffset(), 0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view->scene().rowOffset(), 0);
        QCOMPARE(view->scene().visibleAmplicons().front().amplicon, view->scene().ampliconInRow(0));
    }

    // An edit of the target keeps the view where it was; a new target shows it whole.
    void editedTargetKeepsTheView() {
        view->zoomToBases();
        const map::Viewport before = view->viewport();
        auto edited = std::make_shared<TargetState>(*data.target);
        edited->text.insert(edited->text.begin() + 100, 'a');
        edited->upper.insert(edited->upper.begin() + 100, 'A');
        edited->generation = 2;
        // With true, the edit keeps scale and origin, the length grows by the one inserted base,
        // and the run's matches are no longer shown.
        view->setTarget(edited, true);
        QCOMPARE(view->viewport().scale, before.scale);
        QCOMPARE(view->viewport().origin, before.origin);
        QCOMPARE(view->viewport().length, before.length + 1);
        QVERIFY(view->scene().matches().empty());
        auto other = std::make_shared<TargetState>(*edited);
        other->generation = 3;
        // Without the flag, even a copy of the same sequence with generation 3 is shown whole:
        // origin 1.0 at the largest scale.
        view->setTarget(other);
        QCOMPARE(view->viewport().origin, 1.0);
        QCOMPARE(view->viewport().scale, view->viewport().scaleMax());
    }

    void tabWalksMatches() {
        view->canvas()->setFocus();
        // The first Tab selects a match; the next Tab must move to
        // nextMatchByPosition(first.index, true).
        QTest::keyClick(view->canvas(), Qt::Key_Tab);
        const map::ItemRef first = view->scene().selectedItem();
        QCOMPARE(first.kind, map::ItemKind::Match);
        QTest::keyClick(view->canvas(), Qt::Key_Tab);
        QCOMPARE(view->scene().selectedItem().index, view->scene().nextMatchByPosition(first.index, true));
    }

    void accessibleChildrenNamedByToolTip() {
        QAccessible::setActive(true); // events are sent as to a screen reader
        // Zooming in and back out makes the view update while accessibility is active.
        view->zoom(1);
        view->zoom(-1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view->canvas());
        QVERIFY(iface);
        QVERIFY(iface->childCount() > 0);
        bool sawAmplicon = false;
        for (int i = 0; i < iface->childCount(); ++i) {
            const QString name = iface->child(i)->text(QAccessible::Name);
            // An amplicon child is known by a name containing '+' and ending in ' bp'; every child
            // must also report its own index back through indexOfChild.
            if (name.contains(QLatin1Char('+')) && name.endsWith(QStringLiteral(" bp"))) sawAmplicon = true;
            QCOMPARE(iface->indexOfChild(iface->child(i)), i);
        }
        QVERIFY(sawAmplicon);
    }

    void exportWritesSvgAndPng() {
        QTemporaryDir dir;
        const QString svg = dir.filePath(QStringLiteral("map.svg"));
        const QString png = dir.filePath(QStringLiteral("map.png"));
        QVERIFY(ExportMapSvg(*view, svg));
        QVERIFY(ExportMapPng(*view, png));
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<svg"));
        const QImage image(png);
        // The PNG is twice the viewport width, and it must be taller than twice the map's full
        // height.
        QCOMPARE(image.width(), 2 * static_cast<int>(view->viewport().width));
        QVERIFY(image.height() > 2 * view->fullHeight());
        // Export into a folder that does not exist must report failure.
        QVERIFY(!ExportMapPng(*view, dir.filePath(QStringLiteral("missing/folder/map.png"))));
        const QByteArray shots = qgetenv("KELVORA_MAP_SHOTS");
        if (!shots.isEmpty()) QFile::copy(png, QString::fromUtf8(shots) + QStringLiteral("/map_export.png"));
    }

    void accessiblePressClicksTheItem() {
        QSignalSpy clicked(view.get(), &SequenceMapView::ampliconClicked);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view->canvas());
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            // Only the first child named with ' bp' is pressed, so exactly one ampliconClicked is
            // expected.
            if (!child->text(QAccessible::Name).endsWith(QStringLiteral(" bp"))) continue;
            child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            break;
        }
        QCOMPARE(clicked.count(), 1);
    }

    void dragOnTargetLineSelectsWithinTheTarget() {
        QSignalSpy selection(view.get(), &SequenceMapView::selectionChanged);
        QWidget* c = view->canvas();
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(100, 52));
        // The move is built by hand so that it carries the held left button; it goes 300 pixels
        // past the right edge, yet the selection must end inside the target.
        QMouseEvent move(QEvent::MouseMove, QPointF(c->width() + 300, 52),
                         c->mapToGlobal(QPointF(c->width() + 300, 52)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(c, &move);
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(c->width() + 300, 52));
        QVERIFY(selection.count() >= 1);
        const qint64 start = selection.last().at(0).toLongLong();
        const qint64 length = selection.last().at(1).toLongLong();
        QVERIFY(length > 0);
        QVERIFY(start + length <= static_cast<qint64>(data.target->text.size()));
        QCOMPARE(view->selection().length, length);
    }

    // Glyphs copied from cached images give the pixels of glyphs drawn one by one.
    void cachedGlyphsPaintLikeDrawnGlyphs() {
        // A match is selected first so the selection is painted too; one image uses cached glyph
        // images, the other vectorOnly drawing.
        view->selectMatch(0);
        QImage cached(view->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        QImage drawn(view->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        for (QImage* image : {&cached, &drawn}) {
            image->fill(Qt::white);
            QPainter p(image);
            MapPaintOptions options;
            options.vectorOnly = image == &drawn;
            PaintMapScene(p, view->scene(), options);
        }
        int worst = 0;
        for (int y = 0; y < cached.height(); ++y)
            for (int x = 0; x < cached.width(); ++x) {
                const QRgb a = cached.pixel(x, y), b = drawn.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // No colour channel of any pixel may differ by more than 2 between the two images.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    void printsToPdf() {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("map.pdf")));
        PrintMap(*view, printer);
        // A PDF larger than 1000 bytes is taken as having printed content.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("map.pdf"))).size() > 1000);
    }

    void staleRunAndEmptyTarget() {
        map::MapRun stale = data.run;
        // Generation 99 differs from the target's 1, so setRun must show no matches.
        stale.generation = 99;
        view->clearRun();
        view->setRun(stale);
        QVERIFY(view->scene().matches().empty());
        // With an empty target, zooming, repainting and clicking must not report failures and must
        // leave nothing selected.
        view->setTarget(TargetState{});
        view->zoom(1);
        view->zoom(2);
        view->repaint();
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, QPoint(50, 52));
        QCOMPARE(view->selectionDescription(), QStringLiteral("No selection"));
    }

  private:
    // Built once with the test object, so all slots share this target and run; init gives each
    // slot a new view.
    EcolacRun data;
    std::unique_ptr<SequenceMapView> view;
};

QTEST_MAIN(TestMapView)
#include "test_map_view.moc"
