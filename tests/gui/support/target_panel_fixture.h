// A TargetPanel in a bare main window with scripted prompts and its own
// documents, as the application object would hand them over.
#pragma once

#include "app/main_window/target_panel.h"
#include "core/file_io.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "support/scripted_gui_prompts.h"
#include "support/test_data.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"

#include <QMainWindow>
#include <QtTest>

namespace kelvora::test {

// The sample primer list in the document, every primer checked.
inline void LoadSamplePrimersChecked(gui::PrimerListDocument& primers) {
    PrimerList list;
    const auto r = LoadPrimerList(readWholeFile(testdata::samplePath("primers.kpl")), "primers.kpl",
                                  primers.quality(), list);
    QVERIFY(r.status == PrimerListLoadStatus::Loaded);
    primers.resetList(std::move(list));
    for (int row = 1; row <= primers.count(); ++row)
        primers.setChecked(row, true);
}

struct TargetPanelFixture {
    ScriptedGuiPrompts prompts;
    Preferences prefs;
    gui::PrimerListDocument primers;
    gui::TargetDocument target;
    QMainWindow window;
    gui::AppContext ctx;
    gui::TargetPanel* panel = nullptr;

    TargetPanelFixture(Preferences preferences, QSize size) : prefs(std::move(preferences)) {
        ctx.prompts = &prompts;
        ctx.preferences = &prefs;
        ctx.primers = &primers;
        ctx.target = &target;
        ctx.mainWindow = &window;
        panel = new gui::TargetPanel(ctx);
        window.setCentralWidget(panel);
        window.resize(size);
        window.show();
    }
};

} // namespace kelvora::test
