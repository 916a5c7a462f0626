/*
 * Builds the map widget: a toolbar of zoom buttons, position label and legend above a ruler, the
 * painted canvas and two scroll bars. It owns the MapScene model and a MapPointer that reads it.
 * The canvas reports resize, pointer, wheel and key events through the MapCanvasHost methods.
 * Pointer calls return MapEffects, which apply() turns into tooltips, signals, clipboard copies
 * and repaints, while a timer feeds MapPointer::timer. Every change of scale or origin goes
 * through applyViewport, which stores it in the scene, then brings the scroll bars, buttons,
 * canvas and ruler into line. settingScroll_ stops the scroll bars' own signals from feeding back
 * during that update.
 */
#include "map/ui/sequence_map_view.h"

#include "map/ui/map_painter.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace kelvora::gui {

namespace {

// The ruler strip over the canvas, with the legend at its right.
class MapRuler : public QWidget {
  public:
    // Keeps a reference to the view. The grid layout reparents the ruler to the view, so the ruler
    // never outlives it.
    explicit MapRuler(SequenceMapView& view) : view_(view) {
        setObjectName(QStringLiteral("MapRuler"));
        setFixedHeight(20);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // Painting runs inside Guarded under a named context, so a failure during the paint goes
        // to that handler.
        Guarded(QStringLiteral("MapRuler.Paint"), [&] {
            QPainter p(this);
            p.fillRect(rect(), palette().window());
            PaintRuler(p, view_.viewport(), height());
        });
    }

  private:
    SequenceMapView& view_;
};

class MapLegend : public QWidget {
  public:
    MapLegend() {
        setObjectName(QStringLiteral("MapLegend"));
        setFixedHeight(14);
        setMinimumWidth(420);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The legend's baseline at y 11 sits inside the widget's fixed 14-pixel height.
        PaintLegend(p, 2, 11);
    }
};

// Collects the display words once, at construction, and hands them to MapPointer; texts looked up
// later do not reach it.
map::MapWords wordsFromTexts() {
    map::MapWords w;
    w.fragmentSize = toStd(Tx("TAmplifiedFragmentSize"));
    w.suggestedTA = toStd(Tx("TSuggestedTA"));
    w.forwardPrimer = toStd(Tx("TForwardPrimer"));
    w.reversePrimer = toStd(Tx("TReversePrimer"));
    w.ampliconScore = toStd(Tx("TAmpliconScore"));
    w.copied = toStd(Tx("TcopiedNucleotides"));
    return w;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(tip);
    // The tooltip doubles as the accessible name, since the captions are symbols.
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

SequenceMapView::SequenceMapView(QWidget* parent)
    : QWidget(parent), scene_(std::make_unique<map::MapScene>()) {
    setObjectName(QStringLiteral("SequenceMapView"));
    // The pointer holds a reference to the scene, so scene_ must exist first; the member order,
    // scene_ before pointer_, also destroys the pointer first.
    pointer_ = std::make_unique<map::MapPointer>(*scene_, wordsFromTexts());
    // clock_ supplies the microsecond timestamps, through nowUs, that MapPointer uses to time
    // clicks and double clicks.
    clock_.start();

    zoomInButton_ = makeButton(this, "ZoomInButton", QStringLiteral("+"), Tx("HzoomIn"));
    zoomOutButton_ = makeButton(this, "ZoomOutButton", QStringLiteral("\u2212"), Tx("HZoomOut"));
    basesButton_ = makeButton(this, "BaseScaleButton", QStringLiteral("ACGT"), Tx("HBaseScale"));
    restoreButton_ = makeButton(this, "RestoreButton", QStringLiteral("\u2194"), Tx("TInitDrawingScale"));
    positionLabel_ = new QLabel(this);
    positionLabel_->setObjectName(QStringLiteral("MapPositionLabel"));
    positionLabel_->setMinimumWidth(90);
    canvas_ = new MapCanvas(*this, this);
    ruler_ = new MapRuler(*this);
    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    hScroll_->setObjectName(QStringLiteral("MapHScrollBar"));
    hScroll_->setAccessibleName(Tx("HScrollMap"));
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setObjectName(QStringLiteral("MapVScrollBar"));
    vScroll_->setAccessibleName(Tx("TAmplicons"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    for (QToolButton* b : {zoomInButton_, zoomOutButton_, basesButton_, restoreButton_})
        bar->addWidget(b);
    bar->addWidget(positionLabel_);
    bar->addStretch(1);
    bar->addWidget(new MapLegend);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addLayout(bar, 0, 0, 1, 2);
    grid->addWidget(ruler_, 1, 0);
    grid->addWidget(canvas_, 2, 0);
    grid->addWidget(vScroll_, 2, 1);
    grid->addWidget(hScroll_, 3, 0);
    grid->setRowStretch(2, 1);

    connect(zoomInButton_, &QToolButton::clicked, this, [this] { zoom(1); });
    connect(zoomOutButton_, &QToolButton::clicked, this, [this] { zoom(-1); });
    connect(basesButton_, &QToolButton::clicked, this, [this] { zoom(2); });
    connect(restoreButton_, &QToolButton::clicked, this, [this] { restoreView(); });
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        // Ignores the value changes that syncScrollBars makes itself, so that they are not sent
        // back into the viewport.
        if (settingScroll_) return;
        Guarded(QStringLiteral("Window1.HScrollMap_ValueChanged"),
                [&] { applyViewport(map::ScrollTo(scene_->viewport(), v)); });
    });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (settingScroll_) return;
        Guarded(QStringLiteral("Window1.VScrollMap_ValueChanged"), [&] {
            scene_->setRowOffset(v);
            canvas_->itemsChanged();
            canvas_->update();
        });
    });
    // kTimerUs is in microseconds; QTimer takes milliseconds.
    actionTimer_.setInterval(static_cast<int>(map::MapPointer::kTimerUs / 1000));
    connect(&actionTimer_, &QTimer::timeout, this, [this] {
        Guarded(QStringLiteral("SequenceObjectContainerCanvas.TimerAction"), [&] {
            // The timer carries no position, so the current cursor position is read and mapped
            // into canvas coordinates.
            const QPoint p = canvas_->mapFromGlobal(QCursor::pos());
            apply(pointer_->timer(p.x(), p.y()));
        });
    });

