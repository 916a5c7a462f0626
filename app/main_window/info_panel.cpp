/*
 * Builds the primer information panel as two pages. The quality page is a grid with the ID in row
 * 0, six value/class rows in rows 1–6, the thermodynamic rows from row 7, and the comment field
 * below them. The info page holds a read-only text area with an append toggle. showFields,
 * showSelfDimer and showNoSelection fill or reset the quality page. While they run, filling_ is
 * set so their changes to the comment are not reported as user edits. writeInfo writes command
 * output into the info page.
 */
#include "app/main_window/info_panel.h"

#include "app/main_window/thermo_rows.h"
#include "app/widgets/undo_edit_field.h"
#include "documents/primer_list.h"
#include "documents/xml_text.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/fixed_font.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// One quality row: the element name inside the details cell, the caption, and the object names of
// its value and class labels.
struct Row {
    const char* element;
    const char* caption;
    const char* valueName;
    const char* className;
};
// The self-dimer pair is reset with the others; showSelfDimer fills it (no
// report element holds it).
constexpr Row kRows[6] = {
    {"TM", "Tm", "TMValue", "TMClass"},
    {"GC", "GC %", "GCValue", "GCClass"},
    {"EndStability", "3' end stability", "EndStabValue", "EndStabClass"},
    {"Complexity", "Complexity", "complexityValue", "complexityClass"},
    {"SelfEndDimer", "Self end dimer", "SelfEndDimerValue", "SelfEndDimerClass"},
    {"", "Self dimer", "SelfDimerValue", "SelfDimerClass"},
};

// A selectable label showing "---", with its object name and accessible name both set to name.
QLabel* namedLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("---"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
} // namespace

InfoPanel::InfoPanel(QObject* parent) : QObject(parent) {
    qualityPage_ = new QWidget;
    qualityPage_->setObjectName(QStringLiteral("QualityPage"));
    auto* grid = new QGridLayout(qualityPage_);
    id_ = new QLabel(qualityPage_);
    id_->setObjectName(QStringLiteral("PrimerID"));
    id_->setAccessibleName(QStringLiteral("PrimerID"));
    QFont bold = id_->font();
    bold.setBold(true);
    id_->setFont(bold);
    grid->addWidget(id_, 0, 0, 1, 3);
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QLatin1String(kRows[i].caption), qualityPage_), i + 1, 0);
        values_[i] = namedLabel(kRows[i].valueName, qualityPage_);
        classes_[i] = namedLabel(kRows[i].className, qualityPage_);
        grid->addWidget(values_[i], i + 1, 1);
        grid->addWidget(classes_[i], i + 1, 2);
    }
    // The thermodynamic rows start at grid row 7, after the ID row and the six quality rows. The
    // comment goes wherever ThermoRows reports its next free row.
    thermo_ = new ThermoRows(grid, 7, qualityPage_);
    const int commentRow = thermo_->nextRow();
    auto* commentLabel = new QLabel(Tx("LComment"), qualityPage_);
    grid->addWidget(commentLabel, commentRow, 0, 1, 3);
    comment_ = new UndoEditField(qualityPage_);
    comment_->setObjectName(QStringLiteral("CommentField"));
    comment_->setAccessibleName(Tx("LComment"));
    comment_->setToolTip(Tx("HCommentField"));
    commentLabel->setBuddy(comment_);
    grid->addWidget(comment_, commentRow + 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(commentRow + 1, 1);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        // A change made by showFields itself is not written back.
        if (filling_ || !comment_->hasFocus()) return;
        Guarded(QStringLiteral("Window1.CommentField_TextChange"), [&] {
            QString text = comment_->toPlainText();
            if (text.contains(QLatin1Char('<'))) {
                // "<" would break the tag-delimited file.
                const QSignalBlocker block(comment_);
                QTextCursor cursor = comment_->textCursor();
                // The cursor moves back by the number of '<' before it. Example: "a<b" with the
                // cursor after b (position 3) has one '<' before it, so the cursor lands at 2,
                // after b in "ab".
                const int pos = cursor.position() -
                                static_cast<int>(text.left(cursor.position()).count(QLatin1Char('<')));
                text.remove(QLatin1Char('<'));
                comment_->setPlainText(text);
                cursor = comment_->textCursor();
                cursor.setPosition(pos);
                comment_->setTextCursor(cursor);
            }
            // Emitted with the cleaned text, so the record never receives a '<'.
            emit commentEdited(text);
        });
    });

    infoPage_ = new QWidget;
    infoPage_->setObjectName(QStringLiteral("InfoPage"));
    auto* v = new QVBoxLayout(infoPage_);
    advanced_ = new QToolButton(infoPage_);
    advanced_->setObjectName(QStringLiteral("InfoFieldAdvancedButton"));
    advanced_->setText(QStringLiteral("\u2699"));
    advanced_->setAccessibleName(QStringLiteral("Information options"));
    advanced_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(advanced_);
    append_ = menu->addAction(QStringLiteral("Append to previous information (never clear)"));
    append_->setObjectName(QStringLiteral("AppendInfoToggle"));
    append_->setCheckable(true);
    advanced_->setMenu(menu);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(advanced_);
    v->addLayout(top);
    info_ = new QTextEdit(infoPage_);
    info_->setObjectName(QStringLiteral("Infofield"));
    info_->setAccessibleName(QStringLiteral("Information"));
    info_->setToolTip(Tx("HInfoField"));
    info_->setReadOnly(true);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    info_->setLineWrapMode(QTextEdit::NoWrap);
    v->addWidget(info_, 1);
    showNoSelection();
}

