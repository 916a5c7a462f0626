// Main window: the state of the open list shown in the window (title,
// list-name button, recent lists, default-list radio, read-only state) and
// the geometry kept in the preferences.
#include "app/main_window/main_window.h"

#include "app/main_window/info_panel.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/fixed_font.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace kelvora::gui {

// Connects the document's signals so that the title, the file-state widgets and the menu enabling
// follow the document. Every row or file-state signal runs refreshFileState, which ends in
// enableMenuItems, so the menu rules are applied again after each such change. view_ is used as a
// sender here, so it must exist before this runs.
void MainWindow::connectDocument() {
    connect(&doc_, &PrimerListDocument::changedFlagChanged, this, [this] {
        updateTitle();
        enableMenuItems();
    });
    connect(&doc_, &PrimerListDocument::fileStateChanged, this, &MainWindow::refreshFileState);
    connect(&doc_, &PrimerListDocument::checkStateChanged, this, &MainWindow::enableMenuItems);
    connect(&doc_, &PrimerListDocument::rowsInserted, this, &MainWindow::refreshFileState);
    connect(&doc_, &PrimerListDocument::rowsRemoved, this, &MainWindow::refreshFileState);
    // The view's undo history is cleared before the refresh, so no undo step carries over from the
    // list that was replaced.
    connect(&doc_, &PrimerListDocument::listReset, this, [this] {
        view_->clearUndo();
        refreshFileState();
    });
    // rowChanged carries a document record row. The current view row is translated with recordRow
    // before the comparison, because the two numberings need not agree. The details are shown
    // again only when the changed record is the one selected.
    connect(&doc_, &PrimerListDocument::rowChanged, this, [this](int row) {
        const QModelIndex current = view_->currentIndex();
        if (current.isValid() && model_->recordRow(current.row()) == row) showSelectedRow();
        enableMenuItems();
    });
    // A click in the owner column opens the owner popup only while no cell editor is open.
    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == kColOwner && !view_->activeEditor())
            Guarded(QStringLiteral("Window1.PrimerListBox_PopupMenuAction"), [&] { ownerPopup(index); });
    });
}

// The read-only mark is added only when the list has a file and its mode is one of the two
// read-only modes. Qt shows or hides the "[*]" placeholder according to setWindowModified, so the
// title and the modified flag are set together.
void MainWindow::updateTitle() {
    QString title = doc_.listName();
    const int mode = doc_.readWriteMode();
    const bool readOnly =
        doc_.hasFile() && (mode == XqFolderItem::kReadOnlyLocked || mode == XqFolderItem::kReadOnlyFolder);
    if (readOnly) title += QStringLiteral(" [") + Tx("TReadOnlyMark") + QLatin1Char(']');
    setWindowTitle(title + QStringLiteral("[*] \u2014 Kelvora"));
    setWindowModified(doc_.isChanged());
}

