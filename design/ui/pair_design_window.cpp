/*
 * Implements the pair design window's behaviour: it reads the range fields and option boxes into
 * DesignParameters, keeps the position windows in line with the target and its selection, tests an
 * optional imposed primer, and runs the design search on a TaskRunner. The search result fills
 * DesignResultsModel. loading_ marks field updates made by code so they do not set modified_; each
 * method saves and restores it, so a nested update keeps the outer value. Results are read back by
 * source row through the proxy for copying, export and the primer list. On close, the edited
 * length, dTM, Qmin and pair count go back to the preferences.
 */
#include "design/ui/pair_design_window.h"

#include "core/errors.h"
#include "design/design_fields.h"
#include "design/ui/design_search_task.h"
#include "design/ui/design_ui_support.h"
#include "design/ui/pair_design_fields.h"
#include "design/ui/range_field.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/program_version.h"
#include "matching/target.h"
#include "ui_support/app_context.h"
#include "ui_support/dialogs_over.h"
#include "ui_support/documents/genome_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/progress_window.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/task_runner.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::gui {

PairDesignWindow::~PairDesignWindow() {
    // Waits for any running search before the window's members are destroyed.
    runner_->cancelAndWait();
}

RangeField* PairDesignWindow::field(const char* objectName) const {
    // Looks the field up by object name on each call; callers pass the names listed in kFields.
    return findChild<RangeField*>(QLatin1String(objectName));
}

QString PairDesignWindow::infoText() const {
    return info_->text();
}

void PairDesignWindow::setInfo(const QStringList& lines) {
    // The lines are kept so that testImposedPrimer and find can append to them later.
    infoLines_ = lines;
    info_->setText(lines.join(QLatin1Char('\n')));
}

void PairDesignWindow::setFontSize(double size) {
    QFont font = table_->font();
    font.setPointSizeF(size);
    table_->setFont(font);
    // Row height follows the font: at 12 points rows become 22 pixels, since 12 × 1.9 = 22.8 is
    // truncated.
    table_->verticalHeader()->setDefaultSectionSize(static_cast<int>(size * 1.9));
    // Only changes made outside loading_ are saved; the stored size applied in the constructor is
    // not written back.
    if (ctx_.preferences && !loading_) {
        ctx_.preferences->UserFontSizes["DesignedPrimer"] = size;
        ctx_.preferences->changed = true;
    }
}

void PairDesignWindow::refreshTarget() {
    lenSeq_ = ctx_.target ? static_cast<int>(ctx_.target->state().length()) : 0;
    const bool was = loading_;
    // Marks range updates as loading, so any text change they cause does not count as a user edit.
    loading_ = true;
    for (const auto& entry : kFields) {
        const auto r = DesignFieldRange(entry.field, lenSeq_);
        field(entry.name)->setRange(r.min, r.max);
    }
    loading_ = was;
    amplify_->setEnabled(lenSeq_ > 0);
}

bool PairDesignWindow::event(QEvent* e) {
    // Every activation refits the ranges to the target. Find stays disabled only on the first
    // activation after a search, because justSearched_ is cleared right away and the next
    // activation enables it.
    if (e->type() == QEvent::WindowActivate) {
        refreshTarget();
        find_->setEnabled(!justSearched_);
        justSearched_ = false;
    }
    return QWidget::event(e);
}

void PairDesignWindow::onFieldChanged(RangeField* f, bool byUser) {
    if (byUser) {
        const auto which = static_cast<DesignField>(f->property("designField").toInt());
        // Changing the minimum primer length or any position window unticks the amplify box,
        // because the windows no longer follow the selection.
        if (which == DesignField::Lmin || which == DesignField::xFmin || which == DesignField::xFmax ||
            which == DesignField::xBmin || which == DesignField::xBmax)
            amplify_->setChecked(false);
    }
    if (!loading_) modified_ = true;
    find_->setEnabled(true);
    paintConflicts();
}

void PairDesignWindow::paintConflicts() {
    const auto bad = ConflictingDesignFields(parameters());
    // Only the six window fields, indices 6 to 11, are checked. A field named by
    // ConflictingDesignFields gets the red style and a true "conflict" property; the others are
    // reset.
    for (std::size_t i = 6; i < 12; ++i) {
        RangeField* f = field(kFields[i].name);
        const bool red = std::find(bad.begin(), bad.end(), kFields[i].field) != bad.end();
        f->setStyleSheet(red ? QStringLiteral("color: #FF2B37;") : QString());
        f->setProperty("conflict", red);
    }
}

