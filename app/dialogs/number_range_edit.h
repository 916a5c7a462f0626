// A text field for a whole number within a range: only digits can be typed,
// and leaving the field brings the value into the range. Its help tag reads
// "min : 3 - max : 18".
#pragma once

#include <QLineEdit>

namespace kelvora::gui {

class NumberRangeEdit : public QLineEdit {
    Q_OBJECT
  public:
    NumberRangeEdit(int minimum, int maximum, QWidget* parent = nullptr);

    int value() const; // the typed value brought into the range
    void setValue(int value);
    int minimum() const { return min_; }
    int maximum() const { return max_; }

  signals:
    void valueEdited(int value); // after the field was left or Return was pressed

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void clampText();
    int min_, max_;
};

} // namespace kelvora::gui
