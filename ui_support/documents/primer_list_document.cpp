/*
 * Keeps the primer list, its per-row check flags and its file state in step, and turns each edit
 * into view signals. With prompts, the constructor builds an XqFolderItem that calls back into
 * loadContent and saveTo and reports its changed mark through onChangedMark, so changed_ follows
 * the wrapper; without one, setChanged sets changed_ itself. checked_ is indexed by row with slot
 * 0 unused, grows lazily, and checkedCount_ caches its set flags. File operations end in
 * afterFileChange, which records recent lists and starts or stops the lock-recheck timer.
 */
#include "ui_support/documents/primer_list_document.h"

#include "core/errors.h"
#include "core/quality.h"
#include "documents/list_editing.h"
#include "documents/preferences.h"
#include "documents/primer_search.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace kelvora::gui {

namespace {
DocumentFileType PrimerListType() {
    return {"Kelvora primer list", ".kpl;kpl"};
}

// Equal when CompareColonnesChaines returns 0; used for the quality parameter text and the "deg"
// note.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return CompareColonnesChaines(a, b) == 0;
}
} // namespace

// Passes every wrapper question on to prompts_, rewording only the save-changes message and the
// save dialog.
class PrimerListDocument::ListPrompts : public DocumentPrompts {
  public:
    explicit ListPrompts(PrimerListDocument& doc) : doc_(doc) {}
    SaveChangesAnswer askSaveChanges(const std::string& message) override {
        std::string text = message;
        if (!doc_.hasFile()) {
            // The wrapper knows no name for a list without a file; the window shows one.
            const std::string untitled = "the file Untitled";
            // Only the first occurrence is replaced; a message without that phrase passes
            // unchanged.
            const std::size_t at = text.find(untitled);
            if (at != std::string::npos)
                text.replace(at, untitled.size(), "the primer list \"" + toStd(doc_.listName()) + "\"");
        }
        return doc_.prompts_->askSaveChanges(text);
    }
    LockedFileAnswer askLockedFile(const std::string& message, const std::string& remark) override {
        return doc_.prompts_->askLockedFile(message, remark);
    }
    void inform(const std::string& message) override { doc_.prompts_->inform(message); }
    std::optional<std::string> chooseSaveFile(const SaveDialogRequest& request) override {
        // saveTitle_ is non-empty only while newList runs its save, so every other save gets the
        // wrapper's request unchanged.
        if (doc_.saveTitle_.isEmpty()) return doc_.prompts_->chooseSaveFile(request);
        SaveDialogRequest titled = request;
        titled.title = toStd(doc_.saveTitle_);
        // The suggested name's extension is kept: a suggestion ending in ".kpl" becomes the
        // translated new-list name plus ".kpl"; with no dot, nothing is appended.
        const std::size_t dot = request.suggestedName.rfind('.');
        titled.suggestedName = toStd(Tx("TNewPrimerListFileName")) +
                               (dot == std::string::npos ? std::string() : request.suggestedName.substr(dot));
        return doc_.prompts_->chooseSaveFile(titled);
    }

  private:
    PrimerListDocument& doc_;
};

PrimerListDocument::PrimerListDocument(QObject* parent) : QObject(parent) {
    init();
}

PrimerListDocument::PrimerListDocument(Prompts& prompts, Preferences* prefs, std::string home,
                                       QObject* parent)
    : QObject(parent), prompts_(&prompts), prefs_(prefs), home_(std::move(home)) {
    init();
    listPrompts_ = std::make_unique<ListPrompts>(*this);
    // listPrompts_ is built first because the wrapper keeps a reference to it; being declared
    // earlier, it is also destroyed after folder_.
    folder_ = std::make_unique<XqFolderItem>(
        PrimerListType(), *listPrompts_, [this](XqFolderItem& f) { return loadContent(f); },
        [this](const std::string& path) { return saveTo(path); }, XqFolderItem::ShortHostName(), home_);
    folder_->onChangedMark = [this](bool changed) {
        // Repeated marks of the same value emit nothing.
        if (changed_ == changed) return;
        changed_ = changed;
        emit changedFlagChanged(changed);
    };
    // The QPointer turns the releaser into a no-op once this document is gone.
    RegisterLockReleaser([self = QPointer<PrimerListDocument>(this)] {
        if (self && self->folder_) self->folder_->UnlockMe();
    });
}

PrimerListDocument::~PrimerListDocument() = default;

void PrimerListDocument::init() {
    // Runs in both constructors, so recheck_ is never null in the other methods.
    recheck_ = new QTimer(this);
    recheck_->setInterval(XqFolderItem::kRecheckPeriodMs);
    connect(recheck_, &QTimer::timeout, this, [this] { recheckLock(); });
}

