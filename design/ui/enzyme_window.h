// The restriction enzyme catalogue window (RestrictionEnzymesWindow): the
// list of enzymes with their ticks, the supplier selection and a File menu
// to open, save and reinitialise the enzyme list. It edits the program's one
// EnzymeListDocument.
#pragma once

#include <QMainWindow>

class QComboBox;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;

namespace kelvora::gui {

class EnzymeListDocument;
class EnzymeTableModel;
class Prompts;

class EnzymeWindow : public QMainWindow {
    Q_OBJECT
  public:
    EnzymeWindow(EnzymeListDocument& document, Prompts& prompts, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    QSortFilterProxyModel* proxy() const { return proxy_; }

    // Menu commands (also reachable as the actions of the File menu).
    void openList();
    void saveList(bool saveAs);
    void reinitialiseList();
    // Apply: selects or unselects the enzymes of the chosen supplier.
    void applySupplierSelection();

  signals:
    void quitRequested();

  protected:
    // Asks to save unsaved changes; Cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;

  private:
    void fillSuppliers();
    void updateTitle();

    EnzymeListDocument& document_;
    Prompts& prompts_;
    EnzymeTableModel* model_;
    QSortFilterProxyModel* proxy_;
    QTableView* table_;
    QComboBox* suppliers_;
    QRadioButton* select_;
    QRadioButton* unselect_;
};

} // namespace kelvora::gui
