#include "app/dialogs/dimer_matrix_window.h"

#include "app/dialogs/dimer_matrix_model.h"
#include "core/dimer_matrix.h"
#include "core/errors.h"
#include "core/file_io.h"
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
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora::gui {

DimerMatrixWindow::DimerMatrixWindow(Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), runner_(new TaskRunner(prompts, this)),
      model_(new DimerMatrixModel(this)), proxy_(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("DimerMatrixWindow"));
    setWindowTitle(Tx("TDimerMatrixTitle"));
    auto* layout = new QVBoxLayout(this);
    help_ = new QLabel(this);
    help_->setWordWrap(true);
    layout->addWidget(help_);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::UserRole);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("DimerMatrixTable"));
    table_->setAccessibleName(Tx("TDimerMatrixTitle"));
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(-1, Qt::AscendingOrder); // matrix order until a header is clicked
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setDefaultSectionSize(56);
    table_->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(table_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    export_ = new QPushButton(Tx("BExportAsTable"), this);
    export_->setObjectName(QStringLiteral("ExportMatrixButton"));
    export_->setAccessibleName(export_->text());
    export_->setEnabled(false);
    row->addWidget(export_);
    layout->addLayout(row);

    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        Guarded(QStringLiteral("DimerMatrixWindow.CellClick"), [&] {
            if (report_) report_(pairReport(index.row(), index.column()));
        });
    });
    connect(export_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("DimerMatrixWindow.Export"), [this] { exportTable(); }); });
    resize(760, 560);
}

DimerMatrixWindow::~DimerMatrixWindow() {
    runner_->cancelAndWait();
}

bool DimerMatrixWindow::isComputing() const {
    return runner_->isRunning();
}

bool DimerMatrixWindow::compute(std::vector<Primer> primers, const QualityParameters& quality,
                                int primingLength) {
    if (runner_->isRunning()) return false;
    std::vector<std::string> sequences;
    for (const auto& p : primers)
        sequences.push_back(p.sequence);
    TaskOptions options;
    options.place = QStringLiteral("DimerMatrixWindow.Compute");
    options.owner = this;
    options.showProgress = primers.size() > 60; // small matrices come back at once
    return runner_->start<DimerMatrix>(
        options,
        [sequences = std::move(sequences), quality, primingLength](TaskControl& control) {
            control.setLabel(Tx("TComputingDimerMatrix"));
            return ComputeDimerMatrix(sequences, ScoringTables(primingLength), quality, &control.run);
        },
        [this, primers = std::move(primers), quality, primingLength](DimerMatrix m) mutable {
            primers_ = std::move(primers);
            quality_ = quality;
            primingLength_ = primingLength;
            QStringList names;
            for (const auto& p : primers_)
                names << toQ(p.id);
            model_->setMatrix(std::move(m), names, quality_.EndDimerScoreThreshold);
            int above = 0;
            for (int v : model_->matrix().scores)
                above += v > quality_.EndDimerScoreThreshold;
            help_->setText(Tx("TDimerMatrixHelp",
                              {{QStringLiteral("\\1\\"), QString::number(quality_.EndDimerScoreThreshold)},
                               {QStringLiteral("\\2\\"), QString::number(above)}}));
            export_->setEnabled(model_->rowCount() > 0);
        });
}

QString DimerMatrixWindow::pairReport(int viewRow, int viewColumn) const {
    const QModelIndex source = proxy_->mapToSource(proxy_->index(viewRow, viewColumn));
    if (!source.isValid()) return {};
    const Primer& first = primers_.at(static_cast<std::size_t>(source.row()));
    const Primer& second = primers_.at(static_cast<std::size_t>(source.column()));
    const DimerResult d = EndPrimerDimerMatch(first.sequence, second.sequence, first.id, second.id,
                                              ScoringTables(primingLength_), quality_);
    const QString head = toQ(first.id) + QStringLiteral(" / ") + toQ(second.id) + QStringLiteral(": ") +
                         QString::number(d.score) + QLatin1Char('\n');
    return head + toQ(d.report);
}

bool DimerMatrixWindow::exportTable() {
    if (model_->rowCount() == 0) return false;
    const auto path = prompts_.chooseSaveFile({Tx("TExportDimerMatrixAs"),
                                               QStringLiteral("Tab-separated text (*.tsv *.txt *.xls)"),
                                               QDir::home().filePath(QStringLiteral("dimer matrix.tsv"))});
    if (!path) return false;
    std::vector<std::string> names;
    for (const auto& p : primers_)
        names.push_back(p.id);
    try {
        writeFileAtomically(toStd(*path), DimerMatrixTSV(model_->matrix(), names));
    } catch (const std::exception& e) {
        prompts_.message(toQ(e.what()));
        return false;
    }
    return true;
}

void DimerMatrixWindow::closeEvent(QCloseEvent* event) {
    runner_->cancelAndWait();
    QWidget::closeEvent(event);
}

} // namespace kelvora::gui
