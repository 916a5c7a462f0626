#include "app/main_window.h"

#include <QApplication>
#include <QStringList>

// Kelvora [FILE...]: files given on the command line are opened as the
// operating system hands documents over (primer lists by their ".kpl" suffix,
// anything else as a target sequence).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setOrganizationName(QStringLiteral("Kelvora"));
    kelvora::gui::MainWindow window;
    window.show();
    const QStringList files = QApplication::arguments().mid(1);
    for (const QString& f : files) window.openFile(f);
    return QApplication::exec();
}
