/*
 * Shows the primer list model in a table and runs in-cell editing with the list's own keys and
 * undo. The delegate creates a PrimerCellEditor per cell and announces it; attachEditor then
 * records the edited record and column and wires the editor so each edit is written straight to
 * the model. Moves between cells close the current editor through closeEditor, which clears that
 * state and reports the finished edit with the text from before it. Header clicks sort through the
 * model, column widths are saved and restored as a comma list, and short and sequence columns
 * widen to fit their contents after model changes and resizes.
 */
#include "app/main_window/primer_list_view.h"

#include "app/main_window/primer_list_model.h"
#include "documents/primer_list.h"
#include "ui_support/failure_reporter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>

namespace kelvora::gui {

QWidget* PrimerCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    // The signal reaches the view's attachEditor, which wires the editor, before it is returned to
    // the view.
    auto* editor = new PrimerCellEditor(index.column(), parent);
    emit editorCreated(editor, index);
    return editor;
}

void PrimerCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<PrimerCellEditor*>(editor);
    // Live edits come back through the model: keep the editor's caret.
    const QString text = index.data(Qt::EditRole).toString();
    // Each live edit written to the model calls this again; rewriting the same text would move the
    // caret, so only the first fill (marked by the filled property) or a differing text replaces
    // it and selects all.
    if (e->text() != text || !e->property("filled").toBool()) {
        e->setText(text);
        e->selectAll();
        e->setProperty("filled", true);
    }
}

void PrimerCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    model->setData(index, static_cast<PrimerCellEditor*>(editor)->text(), Qt::EditRole);
}

// Returning false for these keys keeps QStyledItemDelegate from committing, closing or moving on
// them, so they reach the editor, which turns them into its own move requests.
bool PrimerCellDelegate::eventFilter(QObject* object, QEvent* event) {
    // The editor applies the list's own rules to these keys.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

PrimerListView::PrimerListView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("PrimerListBox"));
    setAccessibleName(QStringLiteral("Primer list"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    // Qt's own header sort is off; the sectionClicked handler below calls the model's sort itself
    // so it can skip the check column.
    setSortingEnabled(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed height: the font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    delegate_ = new PrimerCellDelegate(this);
    setItemDelegate(delegate_);
    connect(delegate_, &PrimerCellDelegate::editorCreated, this,
            [this](PrimerCellEditor* e, const QModelIndex& index) { attachEditor(e, index); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        Guarded(QStringLiteral("Window1.PrimerListBox_SortColumn"), [&] {
            if (!model_ || section == kColCheck) return;
            // The header has already flipped its indicator for this click.
            const Qt::SortOrder order = horizontalHeader()->sortIndicatorSection() == section
                                            ? horizontalHeader()->sortIndicatorOrder()
                                            : Qt::AscendingOrder;
            model_->sort(section, order);
        });
    });
}

void PrimerListView::setPrimerModel(PrimerListModel* model) {
    model_ = model;
    setModel(model);
    // A new list shows the records in table order.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Bursts of model signals collapse into one fit on the next pass of the event loop;
    // fitPending_ stops later signals from queuing another.
    auto fitLater = [this] {
        if (fitPending_) return;
        fitPending_ = true;
        QTimer::singleShot(0, this, [this] {
            fitPending_ = false;
            fitColumnsToContents();
        });
    };
    connect(model, &QAbstractItemModel::modelReset, this, fitLater);
    connect(model, &QAbstractItemModel::rowsInserted, this, fitLater);
    connect(model, &QAbstractItemModel::dataChanged, this, fitLater);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A filter keeps the sort in force; another list shows table order.
        if (model_->sortCriteria().empty()) horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    });
}

