/*
 * Turns a caught exception into a report titled "<type> in <place>" with the exception's what() as
 * its sentence, appends it to a process-wide log and, when dialogs are on and a QApplication
 * exists, shows it in a non-modal warning box. Function-local statics hold the log, the
 * show-dialogs flag and the lock releasers, so each is built on first use. The exception_ptr
 * overloads rethrow the failure to recover its type: a std::exception goes to the reference
 * overload, and anything else is named through the ABI's current-exception type. The terminate
 * handler runs the registered releasers, may show a modal critical box, then ends the process at
 * once.
 */
#include "ui_support/failure_reporter.h"

#include "ui_support/keyed_texts.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace kelvora::gui {

namespace {

std::vector<FailureReport>& Reports() {
    static std::vector<FailureReport> reports;
    return reports;
}
bool& ShowFlag() {
    static bool show = true;
    return show;
}
std::vector<std::function<void()>>& Releasers() {
    static std::vector<std::function<void()>> releasers;
    return releasers;
}

QString Demangled(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the unique_ptr frees it with std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    // When demangling fails (nonzero status or a null result), the raw mangled name is shown
    // instead.
    QString text = QString::fromUtf8(status == 0 && name ? name.get() : mangled);
    // Our own namespaces say nothing to a user; std:: names are kept whole.
    if (text.startsWith(QStringLiteral("kelvora::")))
        text = text.mid(text.lastIndexOf(QStringLiteral("::")) + 2);
    // The text is cut after the last "::", so "kelvora::io::InputError" becomes "InputError".
    return text;
}

void ShowReport(const FailureReport& report) {
    // With dialogs off (tests) or no application object, nothing is shown, but the report is
    // already in the log because callers add it before calling this.
    if (!ShowFlag() || QApplication::instance() == nullptr) return;
    // The box is heap-allocated and freed by WA_DeleteOnClose, so ShowReport returns at once while
    // the box stays open. Its parent is the active window, which may be null.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kelvora"), report.title,
                                QMessageBox::Ok, QApplication::activeWindow());
    box->setObjectName(QStringLiteral("FailureDialog"));
    box->setAccessibleName(report.title);
    box->setInformativeText(report.sentence);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace

QString ReadableTypeName(const std::exception& failure) {
    return Demangled(typeid(failure).name());
}

QString ReadableTypeName(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return ReadableTypeName(e);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        // Inside catch(...) this yields the type of the exception being handled; a null result
        // gives "unknown failure".
        return type ? Demangled(type->name()) : QStringLiteral("unknown failure");
    }
}

bool HandleException(const std::exception& failure, const QString& place) {
    try {
        FailureReport report{ReadableTypeName(failure) + QStringLiteral(" in ") + place,
                             QString::fromUtf8(failure.what())};
        FailureLog::add(report);
        ShowReport(report);
    } catch (...) {
        if (ShowFlag() && QApplication::instance())
            QMessageBox::critical(nullptr, QStringLiteral("Kelvora"),
                                  QStringLiteral("HandleException Error"));
    }
    // Always true, so the caller ends its operation whether or not the report succeeded.
    return true;
}

bool HandleException(const std::exception_ptr& failure, const QString& place) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return HandleException(e, place);
    } catch (...) {
        // A non-std exception has no what(), so the sentence stays empty. ReadableTypeName
        // rethrows once more to find the type.
        FailureReport report{ReadableTypeName(failure) + QStringLiteral(" in ") + place, QString()};
        FailureLog::add(report);
        ShowReport(report);
    }
    return true;
}

const std::vector<FailureReport>& FailureLog::reports() {
    return Reports();
}
void FailureLog::clear() {
    Reports().clear();
}
void FailureLog::setShowDialogs(bool show) {
    ShowFlag() = show;
}
bool FailureLog::showDialogs() {
    return ShowFlag();
}
// Reports accumulate without limit until clear() is called.
void FailureLog::add(FailureReport report) {
    Reports().push_back(std::move(report));
}

void RegisterLockReleaser(std::function<void()> releaser) {
    Releasers().push_back(std::move(releaser));
}

void ReleaseLocks() {
    // Releasers run in registration order. A throwing releaser is swallowed so that the remaining
    // ones still run.
    for (auto& release : Releasers()) {
        try {
            release();
        } catch (...) {
        }
    }
}

void LastResort(const QString& detail) {
    // Guards against re-entry: if a releaser or the dialog leads to terminate again, the nested
    // call skips straight to _Exit.
    static bool inside = false;
    if (!inside) {
        inside = true;
        ReleaseLocks();
        if (ShowFlag() && QApplication::instance()) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvora"), Tx("TExceptionOccurs"),
                            QMessageBox::Ok);
            box.setInformativeText(detail);
            // exec runs a local event loop, so the process ends only after the user presses OK.
            box.exec();
        }
    }
    // std::_Exit ends the process without running atexit handlers or static destructors.
    std::_Exit(EXIT_FAILURE);
}

void InstallLastResortHandler() {
    std::set_terminate([] {
        QString detail;
        // current_exception is null when terminate is reached without an active exception; detail
        // then stays empty.
        if (auto failure = std::current_exception()) detail = ReadableTypeName(failure);
        LastResort(detail);
    });
}

} // namespace kelvora::gui
