// A text field with the program's one-level undo: one saved text (with its
// caret and selection) refreshed at the first key of a run of typing at one
// place and before every paste, cut, clear or drop; Undo puts it back and
// empties the buffer. Escape is consumed. Ctrl+Z, Ctrl+V and Ctrl+U are left
// to the Edit menu's commands.
#pragma once

#include <QPlainTextEdit>

namespace kelvora::gui {

class UndoEditField : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit UndoEditField(QWidget* parent = nullptr);

    bool undoAvailable() const { return savedCaret_ >= 0; }
    // Saves the text now (before a paste, cut, clear or drop).
    void saveUndo();
    // Puts the saved text back; nothing when the buffer is empty.
    void undoEdit();
    void clearUndo() { savedCaret_ = -1; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    QString saved_;
    int savedCaret_ = -1;
    int savedSelection_ = 0;
};

} // namespace kelvora::gui
