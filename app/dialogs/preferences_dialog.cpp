/*
 * Builds the preferences dialog as tabs over an edit copy, edit_, of the preferences. showSettings
 * puts a Preferences value into edit_ and every field, readFields pulls the fields back into
 * edit_, and accept checks edit_ and copies the shown fields into the live preferences, saving
 * them and emitting applied only when something differs. Preset edits go straight into the current
 * preset in edit_ through a field index shared by three parallel tables and presetValue. Closing
 * with the frame keeps the edits for the next openWindow; Cancel drops them; the standard settings
 * are applied on OK like any other edit.
 */
#include "app/dialogs/preferences_dialog.h"

#include "app/dialogs/conditions_page.h"
#include "app/dialogs/number_range_edit.h"
#include "app/dialogs/shortcut_editor.h"
#include "app/dialogs/update_checker.h"
#include "documents/list_guards.h"
#include "documents/update_check.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/widget_names.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {

// The three tables and presetValue share one index: entry f of each is the same preset field, so
// their orders must stay in step.
constexpr PresetField kPresetFields[] = {PresetField::SeedSize, PresetField::SeedSlide,
                                         PresetField::WeakCutOff, PresetField::StrongCutOff,
                                         PresetField::PrimingLength};
const char* const kPresetFieldKeys[] = {"T_MATCH_SeedSize", "T_MATCH_SeedSlide", "T_MATCH_WeakCutOff",
                                        "T_MATCH_StrongCutOff", "T_MATCH_PrimingLength"};
const char* const kPresetFieldNames[] = {"SeedSizeField", "SeedSlideField", "WeakCutOffField",
                                         "StrongCutOffField", "PrimingLengthField"};

// Returns a reference so the same call reads and writes a preset field; any index above 3 means
// PrimingLength.
int& presetValue(MATCH_preset& p, int field) {
    switch (field) {
    case 0:
        return p.SeedSize;
    case 1:
        return p.SeedSlide;
    case 2:
        return p.WeakCutOff;
    case 3:
        return p.StrongCutOff;
    default:
        return p.PrimingLength;
    }
}
} // namespace