DesignParameters PairDesignWindow::parameters() const {
    DesignParameters p;
    p.Lmin = field("LminField")->value();
    p.Lmax = field("LmaxEditField")->value();
    p.dTM = field("dTMField")->value();
    p.Qmin = field("QminField")->value();
    p.Npairs = field("PairNumberField")->value();
    p.GCclamp = field("GCclampField")->value();
    p.xFmin = field("xFminEditField")->value();
    p.xFmax = field("xFmaxEditField")->value();
    p.xBmin = field("xBminEditField")->value();
    p.xBmax = field("xBmaxEditField")->value();
    p.LAmpMin = field("LAmpMinField")->value();
    p.LAmpMax = field("LAmpMaxField")->value();
    p.noLowerCaseOption = noLower_->isChecked();
    p.OnlyLowercaseAttheEndOption = lowerEnd_->isChecked();
    p.LowerCaseAtEndXvalue = xValue_->value();
    p.MaxPerPrimer = maxPerPrimer_->value();
    return p;
}

int PairDesignWindow::testImposedPrimer() {
    // Both strands are cleared first, so an absent or rejected primer leaves no imposed primer for
    // the search.
    imposed_ = {};
    // The forward box wins if both are ticked; with neither ticked there is nothing to test and
    // the result is 0.
    const int strand = imposedBox_[0]->isChecked() ? 0 : imposedBox_[1]->isChecked() ? 1 : -1;
    if (strand < 0) return 0;
    const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
    const auto& state = ctx_.target->state();
    const DesignTools tools = DesignToolsOf(ctx_);
    // Cleaned as typed target text is (blanks, numbers of a pasted file, U).
    XqFastString typed(toStd(imposedField_[strand]->text()));
    const std::string primer = trimTarget(typed, false);
    // The field is rewritten only when cleaning changed the text, so the user sees the primer that
    // is actually tested.
    if (toQ(primer) != imposedField_[strand]->text()) imposedField_[strand]->setText(toQ(primer));
    const ImposedPrimerCheck check = TestImposedPrimer(
        primer, strand == 0, state.upper, field("QminField")->value(), tools.preset, tools.quality);
    if (!check.accepted) {
        ctx_.prompts->message(toQ(check.message));
        return -1;
    }
    // Cautions are asked once per key. For example, strand 0, primer ACGTACGT, target generation 5
    // and Qmin 70 give "0 ACGTACGT 5 70". A new target generation or Qmin asks again.
    const QString key = QString::number(strand) + QLatin1Char(' ') + toQ(primer) + QLatin1Char(' ') +
                        QString::number(state.generation) + QLatin1Char(' ') +
                        QString::number(field("QminField")->value());
    // Any answer other than the first button, Continue, stops the check and forgets the accepted
    // key. Each caution is appended to the info lines whether or not it was asked.
    for (const auto& caution : check.cautions) {
        if (key != cautionsAccepted_) {
            QuestionRequest q;
            q.message = toQ(caution);
            q.buttons = {Tx("TContinue"), Tx("BDesignStop")};
            q.objectName = QStringLiteral("ImposedPrimerCaution");
            if (ctx_.prompts->ask(q).button != 0) {
                cautionsAccepted_.clear();
                return -1;
            }
        }
        infoLines_ << toQ(caution);
        setInfo(infoLines_);
    }
    cautionsAccepted_ = key;
    // The candidate's position goes into both ends of that strand's window, pinning the search to
    // that one position.
    imposed_[static_cast<std::size_t>(strand)] = check.candidate;
    const bool was = loading_;
    loading_ = true;
    field(strand == 0 ? "xFminEditField" : "xBminEditField")->setValue(check.candidate.pos);
    field(strand == 0 ? "xFmaxEditField" : "xBmaxEditField")->setValue(check.candidate.pos);
    loading_ = was;
    return 0;
}

