/*
 * Assembles the genome overview window and keeps its parts in step: a caption, the drawing view in
 * a vertically scrolling area, a margin field with an open button, and a sortable amplicon table.
 * Each run change from the document goes through showRun, which hands the same shared run to the
 * table model and the view. The table's current row drives the view highlight and the button's
 * state. A click in the view selects the table row and asks for the region at once. Enter, a
 * double-click or the button ask for the region of the table's current row. Rows are mapped
 * through the sort proxy, so amplicon indexes follow the source model's row order.
 */
#include "app/genome/genome_overview_window.h"

#include "app/genome/genome_amplicon_model.h"
#include "app/genome/genome_overview_view.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/row_table.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// Margin, in bases beyond each amplicon end, that the field starts with.
constexpr int kDefaultMargin = 1000;
}

GenomeOverviewWindow::GenomeOverviewWindow(GenomeDocument& genome, QWidget* parent)
    : QWidget(parent, Qt::Window), genome_(genome) {
    setObjectName(QStringLiteral("GenomeOverviewWindow"));
    setWindowTitle(Tx("TGenomeOverviewTitle"));
    setAccessibleName(Tx("TGenomeOverviewTitle"));

    caption_ = new QLabel;
    caption_->setObjectName(QStringLiteral("GenomeOverviewCaption"));
    caption_->setWordWrap(true);
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* legend = new QLabel(Tx("TGenomeLegend"));
    legend->setObjectName(QStringLiteral("GenomeOverviewLegend"));

    view_ = new GenomeOverviewView;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("GenomeOverviewScroll"));
    scroll->setWidget(view_);
    // A resizable widget follows the viewport width, so the bars always fit. With horizontal
    // scrolling off, rows scroll vertically once the view's minimum height exceeds the viewport.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    margin_ = new QSpinBox;
    margin_->setObjectName(QStringLiteral("RegionMarginField"));
    margin_->setAccessibleName(Tx("TRegionMarginName"));
    margin_->setToolTip(Tx("HRegionMargin"));
    // Margins run from 0 to ten million, stepping by 500.
    margin_->setRange(0, 10000000);
    margin_->setSingleStep(500);
    margin_->setValue(kDefaultMargin);
    margin_->setSuffix(Tx("TRegionMarginSuffix"));
    auto* marginLabel = new QLabel(Tx("LRegionMargin"));
    marginLabel->setBuddy(margin_);
    open_ = new QPushButton(Tx("BOpenRegion"));
    open_->setObjectName(QStringLiteral("OpenRegionButton"));
    open_->setAccessibleName(Tx("BOpenRegion"));
    open_->setToolTip(Tx("HOpenRegion"));
    // Disabled until a table row becomes current.
    open_->setEnabled(false);

    model_ = new GenomeAmpliconModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    table_ =
        NewRowTable(model_, proxy_, QStringLiteral("GenomeAmpliconTable"), Tx("TGenomeAmpliconTableName"));
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(legend, 1);
    controls->addWidget(marginLabel);
    controls->addWidget(margin_);
    controls->addWidget(open_);
    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(caption_);
    topLayout->addWidget(scroll, 1);
    topLayout->addLayout(controls);
    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("GenomeOverviewSplitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(top);
    split->addWidget(table_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(split);
    // Most of the screen, at most 1000 x 640.
    QSize size(1000, 640);
    // Uses the parent's screen when there is a parent, else the primary screen, and caps the size
    // to 80% of its available area. A 1280 x 720 area gives 1000 x 576.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.8);
    resize(size);

    // Selects and scrolls to the row, then asks for the region directly with the field's margin
    // rather than through requestCurrent.
    connect(view_, &GenomeOverviewView::ampliconClicked, this, [this](std::size_t amplicon) {
        Guarded(QStringLiteral("GenomeOverview.AmpliconClicked"), [&] {
            selectAmplicon(amplicon);
            emit regionRequested(amplicon, margin_->value());
        });
    });
    // Enter and a double-click both activate a row.
    connect(table_, &QAbstractItemView::activated, this,
            [this] { Guarded(QStringLiteral("GenomeOverview.RowActivated"), [this] { requestCurrent(); }); });
    connect(open_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("GenomeOverview.OpenRegion"), [this] { requestCurrent(); }); });
    // Keeps the view highlight and the button in step with the table; -1 for no current row clears
    // the highlight and disables the button.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        view_->setCurrentAmplicon(currentAmplicon());
        open_->setEnabled(currentAmplicon() >= 0);
    });
    connect(&genome_, &GenomeDocument::lastRunChanged, this,
            [this] { Guarded(QStringLiteral("GenomeOverview.RunChanged"), [this] { showRun(); }); });
    // Shows whatever run the document holds already.
    showRun();
}

// Model and view are reset even when there is no run, so neither keeps the old one. The button is
// disabled because the previous current row no longer refers to this run.
void GenomeOverviewWindow::showRun() {
    // The views share the run: it stays whole while they show it.
    const std::shared_ptr<const GenomeRun> run = genome_.lastRunPtr();
    model_->reset(run);
    view_->setRun(run);
    open_->setEnabled(false);
    if (!run) {
        caption_->setText(Tx("TGenomeOverviewNoRun"));
        return;
    }
    caption_->setText(Tx("TGenomeOverviewCaption",
                         {{QStringLiteral("\\1\\"), genome_.description()},
                          {QStringLiteral("\\2\\"), QString::number(run->result.matchCount())},
                          {QStringLiteral("\\3\\"), QString::number(run->result.amplicons.size())}}));
    // Column widths follow the new contents.
    table_->resizeColumnsToContents();
}

// The current index is in proxy (sorted) order. mapToSource gives the model row, so if sorting
// puts source row 7 at view row 0, this returns 7.
std::ptrdiff_t GenomeOverviewWindow::currentAmplicon() const {
    const QModelIndex current = table_->selectionModel()->currentIndex();
    if (!current.isValid()) return -1;
    return proxy_->mapToSource(current).row();
}

// Does nothing if the amplicon has no row in the proxy.
void GenomeOverviewWindow::selectAmplicon(std::size_t amplicon) {
    const QModelIndex row = proxy_->mapFromSource(model_->index(static_cast<int>(amplicon), 0));
    if (!row.isValid()) return;
    table_->selectRow(row.row());
    table_->scrollTo(row);
}

// Does nothing without a current row.
void GenomeOverviewWindow::requestCurrent() {
    const std::ptrdiff_t a = currentAmplicon();
    if (a >= 0) emit regionRequested(static_cast<std::size_t>(a), margin_->value());
}

} // namespace kelvora::gui
