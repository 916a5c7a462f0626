// Prompts answered from a script: each question takes the next answer of its
// queue (or a safe default: Cancel, no file, no colour) and is recorded.
#pragma once

#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <deque>
#include <vector>

namespace kelvora::test {

// Every prompt method records its request in the public vectors, then pops the next scripted
// answer from the matching queue. When that queue is empty, it gets a fixed default instead: -1
// for buttons, Cancel for save changes, OK for a locked file, no file, no colour and no record.
class ScriptedGuiPrompts : public gui::Prompts {
  public:
    std::deque<int> buttons;   // answers of ask() (button index)
    std::deque<QString> texts; // texts typed into ask()'s field
    // A queued nullopt plays a cancelled dialog; an empty queue does the same.
    std::deque<std::optional<QString>> openFiles;
    std::deque<std::optional<QString>> saveFiles;
    std::deque<std::optional<QColor>> colors;
    std::deque<SaveChangesAnswer> saveAnswers;
    std::deque<LockedFileAnswer> lockAnswers;
    std::deque<std::optional<int>> records; // answers of chooseRecord()

    // Messages and the two document questions are stored here too, tagged "MessageDialog",
    // "SaveChanges" or "LockedFile", so a test can check every dialog in order from one list.
    std::vector<gui::QuestionRequest> questions; // every ask(), message() and document question
    std::vector<QString> messages;               // message() and inform() texts
    std::vector<QString> fileTitles;             // titles of file dialogs
    std::vector<gui::RecordChoiceRequest> recordChoices;
    // Copied into fileParents at each file dialog, so a test can see which window owned it.
    QWidget* parentWindow = nullptr;   // as last set
    std::vector<QWidget*> fileParents; // parent window of each file dialog

    void setParentWindow(QWidget* parent) override { parentWindow = parent; }

    gui::QuestionAnswer ask(const gui::QuestionRequest& request) override {
        questions.push_back(request);
        gui::QuestionAnswer a;
        a.button = take(buttons, -1);
        // With no typed text queued, the field's initial text from the request is returned as if
        // accepted unchanged.
        a.text = texts.empty() ? request.text : take(texts, QString());
        return a;
    }
    void message(const QString& text, const QString& remark = QString()) override {
        messages.push_back(text);
        questions.push_back({text, remark, {}, false, {}, QStringLiteral("MessageDialog")});
    }
    std::optional<QString> chooseOpenFile(const gui::OpenFileRequest& request) override {
        fileTitles.push_back(request.title);
        fileParents.push_back(parentWindow);
        return take(openFiles, std::optional<QString>());
    }
    std::optional<QString> chooseSaveFile(const gui::SaveFileRequest& request) override {
        fileTitles.push_back(request.title);
        fileParents.push_back(parentWindow);
        return take(saveFiles, std::optional<QString>());
    }
    // The colour dialog's title is recorded among the file dialog titles, but no parent window is
    // recorded for it.
    std::optional<QColor> chooseColor(const QColor&, const QString& title) override {
        fileTitles.push_back(title);
        return take(colors, std::optional<QColor>());
    }
    std::optional<int> chooseRecord(const gui::RecordChoiceRequest& request) override {
        recordChoices.push_back(request);
        return take(records, std::optional<int>());
    }
    SaveChangesAnswer askSaveChanges(const std::string& message) override {
        questions.push_back({gui::toQ(message), {}, {}, false, {}, QStringLiteral("SaveChanges")});
        return take(saveAnswers, SaveChangesAnswer::Cancel);
    }
    LockedFileAnswer askLockedFile(const std::string& message, const std::string& remark) override {
        questions.push_back(
            {gui::toQ(message), gui::toQ(remark), {}, false, {}, QStringLiteral("LockedFile")});
        return take(lockAnswers, LockedFileAnswer::OK);
    }
    // inform() is recorded only as a message, not as a question.
    void inform(const std::string& text) override { messages.push_back(gui::toQ(text)); }
    // The std::string overload takes from the same saveFiles queue as the Qt overload, and does
    // not record a parent window.
    std::optional<std::string> chooseSaveFile(const SaveDialogRequest& request) override {
        fileTitles.push_back(gui::toQ(request.title));
        auto f = take(saveFiles, std::optional<QString>());
        if (!f) return std::nullopt;
        return gui::toStd(*f);
    }

  private:
    // Returns and removes the front answer; on an empty queue it builds T from the fallback.
    template <class T, class D> static T take(std::deque<T>& q, D fallback) {
        if (q.empty()) return T(fallback);
        T v = q.front();
        q.pop_front();
        return v;
    }
};

} // namespace kelvora::test
