#include "app/application.h"
#include "ui_support/failure_reporter.h"

#include <QStringList>

// Kelvora [FILE...]: files given on the command line are opened as the
// operating system hands documents over (primer lists by their ".kpl" suffix,
// anything else as a target sequence).
int main(int argc, char** argv) {
    kelvora::gui::KelvoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.1"));
    kelvora::gui::InstallLastResortHandler();
    kelvora::gui::InstallTerminationHandler();
    kelvora::gui::Application application;
    application.start(QApplication::arguments().mid(1));
    if (!application.mainWindow()) return 1;
    return kelvora::gui::RunEventLoop();
}
