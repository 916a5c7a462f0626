// An editable view of a long DNA sequence that lays out only the lines on
// screen: the text is wrapped at a fixed number of bases per line, so a line's
// place is arithmetic and a 5 Mb target scrolls, paints and takes a typed base
// in a few milliseconds (a plain text edit lays out the whole paragraph).
//
// Positions in this interface are 0-based offsets into the sequence (a caret
// lies between two bases, 0..length()); pointerPosition() reports 1-based
// bases, 0 outside the text.
//
// The view edits generically (arrows, Backspace, selection, clipboard copy);
// what a typed key, a paste or a drop may put into the text is decided by its
// owner through keyHook and the paste / drop signals.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QRawFont>
#include <QUrl>

#include <functional>
#include <string>
#include <string_view>

namespace kelvora::gui {

class SequenceView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit SequenceView(QWidget* parent = nullptr);

    // Replaces the whole text (a load); caret at 0, selection and undo kept.
    void setSequence(std::string text);
    const std::string& sequence() const { return text_; }
    long long length() const { return static_cast<long long>(text_.size()); }

    long long caret() const { return caret_; }
    long long selectionStart() const { return std::min(caret_, anchor_); }
    long long selectionLength() const { return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;
    // Selects [start, start + length) (clamped); the caret goes to its end.
    void setSelection(long long start, long long length);
    void selectAll() { setSelection(0, length()); }

    // Replaces the selection by text (taken as it is); the caret goes after
    // it, or the inserted stretch is selected. Emits edited().
    void replaceSelection(std::string_view text, bool selectInserted = false);
    // Replaces [start, start + length) by text, keeping the caret's place.
    void replaceRange(long long start, long long length, std::string_view text, bool selectInserted);

    // One-level undo: the whole text with its caret and selection.
    void saveUndo();
    bool canUndo() const { return undoSaved_; }
    void undo();
    void clearUndo();

    // Offered every key press first (after Escape, which is swallowed); true
    // when the owner took the key. Ctrl shortcuts of the clipboard bypass it.
    void setKeyHook(std::function<bool(QKeyEvent*)> hook) { keyHook_ = std::move(hook); }

    void setPointSize(double points);
    double pointSize() const;

    // Bases per line at the current width (a multiple of 10).
    int basesPerLine() const { return perLine_; }
    // 0-based caret position for a point of the viewport (clamped to the text).
    long long offsetAt(const QPoint& viewportPoint) const;
    // The cell of the base at offset in viewport coordinates (its line may be
    // off screen). Drawing, selection, caret and hit tests all use these cells:
    // each base is drawn at its column, columns being the font's fractional
    // advance apart.
    QRectF baseRect(long long offset) const;
    void ensureCaretVisible();

  public slots:
    void copy();
    void cut();
    // Asks the owner to paste (pasteRequested); the view never pastes raw text.
    void paste() { emit pasteRequested(); }
    void clear(); // deletes the selection

  signals:
    void edited();                        // the user changed the text
    void selectionChanged();              // caret or selection moved
    void pointerPosition(long long base); // 1-based base under the pointer, 0 outside
    void pressed();                       // a mouse press in the view
    void pasteRequested();
    void textDropped(const QString& text, long long offset); // dropped text and the caret offset of the drop
    void filesDropped(const QList<QUrl>& urls);

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void relayout();
    void moveCaret(long long to, bool extend);
    long long lineCount() const;
    int gutterWidth() const;
    double textLeft() const { return gutterWidth() + kTextMargin; }
    // Column under viewport x (floor), may be negative or past the line.
    long long columnAt(double x) const;
    static constexpr int kTextMargin = 4;

    std::string text_;
    long long caret_ = 0;
    long long anchor_ = 0;
    std::string undoText_;
    long long undoCaret_ = 0, undoAnchor_ = 0;
    bool undoSaved_ = false;
    std::function<bool(QKeyEvent*)> keyHook_;
    int perLine_ = 60;
    double charWidth_ = 8;
    QRawFont rawFont_;
    int lineHeight_ = 16;
    int digits_ = 1;
    bool dragging_ = false;
};

} // namespace kelvora::gui
