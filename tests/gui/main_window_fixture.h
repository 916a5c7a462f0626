// A main window over a scripted prompt layer, default preferences and a
// temporary home folder, for the main window's Qt tests.
#pragma once

#include "app/main_window/main_window.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "documents/preferences.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/app_context.h"
#include "ui_support/command_registry.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace kelvora::test {

inline const QString kSampleList = gui::toQ(testdata::samplePath("primers.kpl"));

// Member order matters: home, prompts, prefs, commands and ctx are built before, and destroyed
// after, the documents and the window that point to them; the window is declared last, so it is
// destroyed first.
struct MainWindowFixture {
    QTemporaryDir home;
    ScriptedGuiPrompts prompts;
    // Default preferences for a 1280 by 800 screen area at the origin.
    Preferences prefs = DefaultPreferences({0, 0, 1280, 800});
    gui::CommandRegistry commands;
    gui::AppContext ctx;
    std::unique_ptr<gui::PrimerListDocument> doc;
    std::unique_ptr<gui::TargetDocument> target;
    std::unique_ptr<gui::MainWindow> window;

    MainWindowFixture() {
        // Failure dialogs are turned off so a reported failure cannot block a test waiting for a
        // click.
        gui::FailureLog::setShowDialogs(false);
        doc = std::make_unique<gui::PrimerListDocument>(prompts, &prefs, gui::toStd(home.path()));
        target = std::make_unique<gui::TargetDocument>();
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.primers = doc.get();
        ctx.target = target.get();
        ctx.commands = &commands;
        window = std::make_unique<gui::MainWindow>(ctx);
        window->setQuitHandler([this] { return !doc->closeList(); });
        window->restoreGeometry(prefs);
        window->show();
        // The window is made active and waited for, but a timeout is ignored, so the fixture never
        // fails here.
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get());
    }
    // Closes the window through its quit path before the members are destroyed.
    ~MainWindowFixture() { window->closeForQuit(); }

    QAction* action(const char* name) const { return window->action(name); }
    gui::PrimerListView* view() const { return window->listView(); }
    gui::PrimerListModel* model() const { return window->listModel(); }
    // Reads the display text at a view row and column of the list model.
    QString cell(int viewRow, int column) const { return model()->index(viewRow, column).data().toString(); }

    // A copy of the sample list in the home folder, opened.
    QString openSampleCopy(const QString& name = QStringLiteral("primers.kpl")) {
        const QString path = home.filePath(name);
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(path);
        QFile::copy(kSampleList, path);
        // Gives the owner read and write rights, so the copy can be saved even when the sample is
        // read-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        doc->open(path);
        return path;
    }
};

} // namespace kelvora::test
