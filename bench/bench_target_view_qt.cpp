// Loading a long target into the target field and typing one base in it:
// a plain QPlainTextEdit against the SequenceView, which lays out only the
// visible lines. Each step is timed to the end of a full repaint.
//
//   bench_target_view_qt [FASTA] [repetitions] [plain-editor repetitions]
// Without a file a 5 000 000-base pseudo-random sequence is used. Run with
// QT_QPA_PLATFORM=offscreen (or under a display server).
#include "../tests/gui/support/scripted_gui_prompts.h"
#include "app/main_window/target_panel.h"
#include "core/file_io.h"
#include "documents/target_file.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/sequence_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace kelvora;
using namespace kelvora::gui;
namespace test = kelvora::test;

namespace {

// The vector is taken by value and sorted, and the upper middle element is returned; with 4 values
// that is the third smallest. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// sendEvent delivers the press and release straight to the widget, without going through the event
// queue, so the edit is made before the processEvents that follows.
void typeOne(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &release);
}

// Each vector holds one figure in milliseconds per repetition, for loading and for typing.
struct Figures {
    std::vector<double> load, type;
};

// remaining is the caller's variable and drops by one each repetition. The loop ends at reps or
// when remaining reaches zero, whichever comes first; with 0, nothing runs.
Figures plainTextEdit(const std::string& seq, int reps, int& remaining) {
    Figures f;
    for (int r = 0; r < reps && remaining > 0; ++r) {
        QPlainTextEdit edit;
        edit.resize(900, 300);
        edit.show();
        // The widget is shown and its pending events are run before the timer starts, so showing
        // it is not part of the load figure.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        edit.setPlainText(QString::fromLatin1(seq.data(), static_cast<qsizetype>(seq.size())));
        QApplication::processEvents();
        // grab() paints the widget into a pixmap before it returns, so the time taken includes
        // drawing the new text.
        edit.grab();
        f.load.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        std::printf("  QPlainTextEdit load: %.1f ms\n", f.load.back());
        std::fflush(stdout);
        QTextCursor c = edit.textCursor();
        // The cursor goes to the middle, seq.size() / 2 (2 500 000 for 5 Mb), so the typed base is
        // inserted mid-text.
        c.setPosition(static_cast<int>(seq.size() / 2));
        edit.setTextCursor(c);
        edit.setFocus();
        QApplication::processEvents();
        // This grab runs before the timer restarts, so painting caused by the cursor move and the
        // focus change is not counted as typing.
        edit.grab();
        t.restart();
        typeOne(&edit);
        QApplication::processEvents();
        edit.grab();
        f.type.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        std::printf("  QPlainTextEdit type: %.1f ms\n", f.type.back());
        std::fflush(stdout);
        // The plain editor costs seconds per step: stop after a few steps.
        remaining -= 1;
    }
    return f;
}

Figures sequenceView(const std::string& seq, int reps) {
    Figures f;
    for (int r = 0; r < reps; ++r) {
        TargetDocument doc;
        SequenceView view;
        view.resize(900, 300);
        view.show();
        // Every edit in the view is copied back into the document, so one keystroke's time
        // includes the document update.
        QObject::connect(&view, &SequenceView::edited, &doc, [&] { doc.setText(view.sequence()); });
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        doc.setTarget(seq, "bench", "Fasta");
        // The view is given the document's text rather than seq, the same path the text would take
        // from a loaded file.
        view.setSequence(doc.state().text);
        QApplication::processEvents();
        view.grab();
        f.load.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // A zero-length selection at the middle places the caret there before the key is sent.
        view.setSelection(static_cast<long long>(seq.size() / 2), 0);
        view.setFocus();
        QApplication::processEvents();
        view.grab();
        t.restart();
        typeOne(&view);
        QApplication::processEvents();
        view.grab();
        f.type.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return f;
}

// The whole target panel (field, map, composition task restarted, Run PCR
// enabling): the target set through the document, one base typed.
Figures targetPanel(const std::string& seq, int reps) {
    Figures f;
    for (int r = 0; r < reps; ++r) {
        // Prompts, both documents and the context are declared before the panel and hold only
        // pointers to one another, so the panel is destroyed first at the end of each repetition.
        test::ScriptedGuiPrompts prompts;
        PrimerListDocument primers;
        TargetDocument doc;
        AppContext ctx;
        ctx.prompts = &prompts;
        ctx.primers = &primers;
        ctx.target = &doc;
        TargetPanel panel(ctx);
        panel.resize(1200, 600);
        panel.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // Only the document receives the target; whatever the panel does in response runs in the
        // processEvents inside the timed region.
        doc.setTarget(seq, "bench", "Fasta");
        QApplication::processEvents();
        panel.grab();
        f.load.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        SequenceView* view = panel.targetField();
        panel.setKeyGuard(0);
        view->setSelection(static_cast<long long>(seq.size() / 2), 0);
        view->setFocus();
        QApplication::processEvents();
        panel.grab();
        t.restart();
        typeOne(view);
        QApplication::processEvents();
        panel.grab();
        f.type.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // shutdown is called at the end of each repetition, before the panel and the objects it
        // points to leave scope.
        panel.shutdown();
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string seq;
    // A first argument that is present and not empty is loaded as a FASTA file. Otherwise a 5 000
    // 000-base sequence is generated from seed 7.
    if (argc > 1 && argv[1][0] != 0) {
        seq = LoadTarget(argv[1]).sequence;
    } else {
        std::mt19937 rng(7);
        seq.resize(5'000'000);
        for (char& c : seq)
            c = "ACGT"[rng() % 4];
    }
    // reps is at least 1, so an argument of 0, or one atoi cannot read, still gives one
    // repetition.
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("target: %zu bases, %d repetitions\n", seq.size(), reps);
    const Figures view = sequenceView(seq, reps);
    std::printf("SequenceView: load %.1f ms, type %.1f ms (median of %zu)\n", median(view.load),
                median(view.type), view.load.size());
    std::fflush(stdout);
    // The panel runs after the bare view, with the same sequence and the same repetition count.
    const Figures whole = targetPanel(seq, reps);
    std::printf("TargetPanel: load %.1f ms, type %.1f ms (median of %zu)\n", median(whole.load),
                median(whole.type), whole.load.size());
    std::fflush(stdout);
    // The plain editor costs minutes per step on 5 Mb: one repetition.
    int plainBudget = argc > 3 ? std::atoi(argv[3]) : 1;
    // plainBudget is passed by reference and caps the plain editor separately from reps. It
    // defaults to 1, so min(reps, budget) repetitions run.
    const Figures plain = plainTextEdit(seq, reps, plainBudget);
    // The table repeats the two earlier medians beside the plain editor's, one row per view.
    std::printf("%-16s %12s %12s\n", "view", "load ms", "type ms");
    std::printf("%-16s %12.1f %12.1f   (median of %zu)\n", "QPlainTextEdit", median(plain.load),
                median(plain.type), plain.load.size());
    std::printf("%-16s %12.1f %12.1f   (median of %zu)\n", "SequenceView", median(view.load),
                median(view.type), view.load.size());
    std::printf("%-16s %12.1f %12.1f   (median of %zu)\n", "TargetPanel", median(whole.load),
                median(whole.type), whole.load.size());
    return 0;
}
