// The primer list view (PrimerListBox): cell editors with the key rules of
// the list, one-level undo of cell edits, Backspace/Delete on selected rows,
// the contextual menu request and quick keys handed to the window.
#pragma once

#include "app/widgets/primer_cell_editor.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kelvora::gui {

class PrimerListModel;

class PrimerCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  signals:
    void editorCreated(kelvora::gui::PrimerCellEditor* editor, const QModelIndex& index) const;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

class PrimerListView : public QTableView {
    Q_OBJECT
  public:
    explicit PrimerListView(QWidget* parent = nullptr);
    void setPrimerModel(PrimerListModel* model);
    PrimerListModel* primerModel() const { return model_; }

    // Opens the cell of this view row (0-based) and column for editing.
    void openCell(int viewRow, int column);
    PrimerCellEditor* activeEditor() const { return editor_; }
    // Record row of the edited cell; -1 when no cell is edited.
    int editedRecordRow() const { return editor_ ? editedRecord_ : -1; }
    std::vector<int> selectedViewRows() const;

    // One-level undo of cell edits.
    bool undoAvailable() const { return undoRow_ >= 1; }
    void undo();
    void clearUndo() { undoRow_ = -1; }

    // Applies column widths "20,20,142,..." (0 hides a column).
    void applyColumnWidths(const QString& widths);
    QString columnWidths() const;
    // Widens the ID, length, quality and Tm columns to their contents, and
    // the sequence column into the room left in the view.
    void fitColumnsToContents();

  signals:
    void deleteSelectedRequested();
    void contextMenuRequested(const QPoint& globalPos);
    // A key that no control took (quick keys); handled = true consumes it.
    void quickKey(int key, bool* handled);
    void swatchDoubleClicked(int recordRow);
    // The edited cell changed text (live quality), or editing started / ended.
    void cellEdited(int recordRow, int column);
    void editingStateChanged();
    // An ID or owner edit is over (duplicate check, owner index).
    void cellEditFinished(int recordRow, int column, const QString& textBeforeEdit);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    void attachEditor(PrimerCellEditor* editor, const QModelIndex& index);
    void move(PrimerCellEditor::Move move);
    void saveUndo();

    PrimerListModel* model_ = nullptr;
    PrimerCellDelegate* delegate_ = nullptr;
    QPointer<PrimerCellEditor> editor_;
    int editedRecord_ = -1;
    int editedColumn_ = -1;
    bool fitPending_ = false;
    QString textBeforeEdit_;
    int actualSelStart_ = -1;
    // Undo buffer: the cell text, caret and selection, by record row.
    QString undoText_;
    int undoCaret_ = -1, undoSelection_ = 0, undoRow_ = -1, undoColumn_ = -1;
};

} // namespace kelvora::gui
