// The find dialog ("Find into …"): a search text, where to look (the target
// sequence or the primer list), "Look for all occurences" and "Include
// complementary strand". Find starts from the top; "Find next" goes on
// after the last row found with the same settings; "Check found primers"
// checks the rows found. The searches themselves are handed in.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvora::gui {

class Prompts;

class FindDialog : public QDialog {
    Q_OBJECT
  public:
    // Finds in the primer list, selecting the rows found; returns the message
    // to show (empty when something was found).
    using ListFind = std::function<QString(const QString& text, bool restart, bool all, bool withComplement)>;
    // The same in the target sequence (may be empty: the choice is then off).
    using TargetFind =
        std::function<QString(const QString& text, bool restart, bool all, bool withComplement)>;

    FindDialog(Prompts& prompts, ListFind listFind, QWidget* parent = nullptr);

    void setTargetFind(TargetFind find);
    // Whether a row is found (enables "Find next" and "Check found primers").
    void setHasFound(std::function<bool()> hasFound) { hasFound_ = std::move(hasFound); }
    void setCheckFound(std::function<void()> checkFound) { checkFound_ = std::move(checkFound); }

    // Opens the dialog; with searchTarget given, the search place follows it
    // (the target when the target field had the focus).
    void openWindow(std::optional<bool> searchTarget = std::nullopt);
    // Find (from the top) and "Find next" (Ctrl+G) with the dialog's settings.
    void find();
    void findNext();
    bool canFindNext() const;
    void updateButtons();

  private:
    void run(bool restart);

    Prompts& prompts_;
    ListFind listFind_;
    TargetFind targetFind_;
    std::function<bool()> hasFound_;
    std::function<void()> checkFound_;
    bool searched_ = false;
    QLineEdit* text_;
    QRadioButton* inTarget_;
    QRadioButton* inList_;
    QCheckBox* all_;
    QCheckBox* complement_;
    QPushButton* findButton_;
    QPushButton* nextButton_;
    QPushButton* checkButton_;
};

} // namespace kelvora::gui
