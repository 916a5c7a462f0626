// Reporting failures that an operation caught.
//
// Every slot of the desktop program runs its work inside Guarded(place, ...):
// a failure is shown as "<readable type name> in <place>" with the failure's
// own sentence on a second line, in a non-modal dialog, and the operation
// ends there. No exception ever crosses the Qt event loop.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace kelvora::gui {

struct FailureReport {
    QString title;    // "InputError in Window1.LoadTarget"
    QString sentence; // the failure's what(), may be empty
};

// Readable name of the failure's dynamic type ("kelvora::InputError" becomes
// "InputError", "std::bad_alloc" stays).
QString ReadableTypeName(const std::exception& failure);
QString ReadableTypeName(const std::exception_ptr& failure);

// Shows the failure (non-modal, parented to the active window) and returns
// true: the caller ends its operation without passing the failure on.
bool HandleException(const std::exception& failure, const QString& place);
bool HandleException(const std::exception_ptr& failure, const QString& place);

// The reports shown so far in this run (tests read them); Clear empties it.
class FailureLog {
  public:
    static const std::vector<FailureReport>& reports();
    static void clear();
    // When false (tests), reports are recorded but no dialog is shown.
    static void setShowDialogs(bool show);
    static bool showDialogs();
    static void add(FailureReport report);
};

// Runs f, reporting any failure under place. Returns true when f returned
// normally.
template <class F> bool Guarded(const QString& place, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        try {
            HandleException(std::current_exception(), place);
        } catch (...) {
        }
        return false;
    }
}

// Last-resort handler: shows TExceptionOccurs, releases this user's lock
// files (through the registered releasers) and ends the program. Installed
// by InstallLastResortHandler() for std::terminate and for exceptions that
// escape a Qt event handler (QApplication::notify).
void InstallLastResortHandler();
// A function that releases the lock files this program holds; called once
// by the last-resort handler before the program ends.
void RegisterLockReleaser(std::function<void()> releaser);
// Runs every registered releaser (failures ignored); for an end of the
// program that cannot unwind in order.
void ReleaseLocks();
[[noreturn]] void LastResort(const QString& detail);

} // namespace kelvora::gui
