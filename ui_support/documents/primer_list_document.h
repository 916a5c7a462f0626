// The open primer list: owns the PrimerList (records, families, owners,
// counters), the file wrapper (XqFolderItem: file, lock, changed flag) and the
// check state of the rows. Every edit goes through it; views listen to its
// signals. Rows are record rows 1..count() in table (creation) order.
#pragma once

#include "core/quality_parameters.h"
#include "documents/folder_item.h"
#include "documents/primer_list.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace kelvora {
struct Preferences;
}

namespace kelvora::gui {

class Prompts;

class PrimerListDocument : public QObject {
    Q_OBJECT
  public:
    explicit PrimerListDocument(QObject* parent = nullptr);
    // A document that opens and saves files: questions go to prompts, recent
    // lists and the default list live in prefs (may be null), file references
    // are relative to home.
    PrimerListDocument(Prompts& prompts, Preferences* prefs, std::string home, QObject* parent = nullptr);
    ~PrimerListDocument() override;

    const PrimerList& list() const { return list_; }
    int count() const { return list_.count(); }
    const PrimerRecord& record(int row) const { return list_.PrimerArray.at(static_cast<std::size_t>(row)); }
    // Row 1..count() of the primer with this UID; -1 when none.
    int rowOfUID(const std::string& uid) const { return PrimerArrayFindUID(list_, uid); }

    const QualityParameters& quality() const { return quality_; }
    void setQuality(const QualityParameters& quality) { quality_ = quality; }
    // New quality bounds: when their parameter text differs from the one the
    // list was computed with, every record is recomputed (also rows a filter
    // hides) and the list is marked changed. True when recomputed.
    bool recalculateQuality(const QualityParameters& quality);

    bool isChanged() const { return changed_; }
    void setChanged(bool changed);

    // ---- Checks (rows 1..count()) ----
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    std::vector<int> checkedRows() const;
    int checkedCount() const { return checkedCount_; }
    // Sets every row in rows checked and every other row unchecked.
    void setCheckedRows(const std::vector<int>& rows);
    void checkAll(bool checked);
    // Checks rows whose quality note is not "deg" (any case), unchecks the others.
    void checkNonDegenerate();

    // ---- Edits ----
    // Appends a primer with the next UID and ID, its quality computed with
    // quality(); returns its row. name and comment may be empty.
    int addPrimer(const std::string& sequence, const std::string& name, const std::string& comment,
                  bool checked);
    // Stores a cell typed by the user (columns 2..5). A sequence (already
    // cleaned) recomputes the quality cells; "<" is removed from the other
    // fields. Marks the list changed.
    void setCell(int row, int column, const std::string& text);
    // The edit of the ID cell is over: marks a duplicate ID (only when the ID
    // differs from idBeforeEdit) and follows the newest primer's ID.
    void finishIDEdit(int row, const std::string& idBeforeEdit);
    // The edit of the owner cell is over: enters the owner in the owner index.
    void finishOwnerEdit(int row);
    void setComment(int row, const std::string& comment);
    // Family number (1..F) or 0 for none.
    void setFamily(int row, int family);
    void setFamilyTable(std::vector<FamilyRow> families);
    // Removes these rows (any order); checks of the removed rows go too.
    void removeRows(std::vector<int> rows);
    // Renumbers UIDs in the order of viewRows (every record once); false and
    // nothing changes otherwise.
    bool hardSort(const std::vector<int>& viewRows);
    bool anyFamily() const;

    // Replaces the whole list (after a load); check states are cleared.
    void resetList(PrimerList list);

    // ---- File ----
    XqFolderItem* folder() const { return folder_.get(); }
    bool hasFile() const;
    QString filePath() const;
    // Short name of the file, or the name given to the unsaved list, or
    // "Unsaved primer list".
    QString listName() const;
    // Names the unsaved list (a list imported into a new list takes the
    // imported file's name); forgotten when the list is closed.
    void setUnsavedName(const QString& name);
    int readWriteMode() const;
    // Opens a ".kpl" file through the wrapper (asks to save the current list
    // first). False when refused or cancelled; the list is then unchanged.
    bool open(const QString& path);
    // Saves in place, or asks where (saveAs, no file, read-only). False when
    // nothing was written (cancel or failure, reported).
    bool save(bool saveAs);
    // Closes the list (asking to save) and leaves an empty unsaved one.
    // False when the user cancelled.
    bool closeList();
    // NewPrimerList: close, empty unsaved list marked changed, then the plain
    // save asks where to store it (its dialog titled "Create a new primer
    // list..."). False when the close was cancelled.
    bool newList();
    // Deletes the attached file from the disk (after the last primer went)
    // and forgets it in the recent lists.
    void removeFileFromDisk();

  signals:
    void listReset();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void checkStateChanged();
    void changedFlagChanged(bool changed);
    // The file, its name or its read/write state changed.
    void fileStateChanged();
    void familiesChanged();

  private:
    void init();
    bool loadContent(XqFolderItem& folder);
    std::string saveTo(const std::string& path);
    void afterFileChange();
    void recountChecks();
    void recheckLock();

    PrimerList list_;
    std::vector<char> checked_ = std::vector<char>(1, 0);
    int checkedCount_ = 0;
    QualityParameters quality_;
    bool changed_ = false;
    bool pendingChanged_ = false;
    QString unsavedName_;

    Prompts* prompts_ = nullptr;
    // The wrapper's questions pass through here: they name an unsaved list as
    // the window does, and a new list's save dialog says why it appears.
    class ListPrompts;
    std::unique_ptr<ListPrompts> listPrompts_;
    QString saveTitle_; // title of the save dialog under way, empty for the standard one
    Preferences* prefs_ = nullptr;
    std::string home_;
    std::unique_ptr<XqFolderItem> folder_;
    QTimer* recheck_ = nullptr;
};

} // namespace kelvora::gui
