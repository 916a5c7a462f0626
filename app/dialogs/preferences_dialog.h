// The preferences window: quality bounds, match presets, reaction conditions,
// options, custom shortcuts and the update check.
//
// The window edits a copy of the settings. OK checks the fields (a minimum
// above its maximum is refused with a message), copies them into the
// program's preferences, writes the preference file (never over a file
// written by a newer version) and emits applied(). Cancel drops the copy:
// the settings stay as they were when the window opened, and everything the
// window does not show (recent lists, geometry, fonts) is never touched.
// "Standard settings" puts back the standard values of every setting (the
// design thresholds too) but keeps the recent lists, the default and enzyme
// lists, geometry and fonts; like any edit it takes effect on OK.
// Closing the window hides it and keeps the edits for the next opening.
#pragma once

#include "documents/preferences.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kelvora::gui {

class ConditionsPage;
class NumberRangeEdit;
class Prompts;
class ShortcutEditor;
class UpdateChecker;

class PreferencesDialog : public QDialog {
    Q_OBJECT
  public:
    PreferencesDialog(Preferences& prefs, PreferencesContext context, Prompts& prompts,
                      QWidget* parent = nullptr);

    // The menu bar's commands for the shortcut editor (path, name, shortcut).
    void setMenuCommands(std::vector<MenuCommand> commands);
    // Fills the window from the settings and shows it.
    void openWindow();
    // Fills the controls from the settings (done by openWindow).
    void loadFromPreferences();

    // The copy being edited (tests read it).
    const Preferences& edited() const { return edit_; }
    ShortcutEditor* shortcutEditor() const { return shortcuts_; }
    ConditionsPage* conditionsPage() const { return conditions_; }
    UpdateChecker* updateChecker() const { return checker_; }

    void accept() override; // OK
    void reject() override; // Cancel, Escape

  signals:
    // OK applied new settings: reload the match parameters, recompute every
    // primer's quality, apply the custom shortcuts.
    void applied();

  protected:
    // Closing the window only hides it: the edits stay for the next opening.
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildGeneralTab();
    QWidget* buildPresetTab();
    QWidget* buildUpdateTab();
    void showSettings(const Preferences& source);
    void showPreset(int index);
    void storePresetField(int field, int value);
    void readFields();
    void onStandardSettings();
    void onCheckForUpdates();

    Preferences& prefs_;
    PreferencesContext context_;
    Prompts& prompts_;
    Preferences edit_;
    bool newerFileNoticeShown_ = false;
    bool keepEdits_ = false;      // closed with the window's close button
    bool standardDesign_ = false; // the standard settings reset the design thresholds

    QTabWidget* tabs_;
    QLineEdit* dimerLength_;
    QLineEdit* gcMin_;
    QLineEdit* gcMax_;
    QLineEdit* tmMin_;
    QLineEdit* tmMax_;
    QLineEdit* degLimit_;
    QSpinBox* matchCap_ = nullptr;
    QCheckBox* weakMatch_;
    QCheckBox* infoPanel_;
    QCheckBox* helpTags_;
    QComboBox* preset_;
    QLabel* presetComment_;
    std::array<NumberRangeEdit*, 5> presetFields_{};
    ShortcutEditor* shortcuts_;
    ConditionsPage* conditions_;
    QLineEdit* updateAddress_;
    QPushButton* checkUpdates_;
    UpdateChecker* checker_;
    std::vector<MenuCommand> commands_;
};

} // namespace kelvora::gui
