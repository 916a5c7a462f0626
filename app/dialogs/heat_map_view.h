// A square heat map: n cells a side, each filled with the colour a subclass
// gives it (none for an empty cell), lines between groups of cells and a
// frame. The pools window and the dimer matrix window draw on it.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace kelvora::gui {

class HeatMapView : public QWidget {
    Q_OBJECT
  public:
    explicit HeatMapView(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {360, 360}; }
    // The drawing row and column of the cell under a point of the widget.
    std::optional<std::pair<int, int>> cellAt(const QPoint& point) const;

  protected:
    // n cells a side; a line is drawn after each position of boundaries.
    void setGrid(int n, std::vector<int> boundaries);
    // The fill of the cell at drawing row and column; an invalid colour
    // leaves it empty.
    virtual QColor cellColour(int row, int column) const = 0;
    void paintEvent(QPaintEvent* event) override;

  private:
    double step() const;

    int n_ = 0;
    std::vector<int> boundaries_;
};

} // namespace kelvora::gui