    map::Viewport v;
    // The finest zoom gives one base per font character cell, because a cell is 1 / scale pixels
    // wide.
    v.scaleMin = 1.0 / MapBaseFontWidth();
    scene_->setViewport(v);
    syncScrollBars();
}

SequenceMapView::~SequenceMapView() = default;

void SequenceMapView::setTarget(const TargetState& target) {
    setTarget(std::make_shared<const TargetState>(target));
}

void SequenceMapView::setTarget(std::shared_ptr<const TargetState> target) {
    setTarget(std::move(target), false);
}

void SequenceMapView::setTarget(std::shared_ptr<const TargetState> target, bool keepView) {
    // Pointer state, any pending timer action and the find position all refer to the old text, so
    // they are reset before the new target is set.
    pointer_->reset();
    actionTimer_.stop();
    findPosition_ = 0;
    const map::Viewport before = scene_->viewport();
    scene_->setTarget(std::move(target));
    afterRunChange();
    map::Viewport v = scene_->viewport();
    // The old scale and origin are kept only on request, when there was a previous target and the
    // new viewport can be drawn. Zoom mode 0 then redraws with them.
    if (keepView && before.length > 0 && v.drawable()) {
        v.scale = before.scale;
        v.origin = before.origin;
    } else {
        positionLabel_->clear(); // a position on the previous target
    }
    applyViewport(map::Zoom(v, 0));
}

void SequenceMapView::setComposition(std::shared_ptr<const map::CompositionTracks> tracks) {
    // The canvas is repainted only when the scene accepts the tracks.
    if (scene_->setComposition(std::move(tracks))) canvas_->update();
}

void SequenceMapView::setRun(map::MapRun run) {
    pointer_->reset();
    // The pointer is reset even when the scene rejects the run.
    if (!scene_->setRun(std::move(run))) return;
    afterRunChange();
}

void SequenceMapView::clearRun() {
    pointer_->reset();
    scene_->clearRun();
    afterRunChange();
}

void SequenceMapView::afterRunChange() {
    canvas_->itemsChanged(true);
    syncScrollBars();
    canvas_->update();
}

void SequenceMapView::setQualityParameters(const QualityParameters& quality) {
    scene_->setQuality(quality);
    canvas_->update();
}

void SequenceMapView::zoom(int mode) {
    Guarded(QStringLiteral("Window1.ZoomMethod"),
            [&] { applyViewport(map::Zoom(scene_->viewport(), mode, scene_->selection())); });
}

void SequenceMapView::restoreView() {
    Guarded(QStringLiteral("Window1.ZoomMethod"), [&] { applyViewport(map::Restore(scene_->viewport())); });
}

bool SequenceMapView::canZoomIn() const {
    return scene_->viewport().canZoomIn();
}
bool SequenceMapView::canZoomOut() const {
    return scene_->viewport().canZoomOut();
}
const map::Viewport& SequenceMapView::viewport() const {
    return scene_->viewport();
}

