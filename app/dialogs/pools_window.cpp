/*
 * Builds and drives the multiplex pools window. Pairs come in from a primer list or a file.
 * findPools copies them, with the target, scoring and options, into a task on the runner; its
 * result callback replaces pairs_, interactions_ and result_, then showResult rebuilds the tree,
 * conflict list, summary and heat map. All these views read result_.poolOf and interactions_, so a
 * move or removal edits those and calls showResult again rather than editing widgets. resultNames_
 * keeps the last result's pair names so a repair can hand the former pools to the search by name.
 */
#include "app/dialogs/pools_window.h"

#include "app/dialogs/pool_heat_map.h"
#include "core/conditions.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/thermo_fold.h"
#include "design/pool_pairs.h"
#include "documents/primer_bed.h"
#include "ui_support/dialogs_over.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/progress_window.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/task_runner.h"

#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <sstream>

namespace kelvora::gui {

namespace {
// Pair items carry their input index into pairs_ and pool headers carry -1; this is how Delete, a
// drop and the context menu tell a pair from a pool header.
constexpr int kPairRole = Qt::UserRole;     // input index of a pair item (-1 on pool items)
// Both pair items and pool headers carry their 0-based pool, so a drop on either kind of item
// yields a target pool.
constexpr int kPoolRole = Qt::UserRole + 1; // pool of the item

// A free energy as the window shows it (kcal/mol, two decimals).
QString energyText(const std::optional<double>& dg) {
    // An absent energy shows as a question mark; e.g. -3.456 shows as -3.46.
    return dg ? QString::number(*dg, 'f', 2) : QStringLiteral("?");
}
} // namespace

// The tree of pools: a pair dropped on a pool (or on one of its pairs) moves
// there; the window rebuilds the tree.
class PoolTree : public QTreeWidget {
  public:
    // Called with the dragged pair's input index and the target's pool; the tree never moves items
    // itself, the window rebuilds it.
    std::function<void(int pair, int pool)> moved;
    // Called with the input index of the current pair item when Delete is pressed.
    std::function<void(int pair)> removed;
    explicit PoolTree(QWidget* parent) : QTreeWidget(parent) {
        // InternalMove allows dragging within the tree, but dropEvent below reports the move
        // instead of letting Qt reparent the item.
        setDragDropMode(QAbstractItemView::InternalMove);
        // With single selection, currentItem is taken as the one dragged pair in dropEvent.
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidgetItem* item = currentItem();
        // Delete acts only on pair items (role >= 0) and only when a handler is set; otherwise the
        // key goes to the normal tree handling.
        if (event->key() == Qt::Key_Delete && item && item->data(0, kPairRole).toInt() >= 0 && removed) {
            removed(item->data(0, kPairRole).toInt());
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* source = currentItem();
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // IgnoreAction plus accept keeps Qt from moving or deleting the item, so the tree only
        // changes when the window rebuilds it from result_.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // No dragged item, a drop on empty space, a dragged pool header (pair role -1) or no
        // handler: nothing happens.
        if (!source || !target || source->data(0, kPairRole).toInt() < 0 || !moved) return;
        // The target's pool role serves both kinds of target: dropping on a pair means that pair's
        // pool.
        moved(source->data(0, kPairRole).toInt(), target->data(0, kPoolRole).toInt());
    }
};

// The preset starts as a standard one looked up by name until setScoring replaces it. The folder
// is built from the first built-in condition profile and is used only for the free energies of the
// reported couples.
PoolsWindow::PoolsWindow(Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), runner_(new TaskRunner(prompts, this)),
      preset_(*StandardPreset("Smart")),
      folder_(std::make_unique<ThermoFolder>(BuiltInConditionProfiles().front(), 37)) {
    setObjectName(QStringLiteral("PoolsWindow"));
    setWindowTitle(Tx("TPoolsTitle"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    source_ = new QLabel(this);
    source_->setObjectName(QStringLiteral("PoolPairsLabel"));
    top->addWidget(source_, 1);
    auto* load = new QPushButton(Tx("BLoadPairs"), this);
    load->setObjectName(QStringLiteral("LoadPairsButton"));
    load->setAccessibleName(load->text());
    top->addWidget(load);
    layout->addLayout(top);

    auto* fields = new QHBoxLayout;
    // Each spin box gets a buddy label with the same keyed text, which is also its accessible
    // name. The lambda captures by reference, so it is used only inside the constructor.
    auto spin = [&](const char* name, const char* label, int min, int max, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(min, max);
        box->setValue(value);
        box->setAccessibleName(Tx(label));
        auto* l = new QLabel(Tx(label), this);
        l->setBuddy(box);
        fields->addWidget(l);
        fields->addWidget(box);
        return box;
    };
    // The spin box's 0 is shown as a keyed text. findPools passes it on as options.pools, and a
    // repair replaces it with the last result's pool count.
    poolCount_ = spin("PoolCountField", "LPoolCount", 0, 1000, 0);
    poolCount_->setSpecialValueText(Tx("TFewestPools"));
    cutoff_ = spin("PoolCutoffField", "LPoolCutoff", kPoolCutoffMin, kPoolCutoffMax, kPoolCutoffDefault);
    // The seed reaches the search cast to a 64-bit unsigned value.
    seed_ = spin("PoolSeedField", "LPoolSeed", 0, 1000000000, 1);
    // The product limit is read only when a target is set, as the cap passed to PlacePairProducts.
    limit_ = spin("PoolProductLimitField", "LPoolProductLimit", 1, 100000000, 4000);
    fields->addStretch();
    find_ = new QPushButton(Tx("BFindPools"), this);
    find_->setObjectName(QStringLiteral("FindPoolsButton"));
    repair_ = new QPushButton(Tx("BRepairPools"), this);
    repair_->setObjectName(QStringLiteral("RepairPoolsButton"));
    export_ = new QPushButton(Tx("BExportPools"), this);
    export_->setObjectName(QStringLiteral("ExportPoolsButton"));
    for (QPushButton* b : {find_, repair_, export_}) {
        b->setAccessibleName(b->text());
        fields->addWidget(b);
    }
    layout->addLayout(fields);

    // Three panes, each under its caption: the pools, the heat map, the
    // summary with the conflicts.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("PoolsSplitter"));
    // Each pane is a margin-free column headed by a caption label; the returned layout takes the
    // pane's content below it.
    auto pane = [&](const char* caption, const char* name) {
        auto* box = new QWidget(split);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(Tx(caption), box);
        label->setObjectName(QLatin1String(name));
        boxLayout->addWidget(label);
        return std::pair{box, boxLayout};
    };
    auto [left, leftLayout] = pane("LPoolsPane", "PoolsCaption");
    tree_ = new PoolTree(left);
    tree_->setObjectName(QStringLiteral("PoolTree"));
    tree_->setAccessibleName(Tx("TPoolsTitle"));
    tree_->setHeaderLabels({Tx("LPoolColumn"), Tx("LPoolProducts"), Tx("LPoolWorst")});
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setToolTip(Tx("TPoolTreeHint"));
    leftLayout->addWidget(tree_, 1);
    auto [middle, middleLayout] = pane("LPoolHeatMap", "PoolHeatMapCaption");
    heatMap_ = new PoolHeatMap(middle);
    heatMap_->setAccessibleName(Tx("LPoolHeatMap"));
    middleLayout->addWidget(heatMap_, 1);
    auto* legend = new QLabel(Tx("TPoolHeatMapLegend"), middle);
    legend->setObjectName(QStringLiteral("PoolHeatMapLegend"));
    legend->setWordWrap(true);
    middleLayout->addWidget(legend);
    auto [right, rightLayout] = pane("LPoolConflicts", "PoolConflictsCaption");
    summary_ = new QLabel(right);
    summary_->setObjectName(QStringLiteral("PoolSummary"));
    summary_->setWordWrap(true);
    // Inserted at index 0, so the summary sits above the pane's caption, and the conflict list
    // goes below it.
    rightLayout->insertWidget(0, summary_);
    conflicts_ = new QListWidget(right);
    conflicts_->setObjectName(QStringLiteral("PoolConflictList"));
    conflicts_->setAccessibleName(Tx("LPoolConflicts"));
    conflicts_->setWordWrap(true);
    rightLayout->addWidget(conflicts_, 1);
    // Stretch 3:2:3 gives extra width mostly to the tree and the conflicts; the first widths are
    // set after the window is sized.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 3);
    layout->addWidget(split, 1);

    connect(load, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("PoolsWindow.LoadPairs"), [this] {
            const DialogsOver over(prompts_, this);
            const auto path = prompts_.chooseOpenFile(
                {Tx("TLoadPairsTitle"), QStringLiteral("Pairs (*.tsv *.txt *.bed);;All files (*)"),
                 QDir::homePath()});
            // A cancelled dialog gives no path and leaves the pairs alone.
            if (path) loadPairsFile(*path);
        });
    });
    connect(find_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PoolsWindow.FindPools"), [this] { findPools(false); }); });
    connect(repair_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PoolsWindow.Repair"), [this] { findPools(true); }); });
    connect(export_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PoolsWindow.Export"), [this] { exportPools(); }); });
    // The tree's callbacks are std::function members, not signals, and each runs inside Guarded
    // under its own place name.
    tree_->moved = [this](int pair, int pool) {
        Guarded(QStringLiteral("PoolsWindow.DropPair"), [&] { movePair(pair, pool); });
    };
    tree_->removed = [this](int pair) {
        Guarded(QStringLiteral("PoolsWindow.RemovePair"), [&] { removePair(pair); });
    };
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Guarded(QStringLiteral("PoolsWindow.ContextMenu"), [&] {
            QTreeWidgetItem* item = tree_->itemAt(at);
            // Right-clicking a pool header or empty space shows no menu.
            if (!item || item->data(0, kPairRole).toInt() < 0) return;
            const int pair = item->data(0, kPairRole).toInt();
            QMenu menu(this);
            // One action per other pool, numbered from 1 for display while movePair gets the
            // 0-based q. E.g. with 3 pools and the pair in pool index 1, the menu offers pools 1
            // and 3.
            for (int q = 0; q < result_.poolCount; ++q)
                if (q != result_.poolOf[static_cast<std::size_t>(pair)])
                    menu.addAction(Tx("MMoveToPool", {{QStringLiteral("\\1\\"), QString::number(q + 1)}}),
                                   this, [this, pair, q] { movePair(pair, q); });
            menu.addAction(Tx("MRemovePair"), this, [this, pair] { removePair(pair); });
            // exec blocks until the menu closes; the actions captured pair and q by value.
            menu.exec(tree_->viewport()->mapToGlobal(at));
        });
    });
    // Starting with no pairs sets the source label and disables Find and Repair through
    // updateControls.
    setPairs({}, QString());
    // Within the screen (a laptop's 1366 x 768 included), frame and task bar
    // left room.
    QSize size(1200, 680);
    // Uses the parent's screen when there is a parent, else this window's. 40 and 120 pixels are
    // left for frame and task bar; e.g. a 1366 x 728 available area gives 1200 x 608.
    if (const QScreen* screen = (parent ? parent->screen() : this->screen())) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(QSize(room.width() - 40, room.height() - 120));
    }
    resize(size);
    // The pools' worst couples are long lines; the heat map is square.
    split->setSizes({size.width() * 9 / 20, size.width() * 4 / 20, size.width() * 7 / 20});
}

PoolsWindow::~PoolsWindow() {
    // The task's callbacks capture this, so the runner is cancelled and waited for before any
    // member is destroyed.
    runner_->cancelAndWait();
}

QTreeWidget* PoolsWindow::poolTree() const {
    return tree_;
}

bool PoolsWindow::isRunning() const {
    return runner_->isRunning();
}

// Replaces the pairs but leaves result_ and resultNames_ as they are; updateControls then disables
// Export whenever the pair count no longer matches the last result.
void PoolsWindow::setPairs(std::vector<PoolPair> pairs, const QString& sourceName) {
    pairs_ = std::move(pairs);
    sourceName_ = sourceName;
    updateControls();
}

void PoolsWindow::updateControls() {
    source_->setText(pairs_.empty()
                         ? Tx("TPoolNoPairs")
                         : Tx("TPoolPairsFrom", {{QStringLiteral("\\1\\"), QString::number(pairs_.size())},
                                                 {QStringLiteral("\\2\\"), sourceName_}}));
    source_->setAccessibleName(source_->text());
    find_->setEnabled(!pairs_.empty());
    // Repair needs a previous result to keep pools from.
    repair_->setEnabled(!pairs_.empty() && result_.poolCount > 0);
    // Export needs a result whose pool assignment matches the current pairs one for one, so after
    // loading a different number of pairs it stays off until a new search.
    export_->setEnabled(result_.poolCount > 0 && result_.poolOf.size() == pairs_.size());
}

bool PoolsWindow::setPrimers(const std::vector<PoolPrimer>& primers, const QString& sourceName) {
    const DialogsOver over(prompts_, this);
    try {
        // A refusal from PoolPairsFromPrimers arrives as InputError and is shown as a message; the
        // pairs change only when the conversion succeeds.
        setPairs(PoolPairsFromPrimers(primers, toStd(sourceName)), sourceName);
        return true;
    } catch (const InputError& e) {
        prompts_.message(toQ(e.what()));
        return false;
    }
}

bool PoolsWindow::loadPairsFile(const QString& path) {
    const std::string file = toStd(path);
    const DialogsOver over(prompts_, this);
    try {
        // Any exception up to setPairs, from reading or parsing, is caught below and leaves the
        // pairs untouched.
        const std::string text = readTextFile(file);
        std::istringstream in(text);
        std::vector<PoolPair> pairs;
        // The format is chosen by extension, ignoring case: e.g. scheme.BED is read as a
        // primer.bed scheme, anything else as a pairs table.
        if (path.endsWith(QStringLiteral(".bed"), Qt::CaseInsensitive)) {
            std::vector<SchemePrimer> scheme;
            for (const auto& r : ReadPrimerBed(in, file))
                scheme.push_back({r.chrom, r.start, r.end, r.name, r.sequence, r.line});
            pairs = PoolPairsFromPrimerBed(scheme, file);
        } else {
            pairs = ReadPoolPairsTsv(in, file);
        }
        // An empty result is refused like a bad file, so a file with no pair never clears the
        // pairs already loaded.
        if (pairs.empty()) throw InputError("\"" + file + "\" holds no pair.");
        // The source label shows only the file name, not the full path.
        setPairs(std::move(pairs), QFileInfo(path).fileName());
        return true;
    } catch (const std::exception& e) { // InputError and FileError: the pairs stay as they were
        prompts_.message(toQ(e.what()));
        return false;
    }
}

void PoolsWindow::setTarget(std::shared_ptr<const std::string> upper, std::string name) {
    upper_ = std::move(upper);
    // The name is cut at its first space or tab; e.g. "chr1 some notes" becomes "chr1". With no
    // blank, find_first_of gives npos and the whole name is kept.
    targetName_ = name.substr(0, name.find_first_of(" \t"));
}

void PoolsWindow::setScoring(const QualityParameters& quality, const MATCH_preset& preset) {
    // Only stored: the values take effect at the next findPools, which copies them into the task.
    quality_ = quality;
    preset_ = preset;
}

bool PoolsWindow::findPools(bool repair) {
    // A search with no pairs, or while one is running, is refused without a message.
    if (pairs_.empty() || runner_->isRunning()) return false;
    PoolOptions options;
    options.pools = poolCount_->value();
    options.cutoff = cutoff_->value();
    options.seed = static_cast<std::uint64_t>(seed_->value());
    // A pool count above the pair count is refused with a message; e.g. 5 pools for 3 pairs.
    if (options.pools > static_cast<int>(pairs_.size())) {
        const DialogsOver over(prompts_, this);
        prompts_.message(toQ("The number of pools (" + std::to_string(options.pools) +
                             ") is larger than the number of pairs (" + std::to_string(pairs_.size()) +
                             ")."));
        return false;
    }
    // former maps each pair name of the last result to its 1-based pool. The search gets it on a
    // repair and an empty map otherwise.
    std::map<std::string, int> former;
    if (repair)
        for (std::size_t p = 0; p < resultNames_.size(); ++p)
            former[resultNames_[p]] = result_.poolOf[p] + 1;
    // A repair with the pool count left at 0 keeps the last result's count.
    if (repair && options.pools == 0) options.pools = result_.poolCount;
    struct Found {
        std::vector<PoolPair> pairs;
        PoolRun run;
    };
    TaskOptions task;
    task.place = QStringLiteral("PoolsWindow.FindPools");
    task.owner = this;
    task.showProgress = true;
    task.cancellable = true;
    task.title = Tx("TPoolsTitle");
    task.label = Tx("TFindingPools");
    // Both buttons stay off while the task runs. The cancel callback and a failed start restore
    // them through updateControls, the result callback through showResult.
    find_->setEnabled(false);
    repair_->setEnabled(false);
    const bool started = runner_->start<Found>(
        task,
        [pairs = pairs_, upper = upper_, name = targetName_, limit = limit_->value(), quality = quality_,
         preset = preset_, options, former](TaskControl& control) mutable {
            // With a target, every pair's products are cleared and placed again on it; without
            // one, the products already held pass through unchanged.
            if (upper) {
                control.setLabel(Tx("TPlacingProducts"));
                for (auto& p : pairs)
                    p.products.clear();
                PlacePairProducts(pairs, *upper, name, limit, preset, quality, &control.run);
            }
            control.setLabel(Tx("TFindingPools"));
            PoolRun run =
                FindPools(pairs, ScoringTables(preset.PrimingLength), quality, options, former, &control.run);
            return Found{std::move(pairs), std::move(run)};
        },
        [this, cutoff = options.cutoff](Found found) {
            pairs_ = std::move(found.pairs);
            interactions_ = std::move(found.run.interactions);
            // The energy cache belongs to the old interactions, so it is emptied before showResult
            // computes new energies.
            energies_.clear();
            result_ = std::move(found.run.result);
            resultNames_.clear();
            // resultNames_ is rebuilt in the same order as result_.poolOf, so a later repair can
            // match pairs by name.
            for (const auto& p : pairs_)
                resultNames_.push_back(p.name);
            // The cutoff field is set back to the search's value because refreshConflicts and the
            // heat map read the field.
            cutoff_->setValue(cutoff);
            showResult();
        },
        [this](Found) {
            updateControls();
            return true;
        });
    // If the runner does not start, the buttons disabled above are restored here.
    if (!started) updateControls();
    return started;
}

// Rebuilds the pool tree from result_: one top item per pool holding its pairs, with the pool's
// worst couple and its free energy in the third column. It then refreshes conflicts, summary, heat
// map and buttons.
void PoolsWindow::showResult() {
    tree_->clear();
    auto worst = PoolWorstInteractions(interactions_, result_.poolOf, result_.poolCount);
    std::vector<PoolConflict> none;
    // An empty conflict list is passed, so only the pools' worst couples get free energies here,
    // kept in energies_.
    AddPoolDimerEnergies(interactions_, *folder_, worst, none, &energies_);
    for (int q = 0; q < result_.poolCount; ++q) {
        auto* pool = new QTreeWidgetItem(tree_);
        int count = 0;
        // Every pair is scanned for each pool, so pairs appear under their pool in input order;
        // e.g. poolOf {1, 0, 1} puts pair 1 under pool 1 and pairs 0 and 2 under pool 2.
        for (std::size_t p = 0; p < pairs_.size(); ++p) {
            if (result_.poolOf[p] != q) continue;
            ++count;
            auto* item = new QTreeWidgetItem(pool);
            item->setText(0, toQ(pairs_[p].name));
            // The product count is shown only for pairs placed on a target; other pairs leave the
            // column blank.
            item->setText(1, pairs_[p].placed ? QString::number(pairs_[p].products.size()) : QString());
            item->setData(0, kPairRole, static_cast<int>(p));
            item->setData(0, kPoolRole, q);
            // Pair items lose ItemIsDropEnabled, so a pair cannot be nested under another pair.
            item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        }
        pool->setText(0, Tx("TPoolItem", {{QStringLiteral("\\1\\"), QString::number(q + 1)},
                                          {QStringLiteral("\\2\\"), QString::number(count)}}));
        const PoolWorst& w = worst[static_cast<std::size_t>(q)];
        // A negative a marks a pool without a dimer. Otherwise first and second index
        // interactions_.primers to name the worst couple's primers.
        if (w.a < 0)
            pool->setText(2, Tx("TPoolNoDimer"));
        else
            pool->setText(2, Tx("TPoolWorstText",
                                {{QStringLiteral("\\1\\"),
                                  toQ(interactions_.primers[static_cast<std::size_t>(w.first)].name)},
                                 {QStringLiteral("\\2\\"),
                                  toQ(interactions_.primers[static_cast<std::size_t>(w.second)].name)},
                                 {QStringLiteral("\\3\\"), QString::number(w.score)},
                                 {QStringLiteral("\\4\\"), energyText(w.dg)}}));
        pool->setToolTip(2, pool->text(2));
        pool->setData(0, kPairRole, -1);
        pool->setData(0, kPoolRole, q);
        // Pool headers cannot be dragged; their pair role of -1 also makes dropEvent and Delete
        // ignore them.
        pool->setFlags(pool->flags() & ~Qt::ItemIsDragEnabled);
        pool->setExpanded(true);
    }
    for (int column = 0; column < tree_->columnCount(); ++column)
        tree_->resizeColumnToContents(column);
    refreshConflicts();
    updateControls();
}

// Recomputes conflicts and badness for the current poolOf, at the cutoff in the field, then fills
// the list, the summary and the heat map. It runs after every rebuild, so a move updates them at
// once.
void PoolsWindow::refreshConflicts() {
    result_.conflicts = PoolConflicts(interactions_, result_.poolOf, cutoff_->value());
    std::vector<PoolWorst> none;
    // Only the conflicts get free energies here; showResult handled the worst couples.
    AddPoolDimerEnergies(interactions_, *folder_, none, result_.conflicts, &energies_);
    result_.badness = PoolBadness(interactions_, result_.poolOf, cutoff_->value());
    conflicts_->clear();
    for (const auto& c : result_.conflicts) {
        QString line = toQ(pairs_[static_cast<std::size_t>(c.a)].name + " - " +
                           pairs_[static_cast<std::size_t>(c.b)].name + ": " + c.reason);
        if (c.dg) line += Tx("TPoolConflictEnergy", {{QStringLiteral("\\1\\"), energyText(c.dg)}});
        conflicts_->addItem(line);
    }
    QString text = Tx("TPoolSummary", {{QStringLiteral("\\1\\"), QString::number(result_.poolCount)},
                                       {QStringLiteral("\\2\\"), QString::number(result_.conflicts.size())},
                                       {QStringLiteral("\\3\\"), QString::number(result_.badness)}});
    // The pairs to redesign are named only while conflicts remain; indexes past resultNames_ are
    // skipped.
    if (!result_.redesign.empty() && !result_.conflicts.empty()) {
        QStringList names;
        for (const int p : result_.redesign)
            if (static_cast<std::size_t>(p) < resultNames_.size())
                names << toQ(resultNames_[static_cast<std::size_t>(p)]);
        text += QLatin1Char('\n') +
                Tx("TPoolRedesign", {{QStringLiteral("\\1\\"), names.join(QStringLiteral(", "))}});
    }
    if (!result_.moved.empty()) {
        QStringList names;
        for (const int p : result_.moved)
            names << toQ(resultNames_[static_cast<std::size_t>(p)]);
        text += QLatin1Char('\n') +
                Tx("TPoolMoved", {{QStringLiteral("\\1\\"), names.join(QStringLiteral(", "))}});
    }
    // Each placed pair with no product or with more than one adds a line; e.g. 3 products gives
    // the second keyed line with count 3, while exactly 1 product adds nothing.
    for (const auto& p : pairs_)
        if (p.placed && p.products.size() != 1)
            text += QLatin1Char('\n') + Tx(p.products.empty() ? "TPoolNoProduct" : "TPoolOffTarget",
                                           {{QStringLiteral("\\1\\"), toQ(p.name)},
                                            {QStringLiteral("\\2\\"), QString::number(p.products.size())}});
    summary_->setText(text);
    summary_->setAccessibleName(text);
    // The heat map keeps a pointer to interactions_, a member of this window, plus its own copy of
    // poolOf (passed by value).
    heatMap_->setData(&interactions_, result_.poolOf, result_.poolCount, cutoff_->value());
}

// Refuses an out-of-range pair or pool, or a move to the pair's own pool. Otherwise only poolOf
// changes and the window is rebuilt with the same interactions, so no search runs.
bool PoolsWindow::movePair(int pair, int pool) {
    if (pair < 0 || static_cast<std::size_t>(pair) >= result_.poolOf.size() || pool < 0 ||
        pool >= result_.poolCount || result_.poolOf[static_cast<std::size_t>(pair)] == pool)
        return false;
    result_.poolOf[static_cast<std::size_t>(pair)] = pool;
    // The redesign list described the searched partition, so it is dropped once the user edits the
    // partition by hand.
    result_.redesign.clear();
    showResult();
    return true;
}

bool PoolsWindow::removePair(int pair) {
    // Refused while a search runs, because its result callback would replace pairs_ with the
    // task's own copy.
    if (pair < 0 || static_cast<std::size_t>(pair) >= pairs_.size() || runner_->isRunning()) return false;
    pairs_.erase(pairs_.begin() + pair);
    // The others keep their pools (known by name for a repair); the
    // interactions are found again by the repair.
    if (static_cast<std::size_t>(pair) < result_.poolOf.size()) {
        result_.poolOf.erase(result_.poolOf.begin() + pair);
        resultNames_.erase(resultNames_.begin() + pair);
    }
    // The interactions and their energy cache refer to the old pair indexes, so both are emptied;
    // a repair finds the interactions again.
    interactions_ = PoolInteractions{};
    energies_.clear();
    result_.moved.clear();
    result_.redesign.clear();
    showResult();
    return true;
}

bool PoolsWindow::exportPools() {
    // Export needs one pool per pair; a failed write is shown as a message and returns false.
    if (result_.poolOf.size() != pairs_.size() || pairs_.empty()) return false;
    const DialogsOver over(prompts_, this);
    const auto path =
        prompts_.chooseSaveFile({Tx("TExportPoolsAs"), QStringLiteral("Tab-separated text (*.tsv *.txt)"),
                                 QDir::home().filePath(QStringLiteral("pools.tsv"))});
    if (!path) return false;
    try {
        writeFileAtomically(toStd(*path), PoolsTsv(pairs_, result_.poolOf));
    } catch (const std::exception& e) {
        prompts_.message(toQ(e.what()));
        return false;
    }
    return true;
}

void PoolsWindow::closeEvent(QCloseEvent* event) {
    // The running search is cancelled and waited for before the window is allowed to close.
    runner_->cancelAndWait();
    event->accept();
}

} // namespace kelvora::gui
