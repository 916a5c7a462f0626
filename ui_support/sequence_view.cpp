/*
 * Implements the wrapped sequence view. relayout() derives the cell width, line height, gutter
 * digits and bases per line from the font and the viewport. Every position calculation (baseRect,
 * offsetAt, painting, caret moves) divides offsets by perLine_ to get a line and a column. Edits
 * go through replaceRange, which clamps its range, updates caret and anchor, relayouts and emits
 * edited and then selectionChanged. The selection is the span between anchor_ and caret_. The
 * one-level undo holds a full copy of the text, taken by saveUndo before cut and clear.
 */
#include "ui_support/sequence_view.h"

#include "ui_support/fixed_font.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kelvora::gui {

namespace {
// Pixel padding used in the gutter width, the gutter's number box and the usable text width.
constexpr int kMargin = 4;

// These keys are handled by the view itself; event() also claims them ahead of window shortcuts.
bool isClipboardShortcut(QKeyEvent* e) {
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) ||
           e->matches(QKeySequence::Paste) || e->matches(QKeySequence::SelectAll) ||
           e->matches(QKeySequence::Undo);
}
} // namespace

SequenceView::SequenceView(QWidget* parent) : QAbstractScrollArea(parent) {
    // A fixed-pitch font keeps the bases even; relayout() still measures the real advance of 'G'
    // for the cell width.
    setFont(FixedPitchFont());
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // No horizontal scrolling: lines wrap to the width, and the vertical bar counts lines, not
    // pixels.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Gives perLine_, the metrics and the scroll range values for the current font and viewport
    // size.
    relayout();
}

// Caret and anchor both go to 0, which collapses any selection, and the view scrolls to the top.
// The undo copy is untouched, and only selectionChanged is emitted, not edited.
void SequenceView::setSequence(std::string text) {
    text_ = std::move(text);
    caret_ = anchor_ = 0;
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit selectionChanged();
}

std::string SequenceView::selectedText() const {
    return text_.substr(static_cast<std::size_t>(selectionStart()),
                        static_cast<std::size_t>(selectionLength()));
}

// Start is clamped into 0..length() and the length is clamped so the end stays in the text; start
// 95 with length 10 on 100 bases selects 95..100, with the anchor at 95 and the caret at 100.
void SequenceView::setSelection(long long start, long long length) {
    start = std::clamp(start, 0LL, this->length());
    length = std::clamp(length, 0LL, this->length() - start);
    anchor_ = start;
    caret_ = start + length;
    ensureCaretVisible();
    viewport()->update();
    emit selectionChanged();
}

void SequenceView::replaceRange(long long start, long long length, std::string_view text,
                                bool selectInserted) {
    // Clamping keeps the replaced stretch inside the text; start 200 on a 100-base text becomes an
    // insertion at 100.
    start = std::clamp(start, 0LL, this->length());
    length = std::clamp(length, 0LL, this->length() - start);
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text);
    const long long end = start + static_cast<long long>(text.size());
    // With selectInserted the anchor stays at the start, so the new text is selected; otherwise
    // caret and anchor both sit after it. An empty text deletes and leaves the caret at start.
    anchor_ = selectInserted ? start : end;
    caret_ = end;
    // The length may have changed, which can change the gutter digits, the bases per line and the
    // scroll range.
    relayout();
    ensureCaretVisible();
    viewport()->update();
    emit edited();
    emit selectionChanged();
}

void SequenceView::replaceSelection(std::string_view text, bool selectInserted) {
    replaceRange(selectionStart(), selectionLength(), text, selectInserted);
}

// Copies the whole text, so each call costs memory equal to the sequence; a second call overwrites
// the first.
void SequenceView::saveUndo() {
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    undoSaved_ = true;
}

void SequenceView::undo() {
    if (!undoSaved_) return;
    undoSaved_ = false;
    // Swaps instead of copying, then releases the old text's memory, so the state before the undo
    // is gone.
    text_.swap(undoText_);
    undoText_.clear();
    undoText_.shrink_to_fit();
    caret_ = std::min(undoCaret_, length());
    anchor_ = std::min(undoAnchor_, length());
    relayout();
    ensureCaretVisible();
    viewport()->update();
    emit edited();
    emit selectionChanged();
}

void SequenceView::clearUndo() {
    undoSaved_ = false;
    undoText_.clear();
    undoText_.shrink_to_fit();
}

void SequenceView::copy() {
    // The sequence bytes are read as Latin-1 for the clipboard.
    if (hasSelection()) QApplication::clipboard()->setText(QString::fromLatin1(selectedText()));
}

