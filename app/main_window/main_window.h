// The main window: the primer list (list view, filter box, list-name button),
// the information panel and, below them, the target panel. It owns the menu
// bar; every action carries its menu item name (menu_names.h) and is kept
// enabled or disabled by enableMenuItems(), re-run on every state change.
#pragma once

#include "core/scoring.h"
#include "documents/list_editing.h"
#include "documents/primer_search.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace kelvora {
struct Preferences;
}

namespace kelvora::gui {

struct AppContext;
class InfoPanel;
class PrimerListDocument;
class PrimerListModel;
class PrimerListView;
class TargetPanel;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& context() const { return context_; }
    PrimerListView* listView() const { return view_; }
    PrimerListModel* listModel() const { return model_; }
    InfoPanel* infoPanel() const { return info_; }
    TargetPanel* targetPanel() const { return targetPanel_; }
    QTabWidget* tabPanel() const { return tabs_; }
    QLineEdit* filterBox() const { return filter_; }
    // The command registered under this id (menu_names.h); throws
    // CommandRegistryError when there is none.
    QAction* action(const char* objectName) const;

    // The state the enabling rules read, and the rules applied to the actions.
    WindowState windowState() const;
    void enableMenuItems();

    // Quitting: the application's AppQuit (returns true to cancel); opening
    // a dropped document.
    void setQuitHandler(std::function<bool()> quit) { quitHandler_ = std::move(quit); }
    void setOpenDocumentHandler(std::function<void(const QString&)> open) { openDocument_ = std::move(open); }
    // The quick keys P, M, N, O zoom the map by +1, -1, +2, -2 steps; the
    // target panel installs the zoom.
    void setZoomHandler(std::function<void(int steps)> zoom) { zoom_ = std::move(zoom); }
    // The target panel's own Edit commands on the target field (paste with
    // its cleaning, case changes that refresh the map selection, undo): called
    // with the action's object name while the field has the focus; true when
    // handled, otherwise the generic text-field handling runs.
    void setTargetEditHandler(std::function<bool(const QString& action)> handler) {
        targetEdit_ = std::move(handler);
    }
    // Closes without asking (after AppQuit agreed); stores the geometry.
    void closeForQuit();

    // ---- Commands (also reached by the menus) ----
    void addPrimerCommand();
    // NewPrimerMethod: appends a primer and opens this column for editing.
    void newPrimerMethod(int column);
    // DeleteAllCheckedOrSelectedPrimerRows.
    void deleteRows(bool checked);
    void checkDimers();
    bool shortKeyActions(int key);
    void hardSortCommand();
    void multiCriteriaSort(const std::vector<SortCriterion>& criteria);
    // Find in the list (the find dialog and "Find next"): selects the rows
    // found; returns the message to show (empty when something was found).
    QString findInPrimerList(const QString& text, bool restart, bool all, bool withComplement);
    int lastFound() const { return lastFound_; }
    void selectPrimer(const QString& uid, bool add = false);
    void writeInfo(const QString& text, bool append);
    void setFilterField(SearchField field);
    // The UIDs of the primers that have at least one match on the target, or
    // nothing while no match results exist (the target panel calls it after
    // a PCR run and when matches are cleared). With results, the filter menu
    // offers "Search only in matching primers".
    void setMatchingPrimers(std::optional<std::vector<std::string>> uids);
    void setFilterScopeMatching(bool onlyMatching);
    // Records of the primer list opened or saved: recent lists, title.
    void refreshFileState();
    // Font size of the list (points), stored under "PrimerList".
    void changeListFontSize(double delta);
    // Geometry into / from the preferences.
    void storeGeometry(Preferences& prefs) const;
    void restoreGeometry(const Preferences& prefs);
    void moveSplitterToStored(const Preferences& prefs);
    // The reaction conditions or their options changed in the preferences:
    // the Primer tab and the "Tm (profile)" column follow (main_window_thermo.cpp).
    void conditionsChanged();

  signals:
    // A double-click on a primer's swatch (record row 1..N).
    void familySwatchActivated(int recordRow);
    // The filter text or option changed (the view was refilled).
    void filterChanged();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    void buildCentralArea();
    void buildMenus();
    void buildFilterBox();
    void connectDocument();
    QAction* addAction(QMenu* menu, const char* name, const char* captionKey,
                       const QKeySequence& shortcut = {});
    void updateTitle();
    void showSelectedRow();
    // The Primer tab's values under the conditions in force (main_window_thermo.cpp).
    void showThermoOf(const PrimerRecord& record);
    // The free-energy table "Test for dimers" adds when the option is on.
    QString dimerFreeEnergyText(const std::vector<NamedPrimer>& primers) const;
    // The list's header menu: show or hide the "Tm (profile)" column.
    void installProfileColumn();
    void applyFilter();
    void showContextMenu(const QPoint& globalPos);
    void fillRecentMenu();
    // Edit menu on the focused control.
    void editCommand(const char* name);
    void undoCommand();
    FocusControl focusControl() const;
    void afterCellEdit(int recordRow, int column, const QString& before);
    void ownerPopup(const QModelIndex& index);

    AppContext& context_;
    PrimerListDocument& doc_;
    PrimerListModel* model_ = nullptr;
    PrimerListView* view_ = nullptr;
    InfoPanel* info_ = nullptr;
    TargetPanel* targetPanel_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QSplitter* topSplitter_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QToolButton* filterOptions_ = nullptr;
    QToolButton* listName_ = nullptr;
    QRadioButton* defaultList_ = nullptr;
    QLabel* listInfo_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    SearchField filterField_ = SearchField::Everywhere;
    std::optional<std::vector<std::string>> matching_;
    bool scopeMatching_ = false;
    QAction* scopeSeparator_ = nullptr;
    QAction* scopeList_ = nullptr;
    QAction* scopeMatches_ = nullptr;
    int lastFound_ = -1;
    bool quitting_ = false;
    bool menusBuilt_ = false;
    bool infoKeyGuard_ = false; // a click into the information field: its keys are not quick keys
    std::function<bool()> quitHandler_;
    std::function<void(const QString&)> openDocument_;
    std::function<void(int)> zoom_;
    std::function<bool(const QString&)> targetEdit_;
};

} // namespace kelvora::gui
