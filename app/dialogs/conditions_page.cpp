/*
 * Builds the reaction-conditions page and keeps its widgets in step with a private copy of the
 * user's profiles. The profile combo lists the built-in profiles first and the user's profiles
 * after them. load copies the user profiles into user_ and fills the combo. showProfile writes the
 * shown profile into the widgets and makes them read-only for a built-in profile. Edits reach
 * commit through commitField, commitName or the combo handler, and commit asks UserProfileProblem
 * before replacing the user profile. The filling_ flag keeps change handlers from committing while
 * the page writes its own widgets, and store commits pending edits before copying user_ back.
 */
#include "app/dialogs/conditions_page.h"

#include "documents/condition_profiles.h"
#include "documents/preferences.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/widget_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvora::gui {

namespace {

// The object name and label text key of one numeric field's line edit; kFields is indexed by the
// Field enum, so its order must match the enum's.
struct FieldInfo {
    const char* objectName;
    const char* labelKey;
};
constexpr FieldInfo kFields[ConditionsPage::FieldCount] = {
    {"NaField", "LConditionsNa"},
    {"KField", "LConditionsK"},
    {"TrisField", "LConditionsTris"},
    {"MgField", "LConditionsMg"},
    {"DntpField", "LConditionsDntp"},
    {"PrimerNmField", "LConditionsPrimer"},
    {"TemplateNmField", "LConditionsTemplate"},
    {"DmsoField", "LConditionsDmso"},
    {"FormamideField", "LConditionsFormamide"},
};

// kMethods and kMethodKeys are parallel: method combo entry m is method kMethods[m], labelled by
// kMethodKeys[m]; showProfile loops over exactly four entries, so both arrays must hold four.
constexpr SaltMethod kMethods[] = {SaltMethod::SantaLucia1998, SaltMethod::Owczarzy2004,
                                   SaltMethod::Owczarzy2008, SaltMethod::Primer3};
constexpr const char* kMethodKeys[] = {"TSaltSantaLucia1998", "TSaltOwczarzy2004", "TSaltOwczarzy2008",
                                       "TSaltPrimer3"};

// Returns a reference into c so a caller can read or overwrite the member for field f in place;
// any index not listed, Formamide included, maps to formamide.
double& valueOf(ReactionConditions& c, int f) {
    switch (f) {
    case ConditionsPage::Na:
        return c.na;
    case ConditionsPage::K:
        return c.k;
    case ConditionsPage::Tris:
        return c.tris;
    case ConditionsPage::Mg:
        return c.mg;
    case ConditionsPage::Dntp:
        return c.dntp;
    case ConditionsPage::PrimerNM:
        return c.primerNM;
    case ConditionsPage::TemplateNM:
        return c.templateNM;
    case ConditionsPage::Dmso:
        return c.dmso;
    default:
        return c.formamide;
    }
}

// Up to 12 significant digits in 'g' form; commitField compares the trimmed text with this, so
// retyping "0.05" over a shown 0.05 commits nothing.
QString numberText(double v) {
    return QString::number(v, 'g', 12);
}

// User profiles sit in the combo after this many built-in entries, so combo index minus this count
// is the index into user_.
int builtInCount() {
    return static_cast<int>(BuiltInConditionProfiles().size());
}

} // namespace

