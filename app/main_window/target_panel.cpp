/*
 * Builds the target panel and keeps it in step with the shared TargetDocument: a name field, an
 * editable sequence field, the sequence map and an amplicon table under a row with the amplicon
 * limit, the circular check and the Run PCR button. Typing in the field passes through onFieldKey,
 * then onFieldEdited writes the text to the document. The document's targetChanged signal comes
 * back to onTargetChanged, which reloads the field only for changes made elsewhere, told apart by
 * the generation number. Files reach the document through openTargetFile. refreshEnabling follows
 * the target and the checked primers. shutdown, also run by the destructor, cancels and waits for
 * both background runners.
 */
#include "app/main_window/target_panel.h"

#include "app/main_window/amplicon_table_model.h"
#include "core/errors.h"
#include "core/nucleotides.h"
#include "documents/preferences.h"
#include "documents/target_file.h"
#include "documents/target_records.h"
#include "map/model/target_text.h"
#include "map/ui/sequence_map_view.h"
#include "ui_support/app_context.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/documents/target_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/row_table.h"
#include "ui_support/sequence_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// Point size of the field when the preferences hold no "Target" entry, or when there are no
// preferences.
constexpr double kDefaultTargetFontSize = 12;

// The sequence's name for the name field: "No title sequence" when it has none.
QString shownName(const std::string& name) {
    return name.empty() ? Tx("TPasDeNom") : toQ(name);
}
} // namespace

// buildLayout must run before the connections below, because their handlers and the font setup use
// the widgets it creates.
TargetPanel::TargetPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), target_(*context.target), pcrRunner_(*context.prompts, this),
      compositionRunner_(*context.prompts, this) {
    setObjectName(QStringLiteral("TargetPanel"));
    buildLayout();
    connect(&target_, &TargetDocument::targetChanged, this,
            [this] { Guarded(QStringLiteral("Window1.TargetChanged"), [this] { onTargetChanged(); }); });
    connect(&target_, &TargetDocument::lastRunChanged, this,
            [this] { Guarded(QStringLiteral("Window1.LastRunChanged"), [this] { onLastRunChanged(); }); });
    connect(&target_, &TargetDocument::selectionChanged, this, &TargetPanel::onSelectionChanged);
    connect(&target_, &TargetDocument::nameChanged, this, [this] {
        // Typing in the name field already set this name through textEdited, so the field is
        // rewritten only when the name came from elsewhere; this keeps the caret where the user is
        // typing.
        if (toStd(nameField_->text()) != target_.state().name)
            nameField_->setText(shownName(target_.state().name));
    });
    connect(&target_, &TargetDocument::circularChanged, this, [this] {
        Guarded(QStringLiteral("Window1.CircularTargetChanged"), [this] {
            circularCheck_->setChecked(target_.state().circular); // no signal when it already shows it
            // Drops the kept composition so the old one is not reused after the circular flag
            // changes.
            composition_.reset();
        });
    });
    connect(&target_, &TargetDocument::compositionReady, this,
            [this] { map_->setComposition(target_.composition()); });
    // Primers can be absent; then nothing re-checks the Run button from here, and canRunPcr stays
    // false.
    if (context_.primers) {
        connect(context_.primers, &PrimerListDocument::checkStateChanged, this,
                &TargetPanel::refreshEnabling);
        connect(context_.primers, &PrimerListDocument::listReset, this, &TargetPanel::refreshEnabling);
        connect(context_.primers, &PrimerListDocument::rowsInserted, this, &TargetPanel::refreshEnabling);
        connect(context_.primers, &PrimerListDocument::rowsRemoved, this, &TargetPanel::refreshEnabling);
    }
    if (context_.preferences) {
        const auto& sizes = context_.preferences->UserFontSizes;
        const auto it = sizes.find("Target");
        field_->setPointSize(it != sizes.end() ? it->second : kDefaultTargetFontSize);
    } else {
        field_->setPointSize(kDefaultTargetFontSize);
    }
    // A document that already holds a target when the panel is built sends no targetChanged
    // signal, so it is shown here.
    if (!target_.state().empty()) onTargetChanged();
    refreshEnabling();
}

TargetPanel::~TargetPanel() {
    shutdown();
}

// Cancels and waits for both runners, so no run outlives the panel; it can be called before
// destruction, and the destructor calls it again.
void TargetPanel::shutdown() {
    pcrRunner_.cancelAndWait();
    compositionRunner_.cancelAndWait();
}

