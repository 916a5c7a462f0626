// The editor of one text cell of the primer list (sequence, ID, name,
// owner) with the key rules of the list: Tab/Return move on, Up/Down move to
// the row above/below (wrapping), Escape ends the editing, the sequence
// cell takes nucleotide letters only, and keys with the menu modifier are
// left to the menus (Ctrl+Z, Ctrl+V, Ctrl+U reach the Edit commands).
#pragma once

#include <QLineEdit>

namespace kelvora::gui {

class PrimerCellEditor : public QLineEdit {
    Q_OBJECT
  public:
    enum class Move { NextColumn, NextRow, Up, Down, Escape };

    PrimerCellEditor(int column, QWidget* parent = nullptr);
    int column() const { return column_; }

    // Puts text in as if typed: cleaned for the sequence cell, "<" and line
    // ends removed elsewhere; emits edited().
    void insertTyped(const QString& text);
    // Replaces the whole text, caret and selection (undo), then emits edited().
    void restore(const QString& text, int caret, int selectionLength);

  signals:
    // Before a key changes the text (the undo buffer may be saved now).
    void aboutToChange();
    // After the text changed through the keyboard, a paste or a restore.
    void edited();
    void moveRequested(kelvora::gui::PrimerCellEditor::Move move);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void clean();

    int column_;
};

} // namespace kelvora::gui
