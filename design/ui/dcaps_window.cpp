/*
 * Builds and drives the dCAPS window: a results table above a details panel, a drawing canvas and
 * a gel view, plus buttons and menus whose slots each run through Guarded under a named action.
 * analyse asks for the substitution, runs the analysis, stores it in run_, and fill then rebuilds
 * the table from run_.analysis.rows. Every later step starts from selectedResult, which maps the
 * selected table row to one index shared by run_.analysis.RSLT, run_.analysis.rows and
 * run_.recognition. showSelected, the primer-list button, Copy and the picture all read that same
 * run, while export writes every row of it.
 */
#include "design/ui/dcaps_window.h"

#include "core/errors.h"
#include "design/design_fields.h"
#include "design/ui/dcaps_canvas.h"
#include "design/ui/design_ui_support.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/program_version.h"
#include "matching/primer_match.h"
#include "ui_support/app_context.h"
#include "ui_support/dialogs_over.h"
#include "ui_support/documents/enzyme_list_document.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kelvora::gui {

DcapsWindow::DcapsWindow(AppContext& context, EnzymeListDocument& enzymes, QWidget* parent)
    : QMainWindow(parent), ctx_(context), enzymes_(enzymes) {
    setObjectName(QStringLiteral("dCAPSwindow"));
    setWindowTitle(Tx("TdCAPSWindowTitle"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* split = new QSplitter(Qt::Vertical, central);
    layout->addWidget(split, 1);

    // Ten columns: the nine headed ones, then a hidden one whose cell holds, as text, the index of
    // that row's result in the analysis. A table row is mapped to its result through this cell,
    // not through the row's position.
    model_ = new QStandardItemModel(0, 10, this);
    const char* heads[] = {"wCAPS_HEAD_NAME",
                           "wCAPS_HEAD_SITE",
                           "wCAPS_HEAD_TGT",
                           "wCAPS_HEAD_ANALYSIS",
                           "wCAPS_HEAD_VERSION",
                           "wCAPS_HEAD_STRAND",
                           "wCAPS_HEAD_PRIMER",
                           "wCAPS_HEAD_NEXT_UPSTRM_SITE",
                           "wCAPS_HEAD_NEXT_DWNSTRM_SITE"};
    for (int c = 0; c < 9; ++c)
        model_->setHorizontalHeaderItem(c, new QStandardItem(Tx(heads[c])));
    model_->setHorizontalHeaderItem(9, new QStandardItem(QString()));
    table_ = new QTableView(split);
    table_->setObjectName(QStringLiteral("dCAPSresults"));
    table_->setAccessibleName(Tx("TdCAPSResults"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(22);
    // The column stays in the model but out of sight, because its cell is the only link from a
    // table row to its result.
    table_->setColumnHidden(9, true);
    split->addWidget(table_);

    auto* bottom = new QSplitter(Qt::Horizontal, split);
    details_ = new QTextEdit(bottom);
    details_->setObjectName(QStringLiteral("InfoField"));
    details_->setAccessibleName(Tx("TdCAPSDetails"));
    details_->setReadOnly(true);
    canvas_ = new DcapsCanvas(bottom);
    gel_ = new GelView(bottom);
    bottom->addWidget(details_);
    bottom->addWidget(canvas_);
    bottom->addWidget(gel_);
    bottom->setStretchFactor(0, 2);
    bottom->setStretchFactor(1, 3);
    bottom->setStretchFactor(2, 1);
    // The description reads without dragging: room for its longest lines.
    details_->setMinimumWidth(details_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 26);
    // These are the starting widths of the three panes; the stretch factors above then share any
    // extra space 2:3:1.
    bottom->setSizes({details_->minimumWidth() + 60, 520, 180});
    split->addWidget(bottom);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(Tx("BAddToPrimerList"), central);
    add_->setObjectName(QStringLiteral("PushButton2"));
    export_ = new QPushButton(Tx("BdCAPSExport"), central);
    export_->setObjectName(QStringLiteral("PushButton4"));
    buttons->addStretch(1);
    buttons->addWidget(add_);
    buttons->addWidget(export_);
    layout->addLayout(buttons);
    setCentralWidget(central);

    connect(add_, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("dCAPSwindow.PushButton2_Action"), [this] { addSelectedToPrimerList(); });
    });
    connect(export_, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("dCAPSwindow.PushButton4_Action"), [this] { exportResults(); });
    });
    // Selecting a row redraws the canvas, the gel and the details. fill also calls showSelected
    // directly, because the rebuilt table starts with no selection.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        Guarded(QStringLiteral("dCAPSwindow.dCAPSresults_SelectionChanged"), [this] { showSelected(); });
    });
    connect(canvas_, &DcapsCanvas::saveRequested, this,
            [this] { Guarded(QStringLiteral("dCAPSwindow.SavePicture"), [this] { savePicture(); }); });
    QMenu* menu = menuBar()->addMenu(Tx("MdCAPSWindowMenu"));
    menu->setObjectName(QStringLiteral("dCAPSWindowMenu"));
    QAction* again = menu->addAction(Tx("MdCAPSRun"));
    again->setObjectName(QStringLiteral("dCAPSRunMenu"));
    connect(again, &QAction::triggered, this,
            [this] { Guarded(QStringLiteral("dCAPSwindow.dCAPSAnalyse"), [this] { analyse(); }); });
    QAction* save = menu->addAction(Tx("MdCAPSSavePicture"));
    save->setObjectName(QStringLiteral("dCAPSSavePictureMenu"));
    connect(save, &QAction::triggered, this,
            [this] { Guarded(QStringLiteral("dCAPSwindow.SavePicture"), [this] { savePicture(); }); });
    // Copy: the picture when the canvas has the focus, else the selected row.
    QMenu* edit = menuBar()->addMenu(Tx("MdCAPSEditMenu"));
    edit->setObjectName(QStringLiteral("dCAPSEditMenu"));
    QAction* copy = edit->addAction(Tx("MdCAPSCopy"));
    copy->setObjectName(QStringLiteral("EditCopy"));
    copy->setShortcut(QKeySequence::Copy);
    // With no selected row, selectedRowsText is empty and the clipboard is left as it was.
    connect(copy, &QAction::triggered, this, [this] {
        if (canvas_->hasFocus())
            canvas_->copyPicture();
        else if (const QString rows = selectedRowsText(); !rows.isEmpty())
            QApplication::clipboard()->setText(rows);
    });
    resize(1100, 640);
}