void TargetPanel::buildLayout() {
    importLabel_ = new QLabel;
    importLabel_->setObjectName(QStringLiteral("ImportMessageLabel"));
    importLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Takes the room left in its row; the whole message is its tool tip.
    importLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameField_ = new QLineEdit(Tx("TPasDeNom"));
    nameField_->setObjectName(QStringLiteral("TargetNameField"));
    nameField_->setAccessibleName(Tx("TTargetNameFieldName"));
    // textEdited fires only on user edits, never on setText, so the setText calls elsewhere in
    // this file do not loop back into setName.
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { target_.setName(toStd(text)); });

    field_ = new SequenceView;
    field_->setObjectName(QStringLiteral("TargetField"));
    field_->setAccessibleName(Tx("TTargetFieldName"));
    field_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The hook returns true when the panel has handled or refused the key; false lets the field
    // process it itself.
    field_->setKeyHook([this](QKeyEvent* e) { return onFieldKey(e); });
    connect(field_, &SequenceView::edited, this, [this] {
        Guarded(QStringLiteral("Window1.TargetField_TextChange"), [this] { onFieldEdited(); });
    });
    // A press clears keyGuard_; while keyGuard_ is nonzero, onFieldKey swallows every key that is
    // not a quick key.
    connect(field_, &SequenceView::pressed, this, [this] { keyGuard_ = 0; });
    connect(field_, &SequenceView::pasteRequested, this, [this] { pasteIntoTarget(false); });
    connect(field_, &SequenceView::textDropped, this, &TargetPanel::onTextDropped);
    // Only the first local file among the dropped ones is opened; the others are ignored.
    connect(field_, &SequenceView::filesDropped, this, [this](const QList<QUrl>& urls) {
        for (const QUrl& u : urls)
            if (u.isLocalFile()) {
                openTargetFile(u.toLocalFile());
                break;
            }
    });
    connect(field_, &SequenceView::pointerPosition, this, &TargetPanel::showPointer);
    connect(field_, &SequenceView::selectionChanged, this, [this] {
        // During an edit the field runs ahead of the document: onFieldEdited
        // hands the selection over once the document has the new text.
        if (field_->length() == static_cast<long long>(target_.state().length()))
            target_.setSelection(field_->selectionStart(), field_->selectionLength());
        emit stateChanged();
    });
    connect(field_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The menu deletes itself when closed, so a new one can be built for each request.
        QMenu* menu = buildTargetContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(field_->mapToGlobal(p));
    });

    mapArea_ = new QWidget;
    mapArea_->setObjectName(QStringLiteral("MapArea"));
    auto* mapLayout = new QVBoxLayout(mapArea_);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    infoClipboard_ = new QLabel;
    infoClipboard_->setObjectName(QStringLiteral("InfoClipboard"));
    infoClipboard_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    map_ = new SequenceMapView;
    map_->setObjectName(QStringLiteral("SequenceMap"));
    mapLayout->addWidget(infoClipboard_);
    mapLayout->addWidget(map_, 1);

    limitField_ = new QLineEdit;
    limitField_->setObjectName(QStringLiteral("AmpliconLimitField"));
    auto* limitLabel = new QLabel(Tx("LAmpliconMaxLength"));
    limitLabel->setBuddy(limitField_);
    limitField_->setAccessibleName(Tx("LAmpliconMaxLength").trimmed());
    limitField_->setToolTip(Tx("HAmpliconLimitField"));
    limitField_->setWhatsThis(Tx("HAmpliconLimitField"));
    limitField_->setPlaceholderText(Tx("TNoAmpliconLimit"));
    limitField_->setMaximumWidth(90);
    // A first run starts with the remembered limit (4000 bases unless the user
    // chose another); an empty field still means no limit.
    if (context_.preferences) limitField_->setText(toQ(context_.preferences->AmpliconLimitDefault));
    // Connected after the remembered limit was set above, so that setText does not rebuild the
    // amplicons during construction; every later change, typed or set, rebuilds them.
    connect(limitField_, &QLineEdit::textChanged, this, [this] {
        Guarded(QStringLiteral("Window1.AmpliconLimitField_TextChange"), [this] { rebuildAmplicons(); });
    });
    connect(limitField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!context_.preferences) return;
        // Only a number (or nothing) is remembered.
        const QString kept = text.trimmed();
        bool number = false;
        kept.toLongLong(&number);
        context_.preferences->AmpliconLimitDefault = number || kept.isEmpty() ? toStd(kept) : std::string();
        context_.preferences->changed = true;
    });
    circularCheck_ = new QCheckBox(Tx("BCircularTarget"));
    circularCheck_->setObjectName(QStringLiteral("CircularTargetCheck"));
    circularCheck_->setAccessibleName(Tx("TCircularTargetName"));
    circularCheck_->setToolTip(Tx("HCircularTarget"));
    circularCheck_->setWhatsThis(Tx("HCircularTarget"));
    // QCheckBox::setChecked emits toggled only when the state changes, so the circularChanged
    // handler's setChecked does not loop back here.
    connect(circularCheck_, &QCheckBox::toggled, this, [this](bool circular) {
        Guarded(QStringLiteral("Window1.CircularTargetCheck"), [&] { target_.setCircular(circular); });
    });
    runButton_ = new QPushButton(Tx("BRunPCR"));
    runButton_->setObjectName(QStringLiteral("RunPCRButton"));
    runButton_->setAccessibleName(Tx("BRunPCR"));
    connect(runButton_, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("Window1.RunPCR_StartMethod"), [this] { runPcr(); }); });

    model_ = new AmpliconTableModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    table_ = NewRowTable(model_, proxy_, QStringLiteral("AmpliconTable"), Tx("TAmpliconTableName"));
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Copy is enabled only with a selected row, and Export only when results hold amplicons or
    // matches; saving GenBank with sites is always offered.
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* copy = menu->addAction(Tx("MCopyProductFasta"), this, [this] { copySelectedProduct(); });
        copy->setObjectName(QStringLiteral("CopyProductFasta"));
        copy->setEnabled(table_->selectionModel()->hasSelection());
        QAction* exp = menu->addAction(Tx("MExportAmplicons"), this, [this] { exportAmplicons(); });
        exp->setObjectName(QStringLiteral("ExportAmplicons"));
        exp->setEnabled(results() && !(results()->amplicons.empty() && results()->matches().empty()));
        menu->addAction(Tx("MSaveGenBankSites"), this, [this] { saveGenBankWithSites(); })
            ->setObjectName(QStringLiteral("SaveGenBankWithPrimerSites"));
        menu->popup(table_->viewport()->mapToGlobal(p));
    });

    // One row of controls above three resizable parts: the field, the map
    // and the amplicon table.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 0);
    top->addWidget(nameField_, 1);
    top->addWidget(importLabel_, 2);
    top->addWidget(limitLabel);
    top->addWidget(limitField_);
    top->addWidget(circularCheck_);
    top->addWidget(runButton_);

    // Children cannot be collapsed, and the 2:5:2 stretch gives the map most of any extra height.
    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("TargetSplitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(field_);
    split->addWidget(mapArea_);
    split->addWidget(table_);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setStretchFactor(2, 2);
    field_->setMinimumHeight(48);
    // Room for the tracks, the target line, its matches and the first amplicon rows.
    mapArea_->setMinimumHeight(175);
    table_->setMinimumHeight(60);
    // The table takes room only while there are amplicons to list, so the
    // field and the map keep the space in a small window.
    table_->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildGenomeBar();
    layout->addWidget(genomeBar_);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    // connectMap runs last, when the map and the other widgets already exist.
    split_ = split;
    connectMap();
}

