// A numeric field with a range (NumberRangeEditFiel): digits only, the wheel
// steps the value, and on losing the focus a value above the maximum becomes
// the maximum, then one below the minimum the minimum; an empty field stays
// empty.
#pragma once

#include <QLineEdit>

namespace kelvora::gui {

class RangeField : public QLineEdit {
    Q_OBJECT
  public:
    explicit RangeField(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minRange() const { return min_; }
    int maxRange() const { return max_; }
    // The truncated numeric value of the text; 0 when empty.
    int value() const;
    bool isEmpty() const { return text().isEmpty(); }
    // Sets the text to the value (0 gives an empty field when emptyForZero).
    void setValue(int value, bool emptyForZero = true);
    void setWheelStep(int step) { wheelStep_ = step; }
    // Applies the focus-out clamping now.
    void clampToRange();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    int min_ = 0, max_ = 0;
    int wheelStep_ = 1;
};

} // namespace kelvora::gui
