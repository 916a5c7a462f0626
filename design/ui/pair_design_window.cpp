#include "design/ui/pair_design_window.h"

#include "app/documents/primer_list_document.h"
#include "app/documents/target_document.h"
#include "app/support/app_context.h"
#include "app/support/failure_reporter.h"
#include "app/support/keyed_texts.h"
#include "app/support/prompts.h"
#include "app/support/qt_convert.h"
#include "app/dialogs/progress_window.h"
#include "app/support/task_runner.h"
#include "design/design_fields.h"
#include "design/product_check.h"
#include "design/ui/design_ui_support.h"
#include "design/ui/range_field.h"
#include "documents/preferences.h"
#include "documents/primer_list.h"
#include "documents/program_version.h"
#include "matching/target.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QLocale>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <thread>

namespace kelvora::gui {

namespace {

struct FieldSpec {
    const char* name;
    DesignField field;
    const char* label;
};
constexpr FieldSpec kFields[] = {
    {"LminField", DesignField::Lmin, "LDesignLength"},     {"LmaxEditField", DesignField::Lmax, "LDesignTo"},
    {"dTMField", DesignField::dTM, "LDesigndTM"},          {"QminField", DesignField::Qmin, "LDesignQmin"},
    {"PairNumberField", DesignField::Npairs, "LDesignPairs"}, {"GCclampField", DesignField::GCclamp, "LDesignGCclamp"},
    {"xFminEditField", DesignField::xFmin, "LDesignForward"}, {"xFmaxEditField", DesignField::xFmax, "LDesignTo"},
    {"xBminEditField", DesignField::xBmin, "LDesignReverse"}, {"xBmaxEditField", DesignField::xBmax, "LDesignTo"},
    {"LAmpMinField", DesignField::LAmpMin, "LDesignAmplicon"}, {"LAmpMaxField", DesignField::LAmpMax, "LDesignTo"},
};

struct SearchOutcome {
    DesignResult result;
    std::vector<int> products;
};

} // namespace

PairDesignWindow::PairDesignWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(context) {
    setObjectName(QStringLiteral("SearchPrimerWindow"));
    setWindowTitle(Tx("TDesignWindowTitle"));
    runner_ = new TaskRunner(*ctx_.prompts, this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    std::array<RangeField*, 12> f{};
    for (std::size_t i = 0; i < 12; ++i) {
        f[i] = new RangeField(this);
        f[i]->setObjectName(QLatin1String(kFields[i].name));
        f[i]->setProperty("designField", static_cast<int>(kFields[i].field));
        const auto r = DesignFieldRange(kFields[i].field, 0);
        f[i]->setRange(r.min, r.max);
    }
    auto label = [this](const char* key) { return new QLabel(Tx(key), this); };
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
    single(1, 0, 2);
    single(1, 2, 3);
    single(2, 0, 4);
    single(2, 2, 5);
    f[5]->setText(QStringLiteral("0"));
    pairRow(3, 6, nullptr);
    pairRow(4, 8, nullptr);
    pairRow(5, 10, "LDesignBases");
    for (int strand = 0; strand < 2; ++strand) {
        imposedBox_[strand] = new QCheckBox(Tx("TOrUseThisPrimer"), this);
        imposedBox_[strand]->setObjectName(strand == 0 ? QStringLiteral("CheckBox1_0") : QStringLiteral("CheckBox1_1"));
        imposedField_[strand] = new QLineEdit(this);
        imposedField_[strand]->setObjectName(strand == 0 ? QStringLiteral("ImposedFprimField") : QStringLiteral("imposedBprimField"));
        imposedField_[strand]->setPlaceholderText(Tx("TImposedPrimerHelp"));
        imposedField_[strand]->setAccessibleName(Tx("TOrUseThisPrimer") + (strand == 0 ? QStringLiteral(" (forward)") : QStringLiteral(" (reverse)")));
        grid->addWidget(imposedBox_[strand], 3 + strand, 5);
        grid->addWidget(imposedField_[strand], 3 + strand, 6);
        connect(imposedBox_[strand], &QCheckBox::toggled, this, [this, strand](bool on) {
            if (on) imposedBox_[1 - strand]->setChecked(false);
            if (!on) imposed_[strand].reset();
        });
        connect(imposedField_[strand], &QLineEdit::editingFinished, this, [this, strand] {
            Guarded(QStringLiteral("SearchPrimerWindow.ImposedPrimField_TextChange"), [&] {
                if (imposedField_[strand]->text().trimmed().isEmpty() || !imposedField_[strand]->isModified()) return;
                imposedField_[strand]->setModified(false);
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
    connect(amplify_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) Guarded(QStringLiteral("SearchPrimerWindow.CheckBox2_Action"), [this] { amplifySelection(false); });
    });
    connect(margin_, &QLineEdit::textEdited, this, [this] {
        Guarded(QStringLiteral("SearchPrimerWindow.margeSelectionField_TextChange"), [this] { amplifySelection(true); });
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
    opt->setColumnStretch(3, 1);
    options_->setVisible(false);
    layout->addWidget(options_);
    auto syncX = [this] {
        xValue_->setEnabled(lowerEnd_->isChecked());
        xLabel_->setEnabled(lowerEnd_->isChecked());
    };
    syncX();
    connect(noLower_, &QCheckBox::toggled, this, [this](bool on) { if (on) lowerEnd_->setChecked(false); find_->setEnabled(true); });
    connect(lowerEnd_, &QCheckBox::toggled, this, [this, syncX](bool on) { if (on) noLower_->setChecked(false); syncX(); find_->setEnabled(true); });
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
    connect(find_, &QPushButton::clicked, this, [this] { Guarded(QStringLiteral("SearchPrimerWindow.SearchPrimers"), [this] { find(); }); });
    connect(add_, &QPushButton::clicked, this, [this] { Guarded(QStringLiteral("SearchPrimerWindow.PushButton2_Action"), [this] { addSelectedToPrimerList(); }); });
    connect(export_, &QPushButton::clicked, this, [this] { Guarded(QStringLiteral("SearchPrimerWindow.Export"), [this] { exportResults(); }); });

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
    proxy_->sort(-1);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(table_, 1);
    connect(onlySpecific_, &QCheckBox::toggled, proxy_, &SpecificPairsFilter::setOnlySpecific);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* inc = menu.addAction(Tx("MDesignIncreaseFont"));
        QAction* dec = menu.addAction(Tx("MDesignDecreaseFont"));
        QAction* copy = menu.addAction(Tx("MDesignCopy"));
        QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(at));
        const double size = table_->font().pointSizeF();
        if (chosen == inc) setFontSize(size + 1);
        if (chosen == dec) setFontSize(std::max(6.0, size - 1));
        if (chosen == copy) QApplication::clipboard()->setText(selectedRowsText());
    });
    auto* copy = new QShortcut(QKeySequence::Copy, table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] { QApplication::clipboard()->setText(selectedRowsText()); });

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
        const auto fs = p.UserFontSizes.find("DesignedPrimer");
        if (fs != p.UserFontSizes.end() && fs->second > 0) setFontSize(fs->second);
    } else {
        const DesignParameters d;
        field("LminField")->setValue(d.Lmin);
        field("LmaxEditField")->setValue(d.Lmax);
        field("dTMField")->setValue(d.dTM, false);
        field("QminField")->setValue(d.Qmin);
        field("PairNumberField")->setValue(d.Npairs);
    }
    loading_ = false;
    modified_ = false;
    if (ctx_.target) connect(ctx_.target, &TargetDocument::targetChanged, this, [this] { refreshTarget(); });
    refreshTarget();
    resize(980, 640);
}

PairDesignWindow::~PairDesignWindow() { runner_->cancelAndWait(); }

RangeField* PairDesignWindow::field(const char* objectName) const {
    return findChild<RangeField*>(QLatin1String(objectName));
}

QString PairDesignWindow::infoText() const { return info_->text(); }

void PairDesignWindow::setInfo(const QStringList& lines) {
    infoLines_ = lines;
    info_->setText(lines.join(QLatin1Char('\n')));
}

void PairDesignWindow::setFontSize(double size) {
    QFont font = table_->font();
    font.setPointSizeF(size);
    table_->setFont(font);
    table_->verticalHeader()->setDefaultSectionSize(static_cast<int>(size * 1.9));
    if (ctx_.preferences && !loading_) {
        ctx_.preferences->UserFontSizes["DesignedPrimer"] = size;
        ctx_.preferences->changed = true;
    }
}

void PairDesignWindow::refreshTarget() {
    lenSeq_ = ctx_.target ? static_cast<int>(ctx_.target->state().length()) : 0;
    const bool was = loading_;
    loading_ = true;
    for (const auto& spec : kFields) {
        const auto r = DesignFieldRange(spec.field, lenSeq_);
        field(spec.name)->setRange(r.min, r.max);
    }
    loading_ = was;
    amplify_->setEnabled(lenSeq_ > 0);
}

bool PairDesignWindow::event(QEvent* e) {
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
    return p;
}

int PairDesignWindow::testImposedPrimer() {
    imposed_ = {};
    const int strand = imposedBox_[0]->isChecked() ? 0 : imposedBox_[1]->isChecked() ? 1 : -1;
    if (strand < 0) return 0;
    ctx_.prompts->setParentWindow(this);
    const auto& state = ctx_.target->state();
    const DesignTools tools = DesignToolsOf(ctx_);
    const ImposedPrimerCheck check = TestImposedPrimer(toStd(imposedField_[strand]->text().trimmed()), strand == 0,
                                                       state.upper, field("QminField")->value(), tools.preset,
                                                       tools.quality);
    if (!check.accepted) {
        ctx_.prompts->message(toQ(check.message));
        return -1;
    }
    for (const auto& caution : check.cautions) {
        QuestionRequest q;
        q.message = toQ(caution);
        q.buttons = {Tx("TContinue"), Tx("BDesignStop")};
        q.objectName = QStringLiteral("ImposedPrimerCaution");
        if (ctx_.prompts->ask(q).button != 0) return -1;
        infoLines_ << toQ(caution);
        setInfo(infoLines_);
    }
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
    const AmplifyWindows w = fromMargin ? AmplifyFromMargin(sel.start, sel.length, margin_->value(), L)
                                        : AmplifyFromBox(sel.start, sel.length, margin_->value(), L);
    const bool was = loading_;
    loading_ = true;
    field("xFmaxEditField")->setValue(w.xFmax);
    field("xFminEditField")->setValue(w.xFmin);
    field("xBminEditField")->setValue(w.xBmin);
    field("xBmaxEditField")->setValue(w.xBmax);
    field("LAmpMinField")->setValue(w.LAmpMin);
    field("LAmpMaxField")->setValue(w.LAmpMax);
    loading_ = was;
    modified_ = modified_ || !loading_;
    amplify_->setChecked(true);
    find_->setEnabled(true);
    paintConflicts();
}

bool PairDesignWindow::find() {
    ctx_.prompts->setParentWindow(this);
    const TargetState state = ctx_.target ? ctx_.target->state() : TargetState{};
    if (state.empty()) {
        ctx_.prompts->message(Tx("TDesignNoTarget"));
        return false;
    }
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

    const DesignTools tools = DesignToolsOf(ctx_);
    const std::optional<PrimerClass> impF = imposed_[0], impB = imposed_[1];
    const bool check = checkProducts_->isChecked();
    DesignRun meta;
    meta.targetName = state.name.empty() ? std::string("Untitled") : state.name;
    meta.targetLength = lenSeq_;
    meta.imposedForward = impF.has_value();
    meta.imposedReverse = impB.has_value();
    const QStringList before = infoLines_;

    TaskOptions options;
    options.place = QStringLiteral("SearchPrimerWindow.SearchPrimers");
    options.owner = this;
    options.showProgress = true;
    options.cancellable = true;
    options.title = Tx("TDesignPleaseWait");
    options.label = toQ(DesignStageLabel(0));
    std::function<SearchOutcome(TaskControl&)> work = [text = state.text, p, tools, impF, impB, check](TaskControl& c) {
        DesignInput in;
        in.target = text;
        in.parameters = p;
        in.preset = tools.preset;
        in.quality = tools.quality;
        in.imposedForward = impF ? &*impF : nullptr;
        in.imposedReverse = impB ? &*impB : nullptr;
        std::atomic<int> stage{0};
        in.stage = &stage;
        SearchOutcome out;
        std::atomic<bool> done{false};
        std::exception_ptr failure;
        std::thread search([&] {
            try {
                out.result = SearchPrimerPairs(in, c.run);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        });
        while (!done) {
            const QString label = toQ(DesignStageLabel(stage.load()));
            c.setLabel(label);
            c.setCancelStep(label + QLatin1Char(' ') + Tx("TUserHasCancel"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        search.join();
        if (failure) std::rethrow_exception(failure);
        if (check && !out.result.cancelled && !c.cancelled()) {
            c.setLabel(Tx("TCheckingProducts"));
            c.setCancelStep(Tx("TCheckingProducts") + QLatin1Char(' ') + Tx("TUserHasCancel"));
            out.products = CountPairProducts(UpperCased(text), out.result.pairs, p.LAmpMax, tools.preset, tools.quality, &c.run);
        }
        return out;
    };
    std::function<void(SearchOutcome)> finished = [this, meta, before](SearchOutcome out) {
        if (out.result.cancelled) {
            ctx_.prompts->message(toQ(out.result.cancelText));
            return;
        }
        DesignRun run = meta;
        run.pairs = std::move(out.result.pairs);
        run.products = std::move(out.products);
        model_->setRun(std::move(run));
        table_->resizeColumnsToContents();
        QStringList lines = before;
        for (const auto& l : out.result.info) lines << toQ(l);
        setInfo(lines);
        find_->setEnabled(false);
        justSearched_ = true;
        if (const TaskControl* c = runner_->control(); c && !c->warning().isEmpty()) ctx_.prompts->message(c->warning());
    };
    std::function<bool(SearchOutcome)> cancelled = [this](SearchOutcome out) {
        const TaskControl* c = runner_->control();
        QString text = c ? c->cancelStep() : QString();
        if (out.result.cancelled && !out.result.cancelText.empty()) text = toQ(out.result.cancelText);
        ctx_.prompts->message(text);
        return true;
    };
    return runner_->start<SearchOutcome>(options, std::move(work), std::move(finished), std::move(cancelled));
}

void PairDesignWindow::addSelectedToPrimerList() {
    if (!ctx_.primers) return;
    const DesignRun& run = model_->run();
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows << proxy_->mapToSource(i).row();
    std::sort(rows.begin(), rows.end());
    const std::string date = toStd(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    const std::string comment = DesignedPrimerComment(date, kProgramVersion, run.targetName);
    int last = 0;
    for (int r : rows) {
        const DesignPair& pair = run.pairs[static_cast<std::size_t>(r)];
        if (!imposedBox_[0]->isChecked())
            last = ctx_.primers->addPrimer(pair.forward.seq, run.targetName + "(" + std::to_string(pair.forward.pos) + ") Fwd",
                                           comment, true);
        if (!imposedBox_[1]->isChecked())
            last = ctx_.primers->addPrimer(pair.reverse.seq, run.targetName + "(" + std::to_string(pair.reverse.pos) + ") Rev",
                                           comment, true);
    }
    if (last > 0 && ctx_.selectPrimer) ctx_.selectPrimer(toQ(ctx_.primers->record(last)[kColUID]));
}

QString PairDesignWindow::selectedRowsText() const {
    const DesignRun& run = model_->run();
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows << proxy_->mapToSource(i).row();
    std::sort(rows.begin(), rows.end());
    std::vector<DesignPair> pairs;
    std::vector<int> products;
    for (int r : rows) {
        pairs.push_back(run.pairs[static_cast<std::size_t>(r)]);
        if (!run.products.empty()) products.push_back(run.products[static_cast<std::size_t>(r)]);
    }
    return pairs.empty() ? QString() : toQ(DesignTableText(pairs, products, '\t'));
}

void PairDesignWindow::exportResults() {
    ctx_.prompts->setParentWindow(this);
    SaveFileRequest request;
    request.title = Tx("TExportDesignTitle");
    request.filter = QStringLiteral("Tab-separated text (*.tsv);;CSV (*.csv)");
    request.suggestedPath = QStringLiteral("primer pairs.tsv");
    const auto path = ctx_.prompts->chooseSaveFile(request);
    if (!path) return;
    ExportDesignTable(toStd(*path), model_->run().pairs, model_->run().products);
}

void PairDesignWindow::writeBackPreferences() {
    if (!modified_ || !ctx_.preferences) return;
    Preferences& prefs = *ctx_.preferences;
    auto store = [&](const char* name, DesignField which, int& target) {
        if (auto v = ClampedFieldValue(toStd(field(name)->text()), DesignFieldRange(which, lenSeq_))) target = *v;
    };
    store("LminField", DesignField::Lmin, prefs.PrimerLengthMin);
    store("LmaxEditField", DesignField::Lmax, prefs.PrimerLengthMax);
    store("dTMField", DesignField::dTM, prefs.dTM);
    store("QminField", DesignField::Qmin, prefs.Qmin);
    store("PairNumberField", DesignField::Npairs, prefs.PairNumber);
    prefs.changed = true;
    modified_ = false;
}

void PairDesignWindow::closeEvent(QCloseEvent* event) {
    runner_->cancelAndWait();
    writeBackPreferences();
    event->accept();
}

} // namespace kelvora::gui