// ---- Target changes --------------------------------------------------------

void TargetPanel::onFieldEdited() {
    // Emptying the field clears the flag, so confirmDiscardTargetEdits does not ask about an empty
    // target.
    targetEdited_ = !field_->sequence().empty();
    // While this flag is set, a targetChanged sent from inside setText counts as typed, so
    // onTargetChanged does not reload the field over the user's caret.
    editing_ = true; // the field already shows this text and its selection
    target_.setText(field_->sequence());
    editing_ = false;
    // Later signals for this same document state also count as typed, because their generation
    // matches.
    fieldGeneration_ = target_.state().generation;
    // The lengths now match, so the selection the field handler held back is handed to the
    // document here.
    target_.setSelection(field_->selectionStart(), field_->selectionLength());
    // Stops the timer started by a paste, labelled with the new length.
    if (context_.preferences) context_.preferences->MyBenchmark.stop(std::to_string(field_->length()));
}

void TargetPanel::onTargetChanged() {
    const TargetState& s = target_.state();
    // Any other generation means the text was replaced from outside the field.
    const bool typed = editing_ || s.generation == fieldGeneration_; // an edit in the field, not a new target
    if (!typed) {
        // Changed from elsewhere (a load, a case change, a new origin): the
        // field shows it from the top with the document's selection.
        field_->setSequence(s.text);
        fieldGeneration_ = s.generation;
        const map::Selection sel = target_.selection();
        field_->setSelection(sel.start, sel.length);
    }
    if (toStd(nameField_->text()) != s.name) nameField_->setText(shownName(s.name));
    // Results belong to the previous text, so every change clears them, typed or not.
    clearResults();
    composition_.reset();
    // A new target is shown whole; an edit keeps the map's scale and origin.
    map_->setTarget(target_.statePtr(), typed);
    if (!typed) infoClipboard_->clear(); // the pointer summary of the previous target
    map_->setSelection(target_.selection().start, target_.selection().length);
    // Composition is computed again for every change of text.
    startComposition();
    refreshEnabling();
    updateWelcome();
}

