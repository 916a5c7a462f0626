/*
 * Keeps one document file on disk for a window: opening, saving, closing and deleting it. A lock
 * file beside the document, holding OWNER and DATE, tells other users that it is in use. The path,
 * its stored reference, the text last read and the lock state are shared by all methods. Open
 * reads the file, closes the previous document, passes the text to LoadContentHandler, then takes
 * or inspects the lock through LockControl. Save asks GetWhereToSave for a target, lets
 * SaveContentHandler write, then rereads and locks again. While another user's lock is seen,
 * TimerAction polls for its removal.
 */
#include "documents/folder_item.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/file_reference.h"
#include "documents/xml_text.h"

#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

std::string replaced(std::string text, std::string_view placeholder, std::string_view value) {
    return replaceAllNoCase(text, placeholder, value);
}

} // namespace

XqFolderItem::XqFolderItem(DocumentFileType type, DocumentPrompts& prompts_, LoadHandler load,
                           SaveHandler save, std::string owner, std::string home)
    : myFileType(std::move(type)), prompts(prompts_), LoadContentHandler(std::move(load)),
      SaveContentHandler(std::move(save)), myOwner(std::move(owner)),
      myHome(home.empty() ? HomeFolder() : home) {}

XqFolderItem::~XqFolderItem() {
    UnlockMe();
}