void PrimerListView::attachEditor(PrimerCellEditor* editor, const QModelIndex& index) {
    editor_ = editor;
    // textBeforeEdit_ keeps the text the cell had when opened, for cellEditFinished when the
    // editor closes.
    editedRecord_ = model_->recordRow(index.row());
    editedColumn_ = index.column();
    textBeforeEdit_ = index.data(Qt::EditRole).toString();
    connect(editor, &PrimerCellEditor::aboutToChange, this, [this] { saveUndo(); });
    connect(editor, &PrimerCellEditor::edited, this, [this, editor] {
        Guarded(QStringLiteral("Window1.PrimerListBox_CellTextChange"), [&] {
            // The caret after this edit is what saveUndo compares against before the next change.
            actualSelStart_ = editor->cursorPosition();
            // The record's view row is looked up again on each edit, since the view order may have
            // changed; a record no longer shown gets no write.
            const int v = model_->viewRow(editedRecord_);
            if (v < 0) return;
            model_->setData(model_->index(v, editedColumn_), editor->text(), Qt::EditRole);
            emit cellEdited(editedRecord_, editedColumn_);
        });
    });
    connect(editor, &PrimerCellEditor::moveRequested, this, [this](PrimerCellEditor::Move m) { move(m); });
    connect(editor, &QLineEdit::selectionChanged, this, &PrimerListView::editingStateChanged);
    emit editingStateChanged();
}

void PrimerListView::saveUndo() {
    if (!editor_) return;
    // Once per run of typing at one place.
    if (editor_->cursorPosition() == actualSelStart_) return;
    undoText_ = editor_->text();
    undoSelection_ = editor_->selectedText().size();
    undoCaret_ = editor_->hasSelectedText() ? editor_->selectionStart() : editor_->cursorPosition();
    undoRow_ = editedRecord_;
    undoColumn_ = editedColumn_;
}

void PrimerListView::undo() {
    if (!undoAvailable() || !model_) return;
    const int v = model_->viewRow(undoRow_);
    const QString text = undoText_;
    const int caret = undoCaret_, selection = undoSelection_, column = undoColumn_;
    // The saved state is used up before the cell reopens, so one undo restores once even when the
    // record is hidden and nothing is reopened.
    undoRow_ = -1;
    if (v < 0) return;
    openCell(v, column);
    if (editor_) editor_->restore(text, caret, selection);
}

void PrimerListView::openCell(int viewRow, int column) {
    if (!model_ || viewRow < 0 || viewRow >= model_->rowCount()) return;
    const QModelIndex index = model_->index(viewRow, column);
    // An open editor is committed and closed first, which runs closeEditor and emits
    // cellEditFinished, before the new cell is opened.
    if (editor_) {
        QWidget* old = editor_;
        commitData(old);
        closeEditor(old, QAbstractItemDelegate::NoHint);
    }
    setCurrentIndex(index);
    scrollTo(index);
    // Only editable cells get an editor; others just become current.
    if (index.flags() & Qt::ItemIsEditable) edit(index);
}

void PrimerListView::move(PrimerCellEditor::Move m) {
    Guarded(QStringLiteral("Window1.PrimerListBox_CellKeyDown"), [&] {
        const int rows = model_->rowCount();
        int v = model_->viewRow(editedRecord_);
        int c = editedColumn_;
        if (v < 0 || rows == 0) return;
        switch (m) {
        case PrimerCellEditor::Move::NextColumn:
            ++c;
            break;
        // NextRow goes to the sequence column of the next row, wrapping from the last row to the
        // first; Up and Down also wrap, so with 5 rows Down from view row 4 opens row 0.
        case PrimerCellEditor::Move::NextRow:
            c = kColSequence;
            v = (v + 1) % rows;
            break;
        case PrimerCellEditor::Move::Up:
            v = v == 0 ? rows - 1 : v - 1;
            break;
        case PrimerCellEditor::Move::Down:
            v = v == rows - 1 ? 0 : v + 1;
            break;
        // Escape commits and closes the editor, makes the same row's check cell current and gives
        // focus back to the table.
        case PrimerCellEditor::Move::Escape: {
            QWidget* old = editor_;
            commitData(old);
            closeEditor(old, QAbstractItemDelegate::NoHint);
            setCurrentIndex(model_->index(v, kColCheck));
            setFocus();
            return;
        }
        }
        openCell(v, c);
    });
}

void PrimerListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The edit state is copied before it is cleared so the signals after the base call still name
    // the closed cell; only the tracked editor clears it, and a row below 1 sends no
    // cellEditFinished.
    const int row = editedRecord_, column = editedColumn_;
    const QString before = textBeforeEdit_;
    if (editor == editor_) {
        editor_ = nullptr;
        editedRecord_ = -1;
        editedColumn_ = -1;
    }
    QTableView::closeEditor(editor, hint);
    if (row >= 1) emit cellEditFinished(row, column, before);
    emit editingStateChanged();
}