// The scene is updated first, because syncScrollBars and the button checks read the viewport back
// from the scene.
void SequenceMapView::applyViewport(const map::Viewport& view) {
    scene_->setViewport(view);
    syncScrollBars();
    zoomInButton_->setEnabled(canZoomIn());
    zoomOutButton_->setEnabled(canZoomOut());
    basesButton_->setEnabled(view.drawable());
    restoreButton_->setEnabled(view.drawable());
    canvas_->itemsChanged();
    canvas_->update();
    ruler_->update();
    emit viewChanged();
}

void SequenceMapView::syncScrollBars() {
    // QScrollBar holds ints, so the viewport's long long range is clamped to 0 to 2,000,000,000.
    // The flag silences the valueChanged handlers while the values are set.
    settingScroll_ = true;
    const map::ScrollRange r = map::ScrollRangeOf(scene_->viewport());
    const auto clampInt = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, 0, 2'000'000'000));
    };
    hScroll_->setRange(0, clampInt(r.maximum));
    hScroll_->setPageStep(clampInt(r.pageStep));
    hScroll_->setSingleStep(clampInt(r.singleStep));
    hScroll_->setValue(clampInt(r.value));
    vScroll_->setRange(0, scene_->maxRowOffset());
    vScroll_->setSingleStep(map::kAmpliconSpacer);
    // One page is the canvas height below the first amplicon row, but never less than one row
    // spacing.
    vScroll_->setPageStep(std::max(map::kAmpliconSpacer, canvas_->height() - map::kAmpliconFirstTop));
    vScroll_->setValue(scene_->rowOffset());
    settingScroll_ = false;
}

void SequenceMapView::canvasResized() {
    scene_->setHeight(canvas_->height());
    // Setting the current offset again re-clamps it to the new height.
    scene_->setRowOffset(scene_->rowOffset()); // a taller map may need less offset: rows follow the bar
    map::Viewport v = map::Resized(scene_->viewport(), canvas_->width());
    // A width of zero or less means the canvas has not been laid out yet, so the first layout
    // shows the whole target.
    if (scene_->viewport().width <= 0) v = map::ForTarget(v, v.length); // first layout: whole target
    applyViewport(map::Zoom(v, 0));
}

void SequenceMapView::pointerMoved(double x, double y, bool down) {
    showPointerPosition(x);
    apply(pointer_->move(x, y, nowUs(), down));
}

void SequenceMapView::pointerPressed(double x, double y, bool rightButton) {
    apply(pointer_->press(x, y, nowUs(), rightButton));
}

void SequenceMapView::pointerReleased() {
    apply(pointer_->release());
}

void SequenceMapView::pointerLeft() {
    apply(pointer_->leave());
}

void SequenceMapView::setSelection(qint64 start0, qint64 length) {
    scene_->setSelection({start0, length});
    canvas_->update();
}

map::Selection SequenceMapView::selection() const {
    return scene_->selection();
}

QString SequenceMapView::selectionDescription() const {
    return toQ(map::SelectionDescription(scene_->target().text, scene_->selection(), scene_->quality()));
}

map::FindResult SequenceMapView::findInTarget(const QString& text, bool restart, bool bothStrands) {
    map::FindResult r =
        map::FindInTarget(scene_->target().text, toStd(text), findPosition_, restart, bothStrands);
    findPosition_ = r.remembered;
    if (r.status == map::FindResult::Status::Found) {
        scene_->setSelection(r.selection);
        canvas_->update();
    }
    return r;
}

void SequenceMapView::selectMatch(int match) {
    if (match < 0 || match >= static_cast<int>(scene_->matches().size())) return;
    scene_->setSelectedItem({map::ItemKind::Match, match});
    canvas_->update();
}

void SequenceMapView::selectAmplicon(int amplicon) {
    if (amplicon < 0 || amplicon >= static_cast<int>(scene_->amplicons().size())) return;
    scene_->setSelectedItem({map::ItemKind::Amplicon, amplicon});
    // Bring its row into view.
    const int row = scene_->rowOfAmplicon(amplicon);
    const double top = scene_->rowTop(row);
    if (top < map::kAmpliconFirstTop + map::kAmpliconSpacer || top + 6 > canvas_->height()) {
        scene_->setRowOffset(map::kAmpliconSpacer * row);
        syncScrollBars();
        canvas_->itemsChanged();
    }
    canvas_->update();
}