void PrimerListDocument::setChanged(bool changed) {
    if (folder_) {
        folder_->SetContentsChanged(changed); // comes back through onChangedMark
        return;
    }
    if (changed_ == changed) return;
    changed_ = changed;
    emit changedFlagChanged(changed);
}

bool PrimerListDocument::recalculateQuality(const QualityParameters& quality) {
    quality_ = quality;
    const std::string parameters = QualityparametersAsString(quality);
    // When the text matches ignoring case, or the list is empty, only the stored text is updated:
    // no signal, no changed mark, false returned.
    if (equalsNoCase(parameters, list_.PrimerListQualityParameter) || count() == 0) {
        list_.PrimerListQualityParameter = parameters;
        return false;
    }
    const QualityFunction evaluate = StandardQuality(quality);
    // Rows start at 1; PrimerArray slot 0 holds no record.
    for (int r = 1; r <= count(); ++r)
        UpdateQuality(list_.PrimerArray[static_cast<std::size_t>(r)], evaluate);
    list_.PrimerListQualityParameter = parameters;
    emit listReset();
    setChanged(true);
    return true;
}

// ---- Checks ------------------------------------------------------------------------

bool PrimerListDocument::isChecked(int row) const {
    // Rows past the end of checked_ count as unchecked, since checked_ grows only when a flag is
    // written.
    return row >= 1 && row < static_cast<int>(checked_.size()) &&
           checked_[static_cast<std::size_t>(row)] != 0;
}

void PrimerListDocument::recountChecks() {
    // Counts entries equal to 1; every writer stores only 0 or 1.
    checkedCount_ = static_cast<int>(std::count(checked_.begin(), checked_.end(), 1));
}

void PrimerListDocument::setChecked(int row, bool checked) {
    if (row < 1 || row > count()) return;
    // Grows checked_ to one slot per array entry before writing; new slots start unchecked.
    checked_.resize(list_.PrimerArray.size(), 0);
    char& c = checked_[static_cast<std::size_t>(row)];
    // An unchanged flag returns before the count is touched, so checkedCount_ moves only on real
    // flips.
    if ((c != 0) == checked) return;
    c = checked ? 1 : 0;
    checkedCount_ += checked ? 1 : -1;
    emit checkStateChanged();
}

std::vector<int> PrimerListDocument::checkedRows() const {
    std::vector<int> rows;
    // Bounded by both checked_ and count(), so flags left beyond a shorter list are ignored.
    for (int r = 1; r < static_cast<int>(checked_.size()) && r <= count(); ++r)
        if (checked_[static_cast<std::size_t>(r)]) rows.push_back(r);
    return rows;
}

void PrimerListDocument::setCheckedRows(const std::vector<int>& rows) {
    checked_.assign(list_.PrimerArray.size(), 0);
    for (int r : rows)
        if (r >= 1 && r <= count()) checked_[static_cast<std::size_t>(r)] = 1;
    recountChecks();
    emit checkStateChanged();
}

void PrimerListDocument::checkAll(bool checked) {
    checked_.assign(list_.PrimerArray.size(), checked ? 1 : 0);
    // Slot 0 is cleared because assign(…, 1) would set it and recountChecks would count it.
    checked_[0] = 0;
    recountChecks();
    emit checkStateChanged();
}

void PrimerListDocument::checkNonDegenerate() {
    checked_.assign(list_.PrimerArray.size(), 0);
    for (int r = 1; r <= count(); ++r)
        checked_[static_cast<std::size_t>(r)] = equalsNoCase(record(r)[kColNote], "deg") ? 0 : 1;
    recountChecks();
    emit checkStateChanged();
}

// ---- Edits ---------------------------------------------------------------------------

int PrimerListDocument::addPrimer(const std::string& sequence, const std::string& name,
                                  const std::string& comment, bool checked) {
    // NewPrimer appends a record and returns its row; its quality uses quality_ as it is now.
    const int row = NewPrimer(list_);
    PrimerRecord& r = list_.PrimerArray[static_cast<std::size_t>(row)];
    r[kColSequence] = sequence;
    r[kColName] = StoredFieldText(name);
    UpdateQuality(r, StandardQuality(quality_));
    // With an empty comment, the details field stays as NewPrimer made it.
    if (!comment.empty()) r[kColDetails] = WithComment(r[kColDetails], StoredFieldText(comment));
    checked_.resize(list_.PrimerArray.size(), 0);
    checked_[static_cast<std::size_t>(row)] = checked ? 1 : 0;
    if (checked) ++checkedCount_;
    // The row signal goes out first, then the check signal (only when checked), then the changed
    // mark.
    emit rowsInserted(row, row);
    if (checked) emit checkStateChanged();
    setChanged(true);
    return row;
}