bool DcapsWindow::analyse() {
    // Held for the whole method, so every prompt below is shown while it exists.
    const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
    // Without a target document the default state is used, so the mark check runs on an empty
    // text.
    const TargetState state = ctx_.target ? ctx_.target->state() : TargetState{};
    const std::string& text = state.text;
    DcapsMark mark;
    try {
        mark = dCAPSMarkedBase(text);
    } catch (const InputError& e) {
        // Only the exact target-length message gets its own warning. Every other InputError from
        // the mark check is reported as the missing lower-case base.
        ctx_.prompts->message(std::string_view(e.what()) == kDcapsTargetLengthMessage
                                  ? Tx("TdCAPSTargetTooLongWarning")
                                  : Tx("TdCAPSWarningNoLowerCase"));
        return false;
    }
    // A non-empty warning is only shown; the analysis still goes on.
    if (const std::string warning = dCAPSMarkWarning(text); !warning.empty())
        ctx_.prompts->message(toQ(warning));
    // The allowed bases appear in the question and, if the typed answer is refused, again in the
    // refusal message.
    const QString allowed = toQ(dCAPSAllowedSubstitutions(mark.w));
    QuestionRequest q;
    q.message = Tx("TdCAPSMsg1", {{QStringLiteral("##SUBST##"), allowed},
                                  {QStringLiteral("##WTN##"), QString(QLatin1Char(mark.w))},
                                  {QStringLiteral("##POSMUT##"), QString::number(mark.P)}});
    q.buttons = {Tx("BOK"), Tx("BCancel")};
    q.withTextField = true;
    q.objectName = QStringLiteral("dCAPSSubstitutionDialog");
    const QuestionAnswer a = ctx_.prompts->ask(q);
    // Button 0 is OK, the first of the two buttons. Cancel or any other answer stops here and
    // leaves the previous results.
    if (a.button != 0) return false;
    const std::string typed = toStd(a.text);
    try {
        // Throws InputError when the typed text is not an allowed substitution for the marked
        // base; the typed text is then quoted back in the warning.
        dCAPSCheckSubstitution(mark, typed);
    } catch (const InputError&) {
        ctx_.prompts->message(Tx("TdCAPSWarningNonAuthorized", {{QStringLiteral("##INPUT##"), a.text},
                                                                {QStringLiteral("##NUCL##"), allowed}}));
        return false;
    }
    DcapsRun run;
    try {
        // The preset and quality come from the preferences when there are any, otherwise from the
        // first standard preset (see DesignToolsOf).
        const DesignTools tools = DesignToolsOf(ctx_);
        run.analysis = dCAPSAnalyse(text, typed, enzymes_.catalogue(), tools.preset, tools.quality);
    } catch (...) {
        ctx_.prompts->message(Tx("TdCAPSOups"));
        return false;
    }
    run.targetText = text;
    run.targetName = DesignTargetName(state.name);
    run.targetLength = static_cast<int>(text.size());
    // Only the first character of the accepted text is kept; showSelected passes it to the band
    // prediction.
    run.substitution = typed.at(0);
    // One recognition text is stored per result, in RSLT order, so recognition[i] belongs to
    // RSLT[i].
    for (const auto& r : run.analysis.RSLT)
        run.recognition.push_back(RecognitionOf(enzymes_.catalogue(), r.EnzName));
    // run_ is replaced only here, after every check and the analysis have succeeded, and the table
    // is rebuilt from it at once.
    run_ = std::move(run);
    fill();
    return true;
}