bool TargetPanel::onFieldKey(QKeyEvent* e) {
    // Ctrl, Alt and Meta combinations are consumed here and never reach the field's own key
    // handling.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    const QString text = e->text();
    // Quick keys come first, so P, M, N, O and 1 to 3 work even while keyGuard_ is set and never
    // go into the sequence, in either case.
    if (quickKey(text)) return true;
    if (keyGuard_ != 0) return true;
    switch (e->key()) {
    // A snapshot is saved before Backspace, and then the field erases the character itself.
    case Qt::Key_Backspace:
        saveUndoForKey();
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return false;
    default:
        break;
    }
    // Only a single ASCII character is mapped through TargetFieldKey; a key it does not accept is
    // refused with a beep and consumed.
    const std::optional<char> c = text.size() == 1 && text.at(0).unicode() < 128
                                      ? TargetFieldKey(static_cast<char>(text.at(0).unicode()))
                                      : std::nullopt;
    if (!c) {
        QApplication::beep();
        return true;
    }
    saveUndoForKey();
    // The typed base replaces any selection.
    field_->replaceSelection(std::string(1, *c));
    return true;
}

// Example: length 10, caret at 4, no selection gives after = 6; typing a base makes length 11 and
// caret 5, still 6, so no new snapshot. Moving the caret to 2 gives 9 and starts a new snapshot.
// Setting undoAfter_ to -1 forces a snapshot on the next key.
void TargetPanel::saveUndoForKey() {
    // Once per run of typing at one place: the count of bases after the caret
    // stays the same while typing or erasing there.
    const long long after = field_->length() - (field_->selectionStart() + field_->selectionLength());
    if (!field_->canUndo() || after != undoAfter_) {
        field_->saveUndo();
        undoAfter_ = after;
    }
}

bool TargetPanel::quickKey(const QString& text) {
    if (text.size() != 1) return false;
    // toUpper makes the letters case-insensitive. P and N zoom in by 1 and 2 steps, M and O zoom
    // out by 1 and 2. The digits '1' to '3' pick tabs 0 to 2, and they are consumed even when
    // there are no tabs.
    switch (text.at(0).toUpper().unicode()) {
    case 'P':
        emit zoomRequested(1);
        return true;
    case 'M':
        emit zoomRequested(-1);
        return true;
    case 'N':
        emit zoomRequested(2);
        return true;
    case 'O':
        emit zoomRequested(-2);
        return true;
    case '1':
    case '2':
    case '3':
        if (tabs_) tabs_->setCurrentIndex(text.at(0).unicode() - '1');
        return true;
    default:
        return false;
    }
}

void TargetPanel::pasteIntoTarget(bool complementStrand) {
    // The clipboard text is cleaned and, if asked, complemented. A snapshot comes first, and
    // undoAfter_ = -1 makes the next typed key start its own undo step.
    Guarded(QStringLiteral("Window1.TargetField_Paste"), [&] {
        // Timing of the load starts here and ends in onFieldEdited.
        if (context_.preferences) context_.preferences->MyBenchmark.start("LoadSequence");
        std::string text = CleanTargetText(toStd(QApplication::clipboard()->text()));
        if (complementStrand) text = complement(text);
        field_->saveUndo();
        undoAfter_ = -1;
        field_->replaceSelection(text, true);
    });
}

void TargetPanel::onTextDropped(const QString& text, long long offset) {
    Guarded(QStringLiteral("Window1.TargetField_Drop"), [&] {
        field_->saveUndo();
        undoAfter_ = -1;
        // The selection collapses to the drop offset, so the dropped text is inserted and replaces
        // nothing.
        field_->setSelection(offset, 0);
        field_->replaceSelection(CleanTargetText(toStd(text)), true);
    });
}

