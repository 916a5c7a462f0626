// The painted part of the sequence map: forwards pointer and key events to
// its SequenceMapView and paints what the scene returns. Exposes the matches
// and amplicons in view to assistive technology as children named by their
// tool-tip text.
#pragma once

#include "map/model/map_scene.h"

#include <QAccessible>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

namespace kelvora::gui {

class SequenceMapView;

class MapCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit MapCanvas(SequenceMapView& view, QWidget* parent = nullptr);
    ~MapCanvas() override;
    SequenceMapView& view() const { return view_; }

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

    SequenceMapView& view_;
    std::vector<map::ItemRef> a11yItems_;
    bool a11yItemsValid_ = false;
    std::map<std::pair<int, int>, QAccessible::Id> a11yIds_;
};

// Installs the accessibility factory of the map canvas (once per program).
void InstallMapAccessibility();

} // namespace kelvora::gui