// edit_ starts as a copy of prefs. All tabs are built before loadFromPreferences, which fills
// every field.
PreferencesDialog::PreferencesDialog(Preferences& prefs, PreferencesContext context, Prompts& prompts,
                                     QWidget* parent)
    : QDialog(parent), prefs_(prefs), context_(std::move(context)), prompts_(prompts), edit_(prefs) {
    setObjectName(QStringLiteral("PrefWindow"));
    setWindowTitle(Tx("TPreferencesTitle"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = Named(new QTabWidget(this), QStringLiteral("PrefTabs"), Tx("TPreferencesTitle"));
    tabs_->addTab(buildGeneralTab(), Tx("LGeneral"));
    tabs_->addTab(buildPresetTab(), Tx("TPresets"));
    conditions_ = new ConditionsPage(prompts_, this);
    tabs_->addTab(conditions_, Tx("TConditionsTab"));
    shortcuts_ = new ShortcutEditor(prompts_, this);
    tabs_->addTab(shortcuts_, Tx("TShortcutsTab"));
    tabs_->addTab(buildUpdateTab(), Tx("TUpdateTab"));
    layout->addWidget(tabs_);

    auto* buttons = new QDialogButtonBox(this);
    // The standard-settings button takes the reset role, which neither accepts nor rejects, so the
    // dialog stays open.
    auto* standard = Named(buttons->addButton(Tx("BValeursParDefaut"), QDialogButtonBox::ResetRole),
                           QStringLiteral("StandardSettingsButton"), Tx("BValeursParDefaut"));
    auto* ok = Named(buttons->addButton(Tx("BOK"), QDialogButtonBox::AcceptRole), QStringLiteral("OKButton"),
                     Tx("BOK"));
    Named(buttons->addButton(Tx("BCancel"), QDialogButtonBox::RejectRole), QStringLiteral("CancelButton"),
          Tx("BCancel"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    connect(standard, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("PrefWindow.StandardSettings"), [this] { onStandardSettings(); });
    });
    layout->addWidget(buttons);
    loadFromPreferences();
}

QWidget* PreferencesDialog::buildGeneralTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    auto field = [&](const char* name, const QString& label) {
        return Named(new QLineEdit(page), QString::fromLatin1(name), label);
    };
    // These fields are line edits holding text; the values are stored as strings and checked only
    // on OK, by CheckPreferenceFields.
    dimerLength_ = field("EndPrimerDimerLengthField", Tx("LEndPrimerDimerLengthLabel"));
    form->addRow(Tx("LEndPrimerDimerLengthLabel"), dimerLength_);
    // Puts the min and max edits of one quantity on one row, each after its label.
    auto pair = [&](QLineEdit* a, QLineEdit* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(Tx("LMinLabel"), page));
        row->addWidget(a);
        row->addWidget(new QLabel(Tx("LMaxLabel"), page));
        row->addWidget(b);
        return row;
    };
    // Each min or max edit gets its own accessible name, the quantity's label plus min or max,
    // because one row label covers both.
    gcMin_ = field("GCminField", Tx("LGCpercent") + QLatin1Char(' ') + Tx("LMinLabel"));
    gcMax_ = field("GCmaxField", Tx("LGCpercent") + QLatin1Char(' ') + Tx("LMaxLabel"));
    tmMin_ = field("TMminField", Tx("TTMRange") + QLatin1Char(' ') + Tx("LMinLabel"));
    tmMax_ = field("TMmaxField", Tx("TTMRange") + QLatin1Char(' ') + Tx("LMaxLabel"));
    form->addRow(Tx("LGCpercent"), pair(gcMin_, gcMax_));
    form->addRow(Tx("TTMRange"), pair(tmMin_, tmMax_));
    degLimit_ = field("DegAnalysisLimitField", Tx("LdegAnalysisLimitLabel"));
    degLimit_->setToolTip(Tx("HdegAnalysisLimit"));
    form->addRow(Tx("LdegAnalysisLimitLabel"), degLimit_);
    weakMatch_ = Named(new QCheckBox(Tx("TFindWeakMatchOptionLabel"), page),
                       QStringLiteral("WeakMatchOptionCheckBox"), Tx("TFindWeakMatchOptionLabel"));
    infoPanel_ = Named(new QCheckBox(Tx("TAutomaticInfoPanel"), page),
                       QStringLiteral("AutomaticInfoPanelCheckBox"), Tx("TAutomaticInfoPanel"));
    helpTags_ =
        Named(new QCheckBox(Tx("LHelpTags"), page), QStringLiteral("HelpTagCheckBox"), Tx("LHelpTags"));
    form->addRow(weakMatch_);
    form->addRow(infoPanel_);
    form->addRow(helpTags_);
    return page;
}

QWidget* PreferencesDialog::buildPresetTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    preset_ = Named(new QComboBox(page), QStringLiteral("PresetPopup"), Tx("TPreset"));
    preset_->setToolTip(Tx("TPresetHelp"));
    form->addRow(Tx("TPreset"), preset_);
    presetComment_ = Named(new QLabel(page), QStringLiteral("PresetComment"), Tx("TPresetHelp"));
    presetComment_->setWordWrap(true);
    form->addRow(presetComment_);
    // One NumberRangeEdit per preset field, bounded by that field's range; each edit writes
    // straight into the current preset in edit_.
    for (int f = 0; f < 5; ++f) {
        const FieldRange r = PresetFieldRange(kPresetFields[f]);
        auto* edit = Named(new NumberRangeEdit(r.min, r.max, page), QString::fromLatin1(kPresetFieldNames[f]),
                           Tx(kPresetFieldKeys[f]));
        form->addRow(Tx(kPresetFieldKeys[f]), edit);
        connect(edit, &NumberRangeEdit::valueEdited, this, [this, f](int v) { storePresetField(f, v); });
        presetFields_[static_cast<std::size_t>(f)] = edit;
    }
    // Choosing a preset makes it both the chosen and the edited one and shows its values; -1, sent
    // when the combo is cleared, is ignored.
    connect(preset_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        edit_.Choosen_preset = edit_.Edited_preset = index;
        showPreset(index);
    });
    // Not part of a preset: the cap holds whichever preset is chosen.
    matchCap_ = Named(new QSpinBox(page), QStringLiteral("MatchCapField"), Tx("LMatchCap"));
    // The minimum, 0, is shown as a keyed text instead of a number.
    matchCap_->setRange(0, 100000000);
    matchCap_->setSpecialValueText(Tx("TNoMatchCap"));
    matchCap_->setToolTip(Tx("HMatchCap"));
    form->addRow(Tx("LMatchCap"), matchCap_);
    return page;
}