// Mode 0 makes letters upper case, mode 1 makes them lower case, and mode 2 swaps them. Example:
// "aC" with mode 2 becomes "Ac". Non-letters never change, and any other mode rewrites the text
// unchanged, still saving an undo step.
void TargetPanel::changeSelectionCase(int mode) {
    if (!field_->hasSelection()) return;
    std::string piece = field_->selectedText();
    for (char& ch : piece) {
        const bool lower = ch >= 'a' && ch <= 'z';
        if ((mode == 0 || mode == 2) && lower)
            ch = static_cast<char>(ch - 'a' + 'A');
        else if ((mode == 1 || mode == 2) && !lower && ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    field_->saveUndo();
    undoAfter_ = -1;
    field_->replaceSelection(piece, true);
}

void TargetPanel::setOriginAtSelection() {
    const long long n = field_->length();
    const long long a = field_->selectionStart();
    // A start of 0 is already the origin; a start at or past the end, or an empty field, leaves
    // the text as it is.
    if (n == 0 || a <= 0 || a >= n) return;
    field_->saveUndo();
    undoAfter_ = -1;
    map::OriginChange change = map::SetOrigin(field_->sequence(), a, {a, field_->selectionLength()});
    // The whole text is replaced by the text SetOrigin returns, and the selection is taken from
    // its result.
    field_->replaceRange(0, n, change.text, false);
    field_->setSelection(change.selection.start, change.selection.length);
}

void TargetPanel::changeFontSize(double delta) {
    double size = field_->pointSize() + delta;
    // With preferences, ChangeUserFontSize gives the new size; otherwise the change is added to
    // the current size.
    if (context_.preferences)
        size = ChangeUserFontSize(*context_.preferences, "Target", delta, field_->pointSize());
    field_->setPointSize(size);
}

// ---- Files -------------------------------------------------------------------

void TargetPanel::openTargetDialog() {
    Guarded(QStringLiteral("Window1.OpenTargetMethod"), [&] {
        OpenFileRequest request;
        request.title = Tx("TSelectTargetFile");
        // The prompt names the formats; the extensions are those of the
        // "text/plain" and "DNAStriderFile" types.
        request.filter =
            Tx("TPromptTextTarget") +
            QStringLiteral(" (*.asc *.ascii *.text *.txt *.gcg *.fasta *.fas *.fa *.gb *.str *.genbank *.gbk "
                           "*.embl *.xdna *.gz *.bgz);;DNA Strider (*.xdna);;All files (*)");
        // An EnzymeX document is a folder holding "sequence.txt".
        request.packageMarker = QStringLiteral("sequence.txt");
        const auto path = context_.prompts->chooseOpenFile(request);
        // A cancelled dialog yields no path, and nothing is loaded.
        if (path) openTargetFile(*path);
    });
}

// Returns true only when a target was set. A cancelled record choice or a refused file returns
// false and keeps the current target. The check for ".xdna" ignores case, so "a.XDNA" also takes
// the Strider place name.
bool TargetPanel::openTargetFile(const QString& path) {
    const bool strider = QFileInfo(path).suffix().compare(QStringLiteral("xdna"), Qt::CaseInsensitive) == 0;
    const QString place =
        strider ? QStringLiteral("Window1.LoadStriderFile") : QStringLiteral("Window1.LoadTarget");
    bool loaded = false;
    Guarded(place, [&] {
        TargetFile file;
        try {
            // A FASTA file with a .fai index lists its records from the index, and
            // the chosen one is read without the ones before it.
            const std::vector<TargetRecordInfo> records = ListTargetRecordsIndexed(toStd(path));
            // Only a file with several records asks which one; a file with none or one record is
            // loaded whole by LoadTarget.
            if (records.size() > 1) {
                const auto record = chooseRecord(records);
                if (!record) return;
                file = LoadTargetRecord(toStd(path), *record);
            } else {
                file = LoadTarget(toStd(path));
            }
        } catch (const InputError& refused) {
            // A refused Strider file: its message, and the current target stays.
            context_.prompts->message(toQ(refused.what()));
            return;
        }
        target_.setTarget(std::move(file.sequence), file.name, std::string(TargetFormatName(file.format)),
                          file.circular);
        // A freshly loaded target has nothing unsaved to confirm at quit.
        targetEdited_ = false;
        // The target is always in view in this window (no target tab to bring forward).
        importLabel_->setText(toQ(TargetImportMessage(file)));
        // The label can be squeezed to nothing by its size policy, so the tool tip carries the
        // whole message.
        importLabel_->setToolTip(importLabel_->text());
        loaded = true;
    });
    return loaded;
}

std::optional<TargetRecordInfo> TargetPanel::chooseRecord(const std::vector<TargetRecordInfo>& records) {
    // A searchable list of every record (name and length).
    RecordChoiceRequest request;
    request.message = Tx("TChooseTargetRecord");
    request.objectName = QStringLiteral("ChooseTargetRecord");
    request.names.reserve(records.size());
    request.lengths.reserve(records.size());
    for (const TargetRecordInfo& r : records) {
        request.names.push_back(toQ(r.name));
        request.lengths.push_back(static_cast<long long>(r.length));
    }
    const std::optional<int> chosen = context_.prompts->chooseRecord(request);
    // A cancelled choice or an index outside the list gives no record.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(records.size())) return std::nullopt;
    return records[static_cast<std::size_t>(*chosen)];
}

bool TargetPanel::confirmDiscardTargetEdits() {
    // Nothing to confirm when the target has not been edited since loading or saving, or when
    // there is no target.
    if (!targetEdited_ || !hasTarget()) return true;
    QuestionRequest q;
    q.message = Tx("TTargetEditedAtQuit", {{QStringLiteral("##NAME##"), nameField_->text()}});
    q.buttons = {Tx("BSaveTargetAsFasta"), Tx("BDontSaveTarget"), Tx("BCancel")};
    q.objectName = QStringLiteral("SaveTargetChanges");
    // Button 0 proceeds only if the save succeeds; button 1 discards; Cancel, or any other answer,
    // stops the caller.
    switch (context_.prompts->ask(q).button) {
    case 0:
        return saveTargetDialog();
    case 1:
        return true;
    default:
        return false;
    }
}

bool TargetPanel::saveTargetDialog() {
    bool saved = false;
    Guarded(QStringLiteral("Window1.SaveTargetSequence"), [&] {
        SaveFileRequest request;
        request.title = Tx("TTargetSaveTitle", {{QStringLiteral("##TYPE##"), Tx("TTargetSaveType")}});
        request.filter = QStringLiteral("text/plain (*.fasta *.fas *.txt);;All files (*)");
        request.suggestedPath = nameField_->text() + QStringLiteral(".fasta");
        const auto path = context_.prompts->chooseSaveFile(request);
        if (!path) return;
        // SaveTargetSequence returns the name it used, which then goes to both the document and
        // the field.
        const std::string name =
            SaveTargetSequence(toStd(*path), toStd(nameField_->text()), target_.state().text);
        target_.setName(name);
        nameField_->setText(toQ(name));
        targetEdited_ = false;
        saved = true;
    });
    return saved;
}

void TargetPanel::showPointer(long long base) {
    if (!context_.mainWindow) return;
    // Only a base above 0 is shown; 0 or less clears the status bar.
    if (base > 0)
        context_.mainWindow->statusBar()->showMessage(
            Tx("TPointerPosition", {{QStringLiteral("\\1\\"), QString::number(base)}}));
    else
        context_.mainWindow->statusBar()->clearMessage();
}

bool TargetPanel::hasTarget() const {
    return !target_.state().empty();
}
bool TargetPanel::canRunPcr() const {
    // Needs a target or a genome in use, plus at least one checked primer row.
    return (hasTarget() || genomeInUse()) && context_.primers && !context_.primers->checkedRows().empty();
}
bool TargetPanel::targetHasFocus() const {
    return field_->hasFocus();
}
bool TargetPanel::targetHasSelection() const {
    return field_->hasSelection();
}
bool TargetPanel::targetCanUndo() const {
    return field_->canUndo();
}

void TargetPanel::refreshEnabling() {
    runButton_->setEnabled(canRunPcr());
    // A greyed-out button says what it waits for.
    QString hint;
    // The missing target is named before missing primers, so the hint gives the first thing still
    // needed.
    if (!hasTarget() && !genomeInUse())
        hint = Tx("HRunPCRNeedsTarget");
    else if (!context_.primers || context_.primers->checkedRows().empty())
        hint = Tx("HRunPCRNeedsCheckedPrimers");
    else
        hint = Tx("HRunPCR");
    runButton_->setToolTip(hint);
    runButton_->setStatusTip(hint);
    // Emitted on every refresh, so listeners see the enabling of the button change.
    emit stateChanged();
}

} // namespace kelvora::gui
