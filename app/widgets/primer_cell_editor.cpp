/*
 * Edits one cell of the primer list as a single-line field, filtering typed and inserted text by
 * column and reporting edits and moves to its owner through signals. Key events pass through
 * event(), which hands Tab to keyPressEvent and sends most Ctrl shortcuts to the menus.
 * keyPressEvent then turns navigation keys into moveRequested and text keys into edits. Key edits
 * and insertTyped emit aboutToChange before the text changes, and clean() fixes the text before
 * edited() follows.
 */
#include "app/widgets/primer_cell_editor.h"

#include "documents/list_editing.h"
#include "ui_support/qt_convert.h"

#include <QKeyEvent>

namespace kelvora::gui {

namespace {
constexpr int kSequenceColumn = 2;

// Only ASCII reaches the cleaning; other characters become '?' (removed).
std::string asciiOf(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        out += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    return out;
}
} // namespace

PrimerCellEditor::PrimerCellEditor(int column, QWidget* parent) : QLineEdit(parent), column_(column) {
    setObjectName(QStringLiteral("PrimerListCell"));
    setAccessibleName(QStringLiteral("PrimerListCell"));
    setFrame(false);
    // Runs after edits the base class reports as user edits, such as keys passed on to
    // QLineEdit::keyPressEvent, so listeners see cleaned text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        clean();
        emit edited();
    });
}

void PrimerCellEditor::clean() {
    const QString current = text();
    if (column_ == kSequenceColumn) {
        const CleanedEdit e = CleanTypedSequence(asciiOf(current), cursorPosition());
        // The text is replaced only when cleaning changed it, so an unchanged field keeps its
        // caret and selection.
        if (toQ(e.text) != current) {
            setText(toQ(e.text));
            setCursorPosition(e.caret);
        }
    } else if (current.contains(QLatin1Char('<'))) {
        // The caret moves back one place for each '<' to its left: in "ab<c" with the caret at 4
        // it lands at 3.
        const int caret =
            cursorPosition() - static_cast<int>(current.left(cursorPosition()).count(QLatin1Char('<')));
        setText(toQ(StoredFieldText(toStd(current))));
        setCursorPosition(caret);
    }
}

void PrimerCellEditor::insertTyped(const QString& text) {
    emit aboutToChange();
    // Line ends go first; only the cleaned text is used afterwards, so the caret passed for the
    // sequence cell is 0.
    QString t = toQ(WithoutLineEnds(toStd(text), ""));
    if (column_ == kSequenceColumn)
        t = toQ(CleanTypedSequence(asciiOf(t), 0).text);
    else
        t = toQ(StoredFieldText(toStd(t)));
    // insert replaces any selection, and clean() then checks the whole field, not just the
    // inserted piece.
    insert(t);
    clean();
    emit edited();
}

void PrimerCellEditor::restore(const QString& text, int caret, int selectionLength) {
    setText(text);
    if (selectionLength > 0)
        setSelection(caret, selectionLength);
    else
        setCursorPosition(caret);
    clean();
    emit edited();
}

bool PrimerCellEditor::event(QEvent* event) {
    // Tab would move the focus before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl+Left, Right, C, X and A stay with the field; ignoring any other Ctrl key and
        // returning false lets its menu shortcut fire.
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_C:
            case Qt::Key_X:
            case Qt::Key_A:
                return QLineEdit::event(event);
            default:
                // Left to the menus: the shortcut of the Edit command fires.
                event->ignore();
                return false;
            }
        }
    }
    return QLineEdit::event(event);
}

void PrimerCellEditor::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() & Qt::ControlModifier) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Backspace:
        emit aboutToChange();
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In column 5, Tab, Return and Enter ask for the next row; in every other column they ask
        // for the next column.
        emit moveRequested(column_ == 5 ? Move::NextRow : Move::NextColumn);
        return;
    case Qt::Key_Escape:
        emit moveRequested(Move::Escape);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Up:
        emit moveRequested(Move::Up);
        return;
    case Qt::Key_Down:
        emit moveRequested(Move::Down);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // The sequence cell inserts a single accepted character itself and swallows every other key,
    // Delete included.
    if (column_ == kSequenceColumn) {
        if (typed.size() != 1 || !IsSequenceKey(typed.at(0).unicode())) return; // consumed without effect
        emit aboutToChange();
        insert(typed);
        clean();
        emit edited();
        return;
    }
    // A typed '<' is dropped, and aboutToChange fires only for keys that produce text or for
    // Delete.
    if (typed == QStringLiteral("<")) return;
    if (!typed.isEmpty() || key == Qt::Key_Delete) emit aboutToChange();
    QLineEdit::keyPressEvent(event);
}

} // namespace kelvora::gui
