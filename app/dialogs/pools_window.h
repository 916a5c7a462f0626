// "Multiplex pools...": primer pairs split into PCR pools on the task runner,
// shown as a tree of pools, a heat map of the interactions ordered by pool and
// the list of the conflicts left, each with its reason. A pair dragged to
// another pool (or moved with the context menu) updates the conflicts at
// once; Repair runs the partition again keeping pairs where they are; Export
// writes the pools as a table. Same engine and defaults as `kelvora-cli pools`,
// so both give the same pools for the same pairs, target and seed.
#pragma once

#include "core/quality_parameters.h"
#include "design/pools.h"
#include "matching/match_preset.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace kelvora {
class ThermoFolder;
}

namespace kelvora::gui {

class PoolHeatMap;
class PoolTree;
class Prompts;
class TaskRunner;

class PoolsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PoolsWindow(Prompts& prompts, QWidget* parent = nullptr);
    ~PoolsWindow() override;

    // The pairs from primers taken two by two (forward, reverse); a refusal
    // is shown and leaves the pairs as they were. False when refused.
    bool setPrimers(const std::vector<PoolPrimer>& primers, const QString& sourceName);
    // Pairs from a file: a pairs table (name, forward, reverse) or a primer.bed
    // scheme (*.bed). False (with a message) when refused.
    bool loadPairsFile(const QString& path);
    // The target the products are placed on (empty: no placement), its name,
    // and the scoring in force.
    void setTarget(std::shared_ptr<const std::string> upper, std::string name);
    void setScoring(const QualityParameters& quality, const MATCH_preset& preset);

    // Starts the search (repair = keep the pairs' pools of the last result).
    bool findPools(bool repair = false);
    bool isRunning() const;
    // Moves a pair (input index) to a pool (0-based) and updates the conflicts.
    bool movePair(int pair, int pool);
    // Removes a pair from the set (its pool is kept for the others).
    bool removePair(int pair);
    bool exportPools();

    const std::vector<PoolPair>& pairs() const { return pairs_; }
    const PoolResult& result() const { return result_; }
    TaskRunner* runner() const { return runner_; }
    QTreeWidget* poolTree() const;
    QListWidget* conflictList() const { return conflicts_; }
    PoolHeatMap* heatMap() const { return heatMap_; }
    QSpinBox* poolCountField() const { return poolCount_; }
    QSpinBox* cutoffField() const { return cutoff_; }
    QSpinBox* seedField() const { return seed_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void setPairs(std::vector<PoolPair> pairs, const QString& sourceName);
    void updateControls();
    void showResult();
    void refreshConflicts();

    Prompts& prompts_;
    TaskRunner* runner_;
    std::vector<PoolPair> pairs_;
    std::shared_ptr<const std::string> upper_;
    std::string targetName_;
    QualityParameters quality_;
    MATCH_preset preset_;
    PoolInteractions interactions_;
    std::unique_ptr<ThermoFolder> folder_; // free energy of the reported couples
    PoolEnergyCache energies_;             // of interactions_'s primer couples
    PoolResult result_;
    std::vector<std::string> resultNames_; // pair names of result_, for a repair
    QString sourceName_;
    QLabel* source_;
    QLabel* summary_;
    QSpinBox* poolCount_;
    QSpinBox* cutoff_;
    QSpinBox* seed_;
    QSpinBox* limit_;
    QPushButton* find_;
    QPushButton* repair_;
    QPushButton* export_;
    PoolTree* tree_;
    PoolHeatMap* heatMap_;
    QListWidget* conflicts_;
};

} // namespace kelvora::gui
