// Reaction conditions in the desktop program: the preferences page (built-in
// profiles read-only, the user's copies edited with the engine's checks), the
// Primer tab's Tm and free energies (the numbers of `kelvora-cli tm/thermo
// --conditions`), the free energies of "Test for dimers" and the "Tm
// (profile)" column.
#include "main_window_fixture.h"

#include "app/dialogs/conditions_page.h"
#include "app/dialogs/dimer_heat_map.h"
#include "app/dialogs/dimer_matrix_model.h"
#include "app/dialogs/dimer_matrix_window.h"
#include "app/dialogs/dimer_pairs_model.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/main_window/info_panel.h"
#include "app/main_window/thermo_rows.h"
#include "core/thermo_fold.h"
#include "core/thermo_tm.h"
#include "documents/condition_profiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextEdit>

#include <random>

using namespace kelvora;
using namespace kelvora::gui;
using kelvora::test::MainWindowFixture;

namespace {

// Checks that the reaction-condition features of the desktop program agree with the thermodynamic
// engine: each test computes the expected Tm, hairpin and dimer free energies directly with
// ThermoTm and ThermoFolder under a condition profile, then compares them with the text the
// widgets show. Built-in profiles are taken by name or by position from BuiltInConditionProfiles;
// the main-window tests switch profile by setting ChosenConditionProfile and then calling
// conditionsChanged. typeInto replaces a line edit's whole text with typed keys and emits
// editingFinished itself, so each value is committed as if the user had left the field.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    emit field->editingFinished();
}

} // namespace

class TestThermo : public QObject {
    Q_OBJECT
  private slots:
    void conditionsPageEditsCopiesAndRefusesBadValues() {
        kelvora::test::ScriptedGuiPrompts prompts;
        ConditionsPage page(prompts);
        Preferences prefs;
        prefs.ChosenConditionProfile = "Standard Taq buffer";
        page.load(prefs);
        // Built-in profiles are listed with the suffix " (built in)".
        QCOMPARE(page.profileBox()->currentText(), QStringLiteral("Standard Taq buffer (built in)"));
        QCOMPARE(page.field(ConditionsPage::Mg)->text(), QStringLiteral("1.5"));
        // A built-in profile cannot be edited or removed.
        QVERIFY(page.field(ConditionsPage::Mg)->isReadOnly());
        QVERIFY(!page.removeButton()->isEnabled());

        // Add makes an editable copy named after the current profile with " (copy)" added.
        page.addButton()->click();
        QCOMPARE(page.nameField()->text(), QStringLiteral("Standard Taq buffer (copy)"));
        QVERIFY(!page.field(ConditionsPage::Mg)->isReadOnly());
        // Refused values: the engine's sentence, the old value back in the field.
        struct Case {
            ConditionsPage::Field field;
            const char* typed;
            const char* message;
        };
        // Each row holds the field, the text typed and the start of the engine's sentence; Mg is
        // refused first and keeps 1.5, which the dNTP row is checked against.
        const Case refused[] = {
            {ConditionsPage::Mg, "-1", "The Mg2+ concentration -1 mM is negative."},
            {ConditionsPage::Dntp, "2", "The dNTP concentration 2 mM is above the Mg2+ concentration 1.5 mM"},
            {ConditionsPage::Dmso, "60", "The DMSO concentration 60 % is above 50 %."},
            {ConditionsPage::Na, "lots", "The value \"lots\" of Na+ (mM) is not a number."},
        };
        for (const Case& c : refused) {
            const QString before = page.field(c.field)->text();
            typeInto(page.field(c.field), QLatin1String(c.typed));
            // The page shows the engine's sentence through the prompts.
            QVERIFY2(prompts.messages.back().startsWith(QLatin1String(c.message)),
                     qPrintable(prompts.messages.back()));
            // After a refusal the field shows its old value again.
            QCOMPARE(page.field(c.field)->text(), before);
        }
        typeInto(page.field(ConditionsPage::Mg), QStringLiteral("2.5"));
        // A copy may not take the name of an existing profile.
        typeInto(page.nameField(), QStringLiteral("Standard Taq buffer"));
        QCOMPARE(prompts.messages.back(),
                 QStringLiteral("A profile called \"Standard Taq buffer\" exists already."));
        typeInto(page.nameField(), QStringLiteral("My Taq"));
        page.dimerTestOption()->setChecked(true);
        // store writes the page's state into the preferences: the one user copy, its Mg of 2.5,
        // its name as the chosen profile and the dimer option.
        page.store(prefs);
        QCOMPARE(prefs.UserConditionProfiles.size(), std::size_t(1));
        QCOMPARE(prefs.UserConditionProfiles[0].mg, 2.5);
        QCOMPARE(prefs.ChosenConditionProfile, std::string("My Taq"));
        QVERIFY(prefs.DimerTestFreeEnergies);

        page.removeButton()->click();
        // Removing the only user profile and storing leaves none.
        page.store(prefs);
        QVERIFY(prefs.UserConditionProfiles.empty());
        // ChosenConditions then yields the first built-in profile.
        QCOMPARE(ChosenConditions(prefs), BuiltInConditionProfiles().front());
    }