void SequenceView::cut() {
    if (!hasSelection()) return;
    // The copy is saved before deleting, so undo restores the cut stretch.
    saveUndo();
    copy();
    replaceSelection({});
}

void SequenceView::clear() {
    if (!hasSelection()) return;
    saveUndo();
    replaceSelection({});
}

void SequenceView::setPointSize(double points) {
    QFont f = font();
    // Sizes below 4 points are raised to 4.
    f.setPointSizeF(std::max(4.0, points));
    setFont(f);
    relayout();
    viewport()->update();
}

double SequenceView::pointSize() const {
    return font().pointSizeF();
}

long long SequenceView::lineCount() const {
    // Adds an empty line when the length is an exact multiple of perLine_, so a caret after a full
    // last line has a line; at 60 per line, 120 bases give 3 lines, 121 give 3 and an empty text
    // gives 1.
    return text_.empty() ? 1 : (length() + perLine_ - 1) / perLine_ + (length() % perLine_ == 0 ? 1 : 0);
}

int SequenceView::gutterWidth() const {
    // Room for digits_ + 1 characters plus kMargin; a 5000000-base text has 7 digits, so the width
    // is ceil(8 * charWidth_) + 4.
    return static_cast<int>(std::ceil((digits_ + 1) * charWidth_)) + kMargin;
}

