// The target field's geometry: the letters it draws, the selection, the
// caret and the hit tests share one set of cells, also with fonts whose
// advance is not a whole pixel; the fixed-pitch font really is fixed.
#include "ui_support/fixed_font.h"
#include "ui_support/sequence_view.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace kelvora::gui;

namespace {

// The first size of family (from 8 pt on) whose advance lies well between
// two whole pixels; an empty family when the face is not installed.
QFont fractionalFont(const QString& family) {
    for (double points = 8; points <= 24; points += 0.25) {
        QFont f(family);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setPointSizeF(points);
        if (!QFontInfo(f).family().startsWith(family, Qt::CaseInsensitive)) return {};
        const double advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('G'));
        const double fraction = advance - std::floor(advance);
        if (fraction > 0.25 && fraction < 0.75) return f;
    }
    return {};
}

// Columns of the first text line whose pixels match pred, right of minX.
std::pair<int, int> columnsWhere(const QImage& image, int minX, int lineHeight,
                                 const std::function<bool(QRgb)>& pred) {
    int left = -1, right = -1;
    for (int x = minX; x < image.width(); ++x)
        for (int y = 0; y < lineHeight && y < image.height(); ++y)
            if (pred(image.pixel(x, y))) {
                if (left < 0) left = x;
                right = x;
                break;
            }
    return {left, right};
}

} // namespace

class TestSequenceView : public QObject {
    Q_OBJECT
  private slots:
    void lettersSelectionCaretAndHitTestsAgree_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("DejaVu Sans Mono") << QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("Noto Sans Mono") << QStringLiteral("Noto Sans Mono");
        QTest::newRow("fixed-pitch font") << FixedPitchFont().family();
    }

    void lettersSelectionCaretAndHitTestsAgree() {
        QFETCH(QString, family);
        const QFont font = fractionalFont(family);
        if (font.family().isEmpty()) QSKIP("font not installed");
        SequenceView view;
        view.setFont(font);
        view.resize(1600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        constexpr int k = 120; // far enough along the line for a drift to show
        QVERIFY(view.basesPerLine() > k + 10);
        view.setSequence(std::string(k, ' ') + "G" + std::string(300, ' '));
        const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing()));
        const int minX = view.viewport()->width() / 4; // right of the line numbers

        const QImage plain = view.viewport()->grab().toImage();
        const auto [inkLeft, inkRight] =
            columnsWhere(plain, minX, lineHeight, [](QRgb c) { return qGray(c) < 128; });
        QVERIFY(inkLeft > 0);

        // The base under the pointer is the drawn G.
        QTest::mouseMove(view.viewport(), QPoint(2, lineHeight + 2)); // from elsewhere
        QSignalSpy pointer(&view, &SequenceView::pointerPosition);
        QTest::mouseMove(view.viewport(), QPoint((inkLeft + inkRight) / 2, lineHeight / 2));
        QVERIFY(!pointer.isEmpty());
        QCOMPARE(pointer.last().at(0).toLongLong(), static_cast<long long>(k + 1));

        // A selection of the G covers its letter.
        view.setSelection(k, 1);
        const QColor highlight = view.palette().color(QPalette::Highlight);
        const QImage selected = view.viewport()->grab().toImage();
        const auto [hiLeft, hiRight] = columnsWhere(selected, minX, lineHeight, [&](QRgb c) {
            return std::abs(qRed(c) - highlight.red()) < 8 && std::abs(qGreen(c) - highlight.green()) < 8 &&
                   std::abs(qBlue(c) - highlight.blue()) < 8;
        });
        QVERIFY2(hiLeft <= inkLeft && hiRight >= inkRight,
                 qPrintable(QStringLiteral("highlight %1..%2, letter %3..%4")
                                .arg(hiLeft)
                                .arg(hiRight)
                                .arg(inkLeft)
                                .arg(inkRight)));

        // A click on the left half of the drawn G puts the typed bases before it.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(inkLeft + 1, lineHeight / 2));
        QCOMPARE(view.caret(), static_cast<long long>(k));
        QTest::keyClicks(&view, QStringLiteral("tttt"));
        QCOMPARE(view.sequence().substr(k, 5), std::string("ttttG"));
    }

    void fixedPitchFontHasOneAdvance() {
        const QFont font = FixedPitchFont();
        QVERIFY2(ResolvesToFixedPitch(font), qPrintable(QFontInfo(font).family()));
        const QFontMetricsF fm(font);
        QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
                 fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
    }
};

QTEST_MAIN(TestSequenceView)
#include "test_sequence_view.moc"