void PairDesignWindow::amplifySelection(bool fromMargin) {
    const auto sel = TargetSelection(ctx_);
    const int L = lenSeq_;
    // The margin rule and the box rule both take the selection's start and length, the margin and
    // the target length.
    AmplifyWindows w = fromMargin ? AmplifyFromMargin(sel.start, sel.length, margin_->value(), L)
                                  : AmplifyFromBox(sel.start, sel.length, margin_->value(), L);
    if (!fromMargin) {
        // The box's rule leaves the target length as minimum amplicon, which the
        // search replaces by the larger of the selection's length and the
        // field's minimum: show that value at once rather than a conflicting one.
        w.LAmpMin = std::max(static_cast<int>(sel.length), field("LAmpMinField")->minRange());
    }
    const bool was = loading_;
    loading_ = true;
    field("xFmaxEditField")->setValue(w.xFmax);
    field("xFminEditField")->setValue(w.xFmin);
    field("xBminEditField")->setValue(w.xBmin);
    field("xBmaxEditField")->setValue(w.xBmax);
    field("LAmpMinField")->setValue(w.LAmpMin);
    field("LAmpMaxField")->setValue(w.LAmpMax);
    loading_ = was;
    // Becomes true unless this runs while loading_ is set.
    modified_ = modified_ || !loading_;
    {
        const QSignalBlocker quiet(amplify_); // ticking it here must not apply the box's rule
        amplify_->setChecked(true);
    }
    find_->setEnabled(true);
    paintConflicts();
}

bool PairDesignWindow::find() {
    const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
    // Copies the state, so the background search works on this text even if the target changes
    // meanwhile.
    const TargetState state = ctx_.target ? ctx_.target->state() : TargetState{};
    if (state.empty()) {
        ctx_.prompts->message(Tx("TDesignNoTarget"));
        return false;
    }
    // Only one search at a time; a second click while one runs just shows a message.
    if (runner_->isRunning()) {
        ctx_.prompts->message(Tx("TPLeaseWait"));
        return false;
    }
    infoLines_.clear();
    // The imposed primer counts only while its box is checked, and the
    // target may have changed since it was typed: test it again.
    if (testImposedPrimer() < 0) return false;
    lenSeq_ = static_cast<int>(state.length());
    DesignParameters p = parameters();
    // Fills in the windows from the target length and the smallest allowed amplicon. The completed
    // values are written back to the fields so the user sees what the search used.
    CompleteDesignWindows(p, lenSeq_, DesignFieldRange(DesignField::LAmpMin, lenSeq_).min, lenSeq_);
    const bool was = loading_;
    loading_ = true;
    field("xFminEditField")->setValue(p.xFmin);
    field("xFmaxEditField")->setValue(p.xFmax);
    field("xBminEditField")->setValue(p.xBmin);
    field("xBmaxEditField")->setValue(p.xBmax);
    field("LAmpMinField")->setValue(p.LAmpMin);
    field("LAmpMaxField")->setValue(p.LAmpMax);
    loading_ = was;
    paintConflicts();
    setInfo(infoLines_);

    DesignSearchInput input;
    input.target = state.text;
    input.parameters = p;
    input.tools = DesignToolsOf(ctx_);
    input.imposedForward = imposed_[0];
    input.imposedReverse = imposed_[1];
    input.checkProducts = checkProducts_->isChecked();
    input.cancelledSuffix = Tx("TUserHasCancel");
    input.checkingLabel = Tx("TCheckingProducts");
    // With a genome as the PCR target, the products are counted on it.
    if (ctx_.genome && ctx_.genome->inUse()) {
        input.genome = ctx_.genome->index();
        input.checkingLabel = Tx("TCheckingProductsOnGenome");
    }
    DesignRun meta;
    meta.targetName = DesignTargetName(state.name);
    meta.targetLength = lenSeq_;
    meta.imposedForward = input.imposedForward.has_value();
    meta.imposedReverse = input.imposedReverse.has_value();
    // Keeps the lines from the imposed primer test so the result shows them above the search's own
    // info.
    const QStringList before = infoLines_;

    TaskOptions options;
    options.place = QStringLiteral("SearchPrimerWindow.SearchPrimers");
    options.owner = this;
    options.showProgress = true;
    options.cancellable = true;
    options.title = Tx("TDesignPleaseWait");
    options.label = toQ(DesignStageLabel(0));
    // input is captured by value, so the background task owns its copy of the target and
    // parameters.
    std::function<DesignSearchOutcome(TaskControl&)> work = [input](TaskControl& c) {
        return RunDesignSearch(input, c);
    };
    // On success the run replaces the table's contents and Find is disabled. justSearched_ makes
    // the next activation of the window keep Find disabled.
    std::function<void(DesignSearchOutcome)> finished = [this, meta, before](DesignSearchOutcome out) {
        if (out.result.cancelled) {
            const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
            ctx_.prompts->message(out.cancelText);
            return;
        }
        DesignRun run = meta;
        run.pairs = std::move(out.result.pairs);
        run.products = std::move(out.products);
        model_->setRun(std::move(run));
        table_->resizeColumnsToContents();
        QStringList lines = before;
        for (const auto& l : out.result.info)
            lines << toQ(l);
        setInfo(lines);
        find_->setEnabled(false);
        justSearched_ = true;
    };
    // Candidates and pairs of a cancelled run are dropped: the list stays.
    std::function<bool(DesignSearchOutcome)> cancelled = [this](DesignSearchOutcome out) {
        const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
        ctx_.prompts->message(out.cancelText);
        return true;
    };
    return runner_->start<DesignSearchOutcome>(options, std::move(work), std::move(finished),
                                               std::move(cancelled));
}

