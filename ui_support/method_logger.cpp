/*
 * Times a scope: construction starts the clock and writes a start line, write() adds report lines
 * with the elapsed time, and destruction writes a final line repeating the last text written.
 * Lines go to the process-wide sink when one is set, else to the kelvora.methods debug category.
 * That category is silent by default because its threshold is warnings. Every line is also kept in
 * last_ for tests.
 */
#include "ui_support/method_logger.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QLoggingCategory>

#include <cmath>

namespace kelvora::gui {

namespace {
// Shared by all loggers and read without synchronisation.
void (*gSink)(const QString&) = nullptr;
// The developer trace stays off the terminal unless asked for
// (QT_LOGGING_RULES="kelvora.methods.debug=true").
Q_LOGGING_CATEGORY(lcMethods, "kelvora.methods", QtWarningMsg)
} // namespace

// Examples: 999 gives "999 microseconds", 1500 gives llround(1.5) = "2 milliseconds", and 2500000
// gives "3 seconds".
QString FormatElapsed(long long us) {
    if (us < 1000) return QString::number(us) + QStringLiteral(" microseconds");
    if (us < 1000000) return QString::number(std::llround(us / 1000.0)) + QStringLiteral(" milliseconds");
    return QString::number(std::llround(us / 1000000.0)) + QStringLiteral(" seconds");
}

MyMethodLogger::MyMethodLogger(QString name) : name_(std::move(name)) {
    clock_.start();
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    emitLine(QStringLiteral("<") + name_ + QStringLiteral("> start ") +
             locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" at") +
             locale.toString(now.time(), QLocale::LongFormat));
}

MyMethodLogger::~MyMethodLogger() {
    // nsecsElapsed()/1000 converts to the microseconds that FormatElapsed expects.
    emitLine(QStringLiteral("<") + name_ + QStringLiteral("> destructed at  Execution time: ") +
             FormatElapsed(clock_.nsecsElapsed() / 1000) + QStringLiteral(" [") + text_ +
             QStringLiteral("]"));
}

void MyMethodLogger::write(const QString& text) {
    // Kept so that the destruction line repeats the latest report.
    text_ = text;
    emitLine(QStringLiteral("<") + name_ + QStringLiteral(">") + text +
             QStringLiteral(" Repport at Execution time: ") + FormatElapsed(clock_.nsecsElapsed() / 1000));
}

void MyMethodLogger::reinit() {
    // Restarts the clock that later reports and the destruction line measure from; the start line
    // already written is not changed.
    clock_.restart();
}

void MyMethodLogger::setSink(void (*sink)(const QString&)) {
    gSink = sink;
}

void MyMethodLogger::emitLine(const QString& line) {
    last_ = line;
    if (gSink)
        gSink(line);
    else
        qCDebug(lcMethods).noquote() << line;
}

} // namespace kelvora::gui
