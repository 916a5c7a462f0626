#include "app/application.h"

#include "app/genome/genome_commands.h"
#include "app/main_window/dialog_commands.h"
#include "app/main_window/main_window.h"
#include "app/main_window/target_panel.h"
#include "design/ui/design_commands.h"
#include "documents/target_file.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/documents/genome_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/qt_prompts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvora::gui {

namespace {
int gTerminationPipe[2] = {-1, -1};
// Set once the main event loop runs (RunEventLoop): before it, quit() would
// be forgotten, so a termination signal ends the program itself.
bool gMainLoopRunning = false;
// The running application, for the exit handler: a lost display connection
// ends the program through exit() without unwinding the event loop.
Application* gRunning = nullptr;

void ReleaseAtExit() {
    if (gRunning && gRunning->context().primers && gRunning->context().primers->folder())
        gRunning->context().primers->folder()->UnlockMe();
}

void OnTerminationSignal(int signal) {
    const char c = static_cast<char>(signal);
    [[maybe_unused]] const auto n = ::write(gTerminationPipe[0], &c, 1);
}
} // namespace

KelvoraApplication::KelvoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KelvoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        LastResort(ReadableTypeName(e) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        LastResort(QStringLiteral("unknown failure"));
    }
}

Application::Application(ApplicationOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.prompts) {
        ownPrompts_ = std::make_unique<QtPrompts>();
        options_.prompts = ownPrompts_.get();
    }
    if (options_.home.isEmpty()) options_.home = QDir::homePath();
    if (options_.configFolder.isEmpty())
        options_.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                QStringLiteral("/Kelvora");
}

Application::~Application() {
    if (gRunning == this) gRunning = nullptr;
    // The windows go first (the tool windows are the main window's); the
    // documents, the design tools and the command registry are children of
    // this object and go after them.
    delete window_;
}

void Application::start(const QStringList& files) {
    try {
        open(files);
    } catch (const CommandRegistryError&) {
        throw;
    } catch (const std::exception& e) {
        options_.prompts->message(Tx("TStartupFailure"), toQ(e.what()));
    }
}

void Application::open(const QStringList& files) {
    // Preferences (imported from an older version, or created).
    QDir().mkpath(options_.configFolder);
    prefsContext_.folder = toStd(options_.configFolder);
    prefsContext_.home = toStd(options_.home);
    prefsContext_.screen = {0, 0, 1280, 800};
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        prefsContext_.screen = {a.left(), a.top(), a.width(), a.height()};
    }
    LoadPrefResult loaded = LoadPref(prefsContext_);
    prefs_ = std::move(loaded.prefs);
    newerPrefs_ = loaded.newerVersion;
    DebugLog(QStringLiteral("Kelvora started"), QStringLiteral("start"));

    context_.prompts = options_.prompts;
    context_.preferences = &prefs_;
    context_.preferencesContext = &prefsContext_;
    context_.target = new TargetDocument(this);
    context_.primers = new PrimerListDocument(*options_.prompts, &prefs_, prefsContext_.home, this);
    context_.enzymes = new EnzymeListDocument(*options_.prompts, &prefs_, this);
    context_.genome = new GenomeDocument(this);
    gRunning = this;
    static const bool atExitInstalled = std::atexit(ReleaseAtExit) == 0;
    (void)atExitInstalled;
    const QualityParameters quality = QualityParametersOf(prefs_);
    context_.primers->recalculateQuality(quality);

    context_.commands = new CommandRegistry(this);
    window_ = new MainWindow(context_);
    window_->restoreGeometry(prefs_);
    if (loaded.createdStandard) {
        // First start: the standard 800 x 600 leaves the map a strip a few
        // rows high under the list; open on most of the screen instead. The
        // size is stored at quit like any other.
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect a = s->availableGeometry();
            const QSize size(std::max(800, a.width() * 9 / 10), std::max(600, a.height() * 9 / 10));
            window_->setGeometry(QRect(
                QPoint(a.left() + (a.width() - size.width()) / 2, a.top() + (a.height() - size.height()) / 2),
                size.boundedTo(a.size())));
        }
    }
    window_->setQuitHandler([this] { return appQuit(); });
    window_->setOpenDocumentHandler([this](const QString& path) { openDocument(path); });
    options_.prompts->setParentWindow(window_);
    // A command missing here is a programming error: it ends the start-up.
    InstallDialogCommands(context_);
    design_ = new DesignWindows(context_, this);
    genome_ = new GenomeCommands(context_, this);
    window_->enableMenuItems();
    window_->show();
    if (!loaded.error.empty()) options_.prompts->message(toQ(loaded.error));
    if (!loaded.damage.empty()) options_.prompts->message(toQ(loaded.damage));

    for (const QString& f : files) {
        if (QFileInfo(f).suffix().compare(QStringLiteral("kpl"), Qt::CaseInsensitive) == 0) listGiven_ = true;
        openDocument(f);
    }
    // The one-shot default-list timer; a list named on the command line is
    // not replaced by the default list.
    QTimer::singleShot(0, this, [this] {
        Guarded(QStringLiteral("Window1.DefaultListTimer_Action"), [&] { openDefaultList(); });
        emit startupFinished();
    });
}