ConditionsPage::ConditionsPage(Prompts& prompts, QWidget* parent) : QWidget(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("ConditionsPage"));
    auto* form = new QFormLayout(this);
    profile_ = Named(new QComboBox(this), QStringLiteral("ConditionsProfilePopup"), Tx("LConditionsProfile"));
    profile_->setToolTip(Tx("HConditionsProfile"));
    auto* top = new QHBoxLayout;
    top->addWidget(profile_, 1);
    add_ = Named(new QPushButton(Tx("BAddProfile"), this), QStringLiteral("AddProfileButton"),
                 Tx("BAddProfile"));
    add_->setToolTip(Tx("HAddProfile"));
    remove_ = Named(new QPushButton(Tx("BRemoveProfile"), this), QStringLiteral("RemoveProfileButton"),
                    Tx("BRemoveProfile"));
    top->addWidget(add_);
    top->addWidget(remove_);
    form->addRow(Tx("LConditionsProfile"), top);
    note_ = Named(new QLabel(this), QStringLiteral("ConditionsNote"), Tx("LConditionsProfile"));
    note_->setWordWrap(true);
    form->addRow(note_);
    name_ = Named(new QLineEdit(this), QStringLiteral("ConditionsNameField"), Tx("LConditionsName"));
    form->addRow(Tx("LConditionsName"), name_);
    connect(name_, &QLineEdit::editingFinished, this,
            [this] { Guarded(QStringLiteral("PrefWindow.ConditionsName"), [this] { commitName(); }); });
    // Each field commits alone when the user leaves it; f is captured by value so every edit names
    // its own field.
    for (int f = 0; f < FieldCount; ++f) {
        auto* edit =
            Named(new QLineEdit(this), QString::fromLatin1(kFields[f].objectName), Tx(kFields[f].labelKey));
        fields_[static_cast<std::size_t>(f)] = edit;
        connect(edit, &QLineEdit::editingFinished, this, [this, f] {
            Guarded(QStringLiteral("PrefWindow.ConditionsField"),
                    [&] { commitField(static_cast<Field>(f)); });
        });
        // The formamide edit shares its form row with the unit combo, whose index 0 is percent and
        // 1 is molar, as showProfile and the combo handler both assume.
        if (f == Formamide) {
            auto* row = new QHBoxLayout;
            row->addWidget(edit, 1);
            formamideUnit_ =
                Named(new QComboBox(this), QStringLiteral("FormamideUnitPopup"), Tx("LFormamideUnit"));
            formamideUnit_->addItem(QStringLiteral("%"));
            formamideUnit_->addItem(QStringLiteral("M"));
            row->addWidget(formamideUnit_);
            form->addRow(Tx(kFields[f].labelKey), row);
        } else {
            form->addRow(Tx(kFields[f].labelKey), edit);
        }
    }
    method_ = Named(new QComboBox(this), QStringLiteral("SaltMethodPopup"), Tx("LSaltMethod"));
    for (const char* key : kMethodKeys)
        method_->addItem(Tx(key));
    form->addRow(Tx("LSaltMethod"), method_);
    dimerTest_ = Named(new QCheckBox(Tx("LDimerTestFreeEnergies"), this),
                       QStringLiteral("DimerTestDGCheckBox"), Tx("LDimerTestFreeEnergies"));
    form->addRow(dimerTest_);
    auto* classes = new QLabel(Tx("TFreeEnergyClasses"), this);
    classes->setObjectName(QStringLiteral("FreeEnergyClassesNote"));
    classes->setWordWrap(true);
    form->addRow(classes);

    // While fillProfiles rebuilds the combo, the index changes that clear and addItem cause are
    // ignored; fillProfiles calls showProfile itself once the selection is set.
    connect(profile_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) showProfile();
    });
    // One handler serves both combos: it takes the stored profile and sets the unit and method the
    // combos now show. The max guards the -1 index of an empty combo. For a built-in profile
    // commit returns false, and both combos are disabled then anyway.
    auto comboChanged = [this] {
        if (filling_) return;
        Guarded(QStringLiteral("PrefWindow.ConditionsMethod"), [this] {
            ReactionConditions c = shown();
            c.formamideUnit =
                formamideUnit_->currentIndex() == 1 ? FormamideUnit::Molar : FormamideUnit::Percent;
            c.method = kMethods[std::max(0, method_->currentIndex())];
            commit(c);
        });
    };
    connect(formamideUnit_, &QComboBox::currentIndexChanged, this, comboChanged);
    connect(method_, &QComboBox::currentIndexChanged, this, comboChanged);
    connect(add_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PrefWindow.AddProfile"), [this] { addProfile(); }); });
    connect(remove_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PrefWindow.RemoveProfile"), [this] { removeProfile(); }); });
}

// user_ is a working copy; prefs changes only in store. fillProfiles selects the chosen profile by
// name, or the first entry when no name matches.
void ConditionsPage::load(const Preferences& prefs) {
    user_ = prefs.UserConditionProfiles;
    dimerTest_->setChecked(prefs.DimerTestFreeEnergies);
    fillProfiles(ChosenConditions(prefs).name);
}

void ConditionsPage::store(Preferences& prefs) {
    // Only a user profile can hold uncommitted edits; an unchanged field or name returns early in
    // commitField and commitName, so this rechecks only what was typed.
    if (userIndex() >= 0) {
        commitName();
        for (int f = 0; f < FieldCount; ++f)
            commitField(static_cast<Field>(f));
    }
    prefs.UserConditionProfiles = user_;
    const std::string chosen = shown().name;
    // The standard profile is the one in force when none is named.
    prefs.ChosenConditionProfile = chosen == BuiltInConditionProfiles().front().name ? std::string() : chosen;
    prefs.DimerTestFreeEnergies = dimerTest_->isChecked();
}

int ConditionsPage::userIndex() const {
    // Example: with 3 built-in and 2 user profiles, combo index 4 gives user index 1, while index
    // 2 or an empty combo's -1 gives -1.
    const int i = profile_->currentIndex() - builtInCount();
    return i >= 0 && i < static_cast<int>(user_.size()) ? i : -1;
}

// Returns a copy, so callers can alter it freely; an out-of-range combo index falls back to the
// first built-in profile.
ReactionConditions ConditionsPage::shown() const {
    const int u = userIndex();
    if (u >= 0) return user_[static_cast<std::size_t>(u)];
    const auto& builtIn = BuiltInConditionProfiles();
    const int i = profile_->currentIndex();
    return i >= 0 && i < builtInCount() ? builtIn[static_cast<std::size_t>(i)] : builtIn.front();
}

// A later match overrides an earlier one, and user profiles are checked after the built-in ones,
// so a user profile sharing a built-in name is the one selected; with no match, index 0 is
// selected.
void ConditionsPage::fillProfiles(const std::string& select) {
    filling_ = true;
    profile_->clear();
    int at = 0;
    for (const auto& p : BuiltInConditionProfiles())
        profile_->addItem(Tx("TBuiltInProfile", {{QStringLiteral("\\1\\"), toQ(p.name)}}));
    for (const auto& p : user_)
        profile_->addItem(toQ(p.name));
    for (int i = 0; i < builtInCount(); ++i)
        if (BuiltInConditionProfiles()[static_cast<std::size_t>(i)].name == select) at = i;
    for (std::size_t i = 0; i < user_.size(); ++i)
        if (user_[i].name == select) at = builtInCount() + static_cast<int>(i);
    profile_->setCurrentIndex(at);
    filling_ = false;
    showProfile();
}

// filling_ stays set while the combos are moved, so their index-changed signals do not commit the
// values being shown. A method not in kMethods leaves the method combo at its previous index.
void ConditionsPage::showProfile() {
    filling_ = true;
    ReactionConditions c = shown();
    const bool editable = userIndex() >= 0;
    name_->setText(toQ(c.name));
    name_->setReadOnly(!editable);
    for (int f = 0; f < FieldCount; ++f) {
        QLineEdit* e = fields_[static_cast<std::size_t>(f)];
        e->setText(numberText(valueOf(c, f)));
        e->setReadOnly(!editable);
    }
    formamideUnit_->setCurrentIndex(c.formamideUnit == FormamideUnit::Molar ? 1 : 0);
    formamideUnit_->setEnabled(editable);
    for (int m = 0; m < 4; ++m)
        if (kMethods[m] == c.method) method_->setCurrentIndex(m);
    method_->setEnabled(editable);
    remove_->setEnabled(editable);
    note_->setText(editable ? Tx("TUserProfileNote") : Tx("TBuiltInProfileNote"));
    filling_ = false;
}

// An empty problem text means UserProfileProblem accepts candidate. On refusal showProfile first
// puts back the stored values, then the sentence is shown. On a rename only the combo item's text
// changes, with its signals blocked so showProfile is not run again.
bool ConditionsPage::commit(const ReactionConditions& candidate) {
    const int u = userIndex();
    if (u < 0) return false;
    const std::string problem = UserProfileProblem(candidate, user_, u);
    if (!problem.empty()) {
        showProfile();
        prompts_.message(toQ(problem));
        return false;
    }
    const bool renamed = candidate.name != user_[static_cast<std::size_t>(u)].name;
    user_[static_cast<std::size_t>(u)] = candidate;
    if (renamed) {
        const QSignalBlocker block(profile_);
        profile_->setItemText(profile_->currentIndex(), toQ(candidate.name));
    }
    return true;
}

// Works on a copy of the shown profile: the edited value goes in through the valueOf reference and
// the whole profile goes to commit. A comma counts as a decimal point, so "0,05" reads as 0.05. An
// unreadable text puts the stored values back and names both field and text.
void ConditionsPage::commitField(Field f) {
    if (filling_ || userIndex() < 0) return;
    QLineEdit* e = fields_[static_cast<std::size_t>(f)];
    ReactionConditions c = shown();
    double& value = valueOf(c, f);
    const QString text = e->text().trimmed();
    if (text == numberText(value)) return;
    bool ok = false;
    const double typed = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) {
        showProfile();
        prompts_.message(Tx("TConditionsNotANumber", {{QStringLiteral("\\1\\"), Tx(kFields[f].labelKey)},
                                                      {QStringLiteral("\\2\\"), text}}));
        return;
    }
    value = typed;
    // On acceptance the field shows the number in canonical form, e.g. "50.0" becomes "50".
    if (commit(c)) e->setText(numberText(typed));
}

// The name is trimmed before the comparison, so added spaces alone change nothing; whether the new
// name is acceptable is left to commit.
void ConditionsPage::commitName() {
    if (filling_ || userIndex() < 0) return;
    ReactionConditions c = shown();
    const std::string typed = toStd(name_->text().trimmed());
    if (typed == c.name) return;
    c.name = typed;
    commit(c);
}

// Copies the shown profile, built-in or the user's own, under a name built from TProfileCopyName
// and made unique against user_. Selecting it by that name makes it the shown, editable profile,
// with its name selected for typing.
void ConditionsPage::addProfile() {
    ReactionConditions c = shown();
    c.name =
        UnusedProfileName(toStd(Tx("TProfileCopyName", {{QStringLiteral("\\1\\"), toQ(c.name)}})), user_);
    user_.push_back(c);
    fillProfiles(c.name);
    name_->setFocus();
    name_->selectAll();
}

// After the erase no user profile is shown any more, so the first built-in profile is selected and
// shown instead.
void ConditionsPage::removeProfile() {
    const int u = userIndex();
    if (u < 0) return;
    user_.erase(user_.begin() + u);
    fillProfiles(BuiltInConditionProfiles().front().name);
}

} // namespace kelvora::gui
