// The "Reaction conditions" page of the preferences window: the profile in
// force (built-in or the user's own), the values of the profile shown, Add
// (a copy of the profile shown, which can then be edited), Remove (the
// user's own profiles only), and whether "Test for dimers" adds free
// energies. A value is checked by the engine when the user leaves its field:
// a refused value shows the engine's sentence and the field takes back the
// profile's value.
#pragma once

#include "core/conditions.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {
struct Preferences;
}

namespace kelvora::gui {

class Prompts;

class ConditionsPage : public QWidget {
    Q_OBJECT
  public:
    // The numeric fields, in the page's order.
    enum Field { Na, K, Tris, Mg, Dntp, PrimerNM, TemplateNM, Dmso, Formamide, FieldCount };

    ConditionsPage(Prompts& prompts, QWidget* parent = nullptr);

    // Shows the conditions settings of prefs (a copy is edited).
    void load(const Preferences& prefs);
    // Checks the fields left unchecked (a value typed and OK pressed at once),
    // then writes the edited settings into prefs.
    void store(Preferences& prefs);

    QComboBox* profileBox() const { return profile_; }
    QLineEdit* field(Field f) const { return fields_[static_cast<std::size_t>(f)]; }
    QLineEdit* nameField() const { return name_; }
    QComboBox* methodBox() const { return method_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QCheckBox* dimerTestOption() const { return dimerTest_; }

  private:
    // The profile shown: a built-in one or user_[index - builtIn count].
    ReactionConditions shown() const;
    int userIndex() const; // -1 for a built-in profile
    void fillProfiles(const std::string& select);
    void showProfile();
    // Puts candidate in place of the user profile shown when the engine
    // accepts it; otherwise tells why and shows the profile again.
    bool commit(const ReactionConditions& candidate);
    void commitField(Field f);
    void commitName();
    void addProfile();
    void removeProfile();

    Prompts& prompts_;
    std::vector<ReactionConditions> user_;
    bool filling_ = false;
    QComboBox* profile_;
    QLabel* note_;
    QLineEdit* name_;
    std::array<QLineEdit*, FieldCount> fields_{};
    QComboBox* formamideUnit_;
    QComboBox* method_;
    QPushButton* add_;
    QPushButton* remove_;
    QCheckBox* dimerTest_;
};

} // namespace kelvora::gui