void DcapsWindow::fill() {
    // Removing the rows also drops the selection, so showSelected below falls back to empty
    // panels.
    model_->removeRows(0, model_->rowCount());
    for (const auto& row : run_.analysis.rows) {
        QList<QStandardItem*> items;
        // Cells fill the columns in order, so the cell at position 9 of a row becomes the hidden
        // index.
        for (const auto& cell : row)
            items << new QStandardItem(toQ(cell));
        model_->appendRow(items);
    }
    table_->resizeColumnsToContents();
    // Kept hidden after resizing to contents, so the index never shows.
    table_->setColumnHidden(9, true);
    showSelected();
}

int DcapsWindow::selectedResult() const {
    const auto rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    // Example: hidden text "3" with five results gives 3, and "7" gives -1. Text that is not a
    // number reads as 0 through toInt.
    const int index = model_->item(rows.first().row(), 9)->text().toInt();
    return index >= 0 && index < static_cast<int>(run_.analysis.RSLT.size()) ? index : -1;
}

void DcapsWindow::showSelected() {
    const int i = selectedResult();
    if (i < 0) {
        // With no valid selection the canvas and gel are emptied; the details panel is not
        // touched.
        canvas_->setResult(std::nullopt, {}, 0);
        gel_->setBands(std::nullopt);
        return;
    }
    const auto idx = static_cast<std::size_t>(i);
    // The same index picks the result, its table row and, below, its enzyme's recognition text.
    const dCAPS_result& r = run_.analysis.RSLT[idx];
    const DcapsRow& row = run_.analysis.rows[idx];
    canvas_->setResult(r, row, run_.targetLength);

    const DesignTools tools = DesignToolsOf(ctx_);
    BandOptions options;
    // Without preferences, the band design keeps BandOptions' own limits.
    if (ctx_.preferences) {
        options.design.Lmin = ctx_.preferences->PrimerLengthMin;
        options.design.Lmax = ctx_.preferences->PrimerLengthMax;
        options.design.Qmin = ctx_.preferences->Qmin;
    }
    // Predicts the WT, MUT and HET band sizes from the stored target text, the typed substitution
    // and the enzyme's recognition text.
    const GenotypeBands bands =
        dCAPSGenotypeBands(run_.analysis, idx, run_.targetText, run_.substitution, run_.recognition[idx],
                           options, tools.preset, tools.quality);
    gel_->setBands(bands);

    // Detail panel: the heading, the site with the marked base (and the
    // mismatches) in colour, the suggested primer, then the bands.
    auto coloured = [&](const std::string& site, bool mismatches) {
        QString html;
        // Positions are 1-based, and the edited base wins over a mismatch at the same position.
        // Example: with deltaEditedNuclPos 3, the third letter of "GAATTC" gets the edited colour;
        // a mismatch list holding 5 colours the fifth letter only when mismatches is true.
        for (std::size_t k = 0; k < site.size(); ++k) {
            const int pos = static_cast<int>(k) + 1;
            const QString letter = QString(QLatin1Char(site[k])).toHtmlEscaped();
            const bool isMismatch =
                mismatches && std::find(r.deltaUnmatchingPos.begin(), r.deltaUnmatchingPos.end(), pos) !=
                                  r.deltaUnmatchingPos.end();
            if (pos == r.deltaEditedNuclPos)
                html += QStringLiteral("<b><span style='color:#1100AA'>%1</span></b>").arg(letter);
            else if (isMismatch)
                html += QStringLiteral("<b><span style='color:#FF0011'>%1</span></b>").arg(letter);
            else
                html += letter;
        }
        return html;
    };
    // A Score of 0 is treated as a plain CAPS site: CAPS heading, no target site and no suggested
    // primer.
    const bool caps = r.Score == 0;
    // pre-wrap: the texts' double blanks ("WT  Fwd", "sequences  191") are shown as written.
    QString html =
        QStringLiteral(
            "<p style='font-size:14pt'><b>%1</b></p><p style='font-size:12pt; white-space:pre-wrap'>")
            .arg((caps ? Tx("TCAPS") : Tx("TdCAPS")).toHtmlEscaped());
    // The enzyme site is never marked for mismatches; only the target site of a dCAPS is.
    html += toQ(r.EnzName).toHtmlEscaped() + QStringLiteral(" (") + coloured(r.EnzSite, false);
    if (!caps) html += QStringLiteral("/") + coloured(r.TargetSite, true);
    // row[4] is the text of the version column.
    html += toQ(row[4]).prepend(QLatin1Char(' ')).toHtmlEscaped();
    if (caps) {
        html += r.ForwardStrand ? QStringLiteral(" Fwd)") : QStringLiteral(" Rev)");
    } else {
        html += r.ForwardStrand ? QStringLiteral(" Fwd) - Suggested primer: ")
                                : QStringLiteral(" Rev) Suggested primer: ");
        html += toQ(row[6]).toHtmlEscaped();
        // For a forward primer the next-downstream column is read, for a reverse one the
        // next-upstream column. Any non-zero distance adds a warning that the enzyme also cuts
        // there.
        const double v = NumericValue(r.ForwardStrand ? row[8] : row[7]);
        if (v != 0)
            html += QStringLiteral(" &lt;!&gt;: ") + toQ(r.EnzName).toHtmlEscaped() +
                    QStringLiteral(" cut also WT and MUT sequences  ") +
                    QString::number(static_cast<long long>(v)) +
                    (r.ForwardStrand ? QStringLiteral(" downstream ") : QStringLiteral(" upstream")) +
                    QStringLiteral("of suggested primer");
    }
    html += QStringLiteral("</p>");
    // Joins the sizes with commas, e.g. {310, 120} gives "310, 120".
    auto sizes = [](const std::vector<int>& v) {
        QStringList s;
        for (int x : v)
            s << QString::number(x);
        return s.join(QStringLiteral(", "));
    };
    // When the band prediction reports nothing designed, only the no-bands text follows.
    if (bands.designed) {
        html +=
            QStringLiteral("<p style='font-size:12pt'>%1<br>").arg(Tx("TdCAPSBandsHeading").toHtmlEscaped());
        // The label key is chosen by caps, followed by the partner sequence and the product size.
        html += (caps ? Tx("TdCAPSPair") : Tx("TdCAPSPartner")).toHtmlEscaped() + toQ(bands.partner) +
                QStringLiteral(" (%1 bp)<br>").arg(bands.productSize);
        html += QStringLiteral("WT: %1<br>MUT: %2<br>HET: %3</p>")
                    .arg(sizes(bands.WT), sizes(bands.MUT), sizes(bands.HET));
    } else {
        html += QStringLiteral("<p style='font-size:12pt'>%1</p>").arg(Tx("TdCAPSNoBands").toHtmlEscaped());
    }
    details_->setHtml(html);
}