QWidget* PreferencesDialog::buildUpdateTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    updateAddress_ = Named(new QLineEdit(page), QStringLiteral("UpdateAddressField"), Tx("LUpdateAddress"));
    form->addRow(Tx("LUpdateAddress"), updateAddress_);
    checkUpdates_ = Named(new QPushButton(Tx("BCheckForUpdates"), page), QStringLiteral("CheckUpdatesButton"),
                          Tx("BCheckForUpdates"));
    form->addRow(checkUpdates_);
    checker_ = new UpdateChecker(this);
    connect(checkUpdates_, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("PrefWindow.CheckForUpdates"), [this] { onCheckForUpdates(); });
    });
    // When a check ends, the button is enabled and relabelled, and the checker's message is shown
    // whatever the outcome.
    connect(checker_, &UpdateChecker::finished, this, [this](bool, const QString& message) {
        checkUpdates_->setEnabled(true);
        checkUpdates_->setText(Tx("BCheckForUpdates"));
        prompts_.message(message);
    });
    return page;
}

void PreferencesDialog::setMenuCommands(std::vector<MenuCommand> commands) {
    commands_ = std::move(commands);
    // The shortcut editor is reloaded at once with the shortcuts of edit_, so commands given while
    // the dialog is open show up.
    shortcuts_->load(commands_, edit_.CustomMenuShortCuts);
}

void PreferencesDialog::openWindow() {
    // After a frame close, keepEdits_ makes this opening show the unsaved edits; otherwise the
    // fields are reloaded from the preferences and any pending standard settings are dropped.
    if (!keepEdits_) {
        standardDesign_ = false;
        loadFromPreferences();
    }
    // keepEdits_ serves a single reopening only.
    keepEdits_ = false;
    show();
    raise();
    activateWindow();
}

void PreferencesDialog::loadFromPreferences() {
    showSettings(prefs_);
}

void PreferencesDialog::showSettings(const Preferences& source) {
    // edit_ becomes source first; every field below, the preset fields included, is filled from
    // edit_.
    edit_ = source;
    dimerLength_->setText(toQ(edit_.EndPrimerDimerLength));
    gcMin_->setText(toQ(edit_.GCmin));
    gcMax_->setText(toQ(edit_.GCmax));
    tmMin_->setText(toQ(edit_.TMmin));
    tmMax_->setText(toQ(edit_.TMmax));
    degLimit_->setText(toQ(edit_.DegAnalysisLimit));
    matchCap_->setValue(edit_.MatchCap);
    weakMatch_->setChecked(edit_.WeakMatchOption);
    infoPanel_->setChecked(edit_.AutomaticInfoPanel);
    helpTags_->setChecked(edit_.HelpTagIsActive);
    // An empty stored address shows the default; readFields maps the default back to empty.
    updateAddress_->setText(edit_.UpdateAddress.empty() ? toQ(kDefaultUpdateAddress)
                                                        : toQ(edit_.UpdateAddress));
    {
        // Signals are blocked while the combo is refilled, so clearing and adding items do not
        // reach the handler that writes Choosen_preset and Edited_preset; showPreset is called by
        // hand afterwards.
        const QSignalBlocker block(preset_);
        preset_->clear();
        for (const auto& p : edit_.Pref_Presets)
            preset_->addItem(toQ(p.Name));
        // The stored choice is clamped into the list; e.g. 7 with 3 presets becomes 2, and an
        // empty list gives -1, which clears the preset fields.
        const int chosen =
            edit_.Pref_Presets.empty()
                ? -1
                : std::clamp(edit_.Choosen_preset, 0, static_cast<int>(edit_.Pref_Presets.size()) - 1);
        preset_->setCurrentIndex(chosen);
    }
    showPreset(preset_->currentIndex());
    shortcuts_->load(commands_, edit_.CustomMenuShortCuts);
    conditions_->load(edit_);
}

void PreferencesDialog::showPreset(int index) {
    // An index outside the list disables and clears all five fields and empties the comment.
    const bool valid = index >= 0 && index < static_cast<int>(edit_.Pref_Presets.size());
    for (int f = 0; f < 5; ++f) {
        NumberRangeEdit* e = presetFields_[static_cast<std::size_t>(f)];
        e->setEnabled(valid);
        if (valid)
            e->setValue(presetValue(edit_.Pref_Presets[static_cast<std::size_t>(index)], f));
        else
            e->clear();
    }
    if (!valid) {
        presetComment_->clear();
        return;
    }
    const std::string& comment = edit_.Pref_Presets[static_cast<std::size_t>(index)].Comment;
    // Standard presets store the key of their description.
    presetComment_->setText(HasKeyedText(comment) ? Tx(comment) : toQ(comment));
}

