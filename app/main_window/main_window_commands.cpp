// Main window: the commands on the primer list (add, delete, check, dimers,
// find, sort, filter, Edit menu, contextual menu, quick keys).
#include "app/main_window/main_window.h"

#include "app/main_window/info_panel.h"
#include "app/main_window/menu_names.h"
#include "app/main_window/primer_list_model.h"
#include "app/main_window/primer_list_view.h"
#include "app/widgets/undo_edit_field.h"
#include "core/nucleotides.h"
#include "core/scoring.h"
#include "documents/preferences.h"
#include "documents/xml_text.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace kelvora::gui {

using namespace menus;

namespace {
// checkDimers refuses to run when more primers than this are checked, and appends this limit to
// its message.
constexpr int kMaxDimerPrimers = 20;

// Swaps the case of each character, so "AcGt" becomes "aCgT"; characters without case come back
// unchanged from toUpper.
QString invertCase(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

// Any command other than the lower-case and upper-case ones inverts the case, so the invert
// command needs no test of its own.
QString caseChanged(const char* name, const QString& s) {
    if (name == kLowerCase) return s.toLower();
    if (name == kUpperCase) return s.toUpper();
    return invertCase(s);
}
} // namespace

// The New primer command. An open list, or one with rows, gets a new empty row at once. Otherwise
// a new list has to be made first.
void MainWindow::addPrimerCommand() {
    // A list with rows is kept even when it has no file yet: closing it here
    // would lose what was typed.
    if (doc_.hasFile() || doc_.count() > 0) {
        // The new row opens in the sequence column for typing.
        newPrimerMethod(kColSequence);
        return;
    }
    // The new list is saved first (its dialog says so); a cancelled dialog
    // adds nothing.
    if (!doc_.newList()) return;
    // newList can succeed without attaching a file. Rows are only added when a file now exists.
    if (doc_.hasFile())
        newPrimerMethod(kColSequence);
    else if (doc_.count() == 0)
        doc_.setChanged(false); // nothing was made: nothing to ask about later
}

// Appends an empty, unchecked primer. It maps the returned record row to its view row and opens
// the given cell there. The selection is cleared first so that only the new row is involved.
void MainWindow::newPrimerMethod(int column) {
    const int row = doc_.addPrimer(std::string(), std::string(), std::string(), false);
    const int v = model_->viewRow(row);
    view_->clearSelection();
    view_->openCell(v, column);
}

// Deletes either the checked rows or the selected rows, after a confirmation. When the list ends
// up empty, it also offers to remove the list's file.
void MainWindow::deleteRows(bool checked) {
    // The whole command runs inside Guarded under this name.
    Guarded(QStringLiteral("Window1.DeleteAllCheckedOrSelectedPrimerRows"), [&] {
        std::vector<int> rows;
        // Only checked primers that are visible in the view are collected; viewRows yields record
        // rows in view order.
        if (checked) {
            for (int r : model_->viewRows())
                if (doc_.isChecked(r)) rows.push_back(r);
        } else {
            // Selected rows are view rows and are mapped to record rows before deletion.
            for (int v : view_->selectedViewRows())
                rows.push_back(model_->recordRow(v));
        }
        // Nothing checked or selected: no prompt and no change.
        if (rows.empty()) return;
        // The caution text carries the row count and the word for "checked" or "selected".
        const QString text =
            toQ(DeletePrimerCaution(toStd(Tx("TDeletePrimerCaution")), static_cast<int>(rows.size()),
                                    toStd(Tx(checked ? "TChecked" : "TSelectedFeminin"))));
        const QuestionAnswer answer = context_.prompts->ask({text,
                                                             QString(),
                                                             {Tx("TContinue"), Tx("BCancel")},
                                                             false,
                                                             QString(),
                                                             QStringLiteral("DeleteWarning")});
        // Only the first button, Continue, goes on; Cancel or a dismissed dialog leaves the list
        // untouched.
        if (answer.button != 0) return;
        // The list view's undo history is dropped before the rows are removed.
        view_->clearUndo();
        doc_.removeRows(rows);
        // The file is offered for deletion only when it is attached and this
        // user holds its lock.
        if (doc_.count() == 0 && doc_.hasFile() && doc_.readWriteMode() == XqFolderItem::kReadWrite) {
            const QuestionAnswer remove =
                context_.prompts->ask({Tx("TSupressFile", {{QStringLiteral("##NAME##"), doc_.listName()}}),
                                       QString(),
                                       {Tx("TYes"), Tx("TNo")},
                                       false,
                                       QString(),
                                       QStringLiteral("RemoveEmptyFile")});
            // The file is removed only on Yes; the list-name button then shows that no file is
            // attached.
            if (remove.button == 0) {
                doc_.removeFileFromDisk();
                listName_->setText(Tx("TNoPrimerFile"));
            }
        }
        // The row count, checks and selection changed, so the menu state is recomputed.
        enableMenuItems();
    });
}

void MainWindow::checkDimers() {
    // The limit is tested against all checked primers, before any are collected.
    if (doc_.checkedCount() > kMaxDimerPrimers) {
        context_.prompts->message(Tx("TDepassementMaximumAutoriseTestPrimerDimers") +
                                  QString::number(kMaxDimerPrimers));
        return;
    }
    std::vector<NamedPrimer> primers;
    // Each primer is passed as its ID and sequence, in view order, and only when checked.
    for (int r : model_->viewRows())
        if (doc_.isChecked(r)) primers.push_back({doc_.record(r)[kColID], doc_.record(r)[kColSequence]});
    // The priming length comes from the chosen preset, or 16 when no preferences are loaded.
    const int priming = context_.preferences ? ChosenPreset(*context_.preferences).PrimingLength : 16;
    const DimerResult result = CheckDimers(primers, ScoringTables(priming), doc_.quality());
    // A search that finds nothing says so rather than leaving a blank page.
    const QString none = Tx("TNoDimerFound", {{QStringLiteral("\\1\\"), QString::number(primers.size())}});
    QString text = result.report.empty() ? none : toQ(result.report);
    // When a free-energy table exists, newlines are added until the text ends with a blank line. A
    // report ending in "x" gets two, one ending in "\n" gets one.
    if (const QString energies = dimerFreeEnergyText(primers); !energies.isEmpty()) {
        while (!text.endsWith(QStringLiteral("\n\n")))
            text += QLatin1Char('\n');
        text += energies;
    }
    // The panel's own append setting decides whether the report replaces or extends the
    // information text.
    writeInfo(text, info_->appendMode());
    if (result.report.empty()) statusBar()->showMessage(none, 15000);
    // Shows the third tab, the same one quick key 3 selects.
    tabs_->setCurrentIndex(2);
}

// The key is upper-cased first, so 'n' acts like 'N' and zooms by +2. Zoom keys return true,
// consuming the key, even while no zoom handler is installed. Keys 1 to 3 pick tabs 0 to 2;
// anything else returns false.
bool MainWindow::shortKeyActions(int key) {
    switch (QChar(key).toUpper().unicode()) {
    case 'P':
        if (zoom_) zoom_(1);
        return true;
    case 'M':
        if (zoom_) zoom_(-1);
        return true;
    case 'N':
        if (zoom_) zoom_(2);
        return true;
    case 'O':
        if (zoom_) zoom_(-2);
        return true;
    case '1':
        tabs_->setCurrentIndex(0);
        return true;
    case '2':
        tabs_->setCurrentIndex(1);
        return true;
    case '3':
        tabs_->setCurrentIndex(2);
        return true;
    default:
        return false;
    }
}

// Writes the view's current order into the document as its real row order.
void MainWindow::hardSortCommand() {
    const QuestionAnswer answer = context_.prompts->ask({Tx("TConfirmationHardSort"),
                                                         QString(),
                                                         {Tx("TYes"), Tx("TNo"), Tx("BCancel")},
                                                         false,
                                                         QString(),
                                                         QStringLiteral("HardSortConfirmation")});
    // Only Yes proceeds, and only while model_->showsAll() is true. Otherwise nothing happens and
    // no message is shown.
    if (answer.button != 0 || !model_->showsAll()) return;
    doc_.hardSort(model_->viewRows());
}

// Reorders the model by the given criteria, then moves the header's sort indicator to kColSpare,
// under the failure guard.
void MainWindow::multiCriteriaSort(const std::vector<SortCriterion>& criteria) {
    Guarded(QStringLiteral("Window1.PrimerListBoxMultiCriteriaSort"), [&] {
        model_->sortByCriteria(criteria);
        view_->horizontalHeader()->setSortIndicator(kColSpare, Qt::AscendingOrder);
    });
}

// FindInPrimerList searches record rows in view order, continuing from lastFound_ unless restart
// is set. It returns the view rows found and the new position.
QString MainWindow::findInPrimerList(const QString& text, bool restart, bool all, bool withComplement) {
    const FindResult r = FindInPrimerList(doc_.list(), model_->viewRows(), toStd(text), restart, all,
                                          withComplement, lastFound_);
    // On restart the old selection goes; otherwise new finds are added to it.
    if (restart) view_->clearSelection();
    for (int v : r.found) {
        view_->selectionModel()->select(model_->index(v, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Scrolls so that the last row found is visible.
    if (!r.found.empty()) view_->scrollTo(model_->index(r.found.back(), kColSequence));
    // Kept so that the next "Find next" continues after this row.
    lastFound_ = r.lastFound;
    enableMenuItems();
    switch (r.outcome) {
    case FindOutcome::Found:
        return {};
    case FindOutcome::NoMoreFound:
        return Tx("TPasdAutresOccurences");
    case FindOutcome::NotFound:
        break;
    }
    // NotFound yields the searched text in quotes followed by the not-found phrase.
    return QLatin1Char('"') + text + QStringLiteral("\" ") + Tx("TpasTrouve");
}

void MainWindow::selectPrimer(const QString& uid, bool add) {
    // The UID is mapped to a record row and then to a view row. A negative view row, for example a
    // primer hidden by the filter, leaves everything unchanged.
    const int v = model_->viewRow(doc_.rowOfUID(toStd(uid)));
    if (v < 0) return;
    if (!add) view_->clearSelection();
    view_->selectionModel()->select(model_->index(v, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The current index moves to the row without altering the selection just made.
    view_->selectionModel()->setCurrentIndex(model_->index(v, kColSequence), QItemSelectionModel::NoUpdate);
    view_->scrollTo(model_->index(v, kColSequence));
    // A later "Find next" starts after this primer.
    lastFound_ = v;
    enableMenuItems();
}

void MainWindow::writeInfo(const QString& text, bool append) {
    // The panel's append toggle is set only for this write. The user's setting is restored
    // afterwards, so later writes keep it.
    const bool previous = info_->appendToggle()->isChecked();
    info_->appendToggle()->setChecked(append);
    info_->writeInfo(text);
    info_->appendToggle()->setChecked(previous);
}

// ---- Filter box --------------------------------------------------------------------

void MainWindow::buildFilterBox() {
    // Builds the filter field and its options button. The button's menu picks the searched field
    // and, while match results exist, the scope.
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("PrimerFilter"));
    filter_->setAccessibleName(Tx("MFilterPrimerList"));
    filter_->setPlaceholderText(Tx("MFilterPrimerList"));
    filter_->setToolTip(Tx("HPrimerFilter"));
    filter_->setClearButtonEnabled(true);
    filterOptions_ = new QToolButton;
    filterOptions_->setObjectName(QStringLiteral("PrimerFilterOptions"));
    filterOptions_->setAccessibleName(Tx("MFilterPrimerList"));
    filterOptions_->setText(Tx("MSearchEveryWhere"));
    filterOptions_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    filterOptions_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(Tx("MFilterPrimerList"), filterOptions_);
    menu->setObjectName(QStringLiteral("FilterMenu"));
    menu->addSection(Tx("MFilterPrimerList"));
    auto* group = new QActionGroup(menu);
    // Each entry's object name is its text key. The entries are exclusive in one group, and
    // Everywhere starts checked, matching filterField_'s initial value.
    const std::pair<const char*, SearchField> fields[] = {{"MSearchEveryWhere", SearchField::Everywhere},
                                                          {"MSearchSeq", SearchField::Sequences},
                                                          {"MSearchID", SearchField::IDs},
                                                          {"MSearchNames", SearchField::Names},
                                                          {"MSearchOwners", SearchField::Owners},
                                                          {"MSearchComments", SearchField::Comments}};
    for (auto [key, field] : fields) {
        QAction* a = menu->addAction(Tx(key));
        a->setObjectName(QLatin1String(key));
        a->setCheckable(true);
        a->setChecked(field == SearchField::Everywhere);
        group->addAction(a);
        // The button caption follows the chosen field; setFilterField then refilters.
        connect(a, &QAction::triggered, this, [this, a, field = field] {
            filterOptions_->setText(a->text());
            setFilterField(field);
        });
    }
    // The scope part stays hidden until setMatchingPrimers receives results.
    scopeSeparator_ = menu->addSeparator();
    auto* scopes = new QActionGroup(menu);
    scopeList_ = menu->addAction(Tx("TSearchInFullList"));
    scopeList_->setObjectName(QStringLiteral("TSearchInFullList"));
    scopeMatches_ = menu->addAction(Tx("TSearchOnlyMatchingPrimers"));
    scopeMatches_->setObjectName(QStringLiteral("TSearchOnlyMatchingPrimers"));
    for (QAction* a : {scopeList_, scopeMatches_}) {
        a->setCheckable(true);
        scopes->addAction(a);
    }
    scopeList_->setChecked(true);
    connect(scopeList_, &QAction::triggered, this, [this] { setFilterScopeMatching(false); });
    connect(scopeMatches_, &QAction::triggered, this, [this] { setFilterScopeMatching(true); });
    for (QAction* a : {scopeSeparator_, scopeList_, scopeMatches_})
        a->setVisible(false);
    filterOptions_->setMenu(menu);
    // Every keystroke in the filter field refilters the list.
    connect(filter_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
}

void MainWindow::setFilterField(SearchField field) {
    filterField_ = field;
    applyFilter();
}

// The scope entries are visible exactly while results exist. Losing the results while "only
// matching" is chosen falls back to the full list and refilters. New results refilter only when
// the scope is "only matching", because the full-list filter ignores matching_.
void MainWindow::setMatchingPrimers(std::optional<std::vector<std::string>> uids) {
    matching_ = std::move(uids);
    for (QAction* a : {scopeSeparator_, scopeList_, scopeMatches_})
        a->setVisible(matching_.has_value());
    if (!matching_ && scopeMatching_) {
        scopeMatching_ = false;
        scopeList_->setChecked(true);
        applyFilter();
    } else if (scopeMatching_) {
        applyFilter();
    }
}

void MainWindow::setFilterScopeMatching(bool onlyMatching) {
    // "Only matching" is refused while no results exist, and the checked entry follows the scope
    // actually in force.
    scopeMatching_ = onlyMatching && matching_.has_value();
    (scopeMatching_ ? scopeMatches_ : scopeList_)->setChecked(true);
    applyFilter();
}

void MainWindow::applyFilter() {
    Guarded(QStringLiteral("Window1.PrimerFilter_TextChanged"), [&] {
        // The checked count is taken before setFilter, which clears every check.
        const int wasChecked = doc_.checkedCount();
        // The matching set is passed only when that scope is chosen and results exist; nullptr
        // means the whole list.
        model_->setFilter(filter_->text(), filterField_, scopeMatching_ && matching_ ? &*matching_ : nullptr);
        if (wasChecked > 0) {
            // A filter change clears every check: the user is told how many.
            const QString shown = QString::number(model_->rowCount());
            const QString all = QString::number(doc_.count());
            // Example: 3 checked, 12 rows shown out of 40 gives the plural text with \1\=3, \2\=12
            // and \3\=40. With exactly one checked, the singular text omits \1\.
            statusBar()->showMessage(
                wasChecked == 1
                    ? Tx("TFilterUncheckedOne",
                         {{QStringLiteral("\\2\\"), shown}, {QStringLiteral("\\3\\"), all}})
                    : Tx("TFilterUnchecked", {{QStringLiteral("\\1\\"), QString::number(wasChecked)},
                                              {QStringLiteral("\\2\\"), shown},
                                              {QStringLiteral("\\3\\"), all}}),
                15000);
        }
        emit filterChanged();
    });
}

// ---- Cell edits ----------------------------------------------------------------------

void MainWindow::afterCellEdit(int recordRow, int column, const QString& before) {
    // The ID edit is finished with the text the cell had before the edit. The owner edit needs
    // only the row. Either way, the information panel is refreshed from the selection.
    Guarded(QStringLiteral("Window1.PrimerListBox_CellLostFocus"), [&] {
        if (column == kColID)
            doc_.finishIDEdit(recordRow, toStd(before));
        else if (column == kColOwner)
            doc_.finishOwnerEdit(recordRow);
        showSelectedRow();
    });
}

void MainWindow::ownerPopup(const QModelIndex& index) {
    const int row = model_->recordRow(index.row());
    // Record rows start at 1; anything below has no primer to act on.
    if (row < 1) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("OwnerPopup"));
    const auto& owners = doc_.list().OwnerIndex;
    // Owner entries are offered from index 1 onward; entry 0 is never listed.
    for (std::size_t i = 1; i < owners.size(); ++i)
        menu.addAction(toQ(owners[i]));
    QAction* fresh = menu.addAction(Tx("LNew"));
    // The menu opens at the cell's bottom-left corner. A dismissed menu changes nothing.
    QAction* chosen = menu.exec(view_->viewport()->mapToGlobal(view_->visualRect(index).bottomLeft()));
    if (!chosen) return;
    // The chosen caption is written into the owner cell, even for "New". In that case the cell
    // then opens for editing so it can be replaced; any other owner is finished at once.
    doc_.setCell(row, kColOwner, toStd(chosen->text()));
    if (chosen == fresh)
        view_->openCell(index.row(), kColOwner);
    else
        doc_.finishOwnerEdit(row);
}

void MainWindow::showSelectedRow() {
    const QModelIndex current = view_->currentIndex();
    // The current row counts only if it is selected. Otherwise the row being edited in a cell
    // editor is used, and -1 when there is neither.
    const int row = current.isValid() && view_->selectionModel()->isRowSelected(current.row(), {})
                        ? model_->recordRow(current.row())
                        : (view_->activeEditor() ? view_->editedRecordRow() : -1);
    // Rows outside 1..count, including -1, empty the panel.
    if (row < 1 || row > doc_.count()) {
        info_->showNoSelection();
        return;
    }
    const PrimerRecord& record = doc_.record(row);
    info_->showFields(toQ(record[kColID]), record[kColDetails]);
    showThermoOf(record);
    // The self-dimer row: the primer's 3' end searched on the primer itself.
    const std::string note = parseXML("GlobalNote", record[kColDetails]);
    // With GlobalNote "deg" or "?", no self-dimer search is run and both values show ND.
    if (note == "deg" || note == "?") {
        info_->showSelfDimer(QStringLiteral("ND"), QStringLiteral("ND"), QString());
        return;
    }
    const int priming = context_.preferences ? ChosenPreset(*context_.preferences).PrimingLength : 16;
    const DimerResult self =
        SelfDimerMatch(record[kColSequence], record[kColID], ScoringTables(priming), doc_.quality());
    const int excess = std::max(0, self.score - doc_.quality().EndDimerScoreThreshold);
    // The class grows with the excess of the score over the threshold: 0 when not above it, 1 for
    // 1..9 above, 2 from 10 above. Example: a score of 15 with a threshold of 8 gives excess 7 and
    // class 1, which selects the entry in Appreciations.
    const std::size_t cls = excess == 0 ? 0 : excess < 10 ? 1 : 2;
    info_->showSelfDimer(QString::number(self.score), toQ(std::string(Appreciations[cls])), toQ(self.report));
}

// ---- Edit menu ------------------------------------------------------------------------

void MainWindow::undoCommand() {
    QWidget* f = QApplication::focusWidget();
    // The target panel's handler runs first. If it returns false, the generic undo below runs on
    // the same field.
    if (f && f->objectName() == QLatin1String("TargetField") && targetEdit_ &&
        targetEdit_(QLatin1String(kUndo))) {
        enableMenuItems();
        return;
    }
    // The list view's own undo applies when the view or one of its cell editors has the focus.
    if ((f == view_ || view_->activeEditor()) && view_->undoAvailable()) {
        view_->undo();
    } else if (auto* field = qobject_cast<UndoEditField*>(f)) {
        field->undoEdit();
    } else if (auto* line = qobject_cast<QLineEdit*>(f)) {
        line->undo();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(f)) {
        plain->undo();
    } else if (auto* rich = qobject_cast<QTextEdit*>(f)) {
        rich->undo();
    }
    enableMenuItems();
}

void MainWindow::editCommand(const char* name) {
    QWidget* f = QApplication::focusWidget();
    // The target field's handler comes first; if it returns false, the generic handling below
    // continues.
    if (f && f->objectName() == QLatin1String("TargetField") && targetEdit_ &&
        targetEdit_(QLatin1String(name))) {
        enableMenuItems();
        return;
    }
    const QString clip = QApplication::clipboard()->text();
    if (PrimerCellEditor* e = view_->activeEditor()) {
        // Text goes through insertTyped, the editor's typing path, rather than a raw insert.
        if (name == kPaste)
            e->insertTyped(clip);
        else if (name == kPasteComplement) {
            // The clipboard is cleaned like a typed sequence before its complement is inserted.
            const std::string cleaned = CleanTypedSequence(toStd(clip), 0).text;
            e->insertTyped(toQ(complement(cleaned)));
        } else if (name == kCut)
            e->cut();
        else if (name == kCopy)
            e->copy();
        else if (name == kClear)
            e->insertTyped(QString());
        else if (name == kSelectAll)
            e->selectAll();
        else if (e->hasSelectedText()) {
            // Any remaining command with a selection is a case change. The changed text is then
            // reselected from the same start with its own length.
            const int start = e->selectionStart();
            const QString changed = caseChanged(name, e->selectedText());
            e->insertTyped(changed);
            e->setSelection(start, static_cast<int>(changed.size()));
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(f)) {
        // Line ends in the clipboard become spaces in a single-line field. Paste complement and
        // the case commands do nothing here.
        if (name == kPaste)
            line->insert(toQ(WithoutLineEnds(toStd(clip), " ")));
        else if (name == kCut)
            line->cut();
        else if (name == kCopy)
            line->copy();
        else if (name == kClear)
            line->del();
        else if (name == kSelectAll)
            line->selectAll();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(f)) {
        QTextCursor c = plain->textCursor();
        auto* field = qobject_cast<UndoEditField*>(plain);
        // An UndoEditField records an undo point before each command that alters text. Case
        // commands count only with a selection; Copy and Select All never do.
        if (field &&
            (name == kPaste || name == kPasteComplement || name == kCut || name == kClear ||
             ((name == kLowerCase || name == kUpperCase || name == kInvertCase) && c.hasSelection())))
            field->saveUndo();
        if (name == kPaste)
            plain->paste();
        else if (name == kPasteComplement) {
            plain->insertPlainText(toQ(complement(CleanTypedSequence(toStd(clip), 0).text)));
        } else if (name == kCut)
            plain->cut();
        else if (name == kCopy)
            plain->copy();
        else if (name == kClear)
            c.removeSelectedText();
        else if (name == kSelectAll)
            plain->selectAll();
        else if (c.hasSelection()) {
            // After the case change, the cursor is reset to select the range a..b again.
            const int a = c.selectionStart(), b = c.selectionEnd();
            c.insertText(caseChanged(name, c.selectedText()));
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            plain->setTextCursor(c);
        }
    } else if (auto* rich = qobject_cast<QTextEdit*>(f)) {
        // Copy and Select All work in any rich-text field. Paste, Cut and Clear work only when it
        // is editable; the other commands are ignored there.
        if (name == kCopy)
            rich->copy();
        else if (name == kSelectAll)
            rich->selectAll();
        else if (!rich->isReadOnly()) {
            if (name == kPaste)
                rich->paste();
            else if (name == kCut)
                rich->cut();
            else if (name == kClear)
                rich->textCursor().removeSelectedText();
        }
    }
    // Every path ends by refreshing the menu state, because text, selection or undo availability
    // may have changed.
    enableMenuItems();
}

// ---- Contextual menu -------------------------------------------------------------------

void MainWindow::showContextMenu(const QPoint& globalPos) {
    // The shared menu actions are re-enabled for the current state before they are reused in this
    // menu.
    enableMenuItems();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PrimerListContextMenu"));
    // Entries come from the registered commands, so they share their enabling and their handlers;
    // action() throws for an unknown id.
    menu.addAction(action(kUndo));
    menu.addSeparator();
    // Edit entries appear only while a cell editor is open, and Paste complement only in the
    // sequence column.
    if (PrimerCellEditor* e = view_->activeEditor()) {
        menu.addAction(action(kCut));
        menu.addAction(action(kCopy));
        menu.addAction(action(kPaste));
        if (e->column() == kColSequence) menu.addAction(action(kPasteComplement));
        menu.addAction(action(kClear));
        menu.addAction(action(kSelectAll));
        menu.addSeparator();
    }
    QAction* open = menu.addAction(Tx("MOPen") + QLatin1Char(' ') + Tx("MOpenPrimerList"));
    // This local entry simply triggers the registered open-list command.
    connect(open, &QAction::triggered, action(kOpenPrimerList), &QAction::trigger);
    menu.addSeparator();
    menu.addAction(action(kAddPrimer));
    if (doc_.checkedCount() > 0) menu.addAction(action(kDeleteChecked));
    const auto selected = view_->selectedViewRows();
    if (!selected.empty()) {
        const bool one = selected.size() == 1;
        // The caption and object name depend on whether one or several rows are selected; both
        // cases run deleteRows(false).
        QAction* del = menu.addAction(Tx(one ? "MSupressTheSelectedPrimer" : "MSupressSelectedPrimers"));
        del->setObjectName(QLatin1String(one ? kDeleteSelectedOne : kDeleteSelectedMany));
        connect(del, &QAction::triggered, this, [this] { deleteRows(false); });
    }
    menu.addAction(action(kCheckAll));
    menu.addAction(action(kCheckNonDeg));
    menu.addAction(action(kUncheckAll));
    menu.addSeparator();
    menu.addAction(action(kRunPCR));
    menu.addSeparator();
    QAction* bigger = menu.addAction(Tx("MIncreaseFontSize"));
    bigger->setObjectName(QLatin1String(kIncreaseFont));
    connect(bigger, &QAction::triggered, this, [this] { changeListFontSize(1); });
    QAction* smaller = menu.addAction(Tx("MDecreaseFontSize"));
    smaller->setObjectName(QLatin1String(kDecreaseFont));
    connect(smaller, &QAction::triggered, this, [this] { changeListFontSize(-1); });
    // The "Tm (profile)" toggle that the header holds is added when the header has one.
    if (auto* column =
            view_->horizontalHeader()->findChild<QAction*>(QStringLiteral("ProfileTmColumnToggle"))) {
        menu.addSeparator();
        menu.addAction(column);
    }
    menu.exec(globalPos);
}

void MainWindow::changeListFontSize(double delta) {
    QFont font = view_->font();
    // Without preferences, the new size is the current size plus delta. With preferences,
    // ChangeUserFontSize computes it from the "PrimerList" entry instead.
    double size = font.pointSizeF() + delta;
    if (context_.preferences)
        size = ChangeUserFontSize(*context_.preferences, "PrimerList", delta, font.pointSizeF());
    // Sizes under 4 points are refused, and the font stays as it is.
    if (size < 4) return;
    font.setPointSizeF(size);
    view_->setFont(font);
    // The model receives the font too, so that both use the new size.
    model_->setListFont(font);
    // The row height follows the font: a font 16 pixels high gives rows of 22.
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

} // namespace kelvora::gui
