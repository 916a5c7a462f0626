/*
 * Exercises XqFolderItem, a document wrapper that loads a file through one callback and writes it
 * through another, guarding each file with a lock file beside it. The Fixture wires the document
 * to a temporary folder, a scripted prompt recorder and a Window struct that keeps whatever text
 * was last loaded. The tests follow the lock from Open to close or destruction. They also cover
 * the read-only mode and the recheck timer used when another host holds the lock, and the
 * save-changes and save-as dialogs. Failing saves or refused content must leave the previous
 * document, path and lock as they were.
 */
#include "documents/folder_item.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/xml_text.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelvora {
namespace {

namespace fs = std::filesystem;

// A document whose window content is a plain text; "REFUSE" is refused.
struct Window {
    // Holds the text last accepted by the load callback; the save callback writes exactly this, so
    // tests assign it to stand for edits made in the window.
    std::string shown;
    // Counts accepted loads only; a refused load changes neither this nor shown.
    int loads = 0;
};

// Members are declared in this order so that folder, prompts and window exist before doc, whose
// constructor arguments and callbacks use them; destruction runs in reverse, so doc goes first.
struct Fixture {
    test::TempFolder folder;
    test::ScriptedPrompts prompts;
    Window window;
    XqFolderItem doc;

    // owner is the name written into the lock's OWNER field ("me" in the first test); the last
    // argument is the home folder that GetSaveInfo measures relative paths from.
    explicit Fixture(std::string owner = "me")
        : doc(
              {"Kelvora primer list", ".kpl;kpl"}, prompts,
              [this](XqFolderItem& d) {
                  // Returning false makes the document refuse the content, which
                  // RefusedContentKeepsThePreviousDocument relies on to leave window untouched.
                  if (d.content() == "REFUSE") return false;
                  window.shown = d.content();
                  ++window.loads;
                  return true;
              },
              [this](const std::string& path) {
                  std::string target = path;
                  // Adds the type's extension when it is missing, so a dialog answer of "fresh" is
                  // written to "fresh.kpl"; the tests expect the returned path to become the
                  // document's path.
                  if (!endsWithNoCase(target, ".kpl")) target += ".kpl";
                  writeFileAtomically(target, window.shown);
                  return target;
              },
              std::move(owner), folder.path()) {}
};

TEST(DocumentLocks, OpenTakesTheLockAndCloseReleasesIt) {
    Fixture f;
    // A file's lock sits in the same folder and is named after its stem with a leading dot, so
    // primers.kpl is guarded by .primers.
    const std::string path = f.folder.write("primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    EXPECT_EQ(f.window.shown, "list A");
    EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kReadWrite);
    EXPECT_EQ(f.doc.lockFile(), f.folder.file(".primers"));
    const std::string lock = readWholeFile(f.folder.file(".primers"));
    EXPECT_EQ(parseXML("OWNER", lock), "me");
    EXPECT_FALSE(parseXML("DATE", lock).empty());
    // The lock must be two lines: the first newline comes right after the closing tag, and the 8
    // is the length of "</OWNER>".
    EXPECT_EQ(lock.find('\n'), lock.find("</OWNER>") + 8); // two lines
    EXPECT_TRUE(f.prompts.asked.empty());

    ASSERT_TRUE(f.doc.close());
    EXPECT_FALSE(fs::exists(f.folder.file(".primers")));
    EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kClosed);
    // After close, opening a file that does not exist fails rather than creating one.
    EXPECT_FALSE(f.doc.Open(f.folder.file("missing.kpl")));

    // The real host name goes into lock files by default.
    EXPECT_EQ(XqFolderItem::ShortHostName().find('.'), std::string::npos);
    EXPECT_FALSE(XqFolderItem::ShortHostName().empty());
}

