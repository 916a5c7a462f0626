/*
 * Implements a digits-only line edit with an inclusive range. A validator filters typing, the
 * wheel moves the value by a step and clamps it into the range, and losing focus clamps the text
 * through ClampedFieldValue.
 */
#include "design/ui/range_field.h"

#include "design/design_fields.h"
#include "ui_support/qt_convert.h"

#include <QRegularExpressionValidator>

#include <QWheelEvent>
#include <algorithm>

namespace kelvora::gui {

RangeField::RangeField(QWidget* parent) : QLineEdit(parent) {
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setMaximumWidth(70);
}

void RangeField::setRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = maximum;
    setToolTip(QStringLiteral("min : %1 - max : %2").arg(minimum).arg(maximum));
}

int RangeField::value() const {
    bool ok = false;
    const long long v = text().toLongLong(&ok);
    if (!ok) return 0;
    // Text too large for an int saturates at INT_MAX instead of wrapping. Text that toLongLong
    // rejects, such as an empty field, gives 0.
    return v > 2147483647LL ? 2147483647 : static_cast<int>(v);
}

void RangeField::setValue(int value, bool emptyForZero) {
    setText(value == 0 && emptyForZero ? QString() : QString::number(value));
}

void RangeField::clampToRange() {
    const auto v = ClampedFieldValue(toStd(text()), {min_, max_});
    if (!v) return;
    const QString t = QString::number(*v);
    if (t != text()) setText(t);
}

void RangeField::focusOutEvent(QFocusEvent* event) {
    clampToRange();
    QLineEdit::focusOutEvent(event);
}

void RangeField::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units of angleDelta. A partial notch gives 0 steps and goes to
    // QLineEdit.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return QLineEdit::wheelEvent(event);
    long long v = static_cast<long long>(value()) + static_cast<long long>(steps) * wheelStep_;
    // The upper bound is never below min_, so an unset or inverted range still gives std::clamp a
    // valid pair.
    v = std::clamp<long long>(v, min_, std::max(min_, max_));
    setText(QString::number(v));
    event->accept();
}

} // namespace kelvora::gui
