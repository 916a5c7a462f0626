// The rows of the information panel's Primer tab under the standard values:
// the profile in force, the primer's Tm under it, its hairpin and
// self-dimer free energies with their classes (coloured), and the two
// structures drawn in the fixed-pitch font.
#pragma once

#include "core/thermo_primer.h"

#include <QObject>
#include <QString>

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace kelvora::gui {

class ThermoRows : public QObject {
    Q_OBJECT
  public:
    // Adds the rows to grid (three columns: caption, value, class) from row
    // firstRow; nextRow() is the first row after them.
    ThermoRows(QGridLayout* grid, int firstRow, QWidget* parent);
    int nextRow() const { return next_; }

    // The values of one primer under the profile called profileName.
    void show(const PrimerThermo& values, const QString& profileName);
    // No primer: "---" everywhere.
    void clear();

    QLabel* tmValue() const { return values_[0]; }
    QLabel* hairpinValue() const { return values_[1]; }
    QLabel* selfDimerValue() const { return values_[2]; }
    QLabel* classLabel(int row) const { return classes_[row]; }
    QPlainTextEdit* structures() const { return structures_; }

    // How the panel writes a free energy and a Tm ("-6.25 kcal/mol", "63.21 °C").
    static QString energyText(double dG);
    static QString tmText(double tm);

  private:
    void setClass(int row, int cls);

    QLabel* profile_;
    QLabel* values_[3] = {};
    QLabel* classes_[3] = {};
    QPlainTextEdit* structures_;
    int next_ = 0;
};

} // namespace kelvora::gui