void PrimerListDocument::setCell(int row, int column, const std::string& text) {
    // Rows or columns out of range are ignored without a signal.
    if (row < 1 || row > count() || column < kColSequence || column > kColOwner) return;
    PrimerRecord& r = list_.PrimerArray[static_cast<std::size_t>(row)];
    if (column == kColSequence) {
        r[kColSequence] = text;
        // Only a sequence edit recomputes the quality cells.
        UpdateQuality(r, StandardQuality(quality_));
    } else {
        r[static_cast<std::size_t>(column)] = StoredFieldText(text);
    }
    emit rowChanged(row);
    setChanged(true);
}

void PrimerListDocument::finishIDEdit(int row, const std::string& idBeforeEdit) {
    if (row < 1 || row > count()) return;
    // The mark is earned by this edit only: an ID left as it was (already
    // marked, or never touched) is not marked again.
    if (record(row)[kColID] == idBeforeEdit) return;
    // The whole list is passed because a duplicate is judged against the other rows; this edit
    // emits rowChanged but sets no changed mark.
    CheckEditedID(list_, row);
    emit rowChanged(row);
}

void PrimerListDocument::finishOwnerEdit(int row) {
    if (row < 1 || row > count()) return;
    const std::string& owner = record(row)[kColOwner];
    // Empty owners stay out of the index; nothing is emitted or marked changed.
    if (!owner.empty()) UpdateIndex(list_.OwnerIndex, owner);
}

void PrimerListDocument::setComment(int row, const std::string& comment) {
    if (row < 1 || row > count()) return;
    PrimerRecord& r = list_.PrimerArray[static_cast<std::size_t>(row)];
    r[kColDetails] = WithComment(r[kColDetails], StoredFieldText(comment));
    emit rowChanged(row);
    setChanged(true);
}

void PrimerListDocument::setFamily(int row, int family) {
    if (row < 1 || row > count()) return;
    list_.PrimerArray[static_cast<std::size_t>(row)][kColFamily] =
        family > 0 ? std::to_string(family) : std::string();
    emit rowChanged(row);
    setChanged(true);
}

void PrimerListDocument::setFamilyTable(std::vector<FamilyRow> families) {
    // The table is never stored empty: one default row is added when none is given; each row's
    // second field goes through StoredFieldText.
    if (families.empty()) families.emplace_back();
    for (auto& f : families)
        f[1] = StoredFieldText(f[1]);
    list_.FamillyColors = std::move(families);
    emit familiesChanged();
    setChanged(true);
}

bool PrimerListDocument::anyFamily() const {
    for (int r = 1; r <= count(); ++r)
        if (!record(r)[kColFamily].empty()) return true;
    return false;
}

void PrimerListDocument::removeRows(std::vector<int> rows) {
    // Sorted, de-duplicated and walked from the highest row, so each removal leaves the lower row
    // numbers valid; e.g. {5, 2, 5} removes row 5, then row 2.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row < 1 || row > count()) continue;
        PrimerArrayRemoveRow(list_, row);
        // checked_ may be shorter than the list; its entry is erased only if it exists, which
        // keeps the flags aligned with rows.
        if (row < static_cast<int>(checked_.size())) checked_.erase(checked_.begin() + row);
        recountChecks();
        // Signalled one row at a time, so views apply each removal with row numbers that still
        // match.
        emit rowsRemoved(row, row);
        setChanged(true);
    }
    // checkStateChanged is emitted even when no row was removed.
    emit checkStateChanged();
}

bool PrimerListDocument::hardSort(const std::vector<int>& viewRows) {
    // The flags are rebuilt in the new order: new row i+1 takes the flag of viewRows[i]; when
    // viewRows does not hold count() entries, every flag ends unchecked.
    std::vector<char> checks(static_cast<std::size_t>(count()) + 1, 0);
    for (std::size_t i = 0; i < viewRows.size() && viewRows.size() == static_cast<std::size_t>(count()); ++i)
        checks[i + 1] = isChecked(viewRows[i]) ? 1 : 0;
    // checked_ is replaced only after HardSort succeeds, so a refused order leaves the flags as
    // they were.
    if (!HardSort(list_, viewRows)) return false;
    checked_ = std::move(checks);
    recountChecks();
    emit listReset();
    setChanged(true);
    return true;
}

void PrimerListDocument::resetList(PrimerList list) {
    list_ = std::move(list);
    checked_.assign(list_.PrimerArray.size(), 0);
    checkedCount_ = 0;
    emit listReset();
    emit familiesChanged();
    emit checkStateChanged();
}

// ---- File ------------------------------------------------------------------------------

bool PrimerListDocument::hasFile() const {
    return folder_ && !folder_->path().empty();
}

QString PrimerListDocument::filePath() const {
    return folder_ ? toQ(folder_->path()) : QString();
}