void PairDesignWindow::addSelectedToPrimerList() {
    if (!ctx_.primers) return;
    const DesignRun& run = model_->run();
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << proxy_->mapToSource(i).row();
    std::sort(rows.begin(), rows.end());
    const std::string date = toStd(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    const std::string comment = DesignedPrimerComment(date, kProgramVersion, run.targetName);
    int last = 0;
    for (int r : rows) {
        const DesignPair& pair = run.pairs[static_cast<std::size_t>(r)];
        // A strand whose imposed box is ticked is skipped, so only the designed partner primer is
        // added. Names take the form target name, position in brackets, then Fwd or Rev.
        if (!imposedBox_[0]->isChecked())
            last = ctx_.primers->addPrimer(pair.forward.seq,
                                           run.targetName + "(" + std::to_string(pair.forward.pos) + ") Fwd",
                                           comment, true);
        if (!imposedBox_[1]->isChecked())
            last = ctx_.primers->addPrimer(pair.reverse.seq,
                                           run.targetName + "(" + std::to_string(pair.reverse.pos) + ") Rev",
                                           comment, true);
    }
    // last stays 0 when nothing was added; otherwise the last added primer is selected by its UID.
    if (last > 0 && ctx_.selectPrimer) ctx_.selectPrimer(toQ(ctx_.primers->record(last)[kColUID]));
}

QString PairDesignWindow::selectedRowsText() const {
    const DesignRun& run = model_->run();
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << proxy_->mapToSource(i).row();
    std::sort(rows.begin(), rows.end());
    std::vector<DesignPair> pairs;
    std::vector<int> products;
    for (int r : rows) {
        pairs.push_back(run.pairs[static_cast<std::size_t>(r)]);
        // Product counts are collected only when the run has them, for example when product
        // checking was on.
        if (!run.products.empty()) products.push_back(run.products[static_cast<std::size_t>(r)]);
    }
    // With no rows selected the result is an empty string.
    return pairs.empty() ? QString() : toQ(DesignTableText(pairs, products, '\t'));
}

void PairDesignWindow::exportResults() {
    const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
    SaveFileRequest request;
    request.title = Tx("TExportDesignTitle");
    request.filter = QStringLiteral("Tab-separated text (*.tsv);;CSV (*.csv)");
    request.suggestedPath = QStringLiteral("primer pairs.tsv");
    const auto path = ctx_.prompts->chooseSaveFile(request);
    if (!path) return;
    try {
        // A FileError becomes a "cannot save" message; other exceptions are not caught here.
        ExportDesignTable(toStd(*path), model_->run().pairs, model_->run().products);
    } catch (const FileError&) {
        ctx_.prompts->message(Tx("Tcantsave"));
    }
}

void PairDesignWindow::writeBackPreferences() {
    if (!modified_ || !ctx_.preferences) return;
    Preferences& prefs = *ctx_.preferences;
    // A preference is overwritten only when ClampedFieldValue yields a value for the field's text
    // under its current range; otherwise the stored value stays.
    auto store = [&](const char* name, DesignField which, int& target) {
        if (auto v = ClampedFieldValue(toStd(field(name)->text()), DesignFieldRange(which, lenSeq_)))
            target = *v;
    };
    store("LminField", DesignField::Lmin, prefs.PrimerLengthMin);
    store("LmaxEditField", DesignField::Lmax, prefs.PrimerLengthMax);
    store("dTMField", DesignField::dTM, prefs.dTM);
    store("QminField", DesignField::Qmin, prefs.Qmin);
    store("PairNumberField", DesignField::Npairs, prefs.PairNumber);
    // The preferences are marked changed even if every store above was skipped.
    prefs.changed = true;
    modified_ = false;
}

void PairDesignWindow::closeEvent(QCloseEvent* event) {
    // The search is stopped before the preferences are written and the window closes.
    runner_->cancelAndWait();
    writeBackPreferences();
    event->accept();
}

} // namespace kelvora::gui
