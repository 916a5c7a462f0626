/*
 * Top-level window showing a dimer matrix three ways: a sortable score table, a sortable list of
 * primer pairs and a free-energy heat map. compute runs scoring and free energies on a TaskRunner
 * and, on completion, stores the primers and settings used and feeds one result to all three
 * views. The models and heat map borrow model_'s matrix and dg_, so both must stay in the window
 * until the next result replaces them. A click in any view is turned into score-table view
 * coordinates and passed to pairReport, whose text goes to report_. Closing or destroying the
 * window cancels and waits for a running task.
 */
#include "app/dialogs/dimer_matrix_window.h"

#include "app/dialogs/dimer_heat_map.h"
#include "app/dialogs/dimer_matrix_model.h"
#include "app/dialogs/dimer_pairs_model.h"
#include "core/dimer_matrix.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/thermo_fold.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/progress_window.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/task_runner.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora::gui {

DimerMatrixWindow::DimerMatrixWindow(Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), runner_(new TaskRunner(prompts, this)),
      model_(new DimerMatrixModel(this)), proxy_(new QSortFilterProxyModel(this)),
      pairs_(new DimerPairsModel(this)), pairsProxy_(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("DimerMatrixWindow"));
    setWindowTitle(Tx("TDimerMatrixTitle"));
    auto* layout = new QVBoxLayout(this);
    help_ = new QLabel(this);
    help_->setWordWrap(true);
    layout->addWidget(help_);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::UserRole);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("DimerMatrixTabs"));
    tabs_->setAccessibleName(Tx("TDimerMatrixTitle"));
    table_ = new QTableView(tabs_);
    table_->setObjectName(QStringLiteral("DimerMatrixTable"));
    table_->setAccessibleName(Tx("TDimerMatrixTitle"));
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    // Column -1 means unsorted, so rows keep matrix order; sorting uses Qt::UserRole, the integer
    // score, so it is numeric.
    table_->sortByColumn(-1, Qt::AscendingOrder); // matrix order until a header is clicked
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setDefaultSectionSize(56);
    table_->verticalHeader()->setDefaultSectionSize(22);
    tabs_->addTab(table_, Tx("TMatrixScoresTab"));
    pairsProxy_->setSourceModel(pairs_);
    pairsProxy_->setSortRole(Qt::UserRole);
    pairsTable_ = new QTableView(tabs_);
    pairsTable_->setObjectName(QStringLiteral("DimerPairsTable"));
    pairsTable_->setAccessibleName(Tx("TMatrixPairsTab"));
    pairsTable_->setModel(pairsProxy_);
    pairsTable_->setSortingEnabled(true);
    pairsTable_->sortByColumn(DimerPairsModel::DG, Qt::AscendingOrder); // the most stable first
    pairsTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pairsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pairsTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    pairsTable_->verticalHeader()->setDefaultSectionSize(22);
    pairsTable_->verticalHeader()->hide();
    pairsTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tabs_->addTab(pairsTable_, Tx("TMatrixPairsTab"));
    auto* mapPage = new QWidget(tabs_);
    auto* mapLayout = new QVBoxLayout(mapPage);
    heatMap_ = new DimerHeatMap(mapPage);
    heatMap_->setAccessibleName(Tx("TMatrixHeatMapTab"));
    mapLayout->addWidget(heatMap_, 1);
    auto* legend = new QLabel(Tx("THeatMapLegend"), mapPage);
    legend->setObjectName(QStringLiteral("HeatMapLegend"));
    legend->setWordWrap(true);
    mapLayout->addWidget(legend);
    tabs_->addTab(mapPage, Tx("TMatrixHeatMapTab"));
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    export_ = new QPushButton(Tx("BExportAsTable"), this);
    export_->setObjectName(QStringLiteral("ExportMatrixButton"));
    export_->setAccessibleName(export_->text());
    export_->setEnabled(false);
    row->addWidget(export_);
    layout->addLayout(row);

    // The index here is already in view coordinates, which pairReport expects.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        Guarded(QStringLiteral("DimerMatrixWindow.CellClick"), [&] {
            if (report_) report_(pairReport(index.row(), index.column()));
        });
    });
    connect(pairsTable_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        Guarded(QStringLiteral("DimerMatrixWindow.PairClick"), [&] {
            // The pair's row maps back through its own proxy; couple gives the two matrix indexes.
            const QModelIndex source = pairsProxy_->mapToSource(index);
            if (!source.isValid() || !report_) return;
            const auto [a, b] = pairs_->couple(source.row());
            // The report of the order whose 3' end scores best.
            const bool swap = a != b && model_->matrix().at(b, a) > model_->matrix().at(a, b);
            // The chosen matrix cell is mapped into the score table's view coordinates because
            // pairReport maps them back through proxy_.
            report_(pairReport(proxy_->mapFromSource(model_->index(swap ? b : a, swap ? a : b)).row(),
                               proxy_->mapFromSource(model_->index(swap ? b : a, swap ? a : b)).column()));
        });
    });
    connect(heatMap_, &DimerHeatMap::cellClicked, this, [this](int row, int column) {
        Guarded(QStringLiteral("DimerMatrixWindow.HeatMapClick"), [&] {
            if (!report_) return;
            // The heat map reports matrix indexes, so they are mapped into the score table's
            // current sort order first.
            const QModelIndex cell = proxy_->mapFromSource(model_->index(row, column));
            report_(pairReport(cell.row(), cell.column()));
        });
    });
    connect(export_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("DimerMatrixWindow.Export"), [this] { exportTable(); }); });
    resize(760, 560);
}

