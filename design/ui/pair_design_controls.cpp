// The controls of the pair design window and their connections.
#include "design/ui/pair_design_window.h"

#include "design/ui/pair_design_fields.h"
#include "design/ui/range_field.h"
#include "documents/preferences.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/progress_window.h"
#include "ui_support/task_runner.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace kelvora::gui {

// Builds the pair design window as a top-level window. It creates the twelve range fields from
// kFields, the imposed primer boxes, the amplify row, a hidden options panel, the check boxes, the
// buttons, an info label and a results table behind SpecificPairsFilter. Defaults then come from
// the preferences, or from DesignParameters, while loading_ is set so they are not an edit.
// refreshTarget finally sizes the ranges to the current target.
PairDesignWindow::PairDesignWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(context) {
    setObjectName(QStringLiteral("SearchPrimerWindow"));
    setWindowTitle(Tx("TDesignWindowTitle"));
    // The destructor and closeEvent both cancel and wait on this runner, so no search outlives the
    // window.
    runner_ = new TaskRunner(*ctx_.prompts, this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    // Index i here is kFields[i], so pairRow uses adjacent indices: 0–1 primer length, 6–7 forward
    // window, 8–9 reverse window, 10–11 amplicon length.
    std::array<RangeField*, 12> f{};
    for (std::size_t i = 0; i < 12; ++i) {
        f[i] = new RangeField(this);
        f[i]->setObjectName(QLatin1String(kFields[i].name));
        // Stores the DesignField on the widget so onFieldChanged can tell which parameter the user
        // changed.
        f[i]->setProperty("designField", static_cast<int>(kFields[i].field));
        // Range for a target length of 0; refreshTarget recomputes it with the real length.
        const auto r = DesignFieldRange(kFields[i].field, 0);
        f[i]->setRange(r.min, r.max);
    }
    auto label = [this](const char* key) { return new QLabel(Tx(key), this); };
    // Lays out one "from … to …" row: label, field a, "to", field a+1 and an optional unit. The
    // second field's accessible name adds "to" to the first label, so screen readers can tell the
    // two apart.
    auto pairRow = [&](int row, std::size_t a, const char* unitKey) {
        grid->addWidget(label(kFields[a].label), row, 0);
        grid->addWidget(f[a], row, 1);
        grid->addWidget(label("LDesignTo"), row, 2);
        grid->addWidget(f[a + 1], row, 3);
        if (unitKey) grid->addWidget(label(unitKey), row, 4);
        f[a]->setAccessibleName(Tx(kFields[a].label));
        f[a + 1]->setAccessibleName(Tx(kFields[a].label) + QLatin1Char(' ') + Tx("LDesignTo"));
    };
    pairRow(0, 0, "LDesignBases");
    auto single = [&](int row, int col, std::size_t i) {
        grid->addWidget(label(kFields[i].label), row, col);
        grid->addWidget(f[i], row, col + 1);
        f[i]->setAccessibleName(Tx(kFields[i].label));
    };
    // Rows 1 and 2 hold dTM, Qmin, the pair count and the GC clamp, two to a row.
    single(1, 0, 2);
    single(1, 2, 3);
    single(2, 0, 4);
    single(2, 2, 5);
    // Set before the textChanged connections at the end of the constructor exist, so this does not
    // reach onFieldChanged.
    f[5]->setText(QStringLiteral("0"));
    pairRow(3, 6, nullptr);
    pairRow(4, 8, nullptr);
    pairRow(5, 10, "LDesignBases");
    for (int strand = 0; strand < 2; ++strand) {
        imposedBox_[strand] = new QCheckBox(Tx("TOrUseThisPrimer"), this);
        imposedBox_[strand]->setObjectName(strand == 0 ? QStringLiteral("CheckBox1_0")
                                                       : QStringLiteral("CheckBox1_1"));
        imposedField_[strand] = new QLineEdit(this);
        imposedField_[strand]->setObjectName(strand == 0 ? QStringLiteral("ImposedFprimField")
                                                         : QStringLiteral("imposedBprimField"));
        imposedField_[strand]->setPlaceholderText(Tx("TImposedPrimerHelp"));
        imposedField_[strand]->setAccessibleName(
            Tx("TOrUseThisPrimer") +
            (strand == 0 ? QStringLiteral(" (forward)") : QStringLiteral(" (reverse)")));
        grid->addWidget(imposedBox_[strand], 3 + strand, 5);
        grid->addWidget(imposedField_[strand], 3 + strand, 6);
        // The two boxes exclude each other: ticking one unticks the other. Unticking a box drops
        // that strand's tested primer, so it no longer goes into a search.
        connect(imposedBox_[strand], &QCheckBox::toggled, this, [this, strand](bool on) {
            if (on) imposedBox_[1 - strand]->setChecked(false);
            if (!on) imposed_[strand].reset();
        });
        connect(imposedField_[strand], &QLineEdit::editingFinished, this, [this, strand] {
            Guarded(QStringLiteral("SearchPrimerWindow.ImposedPrimField_TextChange"), [&] {
                // Acts only on non-empty text the user changed since the last test. Clearing
                // isModified first keeps a repeated editingFinished, such as on a focus change,
                // from testing again.
                if (imposedField_[strand]->text().trimmed().isEmpty() || !imposedField_[strand]->isModified())
                    return;
                imposedField_[strand]->setModified(false);
                // Typing a primer ticks its box, which unticks the other strand. Find is enabled
                // only if the test accepts the primer.
                imposedBox_[strand]->setChecked(true);
                if (testImposedPrimer() >= 0) find_->setEnabled(true);
            });
        });
    }
    grid->setColumnStretch(6, 1);

    auto* ampRow = new QHBoxLayout;
    amplify_ = new QCheckBox(Tx("TAmplifySelection1"), this);
    amplify_->setObjectName(QStringLiteral("CheckBox2"));
    margin_ = new RangeField(this);
    margin_->setObjectName(QStringLiteral("margeSelectionField"));
    margin_->setAccessibleName(Tx("TAmplifySelection2"));
    margin_->setRange(0, 100000);
    margin_->setText(QStringLiteral("100"));
    ampRow->addWidget(amplify_);
    ampRow->addWidget(margin_);
    ampRow->addWidget(label("TAmplifySelection2"));
    ampRow->addStretch(1);
    layout->addLayout(ampRow);
    // toggled, not clicked: the accessibility layer's Toggle action does not click.
    connect(amplify_, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking applies the box's rule; unticking leaves the position windows as they are.
        if (on)
            Guarded(QStringLiteral("SearchPrimerWindow.CheckBox2_Action"),
                    [this] { amplifySelection(false); });
    });
    // Each edit of the margin reapplies the selection with the margin rule, which also ticks the
    // amplify box without triggering the rule above.
    connect(margin_, &QLineEdit::textEdited, this, [this] {
        Guarded(QStringLiteral("SearchPrimerWindow.margeSelectionField_TextChange"),
                [this] { amplifySelection(true); });
    });

    optionsArrow_ = new QToolButton(this);
    optionsArrow_->setObjectName(QStringLiteral("PopupArrow1"));
    optionsArrow_->setText(Tx("TShowOptions"));
    optionsArrow_->setAccessibleName(Tx("TShowOptions"));
    optionsArrow_->setArrowType(Qt::RightArrow);
    optionsArrow_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(optionsArrow_);
    options_ = new QWidget(this);
    options_->setObjectName(QStringLiteral("SpecialOptionsContainer"));
    auto* opt = new QGridLayout(options_);
    noLower_ = new QCheckBox(Tx("TNoLowerCaseOption"), options_);
    noLower_->setObjectName(QStringLiteral("noLowerCaseCeckbox"));
    lowerEnd_ = new QCheckBox(Tx("TLowerCaseEndOption"), options_);
    lowerEnd_->setObjectName(QStringLiteral("OnlyLowercaseAttheEndField"));
    xValue_ = new RangeField(options_);
    xValue_->setObjectName(QStringLiteral("LowerCaseAtEndXvalueField"));
    xValue_->setAccessibleName(QStringLiteral("X"));
    const auto xr = DesignFieldRange(DesignField::X, 0);
    xValue_->setRange(xr.min, xr.max);
    xValue_->setText(QStringLiteral("3"));
    xLabel_ = new QLabel(QStringLiteral("x = "), options_);
    xLabel_->setObjectName(QStringLiteral("XValueStaticText"));
    opt->addWidget(noLower_, 0, 0, 1, 4);
    opt->addWidget(lowerEnd_, 1, 0);
    opt->addWidget(xLabel_, 1, 1);
    opt->addWidget(xValue_, 1, 2);
    // At most this many listed pairs share one primer (0 = no limit, the plain ranking).
    maxPerPrimer_ = new QSpinBox(options_);
    maxPerPrimer_->setObjectName(QStringLiteral("MaxPerPrimerField"));
    maxPerPrimer_->setRange(0, 999);
    maxPerPrimer_->setValue(0);
    maxPerPrimer_->setSpecialValueText(Tx("TNoLimit"));
    maxPerPrimer_->setAccessibleName(Tx("LMaxPerPrimer"));
    maxPerPrimer_->setToolTip(Tx("HMaxPerPrimer"));
    auto* maxLabel = new QLabel(Tx("LMaxPerPrimer"), options_);
    maxLabel->setBuddy(maxPerPrimer_);
    opt->addWidget(maxLabel, 2, 0);
    opt->addWidget(maxPerPrimer_, 2, 1, 1, 2);
    opt->setColumnStretch(3, 1);
    // The panel starts hidden; the arrow button toggles it and swaps the arrow direction and text
    // together.
    options_->setVisible(false);
    layout->addWidget(options_);
    // X and its label are enabled only while the lowercase-at-end option is ticked; it is called
    // once now to match the initial state.
    auto syncX = [this] {
        xValue_->setEnabled(lowerEnd_->isChecked());
        xLabel_->setEnabled(lowerEnd_->isChecked());
    };
    syncX();
    // The two lowercase options exclude each other. Either change re-enables Find because the
    // parameters differ from the last search's. find_ is created further down, but these slots run
    // only on later toggles.
    connect(noLower_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) lowerEnd_->setChecked(false);
        find_->setEnabled(true);
    });
    connect(lowerEnd_, &QCheckBox::toggled, this, [this, syncX](bool on) {
        if (on) noLower_->setChecked(false);
        syncX();
        find_->setEnabled(true);
    });
    connect(optionsArrow_, &QToolButton::clicked, this, [this] {
        const bool show = !options_->isVisible();
        options_->setVisible(show);
        optionsArrow_->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
        optionsArrow_->setText(Tx(show ? "THideOptions" : "TShowOptions"));
    });

    auto* checks = new QHBoxLayout;
    checkProducts_ = new QCheckBox(Tx("TCheckProducts"), this);
    checkProducts_->setObjectName(QStringLiteral("CheckProductsBox"));
    checkProducts_->setChecked(true);
    onlySpecific_ = new QCheckBox(Tx("TOnlySpecificPairs"), this);
    onlySpecific_->setObjectName(QStringLiteral("OnlySpecificBox"));
    checks->addWidget(checkProducts_);
    checks->addWidget(onlySpecific_);
    checks->addStretch(1);
    layout->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    find_ = new QPushButton(Tx("BDesignFind"), this);
    find_->setObjectName(QStringLiteral("PushButton1"));
    add_ = new QPushButton(Tx("BAddToPrimerList"), this);
    add_->setObjectName(QStringLiteral("PushButton2"));
    export_ = new QPushButton(Tx("BExportDesign"), this);
    export_->setObjectName(QStringLiteral("ExportDesignButton"));
    buttons->addWidget(find_);
    buttons->addWidget(add_);
    buttons->addWidget(export_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(find_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("SearchPrimerWindow.SearchPrimers"), [this] { find(); }); });
    connect(add_, &QPushButton::clicked, this, [this] {
        Guarded(QStringLiteral("SearchPrimerWindow.PushButton2_Action"),
                [this] { addSelectedToPrimerList(); });
    });
    connect(export_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("SearchPrimerWindow.Export"), [this] { exportResults(); }); });

    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("SearchPrimersInfos"));
    info_->setAccessibleName(Tx("TDesignInfos"));
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(info_);

    model_ = new DesignResultsModel(this);
    proxy_ = new SpecificPairsFilter(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(DesignResultsModel::kSortRole);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("ListBox1"));
    table_->setAccessibleName(Tx("TDesignResults"));
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    // Rank order until the user sorts on a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting on column -1 leaves the proxy in the model's own order, the rank order of the pairs.
    proxy_->sort(-1);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(table_, 1);
    // The filter is applied by the proxy alone; toggling it starts no new search.
    connect(onlySpecific_, &QCheckBox::toggled, proxy_, &SpecificPairsFilter::setOnlySpecific);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* inc = menu.addAction(Tx("MDesignIncreaseFont"));
        QAction* dec = menu.addAction(Tx("MDesignDecreaseFont"));
        QAction* copy = menu.addAction(Tx("MDesignCopy"));
        // exec blocks and returns the chosen action, or null if the menu is dismissed, in which
        // case none of the branches below runs.
        QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(at));
        const double size = table_->font().pointSizeF();
        if (chosen == inc) setFontSize(size + 1);
        // Shrinking stops at 6 points: from 6.5 the next step gives 6, and from 6 it stays at 6.
        if (chosen == dec) setFontSize(std::max(6.0, size - 1));
        if (chosen == copy) QApplication::clipboard()->setText(selectedRowsText());
    });
    // Active only while the table has focus, so Copy elsewhere in the window keeps its normal
    // meaning. It copies the same tab-separated text as the menu item.
    auto* copy = new QShortcut(QKeySequence::Copy, table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this,
            [this] { QApplication::clipboard()->setText(selectedRowsText()); });

    // textChanged fires on every change and textEdited only on typing, so a keystroke calls
    // onFieldChanged twice, the second time with byUser true.
    for (RangeField* field : f) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { onFieldChanged(field, false); });
        connect(field, &QLineEdit::textEdited, this, [this, field] { onFieldChanged(field, true); });
    }

    // Defaults from the preferences; loading them is not an edit.
    loading_ = true;
    if (ctx_.preferences) {
        const Preferences& p = *ctx_.preferences;
        field("LminField")->setValue(p.PrimerLengthMin);
        field("LmaxEditField")->setValue(p.PrimerLengthMax);
        field("dTMField")->setValue(p.dTM, false);
        field("QminField")->setValue(p.Qmin);
        field("PairNumberField")->setValue(p.PairNumber);
        // Applies a stored size only if it is positive; loading_ keeps setFontSize from writing it
        // back.
        const auto fs = p.UserFontSizes.find("DesignedPrimer");
        if (fs != p.UserFontSizes.end() && fs->second > 0) setFontSize(fs->second);
    } else {
        // Without preferences the same five fields take the defaults of a fresh DesignParameters.
        const DesignParameters d;
        field("LminField")->setValue(d.Lmin);
        field("LmaxEditField")->setValue(d.Lmax);
        field("dTMField")->setValue(d.dTM, false);
        field("QminField")->setValue(d.Qmin);
        field("PairNumberField")->setValue(d.Npairs);
    }
    loading_ = false;
    // Cleared so that only edits made from now on let writeBackPreferences store anything.
    modified_ = false;
    // Without a target nothing is connected, and refreshTarget then works with length 0.
    if (ctx_.target) connect(ctx_.target, &TargetDocument::targetChanged, this, [this] { refreshTarget(); });
    refreshTarget();
    resize(980, 640);
}

} // namespace kelvora::gui
