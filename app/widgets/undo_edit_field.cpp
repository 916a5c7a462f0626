/*
 * A plain-text field whose built-in undo is switched off and replaced by one snapshot of the text,
 * selection start and selection length. keyPressEvent takes the snapshot at the first edit of a
 * run of typing at one place, and insertFromMimeData takes it before each paste or drop. undoEdit
 * restores the snapshot and empties the buffer, which is empty whenever savedCaret_ is -1.
 */
#include "app/widgets/undo_edit_field.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace kelvora::gui {

UndoEditField::UndoEditField(QWidget* parent) : QPlainTextEdit(parent) {
    setUndoRedoEnabled(false);
}

void UndoEditField::saveUndo() {
    const QTextCursor c = textCursor();
    saved_ = toPlainText();
    savedCaret_ = c.selectionStart();
    savedSelection_ = c.selectionEnd() - c.selectionStart();
}

void UndoEditField::undoEdit() {
    if (!undoAvailable()) return;
    const QString text = saved_;
    const int caret = savedCaret_, selection = savedSelection_;
    savedCaret_ = -1;
    setPlainText(text);
    QTextCursor c = textCursor();
    c.setPosition(std::min<int>(caret, static_cast<int>(text.size())));
    c.setPosition(std::min<int>(caret + selection, static_cast<int>(text.size())), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool UndoEditField::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_Z || key->key() == Qt::Key_V || key->key() == Qt::Key_U)) {
            event->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(event);
}

void UndoEditField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    // Once per run of typing at one place: the number of characters after
    // the caret changes when the caret moved elsewhere.
    const int after = static_cast<int>(toPlainText().size()) - textCursor().position();
    // Counting from the end stays steady while typing. In "abc" with the caret at 3 and a snapshot
    // of "abc" at 3, typing d leaves 0 characters after the caret on both sides, so no new
    // snapshot is taken. Moving the caret to 1 gives 2 after it, so the next edit saves again.
    const int savedAfter = undoAvailable() ? static_cast<int>(saved_.size()) - savedCaret_ : -1;
    const bool edits =
        !event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (edits && after != savedAfter) saveUndo();
    QPlainTextEdit::keyPressEvent(event);
}

void UndoEditField::insertFromMimeData(const QMimeData* source) {
    saveUndo();
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace kelvora::gui
