#include "ui_support/sequence_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kelvora::gui {

namespace {
constexpr int kMargin = 4;

bool isClipboardShortcut(QKeyEvent* e) {
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) ||
           e->matches(QKeySequence::Paste) || e->matches(QKeySequence::SelectAll) ||
           e->matches(QKeySequence::Undo);
}
} // namespace

SequenceView::SequenceView(QWidget* parent) : QAbstractScrollArea(parent) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    relayout();
}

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
    start = std::clamp(start, 0LL, this->length());
    length = std::clamp(length, 0LL, this->length() - start);
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text);
    const long long end = start + static_cast<long long>(text.size());
    anchor_ = selectInserted ? start : end;
    caret_ = end;
    relayout();
    ensureCaretVisible();
    viewport()->update();
    emit edited();
    emit selectionChanged();
}

void SequenceView::replaceSelection(std::string_view text, bool selectInserted) {
    replaceRange(selectionStart(), selectionLength(), text, selectInserted);
}

void SequenceView::saveUndo() {
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    undoSaved_ = true;
}

void SequenceView::undo() {
    if (!undoSaved_) return;
    undoSaved_ = false;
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
    if (hasSelection()) QApplication::clipboard()->setText(QString::fromLatin1(selectedText()));
}

void SequenceView::cut() {
    if (!hasSelection()) return;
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
    f.setPointSizeF(std::max(4.0, points));
    setFont(f);
    relayout();
    viewport()->update();
}

double SequenceView::pointSize() const {
    return font().pointSizeF();
}

long long SequenceView::lineCount() const {
    return text_.empty() ? 1 : (length() + perLine_ - 1) / perLine_ + (length() % perLine_ == 0 ? 1 : 0);
}

int SequenceView::gutterWidth() const {
    return (digits_ + 1) * charWidth_ + kMargin;
}

