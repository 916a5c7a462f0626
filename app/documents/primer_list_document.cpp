/*
 * Keeps the primer list together with a per-row check flag and the changed flag, and signals each
 * change to views. Rows are numbered from 1. Slot 0 of checked_ is never used, which is why it
 * starts with one element. checked_ is resized to the list size whenever a row is checked or
 * added, and it is cleared when the list is replaced.
 */
#include "app/documents/primer_list_document.h"

namespace kelvora::gui {

PrimerListDocument::PrimerListDocument(QObject* parent) : QObject(parent) {}

void PrimerListDocument::setChanged(bool changed) {
    // A signal is emitted only for a real change, so a repeated setChanged(true) stays silent.
    if (changed_ == changed) return;
    changed_ = changed;
    emit changedFlagChanged(changed);
}

bool PrimerListDocument::isChecked(int row) const {
    // A row beyond checked_ reads as unchecked, so a short checked_ never needs growing here.
    return row >= 1 && row < static_cast<int>(checked_.size()) && checked_[static_cast<std::size_t>(row)] != 0;
}

void PrimerListDocument::setChecked(int row, bool checked) {
    if (row < 1 || row > count()) return;
    checked_.resize(list_.PrimerArray.size(), 0);
    checked_[static_cast<std::size_t>(row)] = checked ? 1 : 0;
    emit checkStateChanged();
}

std::vector<int> PrimerListDocument::checkedRows() const {
    std::vector<int> rows;
    // Bounded by both checked_ and count(), so neither can be read past its end.
    for (int r = 1; r < static_cast<int>(checked_.size()) && r <= count(); ++r)
        if (checked_[static_cast<std::size_t>(r)]) rows.push_back(r);
    return rows;
}

int PrimerListDocument::addPrimer(const std::string& sequence, const std::string& name, const std::string& comment,
                                  bool checked) {
    const int row = NewPrimer(list_);
    PrimerRecord& r = list_.PrimerArray[static_cast<std::size_t>(row)];
    r[kColSequence] = sequence;
    r[kColName] = name;
    // Quality is computed with the document's current parameters at the moment the primer is
    // added.
    UpdateQuality(r, StandardQuality(quality_));
    if (!comment.empty()) r[kColDetails] = WithComment(r[kColDetails], comment);
    checked_.resize(list_.PrimerArray.size(), 0);
    checked_[static_cast<std::size_t>(row)] = checked ? 1 : 0;
    // Views hear of the new row before the changed flag turns on.
    emit rowsInserted(row, row);
    setChanged(true);
    return row;
}

void PrimerListDocument::resetList(PrimerList list) {
    list_ = std::move(list);
    // Replacing the list leaves the changed flag as it was.
    checked_.assign(list_.PrimerArray.size(), 0);
    emit listReset();
}

} // namespace kelvora::gui
