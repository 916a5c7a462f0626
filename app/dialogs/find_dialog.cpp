/*
 * Builds the find dialog's widgets and wires its buttons, while the searching itself is left to
 * the ListFind and TargetFind callbacks. Find calls run with restart true and "Find next" with
 * restart false; each run passes the text and both check boxes to the callback for the chosen
 * place, and shows any message it returns. searched_ records that a search has happened.
 * updateButtons works out the enabled buttons again after typing, after a radio change, after each
 * search and on opening.
 */
#include "app/dialogs/find_dialog.h"

#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// Names the widget and returns the same pointer, so creating and naming fit in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

FindDialog::FindDialog(Prompts& prompts, ListFind listFind, QWidget* parent)
    : QDialog(parent), prompts_(prompts), listFind_(std::move(listFind)) {
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(Tx("TFindInto"));
    auto* layout = new QVBoxLayout(this);
    text_ = named(new QLineEdit(this), "FindField");
    text_->setAccessibleName(Tx("TFindInto"));
    layout->addWidget(text_);
    auto* where = new QHBoxLayout;
    inTarget_ = named(new QRadioButton(Tx("LChercherdansCible"), this), "FindInTargetRadio");
    inList_ = named(new QRadioButton(Tx("LChercherdansPrimer"), this), "FindInPrimerListRadio");
    // The list is the default place; the target choice stays off until setTargetFind receives a
    // non-empty callback.
    inList_->setChecked(true);
    inTarget_->setEnabled(false);
    where->addWidget(inTarget_);
    where->addWidget(inList_);
    layout->addLayout(where);
    all_ = named(new QCheckBox(Tx("LChercherTout"), this), "FindAllCheckBox");
    complement_ = named(new QCheckBox(Tx("TSearchComplement"), this), "FindComplementCheckBox");
    layout->addWidget(all_);
    layout->addWidget(complement_);
    auto* buttons = new QHBoxLayout;
    checkButton_ = named(new QPushButton(Tx("BCheckFound"), this), "CheckFoundButton");
    nextButton_ = named(new QPushButton(Tx("BFindNext"), this), "FindNextButton");
    findButton_ = named(new QPushButton(Tx("BChercher"), this), "FindButton");
    findButton_->setDefault(true);
    buttons->addWidget(checkButton_);
    buttons->addStretch();
    buttons->addWidget(nextButton_);
    buttons->addWidget(findButton_);
    layout->addLayout(buttons);
    // Every widget in this list is a button, so the cast holds; each accessible name repeats its
    // caption.
    for (QWidget* w : std::initializer_list<QWidget*>{inTarget_, inList_, all_, complement_, checkButton_,
                                                      nextButton_, findButton_})
        w->setAccessibleName(static_cast<QAbstractButton*>(w)->text());

    connect(findButton_, &QPushButton::clicked, this, &FindDialog::find);
    connect(nextButton_, &QPushButton::clicked, this, &FindDialog::findNext);
    // With no checkFound_ callback set, the click does nothing.
    connect(checkButton_, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("FindWindow.CheckFound"), [this] {
            if (checkFound_) checkFound_();
        });
    });
    connect(text_, &QLineEdit::textChanged, this, &FindDialog::updateButtons);
    // toggled fires on both checking and unchecking, so this one connection also covers choosing
    // the target.
    connect(inList_, &QRadioButton::toggled, this, &FindDialog::updateButtons);
    updateButtons();
}

void FindDialog::setTargetFind(TargetFind find) {
    targetFind_ = std::move(find);
    // An empty std::function converts to false and disables the target choice.
    inTarget_->setEnabled(static_cast<bool>(targetFind_));
}

void FindDialog::openWindow(std::optional<bool> searchTarget) {
    // nullopt leaves the current choice; true checks the target button, false the list button.
    if (searchTarget) (*searchTarget ? inTarget_ : inList_)->setChecked(true);
    show();
    raise();
    activateWindow();
    text_->setFocus();
    // Selecting the old text lets new typing replace it.
    text_->selectAll();
    updateButtons();
}

void FindDialog::find() {
    run(true);
}

void FindDialog::findNext() {
    // Ctrl+G before any search, or with an empty field, is ignored.
    if (canFindNext()) run(false);
}

bool FindDialog::canFindNext() const {
    // searched_ stays true once set, so after the first search this follows only whether the field
    // is empty.
    return searched_ && !text_->text().isEmpty();
}

void FindDialog::run(bool restart) {
    Guarded(QStringLiteral("FindWindow.Find"), [&] {
        const QString text = text_->text();
        if (text.isEmpty()) return;
        searched_ = true;
        // With no target callback the list search is used even if the target button is checked.
        const bool target = inTarget_->isChecked() && targetFind_;
        const QString message = target
                                    ? targetFind_(text, restart, all_->isChecked(), complement_->isChecked())
                                    : listFind_(text, restart, all_->isChecked(), complement_->isChecked());
        updateButtons();
        // An empty message means something was found, and nothing is shown.
        if (!message.isEmpty()) prompts_.message(message);
    });
}

void FindDialog::updateButtons() {
    findButton_->setEnabled(!text_->text().isEmpty());
    nextButton_->setEnabled(canFindNext());
    // Needs the list chosen and a hasFound_ callback that is set and answers true.
    checkButton_->setEnabled(inList_->isChecked() && hasFound_ && hasFound_());
}

} // namespace kelvora::gui