TEST(DocumentLocks, AnotherUsersLockGivesReadOnlyUntilReleased) {
    struct Case {
        const char* label;
        bool otherEdits;
        bool myEdits;
        RecheckOutcome outcome;
        int mode;
    };
    // Each row removes the other host's lock and checks the outcome of who changed what meanwhile.
    // With no changes, this user takes the lock and goes read-write. Changes by the other host
    // keep the document read-only. Changes on both sides are reported as ModifiedByMany.
    const Case cases[] = {
        {"closed unchanged", false, false, RecheckOutcome::NowUnlocked, XqFolderItem::kReadWrite},
        {"changed by the other", true, false, RecheckOutcome::ModifiedByOther, XqFolderItem::kReadOnlyLocked},
        {"changed by both", true, true, RecheckOutcome::ModifiedByMany, XqFolderItem::kReadOnlyLocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::string path = f.folder.write("primers.kpl", "list A");
        // A lock in the program's own format owned by another host sends Open down the read-only
        // path after one prompt.
        f.folder.write(".primers", XqFolderItem::LockFileText("labpc7", "Monday, March 2, 2026 10:00:00"));
        f.prompts.lockAnswers = {LockedFileAnswer::OK};
        ASSERT_TRUE(f.doc.Open(path));
        ASSERT_EQ(f.prompts.asked.size(), 1u);
        EXPECT_EQ(f.prompts.asked[0],
                  "The file \"primers.kpl\" is yet used  by labpc7 since Monday, March 2, 2026 "
                  "10:00:00.\nIt will be open in Read-Only mode.");
        EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kReadOnlyLocked);
        EXPECT_TRUE(f.doc.timerRunning());
        // While the foreign lock still exists, a timer tick changes nothing and shows no message.
        EXPECT_EQ(f.doc.TimerAction(), RecheckOutcome::StillLocked);
        EXPECT_TRUE(f.prompts.messages.empty());

        if (c.myEdits) f.doc.SetContentsChanged(true);
        if (c.otherEdits) f.folder.write("primers.kpl", "list A, edited on labpc7");
        fs::remove(f.folder.file(".primers"));
        // Every resolution stops the timer and shows exactly one message naming the other host,
        // with no "##" left in its text.
        EXPECT_EQ(f.doc.TimerAction(), c.outcome);
        EXPECT_FALSE(f.doc.timerRunning());
        EXPECT_EQ(f.doc.readWriteMode(), c.mode);
        ASSERT_EQ(f.prompts.messages.size(), 1u);
        EXPECT_NE(f.prompts.messages[0].find("labpc7"), std::string::npos);
        EXPECT_EQ(f.prompts.messages[0].find("##"), std::string::npos);
        // Only the NowUnlocked case writes a new lock for this user; in the other cases the folder
        // is left without any lock.
        EXPECT_EQ(fs::exists(f.folder.file(".primers")), c.outcome == RecheckOutcome::NowUnlocked);
        // Once the wait is resolved, further ticks report NotWaiting.
        EXPECT_EQ(f.doc.TimerAction(), RecheckOutcome::NotWaiting);
    }
}

TEST(DocumentLocks, ForceUnlockReplacesTheOtherLock) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    // A lock named with a double-underscore prefix is also recognised as held by another host;
    // ForceUnlock deletes it and writes a dot-prefixed lock owned by this user.
    f.folder.write("__primers", XqFolderItem::LockFileText("labpc7", "yesterday"));
    f.prompts.lockAnswers = {LockedFileAnswer::ForceUnlock};
    ASSERT_TRUE(f.doc.Open(path));
    EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kReadWrite);
    EXPECT_FALSE(fs::exists(f.folder.file("__primers")));
    EXPECT_EQ(parseXML("OWNER", readWholeFile(f.folder.file(".primers"))), "me");
}

TEST(DocumentLocks, ClosingAModifiedDocumentAsks) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    f.window.shown = "list A + 1";
    f.doc.SetContentsChanged(true);

    // Cancel at the save-changes prompt aborts the close entirely: the file stays open and locked,
    // and userCancelled reports the cancellation.
    f.prompts.saveAnswers = {SaveChangesAnswer::Cancel};
    EXPECT_FALSE(f.doc.close());
    EXPECT_TRUE(f.doc.userCancelled());
    EXPECT_TRUE(f.doc.fileIsOpen());
    EXPECT_TRUE(fs::exists(f.folder.file(".primers")));
    EXPECT_EQ(f.prompts.asked.back(),
              "You are about to close the file primers (of type Kelvora primer list) that you "
              "have modified. Do you want to save the changes?");
    // Opening another list is cancelled with it.
    const std::string other = f.folder.write("other.kpl", "list B");
    // Opening another file first closes the current one, so the same Cancel answer stops the Open
    // and the window keeps the edited list.
    f.prompts.saveAnswers = {SaveChangesAnswer::Cancel};
    EXPECT_FALSE(f.doc.Open(other));
    EXPECT_EQ(f.window.shown, "list A + 1");

    // Yes writes window.shown over the original file before the lock is removed.
    f.prompts.saveAnswers = {SaveChangesAnswer::Yes};
    EXPECT_TRUE(f.doc.close());
    EXPECT_EQ(readWholeFile(path), "list A + 1");
    EXPECT_FALSE(fs::exists(f.folder.file(".primers")));
}

