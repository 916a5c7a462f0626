// Every question, message and file dialog of the desktop program goes
// through Prompts, so that tests script the answers (ScriptedGuiPrompts in
// tests/gui/support) and the program shows dialogs (QtPrompts).
//
// Windows get the program's Prompts from Application::prompts() (or in their
// constructor); they never call QMessageBox / QFileDialog / QColorDialog
// directly.
#pragma once

#include "documents/folder_item.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace kelvora::gui {

// The program's generic modal dialog (CustomDialog): a message, a second
// label, an optional text field and up to three buttons.
struct QuestionRequest {
    QString message;
    QString remark;      // second label, may be empty
    QStringList buttons; // captions, default button first; empty = {"OK"}
    bool withTextField = false;
    QString text;       // initial text of the field
    QString objectName; // names the dialog for automation ("DeleteWarning", ...)
};
struct QuestionAnswer {
    int button = -1; // index in buttons; -1 when the dialog was closed otherwise
    QString text;    // the field's text
};

struct OpenFileRequest {
    QString title;
    QString filter; // Qt filter text, "Primer lists (*.kpl);;All files (*)"
    QString startFolder;
    // When set, a folder holding a file of this name is a document (a
    // package): opening it in the dialog chooses the folder.
    QString packageMarker = {};
};
struct SaveFileRequest {
    QString title;
    QString filter;
    QString suggestedPath; // folder + suggested name
};

// A choice among many records (up to hundreds of thousands): a searchable
// list of their names and lengths.
struct RecordChoiceRequest {
    QString message;
    std::vector<QString> names;
    std::vector<long long> lengths; // one per name
    QString objectName;             // names the dialog for automation
};

class Prompts : public DocumentPrompts {
  public:
    // The window that dialogs are centred on (may be null).
    virtual void setParentWindow(QWidget* parent) = 0;

    virtual QuestionAnswer ask(const QuestionRequest& request) = 0;
    // A warning or information with one OK button (non-blocking dialogs are
    // the failure reporter's business, not this one's).
    virtual void message(const QString& text, const QString& remark = QString()) = 0;
    virtual std::optional<QString> chooseOpenFile(const OpenFileRequest& request) = 0;
    virtual std::optional<QString> chooseSaveFile(const SaveFileRequest& request) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial, const QString& title) = 0;
    // The 0-based index of the chosen record, nothing when cancelled.
    virtual std::optional<int> chooseRecord(const RecordChoiceRequest&) { return std::nullopt; }

    // DocumentPrompts for the engine's document wrapper; QtPrompts implements
    // them with the dialogs above.
    using DocumentPrompts::chooseSaveFile;
};

} // namespace kelvora::gui