void DcapsWindow::addSelectedToPrimerList() {
    const int i = selectedResult();
    // Nothing happens without a selection or a primer list.
    if (i < 0 || !ctx_.primers) return;
    const DcapsRow& row = run_.analysis.rows[static_cast<std::size_t>(i)];
    // Rows with an empty primer cell add nothing.
    if (row[6].empty()) return;
    // The name comes from a keyed template whose placeholders are filled from the target name and
    // the row's cells.
    QString name = Tx("SCapsResultAmoce");
    name.replace(QStringLiteral("@TARGETNAME@"), toQ(run_.targetName));
    name.replace(QStringLiteral("@CAPS@"), toQ(row[3]));
    name.replace(QStringLiteral("@STRAND@"), toQ(row[5]));
    name.replace(QStringLiteral("@MUT@"), toQ(row[4]));
    name.replace(QStringLiteral("@RE@"), toQ(row[0]));
    name.replace(QStringLiteral("@SITE@"), toQ(row[1]));
    // The current date, in the current locale's short format, goes into the primer's comment.
    const std::string date = toStd(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    const std::string comment = DesignedPrimerComment(date, kProgramVersion, run_.targetName, toStd(name));
    // addPrimer returns the index of the new record; that record's UID is then selected when a
    // selectPrimer callback is set.
    const int added = ctx_.primers->addPrimer(row[6], toStd(name), comment, true);
    if (ctx_.selectPrimer) ctx_.selectPrimer(toQ(ctx_.primers->record(added)[kColUID]));
}

QString DcapsWindow::selectedRowsText() const {
    const int i = selectedResult();
    if (i < 0) return {};
    // Gives the selected row alone, laid out by dCAPSExportText with tab separators.
    return toQ(dCAPSExportText({run_.analysis.rows[static_cast<std::size_t>(i)]}, '\t'));
}

void DcapsWindow::exportResults() {
    const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
    SaveFileRequest request;
    request.title = Tx("TdCAPSExportPrompt");
    request.filter = QStringLiteral("xls (*.xls);;csv (*.csv)");
    request.suggestedPath = QStringLiteral("dCAPS results");
    const auto path = ctx_.prompts->chooseSaveFile(request);
    // No chosen path, e.g. a cancelled dialog, ends here.
    if (!path) return;
    try {
        // Writes every row of the run, whatever is selected. Only FileError is caught here.
        dCAPSExport(toStd(*path), run_.analysis.rows);
    } catch (const FileError&) {
        ctx_.prompts->message(Tx("Tcantsave"));
    }
}

void DcapsWindow::savePicture() {
    const DialogsOver over(*ctx_.prompts, this, ctx_.mainWindow);
    SaveFileRequest request;
    request.title = Tx("TdCAPSSavePicture");
    request.filter = QStringLiteral("PNG (*.png);;SVG (*.svg)");
    request.suggestedPath = QStringLiteral("dCAPS.png");
    const auto path = ctx_.prompts->chooseSaveFile(request);
    if (!path) return;
    try {
        // The canvas writes the picture it currently shows; a FileError gives the cannot-save
        // message.
        canvas_->savePicture(*path);
    } catch (const FileError&) {
        ctx_.prompts->message(Tx("Tcantsave"));
    }
}

} // namespace kelvora::gui
