// The lower half of the main window: the import label, the target name and
// sequence fields, the sequence map with its navigation, the amplicon limit
// field, the Run PCR button and the amplicon table.
//
// The target, its selection and the results of the last virtual PCR live in
// the TargetDocument; this panel edits the target through the target field,
// starts runs and shows what the document holds (field, map, amplicon table).
// Runs get copies of their inputs; a result that comes back for an older
// target is dropped.
#pragma once

#include "documents/target_records.h"
#include "matching/pcr_session.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/progress_window.h" // complete type for the runner's QPointer
#include "ui_support/task_runner.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace kelvora {
class CompositionSource;
}

namespace kelvora::gui {

class CommandRegistry;
struct AppContext;
class AmpliconTableModel;
class SequenceMapView;
class SequenceView;
class TargetDocument;

class TargetPanel : public QWidget {
    Q_OBJECT
  public:
    TargetPanel(AppContext& context, QWidget* parent = nullptr);
    ~TargetPanel() override;

    // Closing or quitting: cancels running work and waits for it.
    void shutdown();

    // ---- Target files ---------------------------------------------------
    // OpenTargetMethod: asks for a file, then openTargetFile.
    void openTargetDialog();
    // Loads a target file (text formats, DNA Strider, EnzymeX package).
    // False when it was refused or failed (reported); the target is then kept.
    bool openTargetFile(const QString& path);
    // SaveTargetSequence: asks for a file and writes the target as FASTA.
    bool saveTargetDialog();
    // At quit: a target edited in the field since it was opened or saved is
    // offered for saving. False when the user cancels (or the save failed).
    bool confirmDiscardTargetEdits();

    // ---- Target field commands (Edit menu and context menu) ---------------
    void pasteIntoTarget(bool complementStrand);
    void changeSelectionCase(int mode); // 0 upper, 1 lower, 2 invert
    void setOriginAtSelection();
    void changeFontSize(double delta);
    // Edit menu commands on the target field: 0 undo, 1 cut, 2 copy, 3 paste,
    // 4 paste complement strand, 5 clear, 6 select all.
    void fieldCommand(int command);
    // File > "Export graphic view...": the map as SVG or PNG.
    void exportGraphicDialog();
    void printMapDialog();

    // ---- Virtual PCR ----------------------------------------------------
    // RunPCR_StartMethod: checks, then starts a run (false when none started).
    bool runPcr();
    void cancelPcr();
    bool isPcrRunning() const;
    // The last run on the target (the document's), null when there is none.
    const PcrResults* results() const;
    // Rebuilds the amplicons with the limit field's value (no new search).
    void rebuildAmplicons();
    // Fills an amplicon's Ta and score (once).
    void computeAmpliconValues(Amplicon& amplicon);
    QString productFasta(int ampliconRow) const;

    // ---- State for the main window's enabling rules -----------------------
    bool hasTarget() const;
    bool canRunPcr() const; // a target (or a genome in use) and at least one checked primer
    // Run PCR searches the chosen indexed genome (GenomeDocument::inUse).
    bool genomeInUse() const;
    // The caption above the target that names the genome Run PCR searches
    // (hidden while the target is the PCR target).
    QWidget* genomeBar() const { return genomeBar_; }
    QLabel* genomeCaption() const { return genomeCaption_; }
    bool targetHasFocus() const;
    bool targetHasSelection() const;
    bool targetCanUndo() const;
    // The key guard (TabAcceptKeyDown): keys typed into the target field are
    // swallowed while it is not 0; a click into the field sets it to 0.
    int keyGuard() const { return keyGuard_; }
    void setKeyGuard(int value) { keyGuard_ = value; }

