// The preferences' custom shortcuts: the list of changed shortcuts and the
// controls that set one. A shortcut already used by another command is
// refused with "The ## shortcut is yet used by an other menu!".
#pragma once

#include "documents/preferences.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QTableWidget;

namespace kelvora::gui {

class Prompts;

class ShortcutEditor : public QWidget {
    Q_OBJECT
  public:
    ShortcutEditor(Prompts& prompts, QWidget* parent = nullptr);

    // The menu bar's commands with their own shortcuts, and the custom
    // shortcuts being edited (in force over the own ones).
    void load(std::vector<MenuCommand> commands, std::vector<CustomShortcut> custom);
    const std::vector<CustomShortcut>& customShortcuts() const { return custom_; }

    // As the Set button with these choices; false when refused.
    bool setShortcut(const QString& menuName, const QString& key, bool ctrl, const QString& mod2);

  private:
    void fillTable();
    void onSet();
    void onRemove();

    Prompts& prompts_;
    std::vector<MenuCommand> own_;      // the commands' own shortcuts
    std::vector<MenuCommand> commands_; // with the custom shortcuts in force
    std::vector<CustomShortcut> custom_;
    QTableWidget* table_;
    QComboBox* command_;
    QComboBox* key_;
    QCheckBox* ctrl_;
    QComboBox* mod2_;
};

} // namespace kelvora::gui