QString PrimerListDocument::listName() const {
    if (!hasFile()) return unsavedName_.isEmpty() ? Tx("TUnsavedPrimerList") : unsavedName_;
    return toQ(folder_->ShortName());
}

void PrimerListDocument::setUnsavedName(const QString& name) {
    unsavedName_ = name;
    emit fileStateChanged();
}

int PrimerListDocument::readWriteMode() const {
    return folder_ ? folder_->readWriteMode() : XqFolderItem::kClosed;
}

bool PrimerListDocument::loadContent(XqFolderItem& folder) {
    // Loads into a copy, so a failed load leaves list_ untouched.
    PrimerList loaded = list_;
    const std::string fileName = std::filesystem::path(folder.path()).filename().string();
    const PrimerListLoadResult result = LoadPrimerList(folder.content(), fileName, quality_, loaded);
    for (const ListMessage& m : result.messages)
        if (prompts_) prompts_->message(toQ(m.text));
    if (result.status != PrimerListLoadStatus::Loaded) return false;
    // The stored text follows quality_, so a later recalculateQuality with the same bounds
    // recomputes nothing.
    loaded.PrimerListQualityParameter = QualityparametersAsString(quality_);
    resetList(std::move(loaded));
    // The changed mark is applied once the wrapper has taken the file.
    pendingChanged_ = result.changed;
    return true;
}

std::string PrimerListDocument::saveTo(const std::string& path) {
    return SavePrimerList(list_, path, quality_);
}

void PrimerListDocument::afterFileChange() {
    // Without prefs or a file, there is nothing to record.
    if (prefs_ && hasFile()) {
        AddRecentPrimerList(*prefs_, folder_->path(), home_);
        prefs_->changed = true;
    }
    // recheck_ runs exactly while the wrapper's timer is running.
    if (folder_ && folder_->timerRunning())
        recheck_->start();
    else
        recheck_->stop();
    emit fileStateChanged();
}

bool PrimerListDocument::open(const QString& path) {
    if (!folder_) return false;
    // Cleared first so a flag from an earlier load cannot mark this open.
    pendingChanged_ = false;
    bool opened = false;
    try {
        opened = folder_->Open(toStd(path));
    } catch (const std::exception& e) {
        if (prompts_) prompts_->message(toQ(e.what()));
        return false;
    }
    if (!opened) {
        // A refused or cancelled open still emits fileStateChanged, so views re-read the file
        // state.
        emit fileStateChanged();
        return false;
    }
    if (pendingChanged_) setChanged(true);
    afterFileChange();
    return true;
}

bool PrimerListDocument::save(bool saveAs) {
    if (!folder_) return false;
    try {
        if (!folder_->Save(saveAs)) return false;
    } catch (const FileError& e) {
        if (prompts_) prompts_->message(toQ(e.what()));
        return false;
    }
    afterFileChange();
    return true;
}

bool PrimerListDocument::closeList() {
    // A cancelled close leaves everything as it was.
    if (folder_ && !folder_->close()) return false;
    if (folder_) folder_->reset({});
    recheck_->stop();
    unsavedName_.clear();
    PrimerList empty;
    // The empty list carries the current parameter text, as a loaded one does.
    empty.PrimerListQualityParameter = QualityparametersAsString(quality_);
    resetList(std::move(empty));
    setChanged(false);
    emit fileStateChanged();
    return true;
}

bool PrimerListDocument::newList() {
    if (!closeList()) return false;
    // The mark is set before the save; the save's result is ignored, so a cancelled dialog still
    // leaves an unsaved, changed list and returns true.
    setChanged(true);
    saveTitle_ = Tx("TNewPrimerListSaveTitle");
    save(false);
    // Cleared right after, so later saves use the standard dialog.
    saveTitle_.clear();
    return true;
}

void PrimerListDocument::removeFileFromDisk() {
    if (!hasFile()) return;
    const std::string path = folder_->path();
    if (prefs_) {
        // The recent-list entry goes before the file itself is removed.
        RemoveRecentPrimerList(*prefs_, path, home_);
        prefs_->changed = true;
    }
    folder_->removeFromDisk();
    recheck_->stop();
    emit fileStateChanged();
}

void PrimerListDocument::recheckLock() {
    // A tick that arrives after the wrapper's timer stopped just stops recheck_.
    if (!folder_ || !folder_->timerRunning()) {
        recheck_->stop();
        return;
    }
    const RecheckOutcome outcome = folder_->TimerAction();
    // Polling continues while the file is locked; any other outcome stops it and tells views the
    // file state moved.
    if (outcome == RecheckOutcome::StillLocked) return;
    recheck_->stop();
    emit fileStateChanged();
}

} // namespace kelvora::gui
