// The column chooser of imports and exports: the user ticks the columns to
// read or write and drags them into the file's order. In import mode it also
// shows the file's text, each tab written " <TAB> ".
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kelvora::gui {

struct ColumnChoice {
    std::vector<int> columns; // record columns of the ticked rows, top to bottom
    bool option = false;      // import: skip the first line; export: add headers
};

class ColumnChooserDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Import, Export };
    // In import mode the rows start in the order the file's first line
    // suggests (its titles, or where its sequence field is).
    ColumnChooserDialog(Mode mode, const QString& fileText, QWidget* parent = nullptr);

    // Called on OK with the choice; false keeps the dialog open (the check
    // has told the user why), so a wrong choice can be mended in place.
    void setAcceptCheck(std::function<bool(const ColumnChoice&)> check) { check_ = std::move(check); }
    void accept() override;

    ColumnChoice choice() const;
    QListWidget* list() const { return list_; }
    QCheckBox* option() const { return option_; }
    QPushButton* okButton() const { return ok_; }

    // Shows the dialog modally; nothing when it was cancelled.
    static std::optional<ColumnChoice> ask(Mode mode, const QString& fileText, QWidget* parent,
                                           std::function<bool(const ColumnChoice&)> check = {});

  private:
    void updateOk();
    void applyGuess(const QString& fileText);

    QListWidget* list_;
    QCheckBox* option_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* ok_;
    std::function<bool(const ColumnChoice&)> check_;
};

// The columns a file's first line suggests for an import, top to bottom,
// and whether that line holds titles; nothing when it suggests nothing.
std::optional<ColumnChoice> GuessImportColumns(const QString& fileText);

} // namespace kelvora::gui
