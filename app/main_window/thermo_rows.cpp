/*
 * Builds a block of rows in a three-column grid and fills them from one primer's thermodynamic
 * results. The constructor adds a wrapped profile line, three caption/value/class rows (Tm,
 * hairpin, self-dimer, index 0 to 2 in values_ and classes_) and a read-only structures box, then
 * ends with clear(). show() always starts from clear(), then either writes ND everywhere or fills
 * each row.
 */
#include "app/main_window/thermo_rows.h"

#include "core/nucleotides.h"
#include "ui_support/fixed_font.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/widget_names.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace kelvora::gui {

namespace {
constexpr const char* kValueNames[3] = {"ProfileTmValue", "HairpinDGValue", "SelfDimerDGValue"};
constexpr const char* kClassNames[3] = {"ProfileTmClass", "HairpinDGClass", "SelfDimerDGClass"};
constexpr const char* kCaptionKeys[3] = {"LProfileTm", "LHairpinDG", "LSelfDimerDG"};
// Good, Bad, Very bad.
const QColor kClassColours[3] = {QColor(0, 120, 40), QColor(190, 110, 0), QColor(200, 20, 20)};
} // namespace

QString ThermoRows::energyText(double dG) {
    return QString::number(dG, 'f', 2) + QStringLiteral(" kcal/mol");
}

// Two fixed decimals with a degree sign, so 58.4 gives "58.40 °C".
QString ThermoRows::tmText(double tm) {
    return QString::number(tm, 'f', 2) + QStringLiteral(" \u00B0C");
}

ThermoRows::ThermoRows(QGridLayout* grid, int firstRow, QWidget* parent) : QObject(parent) {
    int row = firstRow;
    profile_ = Named(new QLabel(parent), QStringLiteral("ConditionsProfileLabel"), Tx("LConditionsProfile"));
    profile_->setWordWrap(true);
    // Spans all three columns, so the caption rows start at firstRow + 1.
    grid->addWidget(profile_, row++, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(Tx(kCaptionKeys[i]), parent), row, 0);
        values_[i] = Named(new QLabel(parent), QLatin1String(kValueNames[i]), Tx(kCaptionKeys[i]));
        classes_[i] = Named(new QLabel(parent), QLatin1String(kClassNames[i]),
                            Tx(kCaptionKeys[i]) + QLatin1Char(' ') + Tx("LClassSuffix"));
        // Only the value can be selected, so a Tm or energy can be copied.
        values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(values_[i], row, 1);
        grid->addWidget(classes_[i], row, 2);
        ++row;
    }
    structures_ =
        Named(new QPlainTextEdit(parent), QStringLiteral("ThermoStructures"), Tx("LThermoStructures"));
    structures_->setReadOnly(true);
    structures_->setLineWrapMode(QPlainTextEdit::NoWrap);
    structures_->setFont(FixedPitchFont());
    structures_->setToolTip(Tx("HThermoStructures"));
    // Two structures of up to three lines each with their titles, when the
    // panel has the room; it shares what it lacks with the comment.
    const int line = QFontMetrics(structures_->font()).lineSpacing();
    // Height follows the fixed font's line spacing: with 15 pixels per line the box is 55 to 145
    // pixels tall.
    structures_->setMinimumHeight(line * 3 + 10);
    structures_->setMaximumHeight(line * 9 + 10);
    grid->addWidget(structures_, row, 0, 1, 3);
    // Stretch 2 lets this row take spare height up to that maximum; next_ ends up at firstRow + 5.
    grid->setRowStretch(row++, 2);
    next_ = row;
    clear();
}

// row and cls must both be 0 to 2: cls picks both the Appreciations text and the colour, which
// also goes on the value label; clear() removes both styles.
void ThermoRows::setClass(int row, int cls) {
    classes_[row]->setText(toQ(std::string(Appreciations[static_cast<std::size_t>(cls)])));
    const QString style = QStringLiteral("color: %1;").arg(kClassColours[cls].name());
    classes_[row]->setStyleSheet(style);
    values_[row]->setStyleSheet(style);
}

void ThermoRows::clear() {
    profile_->clear();
    for (int i = 0; i < 3; ++i) {
        values_[i]->setText(QStringLiteral("---"));
        classes_[i]->setText(QStringLiteral("---"));
        values_[i]->setStyleSheet(QString());
        classes_[i]->setStyleSheet(QString());
        // Reset because show() sets the tooltip only for several Tm variants or a problem.
        values_[i]->setToolTip(QString());
    }
    structures_->clear();
}

void ThermoRows::show(const PrimerThermo& t, const QString& profileName) {
    clear();
    profile_->setText(Tx("TUnderProfile", {{QStringLiteral("\\1\\"), profileName}}));
    // With a problem all three rows read ND with it as tooltip, the box shows it, and classes stay
    // unstyled.
    if (!t.problem.empty()) {
        for (int i = 0; i < 3; ++i) {
            values_[i]->setText(QStringLiteral("ND"));
            classes_[i]->setText(QStringLiteral("ND"));
            values_[i]->setToolTip(toQ(t.problem));
        }
        structures_->setPlainText(toQ(t.problem));
        return;
    }
    QString tm = tmText(t.tm.tm);
    // With several variants the range follows, e.g. tm 62.5, min 61.8, max 63.1 gives "62.50 °C
    // (61.80–63.10)".
    if (t.tm.variants > 1)
        tm += QStringLiteral(" (") + QString::number(t.tm.min, 'f', 2) + QStringLiteral("\u2013") +
              QString::number(t.tm.max, 'f', 2) + QLatin1Char(')');
    values_[0]->setText(tm);
    if (t.tm.variants > 1)
        values_[0]->setToolTip(
            Tx("TProfileTmVariants", {{QStringLiteral("\\1\\"), QString::number(t.tm.variants)}}));
    setClass(0, t.tmClass);
    QString drawn;
    // k 0 is the hairpin on row 1, k 1 the self-dimer on row 2.
    const FoldResult* folds[2] = {&t.hairpin, &t.homodimer};
    const int classes[2] = {t.hairpinClass, t.homodimerClass};
    const char* titles[2] = {"THairpinStructure", "TSelfDimerStructure"};
    for (int k = 0; k < 2; ++k) {
        const FoldResult& f = *folds[k];
        values_[k + 1]->setText(f.found ? energyText(f.dG) : Tx("TNoStructure"));
        setClass(k + 1, classes[k]);
        // A newline separates the two blocks; a found block is its title line then the structure.
        if (!drawn.isEmpty()) drawn += QLatin1Char('\n');
        if (f.found)
            drawn += Tx(titles[k], {{QStringLiteral("\\1\\"), energyText(f.dG)},
                                    {QStringLiteral("\\2\\"), tmText(f.tm)}}) +
                     QLatin1Char('\n') + toQ(f.structure);
        else
            drawn += Tx("TNoStructureOf", {{QStringLiteral("\\1\\"), Tx(kCaptionKeys[k + 1])}}) +
                     QLatin1Char('\n');
    }
    structures_->setPlainText(drawn);
}

} // namespace kelvora::gui
