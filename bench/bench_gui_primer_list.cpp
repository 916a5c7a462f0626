// The primer list window on a 100 000-primer list: the file opened into the
// view (load + document + table model + a laid-out table view), one filter
// keystroke (engine filter + model refill), and live quality for one
// keystroke in a 30-base sequence cell (cleaning + quality report).
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "core/quality.h"
#include "documents/list_editing.h"
#include "documents/primer_list.h"
#include "documents/primer_search.h"
#include "ui_support/documents/primer_list_document.h"

#include <QApplication>
#include <QHeaderView>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace kelvora;

// The same parameter string is handed to PrimerListText when the list is written and to
// LoadPrimerList when it is read back, so the saved text and its reload agree on it.
const std::string kParameters = "40/60/50/68";

// Only 1000 random sequences of 20 to 27 bases are scored, and row i reuses sequence i % 1000, so
// quality runs 1000 times rather than n times; for example row 1234 takes sequence 234, of length
// 20 + 234 % 8 = 22.
PrimerList makeList(int n) {
    std::mt19937 rng(7);
    const QualityFunction quality = StandardQuality(QualityParameters{});
    std::vector<QualityCells> cells;
    std::vector<std::string> seqs;
    for (int i = 0; i < 1000; ++i) {
        std::string s(20 + i % 8, 'A');
        for (char& c : s)
            c = "ACGT"[rng() % 4];
        seqs.push_back(s);
        cells.push_back(quality(s));
    }
    PrimerList list;
    list.FamillyColors.push_back({"255/0/0", "Cloning"});
    // Room for n + 1 rows is reserved before the loop, so the array is not regrown while the rows
    // are added one by one.
    list.PrimerArray.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        // The reference into PrimerArray is taken after NewPrimer returns the row index, because
        // adding a row may move the array's storage.
        const int row = NewPrimer(list);
        auto& r = list.PrimerArray[static_cast<std::size_t>(row)];
        const std::size_t k = static_cast<std::size_t>(i % 1000);
        r[kColSequence] = seqs[k];
        r[kColName] = "primer number " + std::to_string(i);
        // The owner alternates with the parity of i and the family is set only on every third row
        // (i % 3 == 0), so the filter sees mixed values in these columns.
        r[kColOwner] = i % 2 ? "alice" : "bob";
        r[kColLength] = std::to_string(seqs[k].size());
        r[kColTM] = cells[k].tmText;
        r[kColNote] = "90";
        // The details cell holds the quality report followed by a comment block, which gives every
        // row a long text for an Everywhere search to scan.
        r[kColDetails] = cells[k].report + "<COMMENT>checked on gel%LF%works</COMMENT>";
        r[kColFamily] = i % 3 == 0 ? "1" : "";
    }
    return list;
}

// The 100 000-row list is built and serialised once, on the first call, into a function-local
// static. Later calls and later benchmarks share that text.
const std::string& listText() {
    static const std::string text = PrimerListText(makeList(100'000), kParameters);
    return text;
}

// One iteration is a whole open: the text is parsed into a fresh list, the list is moved into the
// document that the model reads, the column widths are set again, and the queued events run so
// that the shown view lays out.
void BM_OpenListIntoView(benchmark::State& state) {
    const std::string& text = listText();
    gui::PrimerListDocument doc;
    gui::PrimerListModel model(doc);
    gui::PrimerListView view;
    view.setPrimerModel(&model);
    view.resize(1000, 600);
    view.show();
    for (auto _ : state) {
        PrimerList list;
        LoadPrimerList(text, "bench.kpl", kParameters, nullptr, list);
        doc.resetList(std::move(list));
        view.applyColumnWidths(QStringLiteral("20,20,142,60,142,80,32,32,32,0,0,0,0"));
        // processEvents runs the model reset and the view's layout inside the timed region.
        // Without it the figure would cover only the document change.
        QApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OpenListIntoView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Typing "prim" then "primer 9" one key at a time: each keystroke refills the view.
void BM_FilterKeystroke(benchmark::State& state) {
    gui::PrimerListDocument doc;
    doc.resetList(makeList(100'000));
    gui::PrimerListModel model(doc);
    gui::PrimerListView view;
    view.setPrimerModel(&model);
    view.show();
    const QString typed = QStringLiteral("primer 99");
    int i = 0;
    for (auto _ : state) {
        // n cycles from 1 to 9, the length of "primer 99". Each iteration adds one character, and
        // after the ninth it falls back to a single "p"; for example i = 9 gives 1 + 9 % 9 = 1.
        const int n = 1 + i++ % static_cast<int>(typed.size());
        model.setFilter(typed.left(n), SearchField::Everywhere);
        QApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 100 000 rows are filtered with FilterPrimerList alone, with no model or view. This is
// the engine-only figure to set beside the keystroke benchmark.
void BM_FilterEngineOnly(benchmark::State& state) {
    const PrimerList list = makeList(100'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterPrimerList(list, "gata", SearchField::Everywhere));
}
BENCHMARK(BM_FilterEngineOnly)->Unit(benchmark::kMillisecond);

// One keystroke at the end of a 30-base primer: cleaning, quality report, record update.
void BM_LiveQualityKeystroke(benchmark::State& state) {
    gui::PrimerListDocument doc;
    // A single empty row is added and its index is kept. Every iteration rewrites that row's
    // sequence cell.
    const int row = doc.addPrimer("", "", "", false);
    const std::string typed = "GATCCAGGTTACGATCGATCGTAGCTAGCA";
    int i = 0;
    for (auto _ : state) {
        // n runs from 1 to 30 and wraps, so the cell is set to a prefix of 1 to 30 bases. n is
        // also passed as the second argument of CleanTypedSequence.
        const int n = 1 + i++ % 30;
        const CleanedEdit e = CleanTypedSequence(typed.substr(0, static_cast<std::size_t>(n)), n);
        doc.setCell(row, kColSequence, e.text);
    }
}
BENCHMARK(BM_LiveQualityKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before the QApplication is built, so the widgets can be
    // shown and laid out without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