// Pushes the whole file state to the widgets: title, list-name text and accessible name, state
// label, default-list radio, info text and menu enabling. Several document signals arrive here, so
// it rebuilds everything each time rather than applying a difference.
void MainWindow::refreshFileState() {
    updateTitle();
    listName_->setText(doc_.listName());
    listName_->setAccessibleName(doc_.listName());
    const int mode = doc_.readWriteMode();
    QString state;
    // A locked list shows the mark, the other owner and that owner's date, for example "<mark>:
    // owner (date)", but only when folder() is non-null. A locked list whose folder() is null gets
    // no state text. A read-only folder gets the mark alone. An empty state hides the label and
    // drops the last line of the info text.
    if (doc_.hasFile() && mode == XqFolderItem::kReadOnlyLocked && doc_.folder())
        state = Tx("TReadOnlyMark") + QStringLiteral(": ") + toQ(doc_.folder()->otherOwner()) +
                QStringLiteral(" (") + toQ(doc_.folder()->otherDate()) + QLatin1Char(')');
    else if (doc_.hasFile() && mode == XqFolderItem::kReadOnlyFolder)
        state = Tx("TReadOnlyMark");
    stateLabel_->setText(state);
    stateLabel_->setVisible(!state.isEmpty());
    // The radio is disabled for a list with no file. It is checked only when preferences exist and
    // the file's path is the default primer list.
    defaultList_->setEnabled(doc_.hasFile());
    defaultList_->setChecked(doc_.hasFile() && context_.preferences &&
                             IsDefaultPrimerList(*context_.preferences, toStd(doc_.filePath())));
    // The text is built as HTML: bold name, path, blank line, then the count with "\1\" replaced
    // by the number of records, and the state on its own line. The name, path and state are
    // escaped for that reason.
    listInfo_->setText(
        QStringLiteral("<b>%1</b><br>%2<br><br>%3%4")
            .arg(doc_.listName().toHtmlEscaped(), doc_.filePath().toHtmlEscaped(),
                 Tx("TPrimerCount", {{QStringLiteral("\\1\\"), QString::number(doc_.count())}}),
                 state.isEmpty() ? QString() : QStringLiteral("<br>") + state.toHtmlEscaped()));
    enableMenuItems();
}

// Rebuilds the menu from scratch on each call, and leaves it empty when there are no preferences.
// TagDisplayNameOf runs on the list before its displayName fields are read for the captions.
void MainWindow::fillRecentMenu() {
    recentMenu_->clear();
    if (!context_.preferences) return;
    TagDisplayNameOf(context_.preferences->RecentPrimerList);
    for (const RecentFile& recent : context_.preferences->RecentPrimerList) {
        QString caption = toQ(recent.displayName);
        if (IsDefaultPrimerList(*context_.preferences, recent.path))
            caption += QStringLiteral(" [Default file]");
        QAction* a = recentMenu_->addAction(caption);
        // The path is copied into a QString that the lambda captures by value, so each action
        // keeps its own entry after the loop ends.
        const QString path = toQ(recent.path);
        connect(a, &QAction::triggered, this, [this, path] {
            Guarded(QStringLiteral("Window1.PrimerListNameButton_Action"), [&] { doc_.open(path); });
        });
    }
}

// Sets prefs.changed only for values that differ from those stored, so an unchanged window leaves
// the preferences unmarked. The bounds are clamped: with geometry (-8, 20, 300, 400) and a minimum
// size of 640×480, the stored bounds are (0, 20, 640, 480).
void MainWindow::storeGeometry(Preferences& prefs) const {
    const QRect g = geometry();
    const ScreenRect bounds{std::max(0, g.left()), std::max(0, g.top()), std::max(minimumWidth(), g.width()),
                            std::max(minimumHeight(), g.height())};
    if (!(bounds == prefs.MainWindowBounds)) {
        prefs.MainWindowBounds = bounds;
        prefs.changed = true;
    }
    const std::string widths = toStd(view_->columnWidths());
    if (widths != prefs.PrimerListBoxColumnWidths) {
        prefs.PrimerListBoxColumnWidths = widths;
        prefs.changed = true;
    }
    const QList<int> sizes = splitter_->sizes();
    if (!sizes.isEmpty() && sizes[0] != prefs.MainWindowSplitterHTop) {
        prefs.MainWindowSplitterHTop = sizes[0];
        prefs.changed = true;
    }
    // The other panes as the user left them.
    QStringList panes;
    // Each splitter found is written as "objectName:size,size" and the entries are joined by ';',
    // for example "A:600,400;B:0,250". A splitter whose sizes are all zero is skipped.
    // moveSplitterToStored finds splitters by these names, so each one needs an object name.
    for (QSplitter* s : {topSplitter_, findChild<QSplitter*>(QStringLiteral("TargetSplitter"))}) {
        if (!s) continue;
        QStringList parts;
        bool any = false;
        for (int size : s->sizes()) {
            parts << QString::number(size);
            any = any || size > 0;
        }
        if (any) panes << s->objectName() + QLatin1Char(':') + parts.join(QLatin1Char(','));
    }
    const std::string paneSizes = toStd(panes.join(QLatin1Char(';')));
    if (paneSizes != prefs.PaneSizes) {
        prefs.PaneSizes = paneSizes;
        prefs.changed = true;
    }
}

