// Answers to the document wrapper's questions, given in advance by a test;
// every question asked is recorded.
#pragma once

#include "documents/folder_item.h"

#include <deque>
#include <string>
#include <vector>

namespace kelvora::test {

// A DocumentPrompts whose answers a test queues beforehand. Each question pops one answer from its
// queue. When a queue is empty it falls back to a fixed answer: Cancel for save changes, OK for a
// locked file, no file for a save dialog.
class ScriptedPrompts : public DocumentPrompts {
  public:
    std::deque<SaveChangesAnswer> saveAnswers;
    std::deque<LockedFileAnswer> lockAnswers;
    std::deque<std::optional<std::string>> saveFiles;

    // Both ask methods append their message here in the order asked, so a test can check how many
    // questions came and their wording.
    std::vector<std::string> asked;    // save-changes and lock questions
    std::vector<std::string> messages; // informative messages
    // Each save-dialog request is kept, even when no file was queued to answer it.
    std::vector<SaveDialogRequest> dialogs;

    SaveChangesAnswer askSaveChanges(const std::string& message) override {
        asked.push_back(message);
        // An unscripted save-changes question is answered Cancel.
        if (saveAnswers.empty()) return SaveChangesAnswer::Cancel;
        const auto a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    LockedFileAnswer askLockedFile(const std::string& message, const std::string&) override {
        asked.push_back(message);
        // An unscripted locked-file question is answered OK.
        if (lockAnswers.empty()) return LockedFileAnswer::OK;
        const auto a = lockAnswers.front();
        lockAnswers.pop_front();
        return a;
    }
    void inform(const std::string& message) override { messages.push_back(message); }
    std::optional<std::string> chooseSaveFile(const SaveDialogRequest& request) override {
        dialogs.push_back(request);
        if (saveFiles.empty()) return std::nullopt;
        auto f = saveFiles.front();
        saveFiles.pop_front();
        return f;
    }
};

} // namespace kelvora::test