void PreferencesDialog::storePresetField(int field, int value) {
    // Writes into the preset now chosen in the combo; with no valid choice the value is dropped.
    const int index = preset_->currentIndex();
    if (index < 0 || index >= static_cast<int>(edit_.Pref_Presets.size())) return;
    presetValue(edit_.Pref_Presets[static_cast<std::size_t>(index)], field) = value;
}

// Copies every field into edit_, trimming text, and stores the five preset fields again from their
// shown values into the current preset.
void PreferencesDialog::readFields() {
    edit_.EndPrimerDimerLength = toStd(dimerLength_->text().trimmed());
    edit_.GCmin = toStd(gcMin_->text().trimmed());
    edit_.GCmax = toStd(gcMax_->text().trimmed());
    edit_.TMmin = toStd(tmMin_->text().trimmed());
    edit_.TMmax = toStd(tmMax_->text().trimmed());
    edit_.DegAnalysisLimit = toStd(degLimit_->text().trimmed());
    edit_.MatchCap = matchCap_->value();
    edit_.WeakMatchOption = weakMatch_->isChecked();
    edit_.AutomaticInfoPanel = infoPanel_->isChecked();
    edit_.HelpTagIsActive = helpTags_->isChecked();
    for (int f = 0; f < 5; ++f)
        storePresetField(f, presetFields_[static_cast<std::size_t>(f)]->value());
    edit_.CustomMenuShortCuts = shortcuts_->customShortcuts();
    const std::string address = toStd(updateAddress_->text().trimmed());
    // The default address is stored as empty, matching showSettings, which shows the default for
    // an empty address.
    edit_.UpdateAddress = address == kDefaultUpdateAddress ? std::string() : address;
    conditions_->store(edit_);
}

void PreferencesDialog::accept() {
    Guarded(QStringLiteral("PrefWindow.OKButton"), [this] {
        readFields();
        // A refusal shows its message and leaves the dialog open with the edits kept; prefs is not
        // touched.
        if (auto refusal = CheckPreferenceFields(edit_)) {
            prompts_.message(toQ(*refusal));
            return;
        }
        // Only what this window shows is copied back.
        Preferences& p = prefs_;
        // same compares only the fields this window copies back; pending standard settings always
        // count as a change.
        const bool same =
            p.EndPrimerDimerLength == edit_.EndPrimerDimerLength && p.GCmin == edit_.GCmin &&
            p.GCmax == edit_.GCmax && p.TMmin == edit_.TMmin && p.TMmax == edit_.TMmax &&
            p.DegAnalysisLimit == edit_.DegAnalysisLimit && p.WeakMatchOption == edit_.WeakMatchOption &&
            p.AutomaticInfoPanel == edit_.AutomaticInfoPanel && p.HelpTagIsActive == edit_.HelpTagIsActive &&
            p.Pref_Presets == edit_.Pref_Presets && p.Choosen_preset == edit_.Choosen_preset &&
            p.CustomMenuShortCuts == edit_.CustomMenuShortCuts && p.UpdateAddress == edit_.UpdateAddress &&
            p.UserConditionProfiles == edit_.UserConditionProfiles &&
            p.ChosenConditionProfile == edit_.ChosenConditionProfile &&
            p.DimerTestFreeEnergies == edit_.DimerTestFreeEnergies && !standardDesign_;
        if (!same) {
            // The design window's thresholds, which this window does not show,
            // change only through the standard settings.
            if (standardDesign_) {
                p.PrimerLengthMin = edit_.PrimerLengthMin;
                p.PrimerLengthMax = edit_.PrimerLengthMax;
                p.dTM = edit_.dTM;
                p.Qmin = edit_.Qmin;
                p.PairNumber = edit_.PairNumber;
            }
            p.EndPrimerDimerLength = edit_.EndPrimerDimerLength;
            p.GCmin = edit_.GCmin;
            p.GCmax = edit_.GCmax;
            p.TMmin = edit_.TMmin;
            p.TMmax = edit_.TMmax;
            p.DegAnalysisLimit = edit_.DegAnalysisLimit;
            p.WeakMatchOption = edit_.WeakMatchOption;
            p.AutomaticInfoPanel = edit_.AutomaticInfoPanel;
            p.HelpTagIsActive = edit_.HelpTagIsActive;
            p.Pref_Presets = edit_.Pref_Presets;
            p.Choosen_preset = edit_.Choosen_preset;
            p.Edited_preset = edit_.Edited_preset;
            p.CustomMenuShortCuts = edit_.CustomMenuShortCuts;
            p.UpdateAddress = edit_.UpdateAddress;
            p.UserConditionProfiles = edit_.UserConditionProfiles;
            p.ChosenConditionProfile = edit_.ChosenConditionProfile;
            p.DimerTestFreeEnergies = edit_.DimerTestFreeEnergies;
            p.changed = true;
            // Without a preference folder the program writes the file when it quits.
            if (!context_.folder.empty() && !SavePrefFileUnlessNewer(p, context_) && !newerFileNoticeShown_) {
                // The newer-file notice is shown at most once for the life of this dialog.
                newerFileNoticeShown_ = true;
                prompts_.message(Tx("TPreferenceFileIsNewer"));
            }
        }
        // The pending standard-settings flag is cleared whether or not anything changed.
        standardDesign_ = false;
        QDialog::accept();
        // applied is emitted after the dialog has closed, and only when something was copied.
        if (!same) emit applied();
    });
}

