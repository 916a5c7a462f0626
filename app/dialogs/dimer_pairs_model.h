// The couples of a dimer matrix as a list: each couple of primers once (a
// primer with itself included), its best 3'-end score in either order (the
// self-dimer search for a primer with itself) beside its dimer free energy.
// Qt::UserRole holds the sort key of every column.
#pragma once

#include "core/dimer_matrix.h"
#include "core/thermo_fold.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace kelvora::gui {

class DimerPairsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { First, Second, Score, DG, ColumnCount };

    explicit DimerPairsModel(QObject* parent = nullptr);

    // selfScores: the self-dimer score of each primer; threshold: scores
    // above it are marked.
    void setData(const DimerMatrix& scores, std::vector<int> selfScores, const DimerDGMatrix& dg,
                 QStringList names, int threshold);

    // The primers (matrix indexes) of a row.
    std::pair<int, int> couple(int row) const;
    int score(int row) const;
    double dG(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    struct Row {
        int a, b, score;
        double dG;
    };
    std::vector<Row> rows_;
    QStringList names_;
    int threshold_ = 10;
};

} // namespace kelvora::gui