    // OK writes the user's profile and the choice into the preference file
    // (read back the same); Cancel leaves the settings as they were.
    void preferencesWindowStoresProfilesOnOkOnly() {
        QTemporaryDir dir;
        // Preference files go into the temporary directory; the screen rectangle is 1400 by 900.
        const PreferencesContext context{toStd(dir.path()), toStd(dir.path()), {0, 0, 1400, 900}};
        kelvora::test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context.screen);
        PreferencesDialog dialog(prefs, context, prompts);
        ConditionsPage* page = dialog.conditionsPage();
        dialog.openWindow();
        page->profileBox()->setCurrentIndex(3); // Primer3 defaults
        page->addButton()->click();
        typeInto(page->field(ConditionsPage::Dmso), QStringLiteral("5"));
        // Cancel drops the copy and its edit.
        dialog.reject();
        QVERIFY(prefs.UserConditionProfiles.empty());
        QVERIFY(prefs.ChosenConditionProfile.empty());

        dialog.openWindow();
        // Reopened after Cancel, the page starts again from the first profile.
        QCOMPARE(page->profileBox()->currentIndex(), 0);
        page->profileBox()->setCurrentIndex(3);
        page->addButton()->click();
        typeInto(page->field(ConditionsPage::Dmso), QStringLiteral("5"));
        // OK stores the copy and makes it the chosen profile.
        dialog.accept();
        QCOMPARE(prefs.ChosenConditionProfile, std::string("Primer3 defaults (copy)"));
        QCOMPARE(ChosenConditions(prefs).dmso, 5.0);
        // Read back from the same directories: equal profiles and choice show that OK wrote the
        // file.
        const LoadPrefResult read = LoadPref(context);
        QCOMPARE(read.prefs.UserConditionProfiles, prefs.UserConditionProfiles);
        QCOMPARE(read.prefs.ChosenConditionProfile, prefs.ChosenConditionProfile);
    }

    // The Primer tab shows what `kelvora-cli tm SEQ --conditions NAME` and
    // `kelvora-cli thermo SEQ --conditions NAME` compute.
    void primerTabShowsTheCliValues() {
        MainWindowFixture f;
        f.openSampleCopy();
        const char* sequences[] = {"GGATCCGCGCATGCGCGGATCCAAA", "ACGTTGCAAGGCTTAACCGA",
                                   "TGACCTGAAGCTTGAGCAAC"};
        // The Primer tab's Tm, free energy and structure widgets.
        ThermoRows* rows = f.window->infoPanel()->thermoRows();
        for (const char* profile : {"Standard Taq buffer", "Primer3 defaults"}) {
            f.prefs.ChosenConditionProfile = profile;
            // Switches the window to the profile just set.
            f.window->conditionsChanged();
            // Looked up by name and dereferenced; both names are built-in profiles.
            const ReactionConditions c = *FindConditionProfile(BuiltInConditionProfiles(), profile);
            const ThermoFolder folder(c, 37);
            for (const char* seq : sequences) {
                const int row = f.doc->addPrimer(seq, "thermo", "", false);
                // Records map to view rows through the model, since the view order may differ from
                // record order.
                f.view()->selectRow(f.model()->viewRow(row));
                // Expected values come straight from the engine under the same conditions.
                const double tm = ThermoTm(seq, ConditionsTm(c)).tm;
                const FoldResult hairpin = folder.hairpin(seq), homo = folder.dimer(seq, seq);
                QCOMPARE(rows->tmValue()->text(), ThermoRows::tmText(tm));
                QCOMPARE(rows->hairpinValue()->text(),
                         hairpin.found ? ThermoRows::energyText(hairpin.dG) : QStringLiteral("none"));
                QCOMPARE(rows->selfDimerValue()->text(), ThermoRows::energyText(homo.dG));
                // The structures box includes the self-dimer's drawn structure.
                QVERIFY(rows->structures()->toPlainText().contains(toQ(homo.structure)));
            }
        }
        // The palindrome's hairpin (-9.27 kcal/mol under the Taq buffer) and
        // dimer are poor; the plain primer's hairpin is good.
        f.prefs.ChosenConditionProfile = "Standard Taq buffer";
        f.window->conditionsChanged();
        // The palindromic primer, under the Taq buffer.
        f.view()->selectRow(f.model()->viewRow(f.doc->addPrimer(sequences[0], "pal", "", false)));
        QCOMPARE(rows->hairpinValue()->text(), QStringLiteral("-9.27 kcal/mol"));
        // classLabel(1) rates the hairpin and classLabel(2) the self-dimer.
        QCOMPARE(rows->classLabel(1)->text(), QStringLiteral("Very bad"));
        QCOMPARE(rows->classLabel(2)->text(), QStringLiteral("Very bad"));
        f.view()->selectRow(f.model()->viewRow(f.doc->addPrimer(sequences[1], "plain", "", false)));
        QCOMPARE(rows->classLabel(1)->text(), QStringLiteral("Good"));
        QCOMPARE(rows->classLabel(2)->text(), QStringLiteral("Bad")); // -6.21 kcal/mol
        // A degenerate primer: the mean over its variants, their range beside it.
        const char* degenerate = "ACGTTGCAAGGCTTRACCGN";
        // R stands for two bases and N for four, so the primer has 2 × 4 = 8 variants.
        f.view()->selectRow(f.model()->viewRow(f.doc->addPrimer(degenerate, "deg", "", false)));
        const ThermoTmResult deg = ThermoTm(degenerate, ConditionsTm(BuiltInConditionProfiles()[1]));
        QCOMPARE(deg.variants, 8L);
        // Mean Tm, then the variants' lowest and highest Tm with two decimals, joined by an en
        // dash inside brackets.
        QCOMPARE(rows->tmValue()->text(), ThermoRows::tmText(deg.tm) + QStringLiteral(" (") +
                                              QString::number(deg.min, 'f', 2) + QStringLiteral("\u2013") +
                                              QString::number(deg.max, 'f', 2) + QLatin1Char(')'));
        // A sequence the engine refuses says why.
        f.view()->selectRow(f.model()->viewRow(f.doc->addPrimer("ACGTXACGT", "bad", "", false)));
        // X is refused, so no Tm: "ND", and the structures box carries the reason.
        QCOMPARE(rows->tmValue()->text(), QStringLiteral("ND"));
        QVERIFY(!rows->structures()->toPlainText().isEmpty());
    }

    void dimerTestAddsFreeEnergiesOnlyWhenAsked() {
        MainWindowFixture f;
        f.openSampleCopy();
        // Unchecks the sample's primers, so the test sees only the two added below, which are
        // added checked.
        f.doc->checkAll(false);
        const int a = f.doc->addPrimer("GTGATTGCTTGAGCTGGACA", "CDS_F254", "", true);
        const int b = f.doc->addPrimer("TGTCCAGCTCAAGCAATCAC", "CDS_R254", "", true);
        QTextEdit* info = f.window->infoPanel()->infoField();
        // Without the option the report holds the usual dimer text and no free-energy section.
        f.action(menus::kCheckDimers)->trigger();
        const QString plain = info->toPlainText();
        QVERIFY(!plain.contains(QStringLiteral("free energies")));
        QVERIFY(plain.contains(QStringLiteral("End Primer Dimer")));
        f.prefs.DimerTestFreeEnergies = true;
        f.action(menus::kCheckDimers)->trigger();
        const QString with = info->toPlainText();
        // With the option the same report comes first and the free-energy section is appended.
        QVERIFY(with.startsWith(plain.trimmed()));
        // The two primers are exact complements: their heterodimer comes first.
        const ThermoFolder folder(BuiltInConditionProfiles().front(), 37);
        const std::string idA = f.doc->record(a)[kColID], idB = f.doc->record(b)[kColID];
        const QStringList lines = with.split(QLatin1Char('\n'));
        // Finds the section's title line under the first built-in profile.
        const auto title = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QLatin1String("Dimer free energies under \"Kelvora standard\""));
        });
        // The first data row sits two lines below the title; this guards that it exists.
        QVERIFY2(lines.end() - title > 2, qPrintable(with));
        const QString firstRow = *(title + 2);
        QVERIFY2(firstRow.startsWith(toQ(idA)) && firstRow.contains(toQ(idB)), qPrintable(with));
        // The row ends with the heterodimer's free energy as the engine computes it, two decimals.
        QVERIFY(firstRow.endsWith(
            QString::number(folder.dimerDG("GTGATTGCTTGAGCTGGACA", "TGTCCAGCTCAAGCAATCAC"), 'f', 2)));
    }

    void profileColumnIsHiddenUntilShownAndLeavesTheListAlone() {
        MainWindowFixture f;
        const QString path = f.openSampleCopy();
        // The column starts hidden.
        QVERIFY(f.view()->isColumnHidden(kColProfileTm));
        // The show/hide action sits on the table's horizontal header.
        auto* toggle =
            f.view()->horizontalHeader()->findChild<QAction*>(QStringLiteral("ProfileTmColumnToggle"));
        QVERIFY(toggle);
        // The usual Tm column must not move when the profile changes.
        const QString tmBefore = f.cell(0, kColTM);
        toggle->setChecked(true);
        QVERIFY(!f.view()->isColumnHidden(kColProfileTm));
        QVERIFY(f.prefs.ProfileTmColumn);
        // recordRow maps the top view row back to its document record.
        const std::string seq = f.doc->record(f.model()->recordRow(0))[kColSequence];
        const ConditionsTm standard(BuiltInConditionProfiles().front());
        // One decimal, under the first built-in profile.
        QCOMPARE(f.cell(0, kColProfileTm), QString::number(ThermoTm(seq, standard).tm, 'f', 1));
        f.prefs.ChosenConditionProfile = "High-fidelity buffer";
        // A profile change recomputes the column with the new conditions.
        f.window->conditionsChanged();
        const ConditionsTm hifi(*FindConditionProfile(BuiltInConditionProfiles(), "High-fidelity buffer"));
        QCOMPARE(f.cell(0, kColProfileTm), QString::number(ThermoTm(seq, hifi).tm, 'f', 1));
        QCOMPARE(f.cell(0, kColTM), tmBefore);
        // Sorting by the column orders the rows by that Tm.
        f.model()->sort(kColProfileTm, Qt::AscendingOrder);
        double last = -1e9;
        for (int v = 0; v < f.model()->rowCount(); ++v) {
            // UserRole holds the numeric Tm; rows without one give an invalid variant and are
            // skipped.
            const QVariant tm = f.model()->index(v, kColProfileTm).data(Qt::UserRole);
            if (!tm.isValid()) continue;
            QVERIFY(tm.toDouble() >= last);
            last = tm.toDouble();
        }
        // The stored list is the same with the column shown under another
        // profile as with it hidden under the standard one.
        auto saved = [&] {
            f.doc->setChanged(true);
            if (!f.doc->save(false)) return QByteArray();
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray shown = saved();
        QVERIFY(!shown.isEmpty());
        toggle->setChecked(false);
        f.prefs.ChosenConditionProfile.clear();
        f.window->conditionsChanged();
        // Identical bytes show that neither the column nor the chosen profile is written into the
        // list file.
        QCOMPARE(saved(), shown);
    }

    // The matrix window's free energies are those of the plain one-pair-at-a-
    // time computation, beside the scores of the score matrix; a set long
    // enough for the progress window runs on the task runner all the same.
    void dimerMatrixShowsFreeEnergiesBesideScores() {
        test::ScriptedGuiPrompts prompts;
        // Named taq after the profile at index 1 of the built-in list.
        const ReactionConditions taq = BuiltInConditionProfiles()[1];
        const ThermoFolder folder(taq, 37);
        // Fixed seed 17, so the random primers are the same on every run.
        std::mt19937 random(17);
        // 4 primers: only the fixed ones; 70: padded with random primers.
        for (const int count : {4, 70}) {
            std::vector<DimerMatrixWindow::Primer> primers{{"Pr0013", "TCCCAAATGTAGATCGTAGCAA"},
                                                           {"Pr0018", "GTGATTGCTTGAGCTGGACA"},
                                                           {"Pr0021", "TGTCCAGCTCAAGCAATCAC"},
                                                           {"Pr0047", "GGTTACCTTGTTACGACTT"}};
            while (static_cast<int>(primers.size()) < count) {
                // Random primers of 18 to 25 bases (18 + 0..7), named R followed by their index.
                std::string s(18 + random() % 8, 'A');
                for (char& c : s)
                    c = "ACGT"[random() % 4];
                primers.push_back({"R" + std::to_string(primers.size()), s});
            }
            DimerMatrixWindow window(prompts);
            QVERIFY(window.compute(primers, QualityParameters{}, 16, taq));
            // The computation runs in the background; up to 20 s are allowed for 70 primers.
            QTRY_COMPARE_WITH_TIMEOUT(window.model()->rowCount(), count, 20000);
            std::vector<std::string> seqs;
            for (const auto& p : primers)
                seqs.push_back(p.sequence);
            const DimerDGMatrix plain = ComputeDimerDGMatrixSerial(seqs, folder);
            // The window's free energies must equal, exactly, those of the serial pair-by-pair
            // computation.
            QCOMPARE(window.freeEnergies().dg, plain.dg);
            DimerPairsModel* pairs = window.pairsModel();
            // Every unordered pair plus each primer with itself: n(n+1)/2, so 10 for 4 primers and
            // 2485 for 70.
            QCOMPARE(pairs->rowCount(), count * (count + 1) / 2);
            const DimerMatrix& scores = window.model()->matrix();
            for (int r = 0; r < pairs->rowCount(); ++r) {
                const auto [a, b] = pairs->couple(r);
                QCOMPARE(pairs->dG(r), plain.at(a, b));
                // A self pair takes its score from SelfDimerMatch; two different primers take the
                // larger of the matrix's two directed scores.
                const int expected =
                    a == b ? SelfDimerMatch(seqs[std::size_t(a)], "", ScoringTables(16), QualityParameters{})
                                 .score
                           : std::max(scores.at(a, b), scores.at(b, a));
                QCOMPARE(pairs->score(r), expected);
            }
        }
        // Sorted by free energy first; the exact complements Pr0018/Pr0021 lead.
        DimerMatrixWindow window(prompts);
        QString report;
        // Captures the report text the window writes.
        window.setReportSink([&](const QString& text) { report = text; });
        QVERIFY(window.compute({{"Pr0013", "TCCCAAATGTAGATCGTAGCAA"},
                                {"Pr0018", "GTGATTGCTTGAGCTGGACA"},
                                {"Pr0021", "TGTCCAGCTCAAGCAATCAC"}},
                               QualityParameters{}, 16, taq));
        QTRY_COMPARE(window.model()->rowCount(), 3);
        QSortFilterProxyModel* sorted = window.sortedPairs();
        // The default order is by free energy, so the complementary couple comes first.
        QCOMPARE(sorted->index(0, DimerPairsModel::First).data().toString(), QStringLiteral("Pr0018"));
        QCOMPARE(sorted->index(0, DimerPairsModel::Second).data().toString(), QStringLiteral("Pr0021"));
        QCOMPARE(sorted->index(0, DimerPairsModel::Score).data().toString(), QStringLiteral("100"));
        window.pairsTable()->sortByColumn(DimerPairsModel::Score, Qt::AscendingOrder);
        // UserRole carries the numeric score used for this check.
        for (int r = 1; r < sorted->rowCount(); ++r)
            QVERIFY(sorted->index(r - 1, DimerPairsModel::Score).data(Qt::UserRole).toInt() <=
                    sorted->index(r, DimerPairsModel::Score).data(Qt::UserRole).toInt());
        // The heat map cell of the couple names it with both values.
        QVERIFY(window.heatMap()->cellText(1, 2).startsWith(QStringLiteral("Pr0018 / Pr0021: -")));
        QVERIFY(window.heatMap()->cellText(1, 2).endsWith(QStringLiteral("3' score 100")));
        QVERIFY(DimerHeatMap::colourOf(window.freeEnergies().at(1, 2)).isValid());
        // A free energy of -2.9 gets no colour.
        QVERIFY(!DimerHeatMap::colourOf(-2.9).isValid());
        QVERIFY(window.model()
                    ->index(1, 2)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral(" kcal/mol)")));
        // A click on the heat map's cell writes the couple's report.
        window.show();
        // Tab 2 holds the heat map; the window is exposed first, so its size is real before a
        // click position is computed.
        window.tabs()->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DimerHeatMap* map = window.heatMap();
        // Three primers share the map's smaller side, less 2 pixels, so each cell is step pixels
        // wide from an offset of 1 pixel.
        const double step = (std::min(map->width(), map->height()) - 2.0) / 3;
        // 1 + 2.5 × step and 1 + 1.5 × step are the centre of column 2, row 1: the cell of Pr0018
        // / Pr0021.
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(int(1 + 2.5 * step), int(1 + 1.5 * step)));
        // The clicked cell's report begins with the couple's names and its score.
        QVERIFY2(report.startsWith(QStringLiteral("Pr0018 / Pr0021: 100")), qPrintable(report));
    }
};

QTEST_MAIN(TestThermo)
#include "test_thermo.moc"
