#include "app/dialogs/pool_heat_map.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace kelvora::gui {

PoolHeatMap::PoolHeatMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PoolHeatMap"));
    setMinimumSize(200, 200);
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
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return poolOf_[static_cast<std::size_t>(a)] < poolOf_[static_cast<std::size_t>(b)];
    });
    byCell_.assign(n * n, nullptr);
    if (interactions_)
        for (const auto& c : interactions_->couples) {
            if (static_cast<std::size_t>(c.b) >= n) continue;
            byCell_[static_cast<std::size_t>(c.a) * n + static_cast<std::size_t>(c.b)] = &c;
            byCell_[static_cast<std::size_t>(c.b) * n + static_cast<std::size_t>(c.a)] = &c;
        }
    update();
}

int PoolHeatMap::cell(int a, int b) const {
    const std::size_t n = poolOf_.size();
    const PairInteraction* c = byCell_[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)];
    if (!c) return 0;
    return c->score > 0 ? c->score : (c->overlap ? -1 : 0);
}

void PoolHeatMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const int n = static_cast<int>(order_.size());
    if (n == 0) return;
    const double side = std::min(width(), height()) - 2.0;
    const double step = side / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = order_[static_cast<std::size_t>(y)], b = order_[static_cast<std::size_t>(x)];
            const int v = cell(a, b);
            if (v == 0) continue;
            const PairInteraction* c =
                byCell_[static_cast<std::size_t>(a) * poolOf_.size() + static_cast<std::size_t>(b)];
            const bool conflict = c->overlap || (c->first >= 0 && c->score >= cutoff_);
            const bool samePool =
                poolOf_[static_cast<std::size_t>(a)] == poolOf_[static_cast<std::size_t>(b)];
            QColor colour;
            if (conflict)
                colour = samePool ? QColor(220, 30, 30) : QColor(240, 170, 170);
            else
                colour = QColor::fromHsv(220, std::clamp(60 + 2 * v, 60, 255), samePool ? 200 : 240);
            painter.fillRect(QRectF(1 + x * step, 1 + y * step, std::max(step, 1.0), std::max(step, 1.0)),
                             colour);
        }
    // Pool boundaries.
    painter.setPen(QPen(palette().text().color(), 1));
    int at = 0;
    for (int q = 0; q < poolCount_; ++q) {
        while (at < n && poolOf_[static_cast<std::size_t>(order_[static_cast<std::size_t>(at)])] == q)
            ++at;
        const double p = 1 + at * step;
        painter.drawLine(QPointF(1, p), QPointF(1 + side, p));
        painter.drawLine(QPointF(p, 1), QPointF(p, 1 + side));
    }
    painter.drawRect(QRectF(1, 1, side, side));
}

} // namespace kelvora::gui
