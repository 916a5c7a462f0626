// The indexed genome of the desktop program: the index the user chose (a
// ".kix" file, memory-mapped, never loaded into the target field), whether
// Run PCR searches it instead of the target, and the last run on it, which
// the genome overview shows. Opening a region of the genome makes that region
// the ordinary target; the genome and its last run stay for the overview.
#pragma once

#include "documents/genome_pcr.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace kelvora {
class GenomeIndex;
}

namespace kelvora::gui {

// A run on a genome, with the index it read (regions are read from it).
struct GenomeRun {
    std::shared_ptr<const GenomeIndex> index;
    GenomePcrResult result;
    int checkedPrimers = 0;
};

class GenomeDocument : public QObject {
    Q_OBJECT
  public:
    explicit GenomeDocument(QObject* parent = nullptr);
    ~GenomeDocument() override;

    // The chosen index; null before one is chosen.
    std::shared_ptr<const GenomeIndex> index() const { return index_; }
    // Run PCR searches every record of the genome instead of the target.
    bool inUse() const { return index_ && inUse_; }

    // Opens the index and makes it the target of Run PCR (the last run, of
    // another genome, is dropped). Throws InputError with the engine's
    // sentence when the index is missing, foreign, stale or damaged; nothing
    // changes then.
    void use(const std::string& path);
    // Run PCR searches the target again; the genome and its last run stay.
    void useTarget();
    // The genome as the target caption names it: "hg38.kix, 25 records, 3.1 Gb".
    QString description() const;

    // The last run; null before one.
    const GenomeRun* lastRun() const { return lastRun_.get(); }
    std::shared_ptr<const GenomeRun> lastRunPtr() const { return lastRun_; }
    // Keeps a finished run; ignored (false) when it read another index than
    // the chosen one.
    bool setLastRun(std::shared_ptr<const GenomeRun> run);

  signals:
    // The chosen index or whether Run PCR searches it changed.
    void changed();
    void lastRunChanged();

  private:
    std::shared_ptr<const GenomeIndex> index_;
    bool inUse_ = false;
    std::shared_ptr<const GenomeRun> lastRun_;
};

} // namespace kelvora::gui
