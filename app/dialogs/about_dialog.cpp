/*
 * Builds the About dialog: the program name as a heading, the keyed version label followed by
 * kProgramVersion, a word-wrapped short description and a single OK button that accepts the
 * dialog.
 */
#include "app/dialogs/about_dialog.h"

#include "documents/program_version.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora::gui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    // The object names are fixed strings, so they stay the same whatever the keyed texts shown to
    // the user are.
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(Tx("TApropos"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<h2>Kelvora</h2>"), this);
    name->setObjectName(QStringLiteral("AboutName"));
    name->setAccessibleName(QStringLiteral("Kelvora"));
    auto* version = new QLabel(Tx("TVersionLabel") + QLatin1Char(' ') + toQ(kProgramVersion), this);
    version->setObjectName(QStringLiteral("AboutVersion"));
    // The accessible name is the label's full text, so assistive tools read the version number as
    // well as the label.
    version->setAccessibleName(version->text());
    auto* text = new QLabel(Tx("TShortDescription"), this);
    text->setWordWrap(true);
    text->setAccessibleName(text->text());
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tx("BOK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(Tx("BOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Stops the word-wrapped description from being squeezed into a narrow column.
    setMinimumWidth(360);
}

} // namespace kelvora::gui
