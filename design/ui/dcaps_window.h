// The dCAPS window (dCAPSwindow): asks for the substituted base of the base
// marked in lower case in the target, lists the CAPS and dCAPS sites of the
// enzymes in use, describes and draws the selected one with its predicted
// bands, adds its suggested primer to the primer list and exports the list.
#pragma once

#include "design/dcaps.h"
#include "design/dcaps_bands.h"

#include <QMainWindow>

#include <optional>
#include <string>

class QStandardItemModel;
class QTableView;
class QTextEdit;
class QPushButton;

namespace kelvora::gui {

struct AppContext;
class EnzymeListDocument;
class DcapsCanvas;
class GelView;

// A finished analysis with the target it ran on.
struct DcapsRun {
    DcapsAnalysis analysis;
    std::string targetText, targetName;
    int targetLength = 0;
    char substitution = 0;
    std::vector<std::string> recognition; // recognition text of each result's enzyme
};

class DcapsWindow : public QMainWindow {
    Q_OBJECT
  public:
    DcapsWindow(AppContext& context, EnzymeListDocument& enzymes, QWidget* parent = nullptr);

    // The analysis on the current target (asks for the substitution). False
    // when a check or the user stopped it; the previous results then stay.
    bool analyse();
    void addSelectedToPrimerList();
    void exportResults();
    void savePicture();
    QString selectedRowsText() const;

    const DcapsRun& run() const { return run_; }
    QTableView* table() const { return table_; }
    QTextEdit* details() const { return details_; }
    DcapsCanvas* canvas() const { return canvas_; }
    GelView* gel() const { return gel_; }
    // The result shown (index in the analysis), or -1.
    int selectedResult() const;

  private:
    void fill();
    void showSelected();

    AppContext& ctx_;
    EnzymeListDocument& enzymes_;
    DcapsRun run_;
    QStandardItemModel* model_;
    QTableView* table_;
    QTextEdit* details_;
    DcapsCanvas* canvas_;
    GelView* gel_;
    QPushButton* add_;
    QPushButton* export_;
};

} // namespace kelvora::gui