TEST(DocumentLocks, DiscardingAndUnsavedDocuments) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    f.window.shown = "changed";
    f.doc.SetContentsChanged(true);
    // No discards the edits: the file keeps its old content, yet close still succeeds.
    f.prompts.saveAnswers = {SaveChangesAnswer::No};
    EXPECT_TRUE(f.doc.close());
    EXPECT_EQ(readWholeFile(path), "list A");

    // A new, never saved list: "Yes" opens the save dialog; cancelling it
    // keeps the document open instead of losing it.
    Fixture g;
    g.window.shown = "new list";
    g.doc.SetContentsChanged(true);
    g.prompts.saveAnswers = {SaveChangesAnswer::Yes};
    // With no path yet, Yes opens a save dialog; since no file is scripted, the dialog is
    // cancelled, so close fails and the changed flag stays set.
    EXPECT_FALSE(g.doc.close());
    ASSERT_EQ(g.prompts.dialogs.size(), 1u);
    EXPECT_EQ(g.prompts.dialogs[0].title, "Save a Kelvora primer list file");
    EXPECT_TRUE(g.doc.contentsChanged());
    g.prompts.saveAnswers = {SaveChangesAnswer::Yes};
    g.prompts.saveFiles = {g.folder.file("fresh")};
    EXPECT_TRUE(g.doc.close());
    EXPECT_EQ(readWholeFile(g.folder.file("fresh.kpl")), "new list");
}

TEST(DocumentLocks, SaveAsNamesAndRefusals) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    f.folder.write(".primers", XqFolderItem::LockFileText("labpc7", "today"));
    f.folder.write("theirs.kpl", "their list");
    f.folder.write(".theirs", XqFolderItem::LockFileText("labpc9", "today"));
    f.prompts.lockAnswers = {LockedFileAnswer::OK};
    ASSERT_TRUE(f.doc.Open(path));

    // Read-only: even a plain save asks where, proposing a copy; a file held
    // by someone else is refused and the dialog comes back.
    f.prompts.saveFiles = {f.folder.file("theirs.kpl"), f.folder.file("primers copy.kpl")};
    // The first dialog answer, theirs.kpl, is refused because .theirs belongs to another host;
    // that file keeps its content and the second scripted answer is used instead.
    ASSERT_TRUE(f.doc.Save(false));
    ASSERT_EQ(f.prompts.dialogs.size(), 2u);
    // " copy" is appended to the suggested name only while the document is read-only.
    EXPECT_EQ(f.prompts.dialogs[0].suggestedName, "primers copy.kpl");
    EXPECT_EQ(f.prompts.dialogs[0].startFolder, f.folder.path());
    EXPECT_EQ(f.prompts.messages,
              (std::vector<std::string>{"You can't overwrite this file that is used by someone else!"}));
    EXPECT_EQ(readWholeFile(f.folder.file("theirs.kpl")), "their list");
    EXPECT_EQ(f.doc.path(), f.folder.file("primers copy.kpl"));
    EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kReadWrite);
    EXPECT_FALSE(f.doc.timerRunning());
    // Saving under the new name takes a lock for it, while the other host's .primers lock is left
    // in place.
    EXPECT_TRUE(fs::exists(f.folder.file(".primers copy")));
    EXPECT_EQ(parseXML("OWNER", readWholeFile(f.folder.file(".primers"))), "labpc7"); // not ours to remove

    // Now held by this user: a plain save writes in place without a dialog.
    f.window.shown = "list A v2";
    ASSERT_TRUE(f.doc.Save(false));
    EXPECT_EQ(f.prompts.dialogs.size(), 2u);
    EXPECT_EQ(readWholeFile(f.folder.file("primers copy.kpl")), "list A v2");

    // Save as another name releases the old lock; the type's extension is added.
    f.prompts.saveFiles = {f.folder.file("final")};
    ASSERT_TRUE(f.doc.Save(true));
    EXPECT_EQ(f.prompts.dialogs.back().suggestedName, "primers copy.kpl"); // read-write now: no extra " copy"
    EXPECT_EQ(f.doc.path(), f.folder.file("final.kpl"));
    EXPECT_FALSE(fs::exists(f.folder.file(".primers copy")));
    EXPECT_TRUE(fs::exists(f.folder.file(".final")));
}

