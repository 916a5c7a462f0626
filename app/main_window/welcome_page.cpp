/*
 * Builds the page as a title, wrapped text, a row of three buttons that trigger commands taken
 * from the registry, and a container for recent lists. setRecentLists rebuilds that container on
 * every call, and the constructor calls it with an empty list so the container starts hidden.
 */
#include "app/main_window/welcome_page.h"

#include "app/main_window/menu_names.h"
#include "ui_support/command_registry.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/widget_names.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// Caps the recent lists offered here; the File menu lists them all.
constexpr std::size_t kRecentShown = 5;
} // namespace

WelcomePage::WelcomePage(const CommandRegistry& commands, QWidget* parent) : QWidget(parent) {
    Named(this, QStringLiteral("WelcomePage"), Tx("TWelcomeTitle"));
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(Tx("TWelcomeTitle").toHtmlEscaped()));
    auto* text = new QLabel(Tx("TWelcomeText"));
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("WelcomeText"));

    // Each button triggers the registry's action, so it runs the same command as the menu; its
    // tooltip is that action's shortcut in native text, empty when it has none.
    auto button = [&](const char* name, const char* captionKey, const char* command) {
        auto* b = Named(new QPushButton(Tx(captionKey)), QString::fromLatin1(name), Tx(captionKey));
        QAction* action = commands.command(command);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        b->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("WelcomeOpenTarget", "BWelcomeOpenTarget", menus::kOpenTarget));
    buttons->addWidget(button("WelcomeOpenList", "BWelcomeOpenList", menus::kOpenPrimerList));
    buttons->addWidget(button("WelcomeNewList", "BWelcomeNewList", menus::kNewPrimerList));
    buttons->addStretch(1);

    recent_ = new QWidget;
    recent_->setObjectName(QStringLiteral("WelcomeRecentLists"));
    recentLayout_ = new QVBoxLayout(recent_);
    recentLayout_->setContentsMargins(0, 0, 0, 0);

    auto* column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(text);
    column->addLayout(buttons);
    column->addWidget(recent_);
    column->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->addLayout(column, 1);
    outer->addStretch(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setRecentLists({});
}

void WelcomePage::setRecentLists(const std::vector<std::pair<QString, QString>>& lists) {
    // Takes out every item, deleting the widget and the layout item, so repeated calls never pile
    // up buttons.
    while (QLayoutItem* item = recentLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    recent_->setVisible(!lists.empty());
    if (lists.empty()) return;
    recentLayout_->addWidget(new QLabel(Tx("TWelcomeRecent")));
    // Shows at most kRecentShown entries: with eight lists, buttons WelcomeRecentList1 to
    // WelcomeRecentList5 are made for the first five.
    for (std::size_t i = 0; i < lists.size() && i < kRecentShown; ++i) {
        const auto& [caption, path] = lists[i];
        auto* b = Named(new QPushButton(caption), QStringLiteral("WelcomeRecentList%1").arg(i + 1),
                        Tx("TWelcomeRecentName", {{QStringLiteral("\\1\\"), caption}}));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left"));
        b->setToolTip(path);
        // path is captured by value, so each button emits its own path after the loop ends.
        connect(b, &QPushButton::clicked, this, [this, path] { emit openListRequested(path); });
        recentLayout_->addWidget(b, 0, Qt::AlignLeft);
    }
}

} // namespace kelvora::gui
