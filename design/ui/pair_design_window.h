// The primer pair design window (SearchPrimerWindow): parameters, an optional
// imposed primer, the search on the background runner, the result list with
// the product count of each pair on the whole target, and "Add to Primer List".
#pragma once

#include "design/ui/design_results_model.h"
#include "matching/virtual_pcr.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QSpinBox;
class QLabel;
class QPushButton;
class QTableView;
class QLineEdit;
class QToolButton;

namespace kelvora::gui {

struct AppContext;
class RangeField;
class TaskRunner;

class PairDesignWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PairDesignWindow(AppContext& context, QWidget* parent = nullptr);
    ~PairDesignWindow() override;

    // Find: completes the windows and starts the search. False when it did
    // not start (no target, a refused imposed primer, a run under way).
    bool find();
    // Adds the selected pairs' primers to the primer list.
    void addSelectedToPrimerList();
    // Copies the selected rows (heading line first) as tab-separated text.
    QString selectedRowsText() const;
    void exportResults();
    // The six values the search will use, as the fields hold them.
    DesignParameters parameters() const;
    // The target length the fields' ranges follow.
    void refreshTarget();
    // The imposed-primer check of a strand (0 forward, 1 reverse): 0 accepted
    // (or no box checked), -1 refused.
    int testImposedPrimer();
    // Amplify the selected region (box ticked, or margin edited).
    void amplifySelection(bool fromMargin);
    // Writes the five preference values back (only non-empty, clamped ones).
    void writeBackPreferences();

    TaskRunner& runner() { return *runner_; }
    const DesignResultsModel& results() const { return *model_; }
    RangeField* field(const char* objectName) const;
    QTableView* table() const { return table_; }
    QString infoText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void onFieldChanged(RangeField* f, bool byUser);
    void paintConflicts();
    void setInfo(const QStringList& lines);
    void setFontSize(double size);

    AppContext& ctx_;
    TaskRunner* runner_;
    DesignResultsModel* model_;
    SpecificPairsFilter* proxy_;
    QTableView* table_;
    QLabel* info_;
    QStringList infoLines_;
    QPushButton* find_;
    QPushButton* add_;
    QPushButton* export_;
    std::array<QCheckBox*, 2> imposedBox_{};
    std::array<QLineEdit*, 2> imposedField_{};
    std::array<std::optional<PrimerClass>, 2> imposed_{};
    // The imposed primer whose cautions the user last chose to go on with
    // (strand, sequence, target generation, Qmin): Find does not ask again.
    QString cautionsAccepted_;
    QCheckBox* amplify_;
    RangeField* margin_;
    QCheckBox* noLower_;
    QCheckBox* lowerEnd_;
    RangeField* xValue_;
    QLabel* xLabel_;
    QSpinBox* maxPerPrimer_;
    QWidget* options_;
    QToolButton* optionsArrow_;
    QCheckBox* checkProducts_;
    QCheckBox* onlySpecific_;
    bool modified_ = false;
    bool loading_ = false;
    bool justSearched_ = false;
    int lenSeq_ = 0;
};

} // namespace kelvora::gui
