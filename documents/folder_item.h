// Document wrapper for files that several users may open from a shared
// folder (primer lists, enzyme lists): the file, its text as loaded, the
// changed state, and a lock file beside it that tells other users who holds
// the document. Questions to the user go through DocumentPrompts, which the
// GUI answers with dialogs and tests with scripted answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

struct DocumentFileType {
    std::string name;       // shown in dialogs, e.g. "Kelvora primer list"
    std::string extensions; // ";"-separated, first one used for new names, e.g. ".kpl;kpl"
};

enum class SaveChangesAnswer { Yes, No, Cancel };
enum class LockedFileAnswer { OK, ForceUnlock };

struct SaveDialogRequest {
    std::string title;         // "Save a <type name> file"
    DocumentFileType type;     // filter
    std::string startFolder;   // empty when the document's folder is not reachable
    std::string suggestedName; // "primers.kpl", or "primers copy.kpl" for a read-only document
};

class DocumentPrompts {
  public:
    virtual ~DocumentPrompts() = default;
    // "Yes", "Non", "Cancel".
    virtual SaveChangesAnswer askSaveChanges(const std::string& message) = 0;
    // "OK" (open read-only) or "Force unlock"; remark is the second label.
    virtual LockedFileAnswer askLockedFile(const std::string& message, const std::string& remark) = 0;
    // A message with one "OK" button.
    virtual void inform(const std::string& message) = 0;
    // Save dialog; the chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> chooseSaveFile(const SaveDialogRequest& request) = 0;
};

// Outcome of one re-check of another user's lock.
enum class RecheckOutcome {
    NotWaiting,      // no re-check was running
    StillLocked,     // the other user still holds the file
    NowUnlocked,     // closed unchanged: this user now holds it (read-write)
    ModifiedByOther, // closed after changes; this user had not modified it
    ModifiedByMany,  // closed after changes; this user modified it too
};

class XqFolderItem {
  public:
    static constexpr int kReadWrite = 1;
    static constexpr int kReadOnlyLocked = 0;  // another user holds the lock; re-check running
    static constexpr int kReadOnlyFolder = -1; // the folder cannot be written
    static constexpr int kClosed = -2;
    static constexpr int kRecheckPeriodMs = 5000;

    // Called after the file text was read; returns false when the content is
    // refused (the previous document is then kept).
    using LoadHandler = std::function<bool(XqFolderItem&)>;
    // Writes the document to the given path and returns the path written.
    // Throws FileError on failure.
    using SaveHandler = std::function<std::string(const std::string& path)>;

    XqFolderItem(DocumentFileType type, DocumentPrompts& prompts, LoadHandler load, SaveHandler save,
                 std::string owner = ShortHostName(), std::string home = std::string());
    // Releases this user's lock, as closing does.
    ~XqFolderItem();
    XqFolderItem(const XqFolderItem&) = delete;
    XqFolderItem& operator=(const XqFolderItem&) = delete;

    // Opens path: closes the open document first (false when the user
    // cancels), reads the text, calls the load handler and takes the lock.
    // False for a missing file, a cancel or a refused content. Throws
    // FileError when the file cannot be read (nothing changes then).
    bool Open(const std::string& path);
    // Saves in place or asks where (always with saveAs). False when nothing
    // was written (cancelled). Throws FileError when writing fails; the
    // document keeps its previous file, lock and changed state.
    bool Save(bool saveAs);
    // Closes the document, asking whether to save changes. False when the
    // user cancels or the save did not happen.
    bool close();
    // Releases the lock, forgets the changes and deletes the file.
    void removeFromDisk();
    // Attaches another file (empty = detach) without reading it.
    void reset(const std::string& path);
    void SetContentsChanged(bool changed);
    void SetContentCurrentlyEdited(bool editing) { mContentCurrentlyEdited = editing; }

    // Takes the lock (mode is informative: "OPEN", "SAVE"); returns the new
    // read-write mode.
    int LockControl(std::string_view mode);
    // Deletes this user's lock file.
    void UnlockMe();
    // The re-check of another user's lock, run every kRecheckPeriodMs while
    // timerRunning().
    RecheckOutcome TimerAction();
    std::optional<std::string> GetWhereToSave(bool saveAs);

    // The file's current text ("" when it cannot be read).
    std::string GetCheckSum() const;
    void ReadAll();
    std::string ShortName() const;     // file name up to its first "."
    std::string ExtensionCode() const; // first extension of the type
    std::string GetSaveInfo() const { return mySaveInfos; }
    // Finds the file again from the stored reference; true when it exists.
    bool GetFile();

    const std::string& path() const { return mFolderItem; }
    const std::string& content() const { return myContent; }
    const DocumentFileType& fileType() const { return myFileType; }
    bool contentsChanged() const { return ContentsChanged; }
    bool fileIsOpen() const { return FileIsOpen; }
    bool userIsTheOwner() const { return UserisTheOwner; }
    int readWriteMode() const { return myReadWriteMode; }
    bool timerRunning() const { return mTimerRunning; }
    bool userCancelled() const { return UserCancelFlag; }
    const std::string& lockFile() const { return lockFilePath; }
    const std::string& otherOwner() const { return Owner; }
    const std::string& otherDate() const { return InfoDateOuvertureFichier; }
    const std::string& owner() const { return myOwner; }

    // The parent window's changed mark follows the changed state.
    std::function<void(bool)> onChangedMark;

    // Lock file path for document path with prefix "." or "__".
    static std::string NewLockControlFolderItem(const std::string& documentPath, std::string_view prefix);
    // The existing lock file of a document ("." first, then "__"), or "".
    static std::string ExistingLockFile(const std::string& documentPath);
    // Short host name of this machine (gethostname up to the first ".").
    static std::string ShortHostName();
    // The two lines of a lock file.
    static std::string LockFileText(const std::string& owner, const std::string& date);
    static std::string NowText(); // long date + " " + long time

  private:
    bool folderReachable() const;

    DocumentFileType myFileType;
    DocumentPrompts& prompts;
    LoadHandler LoadContentHandler;
    SaveHandler SaveContentHandler;
    std::string myOwner;
    std::string myHome;

    std::string mFolderItem;
    std::string myContent;
    bool ContentsChanged = false;
    bool mContentCurrentlyEdited = false;
    bool FileIsOpen = false;
    bool UserisTheOwner = false;
    int myReadWriteMode = kClosed;
    std::string lockFilePath; // our lock, or the other user's lock we wait for
    std::string Owner;        // owner of the other user's lock
    std::string InfoDateOuvertureFichier;
    std::string mySaveInfos;
    bool mTimerRunning = false;
    bool UserCancelFlag = false;
    bool lastCloseSaved = false;
};

} // namespace kelvora
