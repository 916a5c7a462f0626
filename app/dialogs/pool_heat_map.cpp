/*
 * Draws pool interactions as a heat map with the primers regrouped by pool. setData orders the
 * primers by pool, builds a symmetric n by n lookup of pointers to the interaction couples and
 * places a line after each pool. cellColour then colours each filled cell by whether the pair
 * conflicts and whether both primers share a pool.
 */
#include "app/dialogs/pool_heat_map.h"

#include <algorithm>
#include <numeric>

namespace kelvora::gui {

PoolHeatMap::PoolHeatMap(QWidget* parent) : HeatMapView(parent) {
    setObjectName(QStringLiteral("PoolHeatMap"));
}

void PoolHeatMap::setData(const PoolInteractions* interactions, std::vector<int> poolOf, int poolCount,
                          int cutoff) {
    interactions_ = interactions;
    poolOf_ = std::move(poolOf);
    poolCount_ = poolCount;
    cutoff_ = cutoff;
    const std::size_t n = poolOf_.size();
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0);
    // A stable sort keeps list order within a pool, e.g. poolOf {1, 0, 1, 0} gives order {1, 3, 0,
    // 2}.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return poolOf_[static_cast<std::size_t>(a)] < poolOf_[static_cast<std::size_t>(b)];
    });
    // byCell_ points into interactions->couples, so that object must outlive the map and stay
    // unchanged while it is drawn.
    byCell_.assign(n * n, nullptr);
    if (interactions_)
        for (const auto& c : interactions_->couples) {
            // Couples whose second index lies past the primer count are skipped.
            if (static_cast<std::size_t>(c.b) >= n) continue;
            // Each couple fills both (a, b) and (b, a), so the map is symmetric.
            byCell_[static_cast<std::size_t>(c.a) * n + static_cast<std::size_t>(c.b)] = &c;
            byCell_[static_cast<std::size_t>(c.b) * n + static_cast<std::size_t>(c.a)] = &c;
        }
    // A line after each pool.
    std::vector<int> boundaries;
    // at moves past the primers of pool q in drawing order; e.g. poolOf {0, 0, 1} with two pools
    // gives boundaries {2, 3}, and an empty pool repeats the previous position.
    int at = 0;
    for (int q = 0; q < poolCount_; ++q) {
        while (at < static_cast<int>(n) &&
               poolOf_[static_cast<std::size_t>(order_[static_cast<std::size_t>(at)])] == q)
            ++at;
        boundaries.push_back(at);
    }
    setGrid(static_cast<int>(n), std::move(boundaries));
}

int PoolHeatMap::cell(int a, int b) const {
    const std::size_t n = poolOf_.size();
    const PairInteraction* c = byCell_[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)];
    if (!c) return 0;
    // A positive score is returned as it is, a pair with only an overlap gives -1, and anything
    // else gives 0 and stays empty.
    return c->score > 0 ? c->score : (c->overlap ? -1 : 0);
}

QColor PoolHeatMap::cellColour(int row, int column) const {
    const int a = order_[static_cast<std::size_t>(row)], b = order_[static_cast<std::size_t>(column)];
    const int v = cell(a, b);
    if (v == 0) return {};
    const PairInteraction* c =
        byCell_[static_cast<std::size_t>(a) * poolOf_.size() + static_cast<std::size_t>(b)];
    // A conflict is an overlap, or a scored pair (first >= 0) whose score reaches the cutoff.
    const bool conflict = c->overlap || (c->first >= 0 && c->score >= cutoff_);
    const bool samePool = poolOf_[static_cast<std::size_t>(a)] == poolOf_[static_cast<std::size_t>(b)];
    if (conflict) return samePool ? QColor(220, 30, 30) : QColor(240, 170, 170);
    // Saturation grows with the score and is capped at 255, e.g. 50 gives 160; pairs in the same
    // pool use the darker value of 200.
    return QColor::fromHsv(220, std::clamp(60 + 2 * v, 60, 255), samePool ? 200 : 240);
}

} // namespace kelvora::gui