// Uses the available geometry of the screen under the stored top-left corner. It falls back to the
// primary screen, and then to 1280×800 at the origin.
void MainWindow::restoreGeometry(const Preferences& prefs) {
    ScreenRect stored = prefs.MainWindowBounds;
    // The monitor the window was on when it is still there, else the primary one.
    ScreenRect screen{0, 0, 1280, 800};
    QScreen* s = QGuiApplication::screenAt(QPoint(stored.left, stored.top));
    if (!s) s = QGuiApplication::primaryScreen();
    if (s) {
        const QRect a = s->availableGeometry();
        screen = {a.left(), a.top(), a.width(), a.height()};
    }
    // Bounds stored on a monitor that is gone come back into the screen.
    if (stored.left + 100 > screen.left + screen.width || stored.left + stored.width < screen.left + 100)
        stored.left = screen.left;
    if (stored.top + 100 > screen.top + screen.height || stored.top < screen.top) stored.top = screen.top;
    const ScreenRect b = ClampToScreen(stored, screen);
    setGeometry(b.left, b.top, std::max(b.width, minimumWidth()), std::max(b.height, minimumHeight()));
    view_->applyColumnWidths(toQ(prefs.PrimerListBoxColumnWidths));
    // A stored list font size is applied only when it is above 3. The model gets the same font,
    // and the row height becomes the font's line height plus 6 px. The "Infos" size is passed on
    // without that check.
    if (auto it = prefs.UserFontSizes.find("PrimerList"); it != prefs.UserFontSizes.end() && it->second > 3) {
        QFont font = view_->font();
        font.setPointSizeF(it->second);
        view_->setFont(font);
        model_->setListFont(font);
        view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
    }
    if (auto it = prefs.UserFontSizes.find("Infos"); it != prefs.UserFontSizes.end())
        info_->setInfoFontSize(it->second);
}

// The top pane is clamped to [80, total − 80], and never below 80. With total 500 and a stored
// 450, the panes are 420/80; with total 120 they are 80/40. The method reads the splitters'
// current size, so the result depends on the window's size when it is called.
void MainWindow::moveSplitterToStored(const Preferences& prefs) {
    const int total = splitter_->height();
    const int top = std::clamp(prefs.MainWindowSplitterHTop, 80, std::max(80, total - 80));
    splitter_->setSizes({top, std::max(0, total - top)});
    // The information pane is as wide as a dimer alignment needs (within
    // reason) until the user moves the splitter; then it stays where it was left.
    const int width = topSplitter_->width();
    // The info pane width is the width of 52 'M's in the fixed font plus 40 px, kept within [320,
    // 45% of width]. With width 1000 and 52 M's measuring 416 px, 456 is capped to 450 and the
    // list pane gets 550.
    const QFontMetrics fm(FixedPitchFont());
    const int info = std::clamp(fm.horizontalAdvance(QString(52, QLatin1Char('M'))) + 40, 320,
                                std::max(320, width * 45 / 100));
    topSplitter_->setSizes({std::max(0, width - info), info});
    // Stored pane sizes then override the computed ones. An entry with no colon or an unknown name
    // is skipped. A part that is unparsable or negative becomes 0. Sizes are applied only when
    // their count equals the splitter's pane count.
    for (const QString& item : toQ(prefs.PaneSizes).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        auto* s = findChild<QSplitter*>(item.left(colon));
        if (colon < 0 || !s) continue;
        QList<int> sizes;
        for (const QString& part : item.mid(colon + 1).split(QLatin1Char(',')))
            sizes << std::max(0, part.toInt());
        if (sizes.size() == s->count()) s->setSizes(sizes);
    }
}

} // namespace kelvora::gui
