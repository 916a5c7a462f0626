// Main window: the reaction conditions in force (Preferences > Reaction
// conditions) in the Primer tab, the dimer test and the "Tm (profile)" column.
#include "app/main_window/main_window.h"

#include "app/main_window/info_panel.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "app/main_window/thermo_rows.h"
#include "core/thermo_primer.h"
#include "documents/condition_profiles.h"
#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

namespace kelvora::gui {

namespace {

// With no preferences, the first built-in profile is used, so that list must not be empty.
ReactionConditions conditionsOf(const AppContext& context) {
    return context.preferences ? ChosenConditions(*context.preferences) : BuiltInConditionProfiles().front();
}

// Pads with spaces to width. Truncation is off, so longer text stays whole and pushes the
// following columns right.
QString padded(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), false);
}

} // namespace

// Computes the thermodynamics of the sequence column under the conditions in force and the
// document's quality settings. The result is shown with the conditions' name.
void MainWindow::showThermoOf(const PrimerRecord& record) {
    const ReactionConditions c = conditionsOf(context_);
    info_->showThermo(ComputePrimerThermo(record[kColSequence], c, doc_.quality()), toQ(c.name));
}

// Returns an empty string unless preferences exist, DimerTestFreeEnergies is on and there are
// primers. The name column width is the longest header label or primer name plus 2; a 12-character
// name gives 14. Each couple's a and b index into primers. The score is right-aligned in 9
// characters and dG in 14 with two decimals.
QString MainWindow::dimerFreeEnergyText(const std::vector<NamedPrimer>& primers) const {
    if (!context_.preferences || !context_.preferences->DimerTestFreeEnergies || primers.empty()) return {};
    const ReactionConditions c = conditionsOf(context_);
    const ThermoFolder folder(c, 37);
    const int priming = ChosenPreset(*context_.preferences).PrimingLength;
    const auto couples = CoupleEnergies(primers, ScoringTables(priming), doc_.quality(), folder);
    int width = static_cast<int>(std::max(Tx("LPrimer1").size(), Tx("LPrimer2").size())) + 2;
    for (const auto& p : primers)
        width = std::max(width, static_cast<int>(p.name.size()) + 2);
    QString text = Tx("TDimerEnergiesTitle", {{QStringLiteral("\\1\\"), toQ(c.name)}}) + QLatin1Char('\n') +
                   padded(Tx("LPrimer1"), width) + padded(Tx("LPrimer2"), width) +
                   Tx("LEndScore").rightJustified(9) + Tx("LDimerDGText").rightJustified(14) +
                   QLatin1Char('\n');
    for (const CoupleEnergy& e : couples) {
        text += padded(toQ(primers[static_cast<std::size_t>(e.a)].name), width) +
                padded(toQ(primers[static_cast<std::size_t>(e.b)].name), width) +
                QString::number(e.score).rightJustified(9) +
                QString::number(e.dG, 'f', 2).rightJustified(14) + QLatin1Char('\n');
    }
    return text;
}

// The toggle is owned by the header and starts from the ProfileTmColumn preference, which hides or
// shows the column at once. Showing the column sets it to 90 px wide. The preference is written
// and marked changed only when it differs.
void MainWindow::installProfileColumn() {
    auto* toggle = new QAction(Tx("MShowProfileTm"), view_->horizontalHeader());
    toggle->setObjectName(QStringLiteral("ProfileTmColumnToggle"));
    toggle->setToolTip(Tx("HProfileTmToggle"));
    toggle->setCheckable(true);
    toggle->setChecked(context_.preferences && context_.preferences->ProfileTmColumn);
    view_->setColumnHidden(kColProfileTm, !toggle->isChecked());
    connect(toggle, &QAction::toggled, this, [this](bool on) {
        Guarded(QStringLiteral("Window1.ProfileTmColumn"), [&] {
            view_->setColumnHidden(kColProfileTm, !on);
            if (on) view_->setColumnWidth(kColProfileTm, 90);
            if (context_.preferences && context_.preferences->ProfileTmColumn != on) {
                context_.preferences->ProfileTmColumn = on;
                context_.preferences->changed = true;
            }
        });
    });
    QHeaderView* header = view_->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack and exec blocks until it closes. QMenu::addAction does not take
    // ownership, so the toggle survives the menu.
    connect(header, &QWidget::customContextMenuRequested, this, [this, header, toggle](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("ListHeaderMenu"));
        menu.addAction(toggle);
        menu.exec(header->mapToGlobal(at));
    });
    // The model is given the conditions in force and the degeneracy limit as soon as the column is
    // installed.
    model_->setProfileConditions(conditionsOf(context_), doc_.quality().DegAnalysisLimit);
}

// Gives the model the new conditions and limit, then shows the selected row again so its details
// use them.
void MainWindow::conditionsChanged() {
    model_->setProfileConditions(conditionsOf(context_), doc_.quality().DegAnalysisLimit);
    showSelectedRow();
}

} // namespace kelvora::gui