DimerMatrixWindow::~DimerMatrixWindow() {
    // Waits for a running task, so its completion handler cannot run against a destroyed window.
    runner_->cancelAndWait();
}

bool DimerMatrixWindow::isComputing() const {
    return runner_->isRunning();
}

bool DimerMatrixWindow::compute(std::vector<Primer> primers, const QualityParameters& quality,
                                int primingLength, const ReactionConditions& conditions) {
    // Returns false while a computation runs; calls are not queued.
    if (runner_->isRunning()) return false;
    std::vector<std::string> sequences;
    for (const auto& p : primers)
        sequences.push_back(p.sequence);
    TaskOptions options;
    options.place = QStringLiteral("DimerMatrixWindow.Compute");
    options.owner = this;
    options.showProgress = primers.size() > 60; // small matrices come back at once
    struct Result {
        DimerMatrix scores;
        std::vector<int> selfScores;
        DimerDGMatrix dg;
    };
    // The folder is built here from the conditions at 37 and captured by value, so the worker
    // thread does not touch conditions.
    const ThermoFolder folder(conditions, 37);
    return runner_->start<Result>(
        options,
        [sequences = std::move(sequences), quality, primingLength, folder](TaskControl& control) {
            Result r;
            control.setLabel(Tx("TComputingDimerMatrix"));
            const ScoringTables tables(primingLength);
            // Progress and cancellation pass through control.run; the free-energy pass resets
            // progress to 0 so the bar restarts for its label.
            r.scores = ComputeDimerMatrix(sequences, tables, quality, &control.run);
            for (const auto& s : sequences)
                r.selfScores.push_back(SelfDimerMatch(s, {}, tables, quality).score);
            control.setLabel(Tx("TComputingDimerFreeEnergies"));
            control.run.setProgress(0);
            r.dg = ComputeDimerDGMatrix(sequences, folder, &control.run);
            return r;
        },
        [this, primers = std::move(primers), quality, primingLength,
         name = toQ(conditions.name)](Result r) mutable {
            // The primers and settings are stored only when a result arrives, so pairReport always
            // matches the matrix shown.
            primers_ = std::move(primers);
            quality_ = quality;
            primingLength_ = primingLength;
            QStringList names;
            for (const auto& p : primers_)
                names << toQ(p.id);
            // dg_ is moved into the window before pointers to it are handed to the heat map and
            // model, and it stays until the next result.
            dg_ = std::move(r.dg);
            model_->setMatrix(std::move(r.scores), names, quality_.EndDimerScoreThreshold);
            pairs_->setData(model_->matrix(), std::move(r.selfScores), dg_, names,
                            quality_.EndDimerScoreThreshold);
            heatMap_->setData(&dg_, &model_->matrix(), names);
            model_->setFreeEnergies(&dg_);
            // Counts every ordered cell above the threshold, so a pair over it in both orders
            // counts twice.
            int above = 0;
            for (int v : model_->matrix().scores)
                above += v > quality_.EndDimerScoreThreshold;
            help_->setText(Tx("TDimerMatrixHelp",
                              {{QStringLiteral("\\1\\"), QString::number(quality_.EndDimerScoreThreshold)},
                               {QStringLiteral("\\2\\"), QString::number(above)}}) +
                           QLatin1Char(' ') + Tx("TMatrixConditions", {{QStringLiteral("\\1\\"), name}}));
            export_->setEnabled(model_->rowCount() > 0);
        });
}

QString DimerMatrixWindow::pairReport(int viewRow, int viewColumn) const {
    // viewRow and viewColumn are score-table view coordinates; mapping through proxy_ gives the
    // matrix indexes of the two primers.
    const QModelIndex source = proxy_->mapToSource(proxy_->index(viewRow, viewColumn));
    if (!source.isValid()) return {};
    const Primer& first = primers_.at(static_cast<std::size_t>(source.row()));
    const Primer& second = primers_.at(static_cast<std::size_t>(source.column()));
    // The report is computed again for the one pair clicked, with the stored priming length and
    // quality, rather than kept from compute.
    const DimerResult d = EndPrimerDimerMatch(first.sequence, second.sequence, first.id, second.id,
                                              ScoringTables(primingLength_), quality_);
    const QString head = toQ(first.id) + QStringLiteral(" / ") + toQ(second.id) + QStringLiteral(": ") +
                         QString::number(d.score) + QLatin1Char('\n');
    return head + toQ(d.report);
}

bool DimerMatrixWindow::exportTable() {
    // Nothing is written before a matrix exists; a cancelled file choice also returns false.
    if (model_->rowCount() == 0) return false;
    const auto path = prompts_.chooseSaveFile({Tx("TExportDimerMatrixAs"),
                                               QStringLiteral("Tab-separated text (*.tsv *.txt *.xls)"),
                                               QDir::home().filePath(QStringLiteral("dimer matrix.tsv"))});
    if (!path) return false;
    std::vector<std::string> names;
    for (const auto& p : primers_)
        names.push_back(p.id);
    try {
        // The file is written in matrix order, not the table's sort order; a write error is shown
        // and reported as false.
        writeFileAtomically(toStd(*path), DimerMatrixTSV(model_->matrix(), names));
    } catch (const std::exception& e) {
        prompts_.message(toQ(e.what()));
        return false;
    }
    return true;
}

void DimerMatrixWindow::closeEvent(QCloseEvent* event) {
    // Cancelling before closing keeps a late result from arriving in a closed window.
    runner_->cancelAndWait();
    QWidget::closeEvent(event);
}

} // namespace kelvora::gui
