// The dimer matrix as a table: row primer first, column primer second, each
// cell the best 3'-end dimer score; cells above the threshold are marked.
#pragma once

#include "core/dimer_matrix.h"
#include "core/thermo_fold.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace kelvora::gui {

class DimerMatrixModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DimerMatrixModel(QObject* parent = nullptr);

    void setMatrix(DimerMatrix matrix, QStringList names, int threshold);
    // The free energies the tool tips add (must stay alive; may be null).
    void setFreeEnergies(const DimerDGMatrix* dg) { dg_ = dg; }
    const DimerMatrix& matrix() const { return matrix_; }
    const QStringList& names() const { return names_; }
    int threshold() const { return threshold_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole and Qt::UserRole: the score (an int, so rows sort by number);
    // BackgroundRole marks scores above the threshold.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    DimerMatrix matrix_;
    QStringList names_;
    int threshold_ = 10;
    const DimerDGMatrix* dg_ = nullptr;
};

} // namespace kelvora::gui
