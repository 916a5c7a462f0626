// The indexed genome tool of the program: the commands "Index a genome...",
// "Use an indexed genome as the PCR target...", "Use the target sequence as
// the PCR target" and "Genome overview" (menu_names.h), the indexing run on
// its own task runner, the genome overview window (created on first use, a
// window of the main window) and the opening of a region around an amplicon
// as the ordinary target. The genome itself is the program's GenomeDocument
// (AppContext::genome); the target panel runs PCR on it.
#pragma once

#include "documents/genome_index.h"
#include "ui_support/progress_window.h" // complete type for the runner's QPointer
#include "ui_support/task_runner.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace kelvora::gui {

struct AppContext;
class GenomeOverviewWindow;

class GenomeCommands : public QObject {
    Q_OBJECT
  public:
    // Connects the commands; throws CommandRegistryError when one is
    // missing. The context's prompts, documents and registry outlive the tool.
    explicit GenomeCommands(AppContext& context, QObject* parent = nullptr);
    ~GenomeCommands() override;

    // Asks for a genome file and where to save its index, then indexes it on
    // the task runner (false when nothing was started).
    bool indexGenomeDialog();
    // Indexes genomePath into indexPath on the task runner. The index is
    // built beside its destination and renamed only once complete; a cancel
    // or a failure leaves no file behind.
    bool indexGenome(const QString& genomePath, const QString& indexPath);
    bool isIndexing() const { return runner_.isRunning(); }
    void cancelIndexing() { runner_.cancel(); }
    // Asks for an index and makes it the PCR target.
    bool useGenomeDialog();
    // Makes the index the PCR target. A refused index is told with the
    // engine's sentence and changes nothing (false).
    bool useGenome(const QString& indexPath);
    // The overview window, shown and raised (created on first use).
    GenomeOverviewWindow* showOverview();
    GenomeOverviewWindow* overview() const;
    // Opens the region around an amplicon of the last genome run (margin
    // bases beyond each end, clipped to its record) as the target, named
    // "RECORD:FIRST-LAST", with the product selected; Run PCR searches the
    // target again. False when there is no such amplicon.
    bool openRegion(std::size_t amplicon, long long margin);
    // Closing or quitting: cancels the indexing and waits for it.
    void shutdown();

  private:
    void refreshCommands();
    void indexFinished(const GenomeIndexSummary& summary, const QString& indexPath);

    AppContext& context_;
    TaskRunner runner_;
    QPointer<GenomeOverviewWindow> overview_;
};

} // namespace kelvora::gui