std::string XqFolderItem::ShortHostName() {
    char buffer[256] = {};
    // The buffer is zeroed and one byte is withheld from gethostname, so the name stays terminated
    // even when truncated.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return "unknown";
    std::string name(buffer);
    // Only the part before the first dot is kept: "host.local" gives "host".
    name = name.substr(0, name.find('.'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name.empty() ? "unknown" : name;
}

std::string XqFolderItem::NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[64], time[32];
    std::strftime(date, sizeof date, "%A, %B %d, %Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return std::string(date) + " " + time;
}

std::string XqFolderItem::LockFileText(const std::string& owner, const std::string& date) {
    return XMLentry("OWNER", owner) + "\n" + XMLentry("DATE", date) + "\n";
}

// Example: "/d/list.primers.xml" with prefix "." gives "/d/.list"; the lock name uses the file
// name only up to its first dot.
std::string XqFolderItem::NewLockControlFolderItem(const std::string& documentPath, std::string_view prefix) {
    const fs::path p(documentPath);
    const std::string name = p.filename().string();
    return (p.parent_path() / (std::string(prefix) + name.substr(0, name.find('.')))).string();
}

std::string XqFolderItem::ExistingLockFile(const std::string& documentPath) {
    // The "." form is looked for first; an empty text means neither form exists as a regular file.
    for (std::string_view prefix : {".", "__"}) {
        const std::string lock = NewLockControlFolderItem(documentPath, prefix);
        std::error_code ec;
        if (fs::is_regular_file(lock, ec)) return lock;
    }
    return {};
}

std::string XqFolderItem::ShortName() const {
    const std::string name = fs::path(mFolderItem).filename().string();
    return name.substr(0, name.find('.'));
}

std::string XqFolderItem::ExtensionCode() const {
    // The first entry of the ";"-separated list: ".xml;.txt" gives ".xml".
    return myFileType.extensions.substr(0, myFileType.extensions.find(';'));
}

// This is the whole file text, not a hash; TimerAction compares it with myContent. A failed read
// gives an empty text.
std::string XqFolderItem::GetCheckSum() const {
    try {
        return readWholeFile(mFolderItem);
    } catch (const FileError&) {
        return {};
    }
}

void XqFolderItem::ReadAll() {
    myContent = readWholeFile(mFolderItem);
}

bool XqFolderItem::GetFile() {
    const auto path = ResolveFileReference(mySaveInfos, myHome);
    if (!path) return false;
    mFolderItem = *path;
    return true;
}

void XqFolderItem::SetContentsChanged(bool changed) {
    ContentsChanged = changed;
    if (onChangedMark) onChangedMark(changed);
}

// Keeps the path and its stored reference in step; an empty path clears both.
void XqFolderItem::reset(const std::string& path) {
    mFolderItem = path;
    mySaveInfos = path.empty() ? std::string() : MakeFileReference(path, myHome);
}

bool XqFolderItem::folderReachable() const {
    std::error_code ec;
    return !mFolderItem.empty() && fs::is_directory(fs::path(mFolderItem).parent_path(), ec);
}

// The argument is not used. An owner returns read-write at once. Another user's lock is read; "OK"
// opens read-only and starts polling, while any other answer deletes that lock and takes it over.
// Creating a lock tries "." and then "__", and the first write that succeeds makes this user the
// owner. When both writes fail, the document is read-only because of its folder.
int XqFolderItem::LockControl(std::string_view) {
    if (UserisTheOwner) return myReadWriteMode = kReadWrite;
    const std::string existing = ExistingLockFile(mFolderItem);
    if (!existing.empty()) {
        std::string text;
        try {
            // An unreadable lock leaves text empty, so the owner and date shown are empty.
            text = readWholeFile(existing);
        } catch (const FileError&) {
        }
        Owner = parseXML("OWNER", text);
        InfoDateOuvertureFichier = parseXML("DATE", text);
        std::string message =
            "The file \"##FILENAME##\" is yet used  by ##OTHER## since ##DATE##.\nIt will be open "
            "in Read-Only mode.";
        message = replaced(message, "##FILENAME##", fs::path(mFolderItem).filename().string());
        message = replaced(message, "##OTHER##", Owner);
        message = replaced(message, "##DATE##", InfoDateOuvertureFichier);
        const auto answer = prompts.askLockedFile(
            message, "(Force unlock only when it seems that Kelvora failed to unlock it previously)");
        if (answer == LockedFileAnswer::OK) {
            lockFilePath = existing;
            mTimerRunning = true;
            return myReadWriteMode = kReadOnlyLocked;
        }
        std::error_code ec;
        fs::remove(existing, ec);
    }
    const std::string text = LockFileText(myOwner, NowText());
    for (std::string_view prefix : {".", "__"}) {
        const std::string lock = NewLockControlFolderItem(mFolderItem, prefix);
        try {
            writeFileAtomically(lock, text);
        } catch (const FileError&) {
            continue;
        }
        lockFilePath = lock;
        UserisTheOwner = true;
        mTimerRunning = false;
        return myReadWriteMode = kReadWrite;
    }
    prompts.inform(
        "You are not allowed to write into the primer list parent folder : you can't save any changes "
        "(except by saving as...)");
    lockFilePath.clear();
    mTimerRunning = false;
    return myReadWriteMode = kReadOnlyFolder;
}

// A lock is deleted only if this user created it, so another user's lock that was seen in
// read-only mode stays on disk.
void XqFolderItem::UnlockMe() {
    if (UserisTheOwner && !lockFilePath.empty()) {
        std::error_code ec;
        fs::remove(lockFilePath, ec);
    }
    UserisTheOwner = false;
    lockFilePath.clear();
    mTimerRunning = false;
}

// Returns StillLocked while the other user's lock file exists. Once it is gone, the file's current
// text is compared with myContent: unchanged gives NowUnlocked; changed gives ModifiedByOther or,
// when this user has edits too, ModifiedByMany.
RecheckOutcome XqFolderItem::TimerAction() {
    if (!mTimerRunning) return RecheckOutcome::NotWaiting;
    std::error_code ec;
    if (!lockFilePath.empty() && fs::exists(lockFilePath, ec)) return RecheckOutcome::StillLocked;
    mTimerRunning = false;
    const std::string fileName = fs::path(mFolderItem).filename().string();
    std::string message;
    RecheckOutcome outcome;
    if (GetCheckSum() == myContent) {
        message =
            "The file \"##FILENAME##\" you have loaded has been now closed by ##OTHER##. Since ##OTHER## has "
            "not modified the file you can modify and save it without any risk. ";
        outcome = RecheckOutcome::NowUnlocked;
    } else if (!ContentsChanged) {
        message =
            "The file \"##FILENAME##\" you have loaded  but not modifed has been modified  and closed by "
            "##OTHER##. You should load the modified file.";
        outcome = RecheckOutcome::ModifiedByOther;
    } else {
        message =
            "The file \"##FILENAME##\" you have loaded and modified has also been modified and closed by "
            "##OTHER##. Save your changes under another name, or open the version of ##OTHER##.";
        outcome = RecheckOutcome::ModifiedByMany;
    }
    message = replaced(message, "##FILENAME##", fileName);
    message = replaced(message, "##OTHER##", Owner);
    prompts.inform(message);
    if (outcome == RecheckOutcome::NowUnlocked) {
        // Take the lock so that a third user sees the document as held.
        lockFilePath.clear();
        LockControl("RECHECK");
    }
    return outcome;
}

std::optional<std::string> XqFolderItem::GetWhereToSave(bool saveAs) {
    // A plain save reuses the current path only for the lock owner whose folder is reachable;
    // every other case opens the dialog.
    if (!saveAs && !mFolderItem.empty() && UserisTheOwner && folderReachable()) return mFolderItem;
    if (!mFolderItem.empty() && !folderReachable())
        prompts.inform("The volume " + fs::path(mFolderItem).parent_path().string() +
                       " is not available. Try to connect it again or choose an other one.");
    SaveDialogRequest request;
    request.title = replaced("Save a ##TYPE## file", "##TYPE##", myFileType.name);
    request.type = myFileType;
    if (folderReachable()) request.startFolder = fs::path(mFolderItem).parent_path().string();
    const std::string shortName = mFolderItem.empty() ? std::string("Untitled") : ShortName();
    const bool readOnly = myReadWriteMode == kReadOnlyLocked || myReadWriteMode == kReadOnlyFolder;
    // Example: "list" opened read-only with ".xml" suggests "list copy.xml".
    request.suggestedName = shortName + (readOnly ? " copy" : "") + ExtensionCode();
    for (;;) {
        std::optional<std::string> chosen = prompts.chooseSaveFile(request);
        if (!chosen || chosen->empty()) return std::nullopt;
        // Documents of a type carry its extension, so the lock checked here is
        // the lock of the file actually written.
        const std::string extension = ExtensionCode();
        if (!extension.empty() && !endsWithNoCase(fs::path(*chosen).filename().string(), extension))
            *chosen += extension.front() == '.' ? extension : "." + extension;
        const bool current = fs::path(*chosen).lexically_normal() == fs::path(mFolderItem).lexically_normal();
        // This user's own lock on the current file does not block the save; any other lock sends
        // the user back to the dialog.
        if (!(current && UserisTheOwner) && !ExistingLockFile(*chosen).empty()) {
            prompts.inform("You can't overwrite this file that is used by someone else!");
            continue;
        }
        return chosen;
    }
}

bool XqFolderItem::Save(bool saveAs) {
    const std::optional<std::string> target = GetWhereToSave(saveAs);
    if (!target) return false;
    const std::string written = SaveContentHandler(*target);
    // The handler returns the path it actually wrote. When that is another file, the old lock is
    // released before reset, so LockControl below creates a new lock for the new path instead of
    // returning early as owner.
    if (fs::path(written).lexically_normal() != fs::path(mFolderItem).lexically_normal()) {
        UnlockMe();
        myReadWriteMode = kClosed;
    }
    reset(written);
    SetContentsChanged(false);
    mContentCurrentlyEdited = false;
    // myContent is refreshed from disk so that TimerAction later compares against what was just
    // written.
    ReadAll();
    FileIsOpen = true;
    LockControl("SAVE");
    return true;
}

bool XqFolderItem::close() {
    // Both flags are cleared first, so a caller reads the outcome of this call only.
    UserCancelFlag = false;
    lastCloseSaved = false;
    if (ContentsChanged || mContentCurrentlyEdited) {
        std::string message =
            "You are about to close the file ##FILE## (of type ##TYPE##) that you have modified. "
            "Do you want to save the changes?";
        message = replaced(message, "##FILE##", mFolderItem.empty() ? std::string("Untitled") : ShortName());
        message = replaced(message, "##TYPE##", myFileType.name);
        switch (prompts.askSaveChanges(message)) {
        case SaveChangesAnswer::Cancel:
            UserCancelFlag = true;
            return false;
        case SaveChangesAnswer::Yes:
            try {
                if (!Save(false)) {
                    UserCancelFlag = true;
                    return false;
                }
            } catch (const FileError& e) {
                prompts.inform(e.what());
                UserCancelFlag = true;
                return false;
            }
            lastCloseSaved = true;
            break;
        case SaveChangesAnswer::No:
            break;
        }
    }
    UnlockMe();
    SetContentsChanged(false);
    mContentCurrentlyEdited = false;
    FileIsOpen = false;
    myContent.clear();
    myReadWriteMode = kClosed;
    return true;
}

bool XqFolderItem::Open(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    // The new file is read before the current document is closed, so an unreadable file cannot
    // close it.
    std::string text = readWholeFile(path);

    const std::string previousPath = mFolderItem;
    const bool hadDocument = FileIsOpen;
    const bool previousChanged = ContentsChanged;
    std::string previousContent = myContent;
    // The previous state is saved above so that a refused load can bring the window's document
    // back; a cancelled close returns with nothing changed.
    if (FileIsOpen || ContentsChanged) {
        if (!close()) return false;
    }

    reset(path);
    myContent = std::move(text);
    if (LoadContentHandler && !LoadContentHandler(*this)) {
        // Refused content: the window still shows the previous document, so
        // the wrapper goes back to it.
        myContent.clear();
        reset(previousPath);
        // The previous document is locked again only if it was open and its file still exists.
        if (hadDocument && fileExists(previousPath)) {
            myContent = std::move(previousContent);
            FileIsOpen = true;
            LockControl("OPEN");
        }
        // If the previous document was saved during close, its changed mark is not restored.
        SetContentsChanged(previousChanged && !lastCloseSaved);
        return false;
    }
    LockControl("OPEN");
    FileIsOpen = true;
    return true;
}

void XqFolderItem::removeFromDisk() {
    UnlockMe();
    SetContentsChanged(false);
    const std::string path = mFolderItem;
    reset({});
    FileIsOpen = false;
    myContent.clear();
    myReadWriteMode = kClosed;
    // The lock is released and the state cleared before deleting; a failed delete is ignored.
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

} // namespace kelvora
