/*
 * Qt widget that paints the sequence map through its host and passes each pointer, wheel, key and
 * Tab event to the host inside Guarded, under a context name. It also feeds assistive technology.
 * A factory, installed once, gives the canvas a MapCanvasAccessible whose children are the matches
 * and amplicons in view. Each child is a MapItemAccessible, registered with QAccessible and cached
 * by kind and index. The host must call itemsChanged when the scene's items change, so the child
 * list is rebuilt and interfaces of items that no longer exist are deleted.
 */
#include "map/ui/map_canvas.h"

#include "map/model/map_texts.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include <map>

namespace kelvora::gui {

namespace {

// Matches and amplicons in view, the children the canvas shows to assistive technology.
std::vector<map::ItemRef> accessibleItems(MapCanvasHost& view) {
    // Keeps only matches and amplicons, in the order itemsInView gives them; the target line and
    // the tracks get no children.
    std::vector<map::ItemRef> out;
    for (const map::ItemRef& item : view.scene().itemsInView())
        if (item.kind == map::ItemKind::Match || item.kind == map::ItemKind::Amplicon) out.push_back(item);
    return out;
}

QString accessibleName(const map::MapScene& scene, map::ItemRef item) {
    // An index past the end of the scene's lists gives an empty name.
    if (item.kind == map::ItemKind::Match && item.index < static_cast<int>(scene.matches().size()))
        return toQ(map::MatchAccessibleName(scene.matches()[static_cast<std::size_t>(item.index)]));
    if (item.kind == map::ItemKind::Amplicon && item.index < static_cast<int>(scene.amplicons().size()))
        return toQ(map::AmpliconAccessibleName(scene.amplicons()[static_cast<std::size_t>(item.index)],
                                               scene.matches()));
    return {};
}

// One item as a leaf with no QObject of its own. The canvas is held by QPointer, so once it is
// destroyed isValid turns false and each query returns empty or null. Name, box and selected state
// are read from the scene on every call, so they follow it without registering again.
class MapItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MapItemAccessible(MapCanvas* canvas, map::ItemRef item) : canvas_(canvas), item_(item) {}

    bool isValid() const override { return !canvas_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!canvas_) return {};
        if (t == QAccessible::Name) return accessibleName(canvas_->host().scene(), item_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!canvas_) return {};
        const map::Box b = canvas_->host().scene().boxOf(item_);
        // The scene box is moved to global screen coordinates; its right and bottom edges are
        // counted inclusively, so left 10 and right 19 give a width of 10.
        const QPoint tl = canvas_->mapToGlobal(QPoint(static_cast<int>(b.left), static_cast<int>(b.top)));
        return {tl, QSize(static_cast<int>(b.right - b.left) + 1, static_cast<int>(b.bottom - b.top) + 1)};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        if (canvas_) s.selected = canvas_->host().scene().selectedItem() == item_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered; its one press action activates the item through
        // the host.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (canvas_ && name == pressAction()) canvas_->host().activateItem(item_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<MapCanvas> canvas_;
    map::ItemRef item_;
};

// Children come from the canvas's cached item list. accessibleChild returns the same interface
// each time for the same item, and indexOfChild depends on that when it compares pointers.
class MapCanvasAccessible : public QAccessibleWidget {
  public:
    explicit MapCanvasAccessible(MapCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Graphic) {}

