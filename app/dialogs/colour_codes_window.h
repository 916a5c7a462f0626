// The colour-codes window ("Familly color picker"): the families of the open
// list with their swatch and label. "New category" adds one, a double-click
// on a colour opens the colour picker, labels are edited in place; every
// such edit goes into the list at once and marks it changed.
//
// Opened from a primer's swatch, OK gives that primer the selected family.
// In load mode it shows a palette read from another list: OK keeps it,
// Cancel leaves the list's palette as it was.
#pragma once

#include "documents/primer_list.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kelvora::gui {

class PrimerListDocument;
class Prompts;

class ColourCodesWindow : public QDialog {
    Q_OBJECT
  public:
    ColourCodesWindow(PrimerListDocument& document, Prompts& prompts, QWidget* parent = nullptr);

    // ShowMe: recordRow 1..N assigns a family to that primer (its family
    // selected); 0 only shows the palette.
    void showFor(int recordRow);
    // LoadFamilly: asks for a primer list and shows its palette in load mode.
    // Refused with a message while a primer has a family. False when nothing
    // was loaded.
    bool loadPalette();

    // Editing operations (buttons, double-clicks, typed labels).
    void addCategory();
    bool editColour(int family);
    void setLabel(int family, const QString& label);
    void selectFamily(int family);
    int selectedFamily() const;

    QTableWidget* table() const { return table_; }
    bool inLoadMode() const { return loadMode_; }

    void accept() override;
    void reject() override;

  private:
    void fill();
    void updateButtons();
    void setMode(bool loadMode);
    std::vector<FamilyRow>& families();

    PrimerListDocument& document_;
    Prompts& prompts_;
    int recordRow_ = 0; // the primer being given a family, 0 for none
    std::string uid_;   // its UID: the row may move while the window is open
    bool loadMode_ = false;
    bool filling_ = false;
    std::vector<FamilyRow> loaded_; // the palette shown in load mode
    QTableWidget* table_;
    QPushButton* newCategory_;
    QPushButton* load_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kelvora::gui