void SequenceView::relayout() {
    const QFontMetricsF fm(font());
    // At least 1, so divisions by the cell width stay finite.
    charWidth_ = std::max(1.0, fm.horizontalAdvance(QLatin1Char('G')));
    rawFont_ = QRawFont::fromFont(font());
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(fm.lineSpacing())));
    digits_ = static_cast<int>(std::to_string(std::max(1LL, length())).size());
    const double usable = viewport()->width() - gutterWidth() - 2 * kMargin;
    // Rounded down to a multiple of 10, never under 10; 655 usable pixels at 8 pixels a base give
    // 81, which becomes 80.
    perLine_ = std::max(10, static_cast<int>(usable / charWidth_) / 10 * 10);
    const int visible = std::max(1, viewport()->height() / lineHeight_);
    auto* bar = verticalScrollBar();
    const long long lines = lineCount();
    // A scroll value is the first visible line; the maximum leaves the last page full of lines.
    bar->setRange(0, static_cast<int>(std::max(0LL, lines - visible)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

long long SequenceView::columnAt(double x) const {
    // Floors, so points left of the text give negative columns.
    return static_cast<long long>(std::floor((x - textLeft()) / charWidth_));
}

QRectF SequenceView::baseRect(long long offset) const {
    // y is relative to the first visible line, so lines above it get a negative y.
    const long long line = offset / perLine_;
    const long long column = offset % perLine_;
    return QRectF(textLeft() + static_cast<double>(column) * charWidth_,
                  static_cast<double>((line - verticalScrollBar()->value()) * lineHeight_), charWidth_,
                  lineHeight_);
}

long long SequenceView::offsetAt(const QPoint& p) const {
    // Points above the viewport count as its first row.
    const long long line = verticalScrollBar()->value() + std::max(0, p.y()) / lineHeight_;
    // The caret goes to the nearer edge of the base under the point.
    const long long column = std::clamp<long long>(columnAt(p.x() + charWidth_ / 2), 0, perLine_);
    // Column may equal perLine_, which gives the next line's start offset, the place after this
    // line's last base; points past the text map to length().
    return std::clamp(line * perLine_ + column, 0LL, length());
}

void SequenceView::ensureCaretVisible() {
    const int visible = std::max(1, viewport()->height() / lineHeight_);
    // The caret at the very end of a full line shows on the next line.
    const long long line = caret_ / perLine_;
    auto* bar = verticalScrollBar();
    // Scrolls only when the caret's line is outside the visible rows, bringing it to the top edge
    // when above or the bottom edge when below.
    if (line < bar->value())
        bar->setValue(static_cast<int>(line));
    else if (line >= bar->value() + visible)
        bar->setValue(static_cast<int>(line - visible + 1));
}

void SequenceView::moveCaret(long long to, bool extend) {
    caret_ = std::clamp(to, 0LL, length());
    // Without extend, the anchor follows the caret, so the selection collapses.
    if (!extend) anchor_ = caret_;
    ensureCaretVisible();
    viewport()->update();
    emit selectionChanged();
}

bool SequenceView::event(QEvent* e) {
    // ShortcutOverride arrives before the key press; accepting it lets the key reach keyPressEvent
    // instead of a window shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Clipboard keys and plain typing belong to the field, not to menu shortcuts.
        if (isClipboardShortcut(k) ||
            (!k->text().isEmpty() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void SequenceView::keyPressEvent(QKeyEvent* e) {
    // Escape is accepted and dropped here, before the hook or the base class sees it.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    if (isClipboardShortcut(e)) {
        if (e->matches(QKeySequence::Copy))
            copy();
        else if (e->matches(QKeySequence::Cut))
            cut();
        else if (e->matches(QKeySequence::Paste))
            paste();
        else if (e->matches(QKeySequence::SelectAll))
            selectAll();
        else
            undo();
        e->accept();
        return;
    }
    // The hook sees keys after the clipboard shortcuts and before navigation and typing; returning
    // true ends the handling.
    if (keyHook_ && keyHook_(e)) {
        e->accept();
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const int visible = std::max(1, viewport()->height() / lineHeight_);
    switch (e->key()) {
    case Qt::Key_Left:
        // Without Shift, Left and Right collapse an existing selection to its start or end instead
        // of stepping.
        moveCaret(!extend && hasSelection() ? selectionStart() : caret_ - 1, extend);
        break;
    case Qt::Key_Right:
        moveCaret(!extend && hasSelection() ? selectionStart() + selectionLength() : caret_ + 1, extend);
        break;
    case Qt::Key_Up:
        // Up and Down stay put when no full line remains that way; with caret 70, 60 per line and
        // 100 bases, Down does not move. Down may land exactly at length().
        moveCaret(caret_ >= perLine_ ? caret_ - perLine_ : caret_, extend);
        break;
    case Qt::Key_Down:
        moveCaret(caret_ + perLine_ <= length() ? caret_ + perLine_ : caret_, extend);
        break;
    case Qt::Key_PageUp:
        // Page keys move a screenful of lines; moveCaret clamps any overshoot to 0 or length().
        moveCaret(caret_ - static_cast<long long>(visible) * perLine_, extend);
        break;
    case Qt::Key_PageDown:
        moveCaret(caret_ + static_cast<long long>(visible) * perLine_, extend);
        break;
    case Qt::Key_Home:
        moveCaret(e->modifiers() & Qt::ControlModifier ? 0 : caret_ / perLine_ * perLine_, extend);
        break;
    case Qt::Key_End:
        // End goes to the place after the line's last base, which is the next line's start offset,
        // capped at length().
        moveCaret(e->modifiers() & Qt::ControlModifier
                      ? length()
                      : std::min(length(), caret_ / perLine_ * perLine_ + perLine_),
                  extend);
        break;
    case Qt::Key_Backspace:
        // Deletes the selection or the base before the caret without calling saveUndo.
        if (hasSelection())
            replaceSelection({});
        else if (caret_ > 0)
            replaceRange(caret_ - 1, 1, {}, false);
        break;
    default: {
        const QString t = e->text();
        // Empty or non-printable text goes to the base class; printable text replaces the
        // selection as typed.
        if (t.isEmpty() || !t.at(0).isPrint()) {
            QAbstractScrollArea::keyPressEvent(e);
            return;
        }
        replaceSelection(t.toStdString());
    }
    }
    e->accept();
}

void SequenceView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    // The gutter fill is painted over the base fill.
    p.fillRect(viewport()->rect(), pal.base());
    const int gutter = gutterWidth();
    p.fillRect(QRect(0, 0, gutter, viewport()->height()), pal.alternateBase());
    const double ascent = QFontMetricsF(font()).ascent();
    const long long first = verticalScrollBar()->value();
    // One more row than fits, so a partly visible last line is drawn.
    const int rows = viewport()->height() / lineHeight_ + 1;
    const long long selA = selectionStart(), selB = selectionStart() + selectionLength();
    const double x0 = textLeft();
    // Each base is drawn at its own column, so the letters sit exactly in the
    // cells that the selection, the caret and the hit tests use, whatever the
    // font's advances and hinting.
    auto drawBases = [&](long long from, long long to, double y) {
        if (to <= from) return;
        // One Latin-1 character per base, so glyph i belongs to column column0 + i.
        const QString chunk = QString::fromLatin1(text_.data() + from, static_cast<qsizetype>(to - from));
        const QList<quint32> glyphs = rawFont_.glyphIndexesForString(chunk);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        const long long column0 = from % perLine_;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            positions.append(QPointF(x0 + static_cast<double>(column0 + i) * charWidth_, y));
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // The positions already carry absolute x and the baseline y, hence the zero origin.
        p.drawGlyphRun(QPointF(0, 0), run);
    };
    for (int r = 0; r < rows; ++r) {
        const long long line = first + r;
        const long long a = line * perLine_;
        // Stops after the last line, including the empty line after a full last line.
        if (line >= lineCount()) break;
        const long long b = std::min(length(), a + perLine_);
        const int y = r * lineHeight_;
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(QRect(0, y, gutter - kMargin, lineHeight_), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(a + 1));
        // s..t is the part of the selection on this line; the line counts as selected only when
        // the selection overlaps [a, b).
        const long long s = std::max(selA, a), t = std::min(selB, b);
        const bool selected = selB > a && selA < b;
        if (selected)
            p.fillRect(QRectF(x0 + static_cast<double>(s - a) * charWidth_, y,
                              static_cast<double>(t - s) * charWidth_, lineHeight_),
                       pal.highlight());
        p.setPen(pal.color(QPalette::Text));
        if (selected) {
            // Unselected bases on either side are drawn in the text colour, then the selected run
            // in the highlighted-text colour.
            drawBases(a, s, y + ascent);
            drawBases(t, b, y + ascent);
            p.setPen(pal.color(QPalette::HighlightedText));
            drawBases(s, t, y + ascent);
        } else {
            drawBases(a, b, y + ascent);
        }
        // A 2-pixel caret, drawn only with focus; a caret at a full line's end, such as 60 at 60
        // per line, lands at column 0 of the next line.
        if (hasFocus() && caret_ / perLine_ == line) {
            const double cx = x0 + static_cast<double>(caret_ - a) * charWidth_;
            p.fillRect(QRectF(cx, y, 2, lineHeight_), pal.text());
        }
    }
}

void SequenceView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    // A font change re-measures the cells and rewraps the lines.
    if (e->type() == QEvent::FontChange) {
        relayout();
        viewport()->update();
    }
}

void SequenceView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // A new width or height changes the bases per line and the visible rows.
    relayout();
}

void SequenceView::mousePressEvent(QMouseEvent* e) {
    // pressed is emitted before focus and the caret change.
    emit pressed();
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        // Shift+click extends the selection from the existing anchor.
        moveCaret(offsetAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
    }
}

void SequenceView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // Unlike offsetAt, this floors to the base under the pointer and reports it 1-based; it
    // reports 0 in the gutter, past a line's end or past the text.
    const long long line = verticalScrollBar()->value() + std::max(0, pt.y()) / lineHeight_;
    const long long column = columnAt(e->position().x());
    long long base = 0;
    if (column >= 0 && column < perLine_) {
        const long long at = line * perLine_ + column;
        if (at < length()) base = at + 1;
    }
    emit pointerPosition(base);
    // Dragging extends the selection while the left button stays down.
    if (dragging_ && (e->buttons() & Qt::LeftButton)) moveCaret(offsetAt(pt), true);
}

void SequenceView::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void SequenceView::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click selects the line's bases.
    const long long at = offsetAt(e->position().toPoint());
    // Finds the start of the clicked line; an offset at the text's end is pulled back to the last
    // base, and setSelection trims the length. With 100 bases at 60 per line, a click on the last
    // line selects 60..100.
    const long long a = std::min(at, std::max(0LL, length() - 1)) / perLine_ * perLine_;
    setSelection(a, perLine_);
}

void SequenceView::leaveEvent(QEvent* e) {
    // Leaving the widget reports no base under the pointer.
    emit pointerPosition(0);
    QAbstractScrollArea::leaveEvent(e);
}

void SequenceView::focusInEvent(QFocusEvent* e) {
    // Repaints so the caret appears or disappears with focus.
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void SequenceView::focusOutEvent(QFocusEvent* e) {
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void SequenceView::dragEnterEvent(QDragEnterEvent* e) {
    // Accepts URLs and text; what a drop may insert is left to the receivers of the drop signals.
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void SequenceView::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void SequenceView::dropEvent(QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    // URLs take precedence over text when both are present; the view itself inserts nothing.
    if (data->hasUrls()) {
        emit filesDropped(data->urls());
    } else if (data->hasText()) {
        emit textDropped(data->text(), offsetAt(e->position().toPoint()));
    } else {
        // Other data is not accepted.
        return;
    }
    e->acceptProposedAction();
}

} // namespace kelvora::gui