    SequenceView* targetField() const { return field_; }
    QLineEdit* limitField() const { return limitField_; }
    // Marks the target circular (products across the origin) or linear.
    QCheckBox* circularCheck() const { return circularCheck_; }
    QPushButton* runButton() const { return runButton_; }
    QTableView* ampliconTable() const { return table_; }
    QLabel* importLabel() const { return importLabel_; }
    QLineEdit* nameField() const { return nameField_; }
    // The sequence map, in the map area.
    QWidget* mapArea() const { return mapArea_; }
    SequenceMapView* mapView() const { return map_; }
    QLabel* infoClipboard() const { return infoClipboard_; }
    QMenu* buildTargetContextMenu(QWidget* parent);
    // Connects the main window's commands that act on the target (Run PCR,
    // open target, the Edit menu on the field, ...) and the quick keys 1 2 3
    // to its tabs; the main window calls it once its menus exist. Throws
    // CommandRegistryError when a command is missing.
    void connectCommands(const CommandRegistry& commands, QTabWidget* tabs);
    // The quick keys P M N O 1 2 3 (ShortKeyActions): true when taken.
    bool quickKey(const QString& text);

  signals:
    // Something that the main window's enabling rules read has changed.
    void stateChanged();
    // The matches or amplicons changed (after a run, a new limit or a new target).
    void resultsChanged();
    // Quick keys P M N O: zoom the map by this many steps.
    void zoomRequested(int steps);
    void pcrFinished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildLayout();
    void buildGenomeBar();
    void onTargetChanged();
    void onFieldEdited();
    bool onFieldKey(class QKeyEvent* event);
    void onTextDropped(const QString& text, long long offset);
    void onPcrFinished(PcrSessionResult result);
    void clearResults();
    void reportRun();
    void giveTableRoom();
    std::vector<int> checkedInViewOrder() const;
    // The checked primers as a run takes them.
    std::vector<CheckedPrimer> checkedPrimerRows(const std::vector<int>& checked) const;
    // The run on every record of the genome in use (target_panel_genome.cpp).
    bool runGenomePcr(const std::vector<int>& checked);
    // The progress window of a PCR run (cancellable, over this window).
    TaskOptions pcrTaskOptions(const QString& place);
    void updateGenomeCaption();
    int runChecked_ = 0; // primers of the run under way
    // The document's last run or selection changed: the views follow.
    void onLastRunChanged();
    void onSelectionChanged();
    // The welcome page in place of the field, map and table while no target is open.
    void updateWelcome();
    void startComposition();
    void showRunOnMap();
    void tellWindowOfMatches();
    void connectMap();
    void refreshEnabling();
    void showPointer(long long base);
    void exportAmplicons();
    void copySelectedProduct();

  public:
    // Exposed for the table's context menu and tests.
    void exportAmpliconsTo(const QString& path);
    // The target as GenBank with a primer_bind feature per match of the last run.
    void saveGenBankWithSites();
    void saveGenBankWithSitesTo(const QString& path);

  private:
    void saveUndoForKey();
    std::optional<TargetRecordInfo> chooseRecord(const std::vector<TargetRecordInfo>& records);

    AppContext& context_;
    TargetDocument& target_;
    TaskRunner pcrRunner_;
    TaskRunner compositionRunner_;
    std::unique_ptr<CompositionSource> composition_;
    std::uint64_t fieldGeneration_ = 0; // the generation the field's text belongs to
    bool targetEdited_ = false;         // typed, pasted or dropped into since opened or saved
    int keyGuard_ = -1;
    long long undoAfter_ = -1; // bases after the caret when the undo buffer was saved

    QLabel* importLabel_ = nullptr;
    QWidget* genomeBar_ = nullptr;
    QLabel* genomeCaption_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    SequenceView* field_ = nullptr;
    QWidget* mapArea_ = nullptr;
    SequenceMapView* map_ = nullptr;
    QLabel* infoClipboard_ = nullptr;
    bool syncingSelection_ = false;
    QLineEdit* limitField_ = nullptr;
    QCheckBox* circularCheck_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QTableView* table_ = nullptr;
    AmpliconTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QPointer<QTabWidget> tabs_;
    const CommandRegistry* commands_ = nullptr;
    bool editing_ = false;                 // inside onFieldEdited's change of the document
    QWidget* split_ = nullptr;             // field, map and table
    class WelcomePage* welcome_ = nullptr; // in their place while no target is open
};

} // namespace kelvora::gui
