// The painted part of the sequence map: forwards pointer and key events to
// its host (the SequenceMapView around it) and paints what the scene returns. Exposes the matches
// and amplicons in view to assistive technology as children named by their
// tool-tip text.
#pragma once

#include "map/model/map_scene.h"

#include <QAccessible>
#include <QSize>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

class QKeyEvent;
class QPainter;
class QWheelEvent;

namespace kelvora::gui {

// What the canvas needs from the view that owns it: the scene it shows and
// the handlers of its events. Keeps the canvas from knowing the view's class.
class MapCanvasHost {
  public:
    virtual map::MapScene& scene() = 0;
    virtual void paintMap(QPainter& painter, QSize size, bool allRows) = 0;
    virtual void canvasResized() = 0;
    // Pointer events in canvas pixels; down: a button is held while moving.
    virtual void pointerMoved(double x, double y, bool down) = 0;
    virtual void pointerPressed(double x, double y, bool rightButton) = 0;
    virtual void pointerReleased() = 0;
    virtual void pointerLeft() = 0;
    virtual void wheel(QWheelEvent* event) = 0;
    // True when the key was used.
    virtual bool key(QKeyEvent* event) = 0;
    virtual void walkMatches(bool forward) = 0;
    virtual void activateItem(map::ItemRef item) = 0;

  protected:
    ~MapCanvasHost() = default;
};

class MapCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit MapCanvas(MapCanvasHost& host, QWidget* parent = nullptr);
    ~MapCanvas() override;
    MapCanvasHost& host() const { return host_; }

    // The items in view changed (runChanged: the old items no longer exist).
    void itemsChanged(bool runChanged = false);
    // Accessibility: the matches and amplicons in view and their interfaces.
    const std::vector<map::ItemRef>& accessibleItems();
    QAccessibleInterface* accessibleChild(map::ItemRef item);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void dropAccessibleChildren();

    MapCanvasHost& host_;
    std::vector<map::ItemRef> a11yItems_;
    bool a11yItemsValid_ = false;
    std::map<std::pair<int, int>, QAccessible::Id> a11yIds_;
};

// Installs the accessibility factory of the map canvas (once per program).
void InstallMapAccessibility();

} // namespace kelvora::gui