// Closing with the frame reads the fields into edit_ and hides, keeping the edits, standard
// settings included, for the next openWindow; unlike reject it does not reset edit_.
void PreferencesDialog::closeEvent(QCloseEvent* event) {
    readFields();
    keepEdits_ = true;
    event->accept();
    hide();
}

// Cancel drops the edits and any standard settings by resetting edit_ from prefs; the fields are
// refilled at the next openWindow.
void PreferencesDialog::reject() {
    keepEdits_ = false;
    standardDesign_ = false;
    edit_ = prefs_;
    QDialog::reject();
}

void PreferencesDialog::onStandardSettings() {
    // The standard settings, applied on OK (Cancel still undoes them); recent
    // lists, the default list, the enzyme list, geometry and fonts are what
    // the user keeps rather than sets, so they stay.
    const Preferences standard = StandardPreferences(context_.screen);
    // The fields are read first so that what the standard settings leave alone, such as the match
    // cap and the user's condition profiles, keeps its shown value.
    readFields();
    edit_.PrimerLengthMin = standard.PrimerLengthMin;
    edit_.PrimerLengthMax = standard.PrimerLengthMax;
    edit_.dTM = standard.dTM;
    edit_.Qmin = standard.Qmin;
    edit_.PairNumber = standard.PairNumber;
    edit_.UpdateAddress = standard.UpdateAddress;
    // This flag makes accept copy the design thresholds set just above, which no field here shows.
    standardDesign_ = true;
    edit_.EndPrimerDimerLength = standard.EndPrimerDimerLength;
    edit_.GCmin = standard.GCmin;
    edit_.GCmax = standard.GCmax;
    edit_.TMmin = standard.TMmin;
    edit_.TMmax = standard.TMmax;
    edit_.DegAnalysisLimit = standard.DegAnalysisLimit;
    edit_.WeakMatchOption = standard.WeakMatchOption;
    edit_.AutomaticInfoPanel = standard.AutomaticInfoPanel;
    edit_.HelpTagIsActive = standard.HelpTagIsActive;
    edit_.Pref_Presets = standard.Pref_Presets;
    edit_.Choosen_preset = edit_.Edited_preset = standard.Choosen_preset;
    edit_.CustomMenuShortCuts.clear();
    // The user's own profiles stay; the standard one is put back in force.
    edit_.ChosenConditionProfile = standard.ChosenConditionProfile;
    edit_.DimerTestFreeEnergies = standard.DimerTestFreeEnergies;
    const Preferences shown = edit_;
    // showSettings sets edit_ from this copy and refills every field and tab from it.
    showSettings(shown);
}

void PreferencesDialog::onCheckForUpdates() {
    // The address in the field is checked, not the stored one, so an unsaved address can be tried.
    const QString address = updateAddress_->text().trimmed();
    if (!IsAcceptableUpdateAddress(toStd(address))) {
        prompts_.message(Tx("TUpdateAddressRefused"));
        return;
    }
    // The button is disabled and relabelled only when the checker accepts the request; the
    // finished handler restores it.
    if (checker_->check(address)) {
        checkUpdates_->setEnabled(false);
        checkUpdates_->setText(Tx("TCheckingForUpdates"));
    }
}

} // namespace kelvora::gui
