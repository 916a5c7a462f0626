// Object and accessible names of a control, given where it is created.
#pragma once

#include <QString>

namespace kelvora::gui {

// Sets the control's object name (the name automation and tests find it by)
// and its accessible name (what a screen reader says); returns it.
template <class W> W* Named(W* w, const QString& objectName, const QString& accessibleName) {
    w->setObjectName(objectName);
    w->setAccessibleName(accessibleName);
    return w;
}

} // namespace kelvora::gui