TEST(DocumentLocks, UnreachableFolderAsksWhereToSave) {
    Fixture f;
    const std::string path = f.folder.write("share/primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    fs::remove_all(f.folder.file("share")); // the network volume went away
    f.prompts.saveFiles = {f.folder.file("local.kpl")};
    // The file's parent folder no longer exists, so Save reports the volume as unavailable and
    // opens the dialog with an empty start folder instead of the missing one.
    ASSERT_TRUE(f.doc.Save(false));
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_EQ(f.prompts.messages[0],
              "The volume " + f.folder.file("share") +
                  " is not available. Try to connect it again or choose an other one.");
    ASSERT_EQ(f.prompts.dialogs.size(), 1u);
    EXPECT_EQ(f.prompts.dialogs[0].startFolder, "");
    EXPECT_EQ(readWholeFile(f.folder.file("local.kpl")), "list A");
}

TEST(DocumentLocks, FailedSaveKeepsTheDocument) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    f.doc.SetContentsChanged(true);
    f.prompts.saveFiles = {f.folder.file("no/such/folder/x.kpl")};
    // Writing into a nonexistent folder throws FileError, and the path, changed flag, lock and
    // mode must all stay as they were before the call.
    EXPECT_THROW(f.doc.Save(true), FileError);
    EXPECT_EQ(f.doc.path(), path);
    EXPECT_TRUE(f.doc.contentsChanged());
    EXPECT_TRUE(fs::exists(f.folder.file(".primers")));
    EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kReadWrite);
}

TEST(DocumentLocks, RefusedContentKeepsThePreviousDocument) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    const std::string refused = f.folder.write("newer.kpl", "REFUSE");
    ASSERT_TRUE(f.doc.Open(path));
    // The load callback refuses "REFUSE", so Open fails without locking newer.kpl, and the earlier
    // document stays current with its lock.
    EXPECT_FALSE(f.doc.Open(refused));
    EXPECT_EQ(f.window.shown, "list A");
    EXPECT_EQ(f.doc.path(), path);
    EXPECT_TRUE(f.doc.fileIsOpen());
    EXPECT_EQ(f.doc.readWriteMode(), XqFolderItem::kReadWrite);
    EXPECT_TRUE(fs::exists(f.folder.file(".primers")));
    EXPECT_FALSE(fs::exists(f.folder.file(".newer")));
    // A later save writes the list shown into its own file, not the refused one.
    f.window.shown = "list A v2";
    ASSERT_TRUE(f.doc.Save(false));
    EXPECT_EQ(readWholeFile(refused), "REFUSE");
    EXPECT_EQ(readWholeFile(path), "list A v2");
}

TEST(DocumentLocks, DestroyingTheWrapperReleasesOnlyItsOwnLock) {
    test::TempFolder folder;
    const std::string mine = folder.write("mine.kpl", "a");
    const std::string theirs = folder.write("theirs.kpl", "b");
    folder.write(".theirs", XqFolderItem::LockFileText("labpc7", "today"));
    {
        // Both fixtures are destroyed at the closing brace: f removes its own lock on mine.kpl,
        // while g, opened read-only on theirs.kpl, must leave the other host's lock alone.
        Fixture f;
        ASSERT_TRUE(f.doc.Open(mine));
        Fixture g;
        g.prompts.lockAnswers = {LockedFileAnswer::OK};
        ASSERT_TRUE(g.doc.Open(theirs));
        EXPECT_TRUE(fs::exists(folder.file(".mine")));
    }
    EXPECT_FALSE(fs::exists(folder.file(".mine")));
    EXPECT_TRUE(fs::exists(folder.file(".theirs")));
}

TEST(DocumentLocks, RemoveFromDisk) {
    Fixture f;
    const std::string path = f.folder.write("primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    // removeFromDisk deletes both the file and its lock and clears the path.
    f.doc.removeFromDisk();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(f.folder.file(".primers")));
    EXPECT_EQ(f.doc.path(), "");
}

TEST(DocumentLocks, FileReferenceFindsTheFileAgain) {
    Fixture f;
    const std::string path = f.folder.write("sub/primers.kpl", "list A");
    ASSERT_TRUE(f.doc.Open(path));
    EXPECT_EQ(f.doc.GetSaveInfo(), "sub/primers.kpl"); // relative to the home folder
    // GetFile resolves the stored relative reference back to the same absolute path.
    EXPECT_TRUE(f.doc.GetFile());
    EXPECT_EQ(f.doc.path(), path);
}

} // namespace
} // namespace kelvora
