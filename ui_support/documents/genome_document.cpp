/*
 * Holds the chosen genome index, whether Run PCR uses it, and the last run made on it. use builds
 * and checks the new index before touching any member, so a throw leaves the old state in place.
 * setLastRun accepts a run only when it carries the very index object now held.
 */
#include "ui_support/documents/genome_document.h"

#include "documents/genome_index.h"
#include "map/model/genome_overview.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <filesystem>

namespace kelvora::gui {

GenomeDocument::GenomeDocument(QObject* parent) : QObject(parent) {}

GenomeDocument::~GenomeDocument() = default;

void GenomeDocument::use(const std::string& path) {
    auto index = std::make_shared<const GenomeIndex>(path);
    index->requireCurrentGenome();
    // Compares paths, not pointers: reopening the same file keeps its last run, though that run
    // still points at the previous index object.
    const bool other = !index_ || index_->path() != index->path();
    index_ = std::move(index);
    inUse_ = true;
    // lastRunChanged goes out only when a run was actually dropped.
    if (other && lastRun_) {
        lastRun_.reset();
        emit lastRunChanged();
    }
    emit changed();
}

void GenomeDocument::useTarget() {
    if (!inUse_) return;
    inUse_ = false;
    emit changed();
}

QString GenomeDocument::description() const {
    if (!index_) return {};
    const auto records = static_cast<long long>(index_->records().size());
    return Tx(records == 1 ? "TGenomeDescriptionOne" : "TGenomeDescription",
              {{QStringLiteral("\\1\\"), toQ(std::filesystem::path(index_->path()).filename().string())},
               {QStringLiteral("\\2\\"), QString::number(records)},
               {QStringLiteral("\\3\\"), toQ(map::GenomeSizeText(static_cast<long long>(index_->bases())))}});
}

bool GenomeDocument::setLastRun(std::shared_ptr<const GenomeRun> run) {
    if (run && run->index != index_) return false;
    lastRun_ = std::move(run);
    emit lastRunChanged();
    return true;
}

} // namespace kelvora::gui
