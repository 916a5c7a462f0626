/*
 * Holds a whole number as text between min_ and max_. The validator admits digits only, and
 * value() clamps whatever is typed. On Return or on leaving the field, clampText writes the
 * clamped value back and emits valueEdited.
 */
#include "app/dialogs/number_range_edit.h"

#include <QRegularExpressionValidator>

#include <algorithm>

namespace kelvora::gui {

NumberRangeEdit::NumberRangeEdit(int minimum, int maximum, QWidget* parent)
    : QLineEdit(parent), min_(minimum), max_(maximum) {
    // Up to nine digits, and the empty text is allowed while typing.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    setToolTip(QStringLiteral("min : %1 - max : %2").arg(minimum).arg(maximum));
    connect(this, &QLineEdit::returnPressed, this, &NumberRangeEdit::clampText);
}

int NumberRangeEdit::value() const {
    bool ok = false;
    const long long v = text().toLongLong(&ok);
    // Empty or unreadable text counts as the minimum; with a range of 3 to 18, "25" gives 18 and
    // "" gives 3.
    return ok ? static_cast<int>(std::clamp<long long>(v, min_, max_)) : min_;
}

void NumberRangeEdit::setValue(int value) {
    setText(QString::number(std::clamp(value, min_, max_)));
}

void NumberRangeEdit::focusOutEvent(QFocusEvent* event) {
    clampText();
    QLineEdit::focusOutEvent(event);
}

void NumberRangeEdit::clampText() {
    const QString clamped = QString::number(value());
    // The text is rewritten only when it differs, but valueEdited is emitted every time.
    if (clamped != text()) setText(clamped);
    emit valueEdited(value());
}

} // namespace kelvora::gui