void Application::openDefaultList() {
    if (!window_) return;
    if (!listGiven_ && prefs_.DefaultPrimerListFolderItem &&
        QFileInfo::exists(toQ(*prefs_.DefaultPrimerListFolderItem)))
        context_.primers->open(toQ(*prefs_.DefaultPrimerListFolderItem));
    window_->moveSplitterToStored(prefs_);
}

void Application::openDocument(const QString& path) {
    Guarded(QStringLiteral("App.OpenDocument"), [&] {
        if (QFileInfo(path).suffix().compare(QStringLiteral("kpl"), Qt::CaseInsensitive) == 0) {
            if (!QFileInfo::exists(path)) {
                options_.prompts->message(path + QStringLiteral(": ") + QStringLiteral("file not found"));
                return;
            }
            context_.primers->open(path);
            return;
        }
        // Targets go to the target panel: record choice, refusals, import label.
        if (window_ && window_->targetPanel()) {
            window_->targetPanel()->openTargetFile(path);
            return;
        }
        try {
            const TargetFile target = LoadTarget(toStd(path));
            context_.target->setTarget(target.sequence, target.name,
                                       std::string(TargetFormatName(target.format)), target.circular);
            if (window_) window_->statusBar()->showMessage(toQ(TargetImportMessage(target)), 8000);
        } catch (const std::exception& e) {
            options_.prompts->message(toQ(e.what()));
        }
    });
}

bool Application::appQuit() {
    if (quitting_) return false;
    // 1-2: the documents close first; a cancel (or a failed save) cancels the quit.
    if (!context_.primers->closeList()) return true;
    if (window_ && window_->targetPanel() && !window_->targetPanel()->confirmDiscardTargetEdits())
        return true;
    if (design_ && !design_->close()) return true;
    quitting_ = true;
    if (window_) {
        if (TargetPanel* panel = window_->targetPanel()) panel->shutdown();
        if (genome_) genome_->shutdown();
        window_->closeForQuit();
    }
    if (prefs_.changed && !newerPrefs_) {
        try {
            SavePrefFile(prefs_, prefsContext_);
        } catch (const std::exception& e) {
            HandleException(e, QStringLiteral("PreferencesWindow.SavePrefFile"));
        }
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible() && *it != window_) (*it)->close();
    DebugLog(QStringLiteral("Kelvora quit"));
    return false;
}

void InstallTerminationHandler() {
    if (gTerminationPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, gTerminationPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gTerminationPipe[1], QSocketNotifier::Read, qApp);
    // The notifier stays enabled: every signal is read and acted on, also
    // one that comes while an earlier one is being handled.
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c = 0;
        if (::read(gTerminationPipe[1], &c, 1) != 1) return;
        DebugLog(QStringLiteral("Kelvora terminated by a signal"));
        if (gMainLoopRunning) {
            QApplication::quit(); // also ends a dialog waiting inside the main loop
            return;
        }
        // A start-up dialog waits (a record choice, a refused file, a
        // message): quit() would be forgotten once the dialog returns and
        // the main loop starts, so the program ends here, its lock files
        // released.
        ReleaseLocks();
        std::_Exit(128 + static_cast<unsigned char>(c));
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

int RunEventLoop() {
    gMainLoopRunning = true;
    const int status = QApplication::exec();
    gMainLoopRunning = false;
    return status;
}

QString DebugLogPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Kelvora/Kelvora DEBUG LOG");
}

void DebugLog(const QString& text, const QString& mode) {
    const QString path = DebugLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&file);
    if (mode == QStringLiteral("start")) out << "-----------------\n";
    out << text << '\n';
}

} // namespace kelvora::gui
