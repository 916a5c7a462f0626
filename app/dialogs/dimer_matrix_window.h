// "Dimer matrix...": the best 3'-end dimer score of every ordered pair of the
// checked primers (no limit on their number) and the free energy of every
// couple under the reaction conditions in force, computed on the task runner.
// A click on a cell writes that pair's report into the information panel;
// the matrix can be sorted by a column and exported as tab-separated text.
// The Pairs tab lists each couple with its score beside its free energy
// (sortable by either); the heat map tab draws the free energies.
#pragma once

#include "core/conditions.h"
#include "core/dimer_matrix.h"
#include "core/quality_parameters.h"
#include "core/thermo_fold.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTabWidget;

namespace kelvora::gui {

class DimerHeatMap;
class DimerMatrixModel;
class DimerPairsModel;
class Prompts;
class TaskRunner;

class DimerMatrixWindow : public QWidget {
    Q_OBJECT
  public:
    struct Primer {
        std::string id;
        std::string sequence;
    };
    DimerMatrixWindow(Prompts& prompts, QWidget* parent = nullptr);
    ~DimerMatrixWindow() override;

    // Where a cell's report goes (the information panel's WriteInfo).
    void setReportSink(std::function<void(const QString&)> sink) { report_ = std::move(sink); }

    // Starts the computation for these primers; false when another run is
    // under way. primingLength: of the match preset in force; conditions: of
    // the free energies (at 37 degrees C).
    bool compute(std::vector<Primer> primers, const QualityParameters& quality, int primingLength,
                 const ReactionConditions& conditions = BuiltInConditionProfiles().front());
    bool isComputing() const;

    DimerMatrixModel* model() const { return model_; }
    QSortFilterProxyModel* sortedModel() const { return proxy_; }
    QTableView* table() const { return table_; }
    TaskRunner* runner() const { return runner_; }
    QTabWidget* tabs() const { return tabs_; }
    DimerPairsModel* pairsModel() const { return pairs_; }
    QSortFilterProxyModel* sortedPairs() const { return pairsProxy_; }
    QTableView* pairsTable() const { return pairsTable_; }
    DimerHeatMap* heatMap() const { return heatMap_; }
    const DimerDGMatrix& freeEnergies() const { return dg_; }

    // The report of the pair shown at this row and column of the table.
    QString pairReport(int viewRow, int viewColumn) const;
    // Writes the matrix as TSV (asks for the file). False when nothing was written.
    bool exportTable();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Prompts& prompts_;
    std::vector<Primer> primers_;
    QualityParameters quality_;
    int primingLength_ = 16;
    std::function<void(const QString&)> report_;
    TaskRunner* runner_;
    DimerMatrixModel* model_;
    QSortFilterProxyModel* proxy_;
    QTableView* table_;
    QLabel* help_;
    QPushButton* export_;
    QTabWidget* tabs_;
    DimerPairsModel* pairs_;
    QSortFilterProxyModel* pairsProxy_;
    QTableView* pairsTable_;
    DimerHeatMap* heatMap_;
    DimerDGMatrix dg_;
};

} // namespace kelvora::gui
