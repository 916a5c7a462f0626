// The column chooser of imports and exports: the user ticks the columns to
// read or write and drags them into the file's order. In import mode it also
// shows the file's text, each tab written " <TAB> ".
#pragma once

#include <QDialog>
#include <QString>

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
    ColumnChooserDialog(Mode mode, const QString& fileText, QWidget* parent = nullptr);

    ColumnChoice choice() const;
    QListWidget* list() const { return list_; }
    QCheckBox* option() const { return option_; }
    QPushButton* okButton() const { return ok_; }

    // Shows the dialog modally; nothing when it was cancelled.
    static std::optional<ColumnChoice> ask(Mode mode, const QString& fileText, QWidget* parent);

  private:
    void updateOk();

    QListWidget* list_;
    QCheckBox* option_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* ok_;
};

} // namespace kelvora::gui