void SequenceView::relayout() {
    const QFontMetrics fm(font());
    charWidth_ = std::max(1, fm.horizontalAdvance(QLatin1Char('G')));
    lineHeight_ = std::max(1, fm.lineSpacing());
    digits_ = static_cast<int>(std::to_string(std::max(1LL, length())).size());
    const int usable = viewport()->width() - gutterWidth() - 2 * kMargin;
    perLine_ = std::max(10, usable / charWidth_ / 10 * 10);
    const int visible = std::max(1, viewport()->height() / lineHeight_);
    auto* bar = verticalScrollBar();
    const long long lines = lineCount();
    bar->setRange(0, static_cast<int>(std::max(0LL, lines - visible)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

long long SequenceView::offsetAt(const QPoint& p) const {
    const long long line = verticalScrollBar()->value() + std::max(0, p.y()) / lineHeight_;
    const int x = p.x() - gutterWidth() - kMargin;
    const long long column = std::clamp<long long>((x + charWidth_ / 2) / charWidth_, 0, perLine_);
    return std::clamp(line * perLine_ + (x < 0 ? 0 : column), 0LL, length());
}

void SequenceView::ensureCaretVisible() {
    const int visible = std::max(1, viewport()->height() / lineHeight_);
    // The caret at the very end of a full line shows on the next line.
    const long long line = caret_ / perLine_;
    auto* bar = verticalScrollBar();
    if (line < bar->value())
        bar->setValue(static_cast<int>(line));
    else if (line >= bar->value() + visible)
        bar->setValue(static_cast<int>(line - visible + 1));
}

void SequenceView::moveCaret(long long to, bool extend) {
    caret_ = std::clamp(to, 0LL, length());
    if (!extend) anchor_ = caret_;
    ensureCaretVisible();
    viewport()->update();
    emit selectionChanged();
}

bool SequenceView::event(QEvent* e) {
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
    if (keyHook_ && keyHook_(e)) {
        e->accept();
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const int visible = std::max(1, viewport()->height() / lineHeight_);
    switch (e->key()) {
    case Qt::Key_Left:
        moveCaret(!extend && hasSelection() ? selectionStart() : caret_ - 1, extend);
        break;
    case Qt::Key_Right:
        moveCaret(!extend && hasSelection() ? selectionStart() + selectionLength() : caret_ + 1, extend);
        break;
    case Qt::Key_Up:
        moveCaret(caret_ >= perLine_ ? caret_ - perLine_ : caret_, extend);
        break;
    case Qt::Key_Down:
        moveCaret(caret_ + perLine_ <= length() ? caret_ + perLine_ : caret_, extend);
        break;
    case Qt::Key_PageUp:
        moveCaret(caret_ - static_cast<long long>(visible) * perLine_, extend);
        break;
    case Qt::Key_PageDown:
        moveCaret(caret_ + static_cast<long long>(visible) * perLine_, extend);
        break;
    case Qt::Key_Home:
        moveCaret(e->modifiers() & Qt::ControlModifier ? 0 : caret_ / perLine_ * perLine_, extend);
        break;
    case Qt::Key_End:
        moveCaret(e->modifiers() & Qt::ControlModifier
                      ? length()
                      : std::min(length(), caret_ / perLine_ * perLine_ + perLine_),
                  extend);
        break;
    case Qt::Key_Backspace:
        if (hasSelection())
            replaceSelection({});
        else if (caret_ > 0)
            replaceRange(caret_ - 1, 1, {}, false);
        break;
    default: {
        const QString t = e->text();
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
    p.fillRect(viewport()->rect(), pal.base());
    const int gutter = gutterWidth();
    p.fillRect(QRect(0, 0, gutter, viewport()->height()), pal.alternateBase());
    const QFontMetrics fm(font());
    const long long first = verticalScrollBar()->value();
    const int rows = viewport()->height() / lineHeight_ + 1;
    const long long selA = selectionStart(), selB = selectionStart() + selectionLength();
    const int x0 = gutter + kMargin;
    for (int r = 0; r < rows; ++r) {
        const long long line = first + r;
        const long long a = line * perLine_;
        if (line >= lineCount()) break;
        const long long b = std::min(length(), a + perLine_);
        const int y = r * lineHeight_;
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(QRect(0, y, gutter - kMargin, lineHeight_), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(a + 1));
        if (selB > a && selA < b) {
            const long long s = std::max(selA, a), t = std::min(selB, b);
            p.fillRect(QRect(x0 + static_cast<int>(s - a) * charWidth_, y,
                             static_cast<int>(t - s) * charWidth_, lineHeight_),
                       pal.highlight());
        }
        p.setPen(pal.color(QPalette::Text));
        p.drawText(x0, y + fm.ascent(), QString::fromLatin1(text_.data() + a, static_cast<qsizetype>(b - a)));
        if (selB > a && selA < b) {
            const long long s = std::max(selA, a), t = std::min(selB, b);
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawText(x0 + static_cast<int>(s - a) * charWidth_, y + fm.ascent(),
                       QString::fromLatin1(text_.data() + s, static_cast<qsizetype>(t - s)));
        }
        if (hasFocus() && caret_ / perLine_ == line) {
            const int cx = x0 + static_cast<int>(caret_ - a) * charWidth_;
            p.fillRect(QRect(cx, y, 2, lineHeight_), pal.text());
        }
    }
}

void SequenceView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

void SequenceView::mousePressEvent(QMouseEvent* e) {
    emit pressed();
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        moveCaret(offsetAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
    }
}

void SequenceView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    const long long line = verticalScrollBar()->value() + std::max(0, pt.y()) / lineHeight_;
    const int x = pt.x() - gutterWidth() - kMargin;
    long long base = 0;
    if (x >= 0 && x / charWidth_ < perLine_) {
        const long long at = line * perLine_ + x / charWidth_;
        if (at < length()) base = at + 1;
    }
    emit pointerPosition(base);
    if (dragging_ && (e->buttons() & Qt::LeftButton)) moveCaret(offsetAt(pt), true);
}

void SequenceView::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void SequenceView::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click selects the line's bases.
    const long long at = offsetAt(e->position().toPoint());
    const long long a = std::min(at, std::max(0LL, length() - 1)) / perLine_ * perLine_;
    setSelection(a, perLine_);
}

void SequenceView::leaveEvent(QEvent* e) {
    emit pointerPosition(0);
    QAbstractScrollArea::leaveEvent(e);
}

void SequenceView::focusInEvent(QFocusEvent* e) {
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void SequenceView::focusOutEvent(QFocusEvent* e) {
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void SequenceView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void SequenceView::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void SequenceView::dropEvent(QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    if (data->hasUrls()) {
        emit filesDropped(data->urls());
    } else if (data->hasText()) {
        emit textDropped(data->text(), offsetAt(e->position().toPoint()));
    } else {
        return;
    }
    e->acceptProposedAction();
}

} // namespace kelvora::gui
