// The pair design results as a table: the ten columns of a result row, then
// "Products" (empty until the pairs are checked). Numeric columns sort as
// numbers (kSortRole); the proxy keeps only specific pairs on request.
#pragma once

#include "design/pair_design.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <string>
#include <vector>

namespace kelvora::gui {

// A finished search, with the target it ran on.
struct DesignRun {
    std::vector<DesignPair> pairs;
    std::vector<int> products; // empty when not checked; -1 for a pair not counted
    std::string targetName;
    int targetLength = 0;
    bool imposedForward = false, imposedReverse = false;
};

class DesignResultsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kSortRole = Qt::UserRole + 1;
    static constexpr int kColumns = 11;

    using QAbstractTableModel::QAbstractTableModel;

    void setRun(DesignRun run);
    const DesignRun& run() const { return run_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    DesignRun run_;
};

// Keeps the pairs with exactly one product when asked (all pairs when the
// products were not counted).
class SpecificPairsFilter : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setOnlySpecific(bool on);
    bool onlySpecific() const { return onlySpecific_; }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    bool onlySpecific_ = false;
};

} // namespace kelvora::gui
