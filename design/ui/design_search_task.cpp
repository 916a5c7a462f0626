/*
 * Runs one pair search and then, unless cancelled, counts the products of each pair. The engine
 * works on a copy of the input, while a callback polled every 20 ms turns its stage counter into
 * progress labels. Each label also sets the cancel text that is reported back. Products are then
 * counted on every genome record or on the upper-cased target.
 */
#include "design/ui/design_search_task.h"

#include "core/parallel.h"
#include "core/text.h"
#include "design/product_check.h"
#include "documents/genome_index.h"
#include "matching/target.h"
#include "ui_support/method_logger.h"
#include "ui_support/progress_window.h"
#include "ui_support/qt_convert.h"
#include "ui_support/task_runner.h"

#include <atomic>
#include <chrono>

namespace kelvora::gui {

DesignSearchOutcome RunDesignSearch(const DesignSearchInput& input, TaskControl& c) {
    DesignInput in;
    in.target = input.target;
    in.parameters = input.parameters;
    in.preset = input.tools.preset;
    in.quality = input.tools.quality;
    // The pointers refer into input, which lives for the whole call.
    in.imposedForward = input.imposedForward ? &*input.imposedForward : nullptr;
    in.imposedReverse = input.imposedReverse ? &*input.imposedReverse : nullptr;
    std::atomic<int> stage{0};
    in.stage = &stage;

    // The engine reports its stage through an atomic; this thread turns it
    // into the progress window's label while the search runs beside it.
    DesignSearchOutcome out;
    MyMethodLogger log(QStringLiteral("recherche Primers"));
    // Each label also becomes the cancel step, so a cancellation reports the stage that was then
    // under way.
    auto label = [&](const QString& text) {
        c.setLabel(text);
        c.setCancelStep(text + QLatin1Char(' ') + input.cancelledSuffix);
        out.cancelText = text + QLatin1Char(' ') + input.cancelledSuffix;
    };
    // Starts at -1, so the first poll always sets a label, whatever the initial stage.
    int shown = -1;
    out.result = RunWhilePolling([&] { return SearchPrimerPairs(in, c.run); },
                                 [&] {
                                     if (const int s = stage.load(); s != shown) {
                                         shown = s;
                                         label(toQ(DesignStageLabel(s)));
                                     }
                                 },
                                 std::chrono::milliseconds(20));
    if (!out.result.cancelled) {
        log.write(QStringLiteral("Primers Fowards (") + QString::number(out.result.forwardCandidates) +
                  QLatin1Char(')'));
        log.write(QStringLiteral("Primers reverse (") + QString::number(out.result.reverseCandidates) +
                  QLatin1Char(')'));
        log.write(QStringLiteral("Paires d'amorces"));
    }
    if (out.result.cancelled) {
        // The engine's own cancel text replaces the label-based one.
        out.cancelText = toQ(out.result.cancelText);
        return out;
    }
    // A cancellation after the search still returns its pairs, with products left empty.
    if (input.checkProducts && !c.cancelled()) {
        label(input.checkingLabel);
        // The progress value restarts from zero for the counting stage.
        c.setValue(0);
        if (input.genome)
            out.products = CountPairProductsOnRecords(
                input.genome->records().size(),
                [&](std::size_t r, std::string& upper) { input.genome->upperSequence(r, upper); },
                out.result.pairs, input.parameters.LAmpMax, input.tools.preset, input.tools.quality, &c.run,
                DefaultThreadCount());
        else
            out.products =
                CountPairProducts(toUpperAscii(input.target), out.result.pairs, input.parameters.LAmpMax,
                                  input.tools.preset, input.tools.quality, &c.run, DefaultThreadCount());
    }
    return out;
}

} // namespace kelvora::gui
