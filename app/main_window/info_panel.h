// The primer information panel: the quality values and classes of the
// selected primer with its comment (quality page), and the information
// area that commands write into (info page) with its append toggle.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QToolButton;
class QWidget;

namespace kelvora {
struct PrimerThermo;
}

namespace kelvora::gui {

class ThermoRows;

class InfoPanel : public QObject {
    Q_OBJECT
  public:
    explicit InfoPanel(QObject* parent = nullptr);

    QWidget* qualityPage() const { return qualityPage_; }
    QWidget* infoPage() const { return infoPage_; }
    QPlainTextEdit* commentField() const { return comment_; }
    QTextEdit* infoField() const { return info_; }
    QAction* appendToggle() const { return append_; }
    ThermoRows* thermoRows() const { return thermo_; }

    // ShowFields: fills the quality page from a record's ID and details cell.
    void showFields(const QString& id, const std::string& details);
    // The self-dimer pair: the best score of the primer's 3' end on itself,
    // its class, and the alignments as the value's tool tip.
    void showSelfDimer(const QString& value, const QString& cls, const QString& alignments);
    // No selected row: "---" everywhere, comment emptied and disabled.
    void showNoSelection();
    // The Tm, hairpin and self-dimer of the selected primer under the
    // conditions profile called profileName.
    void showThermo(const PrimerThermo& values, const QString& profileName);
    // WriteInfo: replaces the information area's text, or with the append
    // toggle on adds it below a line of 95 underscores.
    void writeInfo(const QString& text);
    bool appendMode() const;
    // Font size of the information area (points).
    void setInfoFontSize(double points);

  signals:
    // The user changed the comment (line ends as typed).
    void commentEdited(const QString& comment);

  private:
    QWidget* qualityPage_ = nullptr;
    QWidget* infoPage_ = nullptr;
    QLabel* id_ = nullptr;
    QLabel* values_[6] = {};
    QLabel* classes_[6] = {};
    ThermoRows* thermo_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QTextEdit* info_ = nullptr;
    QToolButton* advanced_ = nullptr;
    QAction* append_ = nullptr;
    bool filling_ = false;
    double infoFontSize_ = 12;
};

} // namespace kelvora::gui
