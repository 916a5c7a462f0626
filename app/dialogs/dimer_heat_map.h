// The dimer free energies of a set of primers as a heat map, primers in
// list order on both axes: nothing above -3 kcal/mol, then blue, orange from
// -6 and red from -9 kcal/mol (the self-dimer classes), darker the more
// stable. A tool tip names the two primers, the free energy and the 3'-end
// score of the cell; a click reports the cell.
#pragma once

#include "app/dialogs/heat_map_view.h"
#include "core/dimer_matrix.h"
#include "core/thermo_fold.h"

#include <QStringList>

namespace kelvora::gui {

class DimerHeatMap : public HeatMapView {
    Q_OBJECT
  public:
    explicit DimerHeatMap(QWidget* parent = nullptr);

    // The matrices must stay alive until the next call (scores may be null).
    void setData(const DimerDGMatrix* dg, const DimerMatrix* scores, QStringList names);
    // The colour of a free energy (invalid: no fill).
    static QColor colourOf(double dG);
    // The tool tip of a cell.
    QString cellText(int row, int column) const;

  signals:
    // A click on the cell of these primers (matrix indexes).
    void cellClicked(int row, int column);

  protected:
    QColor cellColour(int row, int column) const override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    const DimerDGMatrix* dg_ = nullptr;
    const DimerMatrix* scores_ = nullptr;
    QStringList names_;
};

} // namespace kelvora::gui
