// The application object: start-up order (preferences, documents, main
// window, the other parts' commands, documents from the command line, the
// default primer list), documents handed over by the system or dropped on
// the window, and the quit order (AppQuit).
#pragma once

#include "app/main_window/main_window.h"
#include "documents/preferences.h"
#include "ui_support/app_context.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace kelvora::gui {

class DesignWindows;
class GenomeCommands;
class MainWindow;
class Prompts;

// QApplication that lets no exception cross the event loop: one that
// escapes an event handler goes to the last-resort handler.
class KelvoraApplication : public QApplication {
  public:
    KelvoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

struct ApplicationOptions {
    QString configFolder;       // preference folder; empty = the user's configuration folder + "/Kelvora"
    QString home;               // base of file references; empty = the home folder
    Prompts* prompts = nullptr; // null = dialogs (owned by the application)
};

class Application : public QObject {
    Q_OBJECT
  public:
    explicit Application(ApplicationOptions options = {}, QObject* parent = nullptr);
    ~Application() override;

    // Loads the preferences, creates the documents and the main window,
    // installs the other parts' commands, opens the files given (primer
    // lists by their ".kpl" suffix, anything else as the target) and then,
    // unless a primer list was given, the default primer list.
    void start(const QStringList& files);
    // AppQuit: closes the documents (each may ask to save) and the windows,
    // saves the preferences. True when the user cancelled the quit.
    bool appQuit();
    // OpenDocument: dispatch by file type.
    void openDocument(const QString& path);

    AppContext& context() { return context_; }
    MainWindow* mainWindow() const { return window_; }
    Preferences& preferences() { return prefs_; }
    const PreferencesContext& preferencesContext() const { return prefsContext_; }
    // The preference file was written by a newer program: it is never
    // overwritten in this session.
    bool preferencesFromNewerVersion() const { return newerPrefs_; }

  signals:
    // The default list (or the command-line list) has been handled.
    void startupFinished();

  private:
    void open(const QStringList& files);
    void openDefaultList();

    ApplicationOptions options_;
    std::unique_ptr<Prompts> ownPrompts_;
    Preferences prefs_;
    PreferencesContext prefsContext_;
    AppContext context_;
    QPointer<MainWindow> window_;
    DesignWindows* design_ = nullptr;  // a child of this object
    GenomeCommands* genome_ = nullptr; // a child of this object
    bool newerPrefs_ = false;
    bool listGiven_ = false;
    bool quitting_ = false;
};

// DEBUG_LOG: appends text as a line to "Kelvora DEBUG LOG" in the user's
// state folder ($XDG_STATE_HOME/Kelvora, ~/.local/state/Kelvora by
// default); mode "start" first writes a line of dashes.
void DebugLog(const QString& text, const QString& mode = QString());
// SIGTERM, SIGINT or SIGHUP end the event loop normally, so that the
// documents are released (their lock files deleted) as the program ends.
// Before the main loop runs (a start-up dialog waits), they end the program
// at once with status 128 + signal, its lock files released.
void InstallTerminationHandler();
// QApplication::exec() for main(), marking the main loop as running.
int RunEventLoop();
QString DebugLogPath();

} // namespace kelvora::gui