void SequenceMapView::activateItem(map::ItemRef item) {
    const map::Box b = scene_->boxOf(item);
    const double x = (b.left + b.right) / 2;
    const double y = (b.top + b.bottom) / 2;
    // Far enough from the last press that it is not taken for a double click.
    apply(pointer_->press(x, y, nowUs() + 10 * map::MapPointer::kDoubleClickUs));
    apply(pointer_->release());
}

void SequenceMapView::walkMatches(bool forward) {
    const map::ItemRef sel = scene_->selectedItem();
    // Passing -1 when no match is selected asks for the first match in the given direction. A
    // negative result means there is none, and nothing changes.
    const int next = scene_->nextMatchByPosition(sel.kind == map::ItemKind::Match ? sel.index : -1, forward);
    if (next < 0) return;
    scene_->setSelectedItem({map::ItemKind::Match, next});
    const map::Viewport& v = scene_->viewport();
    const double x = v.xOf(scene_->matchPosition(next));
    // A match outside the visible pixels is centred: position 5000, width 800 and scale 2 give
    // origin 5000 − 800 = 4200.
    if (x < 0 || x > v.width)
        applyViewport(
            map::ScrollTo(v, static_cast<long long>(scene_->matchPosition(next) - v.width * v.scale / 2)));
    emit hoverChanged(toQ(map::MatchSummary(scene_->matches()[static_cast<std::size_t>(next)])));
    canvas_->update();
    if (QAccessible::isActive()) {
        if (QAccessibleInterface* child = canvas_->accessibleChild({map::ItemKind::Match, next})) {
            QAccessibleEvent e(child, QAccessible::Focus);
            QAccessible::updateAccessibility(&e);
        }
    }
}

void SequenceMapView::syncTimer() {
    // The timer is restarted only when its mode changes. Restarting it on every event would keep
    // pushing back its firing.
    switch (pointer_->timerState()) {
    case map::MapPointer::Timer::Off:
        actionTimer_.stop();
        break;
    case map::MapPointer::Timer::Once:
        if (!actionTimer_.isActive() || !actionTimer_.isSingleShot()) {
            actionTimer_.setSingleShot(true);
            actionTimer_.start();
        }
        break;
    case map::MapPointer::Timer::Repeating:
        if (!actionTimer_.isActive() || actionTimer_.isSingleShot()) {
            actionTimer_.setSingleShot(false);
            actionTimer_.start();
        }
        break;
    }
}

void SequenceMapView::apply(map::MapEffects fx) {
    syncTimer();
    if (fx.toolTip) {
        // An empty tooltip text means hide; no tooltip at all leaves the current one as it is.
        if (fx.toolTip->empty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), toQ(*fx.toolTip), canvas_);
    }
    if (fx.info) emit infoRequested(toQ(*fx.info));
    if (fx.targetSelection) {
        scene_->setSelection(*fx.targetSelection);
        // Emits the selection as the scene holds it after storing, not the value as it arrived in
        // the effects.
        emit selectionChanged(scene_->selection().start, scene_->selection().length);
    }
    if (fx.primerUID) emit primerRequested(toQ(*fx.primerUID));
    if (fx.product) Guarded(QStringLiteral("Window1.SpecialPaste"), [&] { copyProduct(*fx.product); });
    if (fx.summary) emit hoverChanged(toQ(*fx.summary));
    if (fx.rowsChanged) {
        syncScrollBars();
        canvas_->itemsChanged();
    }
    // A new selection or changed rows need a repaint even when the effects do not ask for one.
    if (fx.repaint || fx.targetSelection || fx.rowsChanged) canvas_->update();
    if (fx.matchClicked) emit matchClicked(*fx.matchClicked);
    if (fx.ampliconClicked) emit ampliconClicked(*fx.ampliconClicked);
    if (fx.contextMenu) showContextMenu(QCursor::pos());
    if (fx.failure) HandleException(fx.failure, QStringLiteral("Window1.wMapCanvas_SpecialAction"));
}

// Builds HTML in which each emphasised range is italic and underlined, with everything escaped.
// Ranges are taken in order from a running cursor: text "ACGTTT" with a range of start 0 and
// length 2 gives <i><u>AC</u></i>GTTT. The plain text goes on the clipboard as well.
void SequenceMapView::copyProduct(const map::StyledText& product) {
    // Styled (primers in italic and underlined) and plain text.
    QString html = QStringLiteral("<span style=\"font-family:Courier\">");
    std::size_t at = 0;
    for (const auto& r : product.emphasised) {
        if (r.start > at)
            html += toQ(std::string_view(product.text).substr(at, r.start - at)).toHtmlEscaped();
        html += QStringLiteral("<i><u>") +
                toQ(std::string_view(product.text).substr(r.start, r.length)).toHtmlEscaped() +
                QStringLiteral("</u></i>");
        at = r.start + r.length;
    }
    if (at < product.text.size()) html += toQ(std::string_view(product.text).substr(at)).toHtmlEscaped();
    html += QStringLiteral("</span>");
    auto* mime = new QMimeData;
    mime->setHtml(html);
    mime->setText(toQ(product.text));
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(mime);
}

