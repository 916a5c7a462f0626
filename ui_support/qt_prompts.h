// Prompts answered by real dialogs.
#pragma once

#include "ui_support/prompts.h"

#include <QPointer>
#include <QWidget>

namespace kelvora::gui {

// The path a save dialog returned, with the first extension of the filter the
// user chose appended when the typed name has none ("primers" under
// "xls (*.xls)" becomes "primers.xls"; "All files (*)" adds nothing).
QString WithChosenSuffix(const QString& path, const QString& selectedFilter);

class QtPrompts final : public Prompts {
  public:
    void setParentWindow(QWidget* parent) override { parent_ = parent; }

    QuestionAnswer ask(const QuestionRequest& request) override;
    void message(const QString& text, const QString& remark = QString()) override;
    std::optional<QString> chooseOpenFile(const OpenFileRequest& request) override;
    std::optional<QString> chooseSaveFile(const SaveFileRequest& request) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    std::optional<int> chooseRecord(const RecordChoiceRequest& request) override;

    SaveChangesAnswer askSaveChanges(const std::string& message) override;
    LockedFileAnswer askLockedFile(const std::string& message, const std::string& remark) override;
    void inform(const std::string& message) override;
    std::optional<std::string> chooseSaveFile(const SaveDialogRequest& request) override;

  private:
    QPointer<QWidget> parent_;
};

} // namespace kelvora::gui