std::vector<int> PrimerListView::selectedViewRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Sorted so callers get view order whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PrimerListView::keyPressEvent(QKeyEvent* event) {
    // Plain Backspace or Delete is always consumed, asking for deletion only when some row is
    // selected.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) &&
        event->modifiers() == Qt::NoModifier) {
        if (!selectedViewRows().empty()) emit deleteSelectedRequested();
        return;
    }
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
        bool handled = false;
        // The key's first character, upper-cased, goes to quickKey; a listener that sets handled
        // stops the table's default handling.
        if (!event->text().isEmpty()) emit quickKey(event->text().at(0).toUpper().unicode(), &handled);
        if (handled) return;
    }
    QTableView::keyPressEvent(event);
}

void PrimerListView::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(event->globalPos());
}

void PrimerListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click on the swatch column reports its record row and opens no editor.
    if (index.isValid() && index.column() == kColSwatch && model_) {
        emit swatchDoubleClicked(model_->recordRow(index.row()));
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void PrimerListView::applyColumnWidths(const QString& widths) {
    const QStringList parts = widths.split(QLatin1Char(','));
    for (int c = 0; c < kPrimerColumnCount; ++c) {
        // A missing entry, a non-number or a width of 0 or less hides the column. Columns 2 to 8
        // are user-resizable with a floor of 32 pixels; the others are fixed. Example: "20,0,50"
        // shows column 0 at 20, hides column 1, shows column 2 at 50 and hides the rest. The
        // profile Tm column is not touched.
        const int w = c < parts.size() ? parts[c].trimmed().toInt() : 0;
        if (w <= 0) {
            setColumnHidden(c, true);
            continue;
        }
        setColumnHidden(c, false);
        setColumnWidth(c, (c >= 2 && c <= 8) ? std::max(w, 32) : w);
        horizontalHeader()->setSectionResizeMode(c, (c >= 2 && c <= 8) ? QHeaderView::Interactive
                                                                       : QHeaderView::Fixed);
    }
    horizontalHeader()->setMinimumSectionSize(16);
}

void PrimerListView::fitColumnsToContents() {
    // The short columns (ID, length, quality, Tm) widen to show what the rows
    // on screen hold: a tailed primer's "58(66)" or a designed primer's long
    // ID is not cut to "5…"; a column the user made wider stays so.
    if (!model_ || model_->rowCount() == 0) return;
    for (int c : {kColID, kColLength, kColNote, kColTM}) {
        if (isColumnHidden(c)) continue;
        // Capped at 240 pixels, and a column is only ever widened, never narrowed.
        const int wanted =
            std::min(std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c)), 240);
        if (wanted > columnWidth(c)) setColumnWidth(c, wanted);
    }
    // Sequences are what the user reads first: their column takes the room
    // the other columns leave in the view, up to what the rows on screen need
    // (never narrower than the user made it).
    if (isColumnHidden(kColSequence)) return;
    // Sums every visible record column except the sequence; the profile Tm column is not counted.
    int others = 0;
    for (int c = 0; c < kPrimerColumnCount; ++c)
        if (c != kColSequence && !isColumnHidden(c)) others += columnWidth(c);
    const int room = viewport()->width() - others;
    const int needed =
        std::max(sizeHintForColumn(kColSequence), horizontalHeader()->sectionSizeHint(kColSequence));
    // Example: viewport 800, others 500 and needed 400 give 300. When room is negative or below
    // the current width nothing changes, since the column only widens.
    const int wanted = std::min(needed, room);
    if (wanted > columnWidth(kColSequence)) setColumnWidth(kColSequence, wanted);
}

void PrimerListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumnsToContents();
}

// Written in the form applyColumnWidths reads, with 0 for hidden columns, so a saved string
// restores the same layout.
QString PrimerListView::columnWidths() const {
    QStringList parts;
    for (int c = 0; c < kPrimerColumnCount; ++c)
        parts << QString::number(isColumnHidden(c) ? 0 : columnWidth(c));
    return parts.join(QLatin1Char(','));
}

} // namespace kelvora::gui
