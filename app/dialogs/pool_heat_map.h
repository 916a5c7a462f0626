// The interactions of a pool partition as a square heat map: pairs in pool
// order on both axes, each cell the best dimer score of the two pairs (darker
// = stronger), conflicts in red, lines between the pools.
#pragma once

#include "app/dialogs/heat_map_view.h"
#include "design/pools.h"

#include <vector>

namespace kelvora::gui {

class PoolHeatMap : public HeatMapView {
    Q_OBJECT
  public:
    explicit PoolHeatMap(QWidget* parent = nullptr);

    // interactions and poolOf must stay alive until the next call.
    void setData(const PoolInteractions* interactions, std::vector<int> poolOf, int poolCount, int cutoff);
    // Pairs in drawing order (by pool, then input order).
    const std::vector<int>& order() const { return order_; }
    // The cell value of two pairs: the best score, -1 for overlapping products
    // without a dimer, 0 for none.
    int cell(int a, int b) const;

  protected:
    QColor cellColour(int row, int column) const override;

  private:
    const PoolInteractions* interactions_ = nullptr;
    std::vector<int> poolOf_, order_;
    std::vector<const PairInteraction*> byCell_; // n x n, null where nothing
    int poolCount_ = 0, cutoff_ = 40;
};

} // namespace kelvora::gui