    MapCanvas* canvas() const { return static_cast<MapCanvas*>(widget()); }
    int childCount() const override { return static_cast<int>(items().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto& list = items();
        if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
        return canvas()->accessibleChild(list[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& list = items();
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (canvas()->accessibleChild(list[static_cast<std::size_t>(i)]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Qt passes global coordinates; they are moved into canvas pixels before the scene's hit
        // test.
        const QPoint p = canvas()->mapFromGlobal(QPoint(x, y));
        const map::ItemRef item = canvas()->host().scene().hitTest(p.x(), p.y());
        if (item.kind != map::ItemKind::Match && item.kind != map::ItemKind::Amplicon) return nullptr;
        return canvas()->accessibleChild(item);
    }

  private:
    const std::vector<map::ItemRef>& items() const { return canvas()->accessibleItems(); }
};

QAccessibleInterface* mapAccessibleFactory(const QString& className, QObject* object) {
    // Matched by the qualified class name; other objects get null, so other factories handle them.
    if (className == QLatin1String("kelvora::gui::MapCanvas") && object && object->isWidgetType())
        return new MapCanvasAccessible(static_cast<MapCanvas*>(object));
    return nullptr;
}

} // namespace

void InstallMapAccessibility() {
    // Keeps each new canvas from installing the factory again.
    static bool installed = false;
    if (!installed) QAccessible::installFactory(mapAccessibleFactory);
    installed = true;
}

MapCanvas::MapCanvas(MapCanvasHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    InstallMapAccessibility();
    setObjectName(QStringLiteral("wMapCanvas"));
    setAccessibleName(QStringLiteral("Sequence map"));
    // Mouse tracking sends moves without a held button to pointerMoved; StrongFocus lets keys and
    // Tab reach the canvas. WA_OpaquePaintEvent holds because paintEvent fills the whole rect
    // before painting.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
}

MapCanvas::~MapCanvas() {
    // Registered child interfaces are deleted with the canvas, so none outlives it.
    dropAccessibleChildren();
}

void MapCanvas::dropAccessibleChildren() {
    for (const auto& [key, id] : a11yIds_)
        QAccessible::deleteAccessibleInterface(id);
    a11yIds_.clear();
}

void MapCanvas::itemsChanged(bool runChanged) {
    // The list is rebuilt on the next accessibleItems call. Registered interfaces are kept unless
    // runChanged, because the same kind and index still name the same item.
    a11yItemsValid_ = false;
    if (runChanged) dropAccessibleChildren();
    if (QAccessible::isActive()) {
        QAccessibleEvent e(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&e);
    }
}

const std::vector<map::ItemRef>& MapCanvas::accessibleItems() {
    if (!a11yItemsValid_) {
        a11yItems_ = kelvora::gui::accessibleItems(host_);
        a11yItemsValid_ = true;
    }
    return a11yItems_;
}

QAccessibleInterface* MapCanvas::accessibleChild(map::ItemRef item) {
    // Key is (kind, index). A known key returns the registered interface; otherwise a new one is
    // registered, and dropAccessibleChildren later deletes it by its id.
    const auto key = std::make_pair(static_cast<int>(item.kind), item.index);
    const auto it = a11yIds_.find(key);
    if (it != a11yIds_.end()) return QAccessible::accessibleInterface(it->second);
    auto* iface = new MapItemAccessible(this, item);
    a11yIds_[key] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

void MapCanvas::paintEvent(QPaintEvent*) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.Paint"), [&] {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The screen passes allRows false; the export passes true.
        host_.paintMap(p, size(), false);
    });
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.Resize"), [&] { host_.canvasResized(); });
}

void MapCanvas::mouseMoveEvent(QMouseEvent* e) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.MouseMove"), [&] {
        const QPointF p = e->position();
        // down is true while the left or right button is held.
        host_.pointerMoved(p.x(), p.y(), e->buttons() & (Qt::LeftButton | Qt::RightButton));
    });
}

void MapCanvas::mousePressEvent(QMouseEvent* e) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.MouseDown"), [&] {
        const QPointF p = e->position();
        host_.pointerPressed(p.x(), p.y(), e->button() == Qt::RightButton);
    });
}

void MapCanvas::mouseReleaseEvent(QMouseEvent*) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.MouseUp"), [&] { host_.pointerReleased(); });
}

void MapCanvas::leaveEvent(QEvent*) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.MouseExit"), [&] { host_.pointerLeft(); });
}

void MapCanvas::enterEvent(QEnterEvent*) {
    // Entering takes keyboard focus, so keys reach the canvas without a click.
    setFocus(Qt::MouseFocusReason);
}

void MapCanvas::wheelEvent(QWheelEvent* e) {
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.MouseWheel"), [&] { host_.wheel(e); });
    // Accepted in every case, so the wheel does not also reach a parent widget.
    e->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    Guarded(QStringLiteral("SequenceObjectContainerCanvas.KeyDown"), [&] { handled = host_.key(e); });
    // Unused keys go to the base class, so a parent can handle them.
    if (handled)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

bool MapCanvas::focusNextPrevChild(bool next) {
    // Tab walks the matches while there are some; otherwise focus moves on.
    if (!host_.scene().matches().empty()) {
        Guarded(QStringLiteral("SequenceObjectContainerCanvas.Tab"), [&] { host_.walkMatches(next); });
        // Returning true keeps focus on the canvas while Tab walks the matches.
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace kelvora::gui