void SequenceMapView::showContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TargetMapMenu"));
    const map::Selection sel = scene_->selection();
    // The menu text depends on whether more than one base is selected. sel is captured by value,
    // so the origin request uses the selection as it was when the menu opened.
    QAction* origin = menu.addAction(sel.length > 1 ? Tx("LSetOriginSelect") : Tx("LSetOrigin"));
    origin->setObjectName(QStringLiteral("SetOrigin"));
    connect(origin, &QAction::triggered, this, [this, sel] { emit originRequested(sel.start); });
    menu.exec(globalPos);
}

void SequenceMapView::showPointerPosition(double x) {
    const map::Viewport& v = scene_->viewport();
    if (!v.drawable()) return;
    const long long p = v.positionAt(x);
    // The label is blanked outside positions 1 to length.
    positionLabel_->setText(p >= 1 && p <= v.length ? QString::number(p) : QString());
}

void SequenceMapView::wheel(QWheelEvent* e) {
    const QPoint d = e->angleDelta();
    const map::Viewport& v = scene_->viewport();
    if (e->modifiers() & Qt::ControlModifier) {
        // With Ctrl held, one wheel notch of 120 units is one zoom step, centred on the pointer's
        // x.
        applyViewport(map::ZoomAbout(v, d.y() / 120.0, e->position().x()));
        return;
    }
    int horizontal = d.x();
    int vertical = d.y();
    if (e->modifiers() & Qt::ShiftModifier) std::swap(horizontal, vertical);
    if (horizontal != 0) {
        // Wheel units of three lines a notch, d^2 x scale positions.
        const double lines = -horizontal / 40.0;
        applyViewport(
            map::ScrollTo(v, static_cast<long long>(v.origin) + map::WheelScrollStep(lines, v.scale)));
    }
    // A notch of 120 moves three row spacings. Setting the value goes through the scroll bar's
    // handler, which clamps it to the range and applies the offset.
    if (vertical != 0) vScroll_->setValue(vScroll_->value() - vertical / 120 * 3 * map::kAmpliconSpacer);
}

// Returns true when the key was used, so the canvas can pass other keys on. Enter acts only when
// an item is selected.
bool SequenceMapView::key(QKeyEvent* e) {
    const map::Viewport& v = scene_->viewport();
    switch (e->key()) {
    case Qt::Key_Left:
        applyViewport(map::ScrollByKey(v, map::ScrollKey::Left));
        return true;
    case Qt::Key_Right:
        applyViewport(map::ScrollByKey(v, map::ScrollKey::Right));
        return true;
    case Qt::Key_PageUp:
        applyViewport(map::ScrollByKey(v, map::ScrollKey::PageLeft));
        return true;
    case Qt::Key_PageDown:
        applyViewport(map::ScrollByKey(v, map::ScrollKey::PageRight));
        return true;
    case Qt::Key_Home:
        applyViewport(map::ScrollByKey(v, map::ScrollKey::Home));
        return true;
    case Qt::Key_End:
        applyViewport(map::ScrollByKey(v, map::ScrollKey::End));
        return true;
    case Qt::Key_Up:
        vScroll_->setValue(vScroll_->value() - map::kAmpliconSpacer);
        return true;
    case Qt::Key_Down:
        vScroll_->setValue(vScroll_->value() + map::kAmpliconSpacer);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (scene_->selectedItem()) {
            activateItem(scene_->selectedItem());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SequenceMapView::paintMap(QPainter& painter, QSize, bool allRows) {
    MapPaintOptions options;
    options.allRows = allRows;
    // Export and print, the all-rows case, also need vector shapes rather than cached images.
    options.vectorOnly = allRows; // export and print
    options.highlight = palette().color(QPalette::Highlight);
    PaintMapScene(painter, *scene_, options);
}

int SequenceMapView::fullHeight() const {
    // Gives room for every row plus one extra row spacing and a 10-pixel bottom margin below the
    // first amplicon row's top.
    return map::kAmpliconFirstTop + map::kAmpliconSpacer * (scene_->rowCount() + 1) + 10;
}

} // namespace kelvora::gui