// The first five rows come from the details elements; the sixth is emptied here and filled later
// by showSelfDimer.
void InfoPanel::showFields(const QString& id, const std::string& details) {
    filling_ = true;
    id_->setText(id);
    for (int i = 0; i < 5; ++i) {
        const std::string element = parseXML(kRows[i].element, details);
        values_[i]->setText(toQ(parseXML("Value", element)));
        classes_[i]->setText(toQ(parseXML("Class", element)));
    }
    values_[5]->setText(QString());
    classes_[5]->setText(QString());
    values_[5]->setToolTip(QString());
    const QString comment = toQ(CommentOf(details));
    // The comment is replaced only when it differs, so an unchanged comment keeps its undo
    // history. When it is replaced, undo is cleared so undo cannot bring back another primer's
    // comment. The cast holds because comment_ is created as an UndoEditField.
    if (comment_->toPlainText() != comment) {
        comment_->setPlainText(comment);
        static_cast<UndoEditField*>(comment_)->clearUndo();
    }
    comment_->setEnabled(true);
    filling_ = false;
}

void InfoPanel::showNoSelection() {
    filling_ = true;
    id_->clear();
    for (int i = 0; i < 6; ++i) {
        values_[i]->setText(QStringLiteral("---"));
        classes_[i]->setText(QStringLiteral("---"));
    }
    comment_->clear();
    comment_->setEnabled(false);
    // The thermodynamic rows are cleared too, unlike in showFields, which leaves them to
    // showThermo.
    thermo_->clear();
    filling_ = false;
}

void InfoPanel::showThermo(const PrimerThermo& values, const QString& profileName) {
    thermo_->show(values, profileName);
}

void InfoPanel::showSelfDimer(const QString& value, const QString& cls, const QString& alignments) {
    values_[5]->setText(value);
    classes_[5]->setText(cls);
    values_[5]->setToolTip(alignments);
}

bool InfoPanel::appendMode() const {
    return append_->isChecked();
}

void InfoPanel::setInfoFontSize(double points) {
    // A zero or negative size falls back to 12 points.
    infoFontSize_ = points > 0 ? points : 12;
}

// The text is written in a fixed-pitch font at the chosen size and in black. In append mode, "Hi"
// is added as a newline, 95 underscores, another newline, then "Hi" and a final newline. Otherwise
// the area is cleared first and receives "Hi" with a newline. The view then scrolls to the end.
void InfoPanel::writeInfo(const QString& text) {
    QFont font = FixedPitchFont();
    font.setPointSizeF(infoFontSize_);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(Qt::black);
    QString run = text;
    if (appendMode()) run = QStringLiteral("\n") + QString(95, QLatin1Char('_')) + QStringLiteral("\n") + run;
    run += QLatin1Char('\n');
    if (!appendMode()) info_->clear();
    QTextCursor cursor(info_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(run, format);
    info_->setCurrentFont(font);
    info_->verticalScrollBar()->setValue(info_->verticalScrollBar()->maximum());
}

} // namespace kelvora::gui
