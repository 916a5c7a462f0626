/*
 * Imports primer lists from text files and exports checked primers either as a column file or as
 * an oligo order sheet. An import reads the file, makes sure it looks like text, has the user pick
 * columns, then asks whether to add to the open list or start a new one. It imports into a copy of
 * the list and swaps that copy into the document. Every command runs inside Guarded under a named
 * context, and its flag `done` is set only as the last step of the guarded lambda, so any early
 * return or failure yields false. The exports read checked rows from the `setCheckedRows` callback
 * when one is set, and from the document otherwise.
 */
#include "app/dialogs/primer_exchange_commands.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/list_guards.h"
#include "documents/order_sheet.h"
#include "documents/primer_exchange.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace kelvora::gui {

// The checked rows are collected before resetList and set again after it. Only rows 1..keepRows,
// the records that were already in the list, are restored; rows above keepRows are dropped.
void ReplaceListKeepingChecks(PrimerListDocument& document, PrimerList list, int keepRows) {
    std::vector<int> checked;
    for (int row : document.checkedRows())
        if (row <= keepRows) checked.push_back(row);
    document.resetList(std::move(list));
    for (int row : checked)
        document.setChecked(row, true);
}

// The default chooser wraps ColumnChooserDialog::ask with a validator. The validator returns false
// to keep the dialog open and true to let it close.
PrimerExchangeCommands::PrimerExchangeCommands(PrimerListDocument& document, Prompts& prompts,
                                               QWidget* parent)
    : QObject(parent), document_(document), prompts_(prompts), parent_(parent),
      chooser_([this](ColumnChooserDialog::Mode mode, const QString& text) {
          // A choice that does not fit the file is refused with the dialog
          // still open, so the user mends it instead of starting again.
          return ColumnChooserDialog::ask(mode, text, parent_, [this, mode, &text](const ColumnChoice& c) {
              // Export choices are never refused here; there is no file text to check them
              // against.
              if (mode != ColumnChooserDialog::Mode::Import) return true;
              try {
                  // The separator check uses the number of chosen columns. An InputError means the
                  // text is refused for that column count.
                  DetectImportSeparator(toStd(text), c.columns.size());
              } catch (const InputError&) {
                  prompts_.message(Tx("T_mauvaisFichierImportation"));
                  return false;
              }
              return true;
          });
      }) {}

bool PrimerExchangeCommands::startNewList(const QString& listName) {
    // An installed handler replaces the whole routine below, including the question about saving.
    if (newList_) return newList_(listName);
    // Without the main window's close command: unsaved changes are only
    // dropped when the user says so.
    if (document_.isChanged()) {
        const auto answer = prompts_.askSaveChanges(toStd(Tx("TUnsavedListBeforeImport")));
        // Any answer other than an explicit No stops the import, including a save request; nothing
        // is saved here.
        if (answer != SaveChangesAnswer::No) return false;
    }
    // The fresh list is marked unchanged and named, so it stays unsaved until the import sets it
    // changed.
    document_.resetList(PrimerList());
    document_.setChanged(false);
    document_.setUnsavedName(listName);
    return true;
}

bool PrimerExchangeCommands::importList() {
    bool done = false;
    Guarded(QStringLiteral("Window1.ImportPrimerList"), [&] {
        const auto path = prompts_.chooseOpenFile(
            {Tx("TImportPrimerTitle"), QStringLiteral("Text (*.txt *.tsv *.xls *.csv);;All files (*)"),
             QDir::homePath()});
        if (!path) return;
        {
            // Only the first 64 KiB are read to decide whether the file is text, so a large binary
            // file is refused before the whole of it is loaded.
            QFile probe(*path);
            if (!probe.open(QIODevice::ReadOnly)) {
                prompts_.message(Tx("TImportFileProblem"));
                return;
            }
            const QByteArray head = probe.read(65536);
            if (!LooksLikeTextFile(
                    std::string_view(head.constData(), static_cast<std::size_t>(head.size())))) {
                prompts_.message(Tx("T_mauvaisFichierImportation"));
                return;
            }
        }
        std::string text;
        try {
            // Any read failure, not just a file error, ends in the same message.
            text = readWholeFile(toStd(*path));
        } catch (const std::exception&) {
            prompts_.message(Tx("TImportFileProblem"));
            return;
        }
        const auto choice = chooser_(ColumnChooserDialog::Mode::Import, toQ(text));
        // A cancelled chooser or an empty column choice ends the import silently.
        if (!choice || choice->columns.empty()) return;
        try {
            // The check is repeated because setColumnChooser can replace the chooser with one that
            // has no validator.
            DetectImportSeparator(text, choice->columns.size());
        } catch (const InputError&) {
            prompts_.message(Tx("T_mauvaisFichierImportation"));
            return;
        }
        const QuestionAnswer where = prompts_.ask({Tx("TAddAfterOrNewPrimerListChoice"),
                                                   {},
                                                   {Tx("BAdd2currentList"), Tx("BNewList"), Tx("BCancel")},
                                                   false,
                                                   {},
                                                   QStringLiteral("ImportChoice")});
        // Button 0 adds to the current list and button 1 starts a new one. Cancel, or closing the
        // question, ends the import.
        if (where.button != 0 && where.button != 1) return;
        // The new list's name is the file name up to its first dot: "primers.v2.txt" gives
        // "primers". A false return means the user kept the old list, so nothing is imported.
        if (where.button == 1 && !startNewList(QFileInfo(*path).fileName().section(QLatin1Char('.'), 0, 0)))
            return;

        PrimerList list = document_.list();
        // kept is the record count before the import, so the new records start at row kept+1.
        const int kept = list.count();
        ImportResult result;
        try {
            // Each imported primer gets a random colour with each channel in 0..255, since
            // bounded(256) excludes 256.
            result = ImportPrimers(text, choice->columns, choice->option, list,
                                   StandardQuality(document_.quality()), [] {
                                       auto* r = QRandomGenerator::global();
                                       return RGBColor{r->bounded(256), r->bounded(256), r->bounded(256)};
                                   });
        } catch (const std::exception&) {
            prompts_.message(Tx("TImportFileProblem"));
            return;
        }
        // AdvanceLastID runs only when the ID column was imported. It starts at the first new row.
        if (std::find(choice->columns.begin(), choice->columns.end(), static_cast<int>(kColID)) !=
            choice->columns.end())
            AdvanceLastID(list, kept + 1);
        // The document is touched only after the import succeeded, so a failed import leaves the
        // list and its checks as they were.
        ReplaceListKeepingChecks(document_, std::move(list), kept);
        document_.setChanged(true);
        done = true;
        emit imported(result.imported);
    });
    return done;
}

bool PrimerExchangeCommands::exportChecked() {
    bool done = false;
    Guarded(QStringLiteral("Window1.exportcheckedPrimers"), [&] {
        // The callback gives rows in display order, and the file follows that order.
        const std::vector<int> rows = checkedRows_ ? checkedRows_() : document_.checkedRows();
        if (rows.empty()) {
            prompts_.message(Tx("TNoCheckedPrimerToExport"));
            return;
        }
        const auto choice = chooser_(ColumnChooserDialog::Mode::Export, QString());
        if (!choice || choice->columns.empty()) return;
        const auto path = prompts_.chooseSaveFile(
            {Tx("TExportCheckedPrimersAs"), QStringLiteral("xls (*.xls);;csv (*.csv)"),
             QDir::home().filePath(Tx("TExportSuggestedName") + QStringLiteral(".xls"))});
        if (!path) return;
        try {
            ExportPrimers(toStd(*path), document_.list(), rows, choice->columns, choice->option);
        } catch (const FileError&) {
            prompts_.message(Tx("Tcantsave"));
            return;
        }
        done = true;
    });
    return done;
}

bool PrimerExchangeCommands::exportOrderSheet() {
    bool done = false;
    Guarded(QStringLiteral("Window1.exportOrderSheet"), [&] {
        const std::vector<int> rows = checkedRows_ ? checkedRows_() : document_.checkedRows();
        if (rows.empty()) {
            prompts_.message(Tx("TNoCheckedPrimerToExport"));
            return;
        }
        OrderSheetOptions options;
        QuestionRequest kind;
        // "\1\" in the text is replaced by the number of checked rows.
        kind.message = Tx("TOrderSheetKind", {{QStringLiteral("\\1\\"), QString::number(rows.size())}});
        kind.remark = Tx("TOrderSheetKindRemark");
        kind.buttons = {Tx("BOrderPlate"), Tx("BOrderTubes"), Tx("BCancel")};
        kind.objectName = QStringLiteral("OrderSheetKind");
        const int chosen = prompts_.ask(kind).button;
        if (chosen != 0 && chosen != 1) return;
        // Button 0 is plate and button 1 is tubes. Only tubes asks for scale and purification.
        options.kind = chosen == 0 ? OrderSheetKind::Plate : OrderSheetKind::Tubes;
        if (options.kind == OrderSheetKind::Tubes) {
            QuestionRequest scale;
            scale.message = Tx("TOrderScalePurification");
            scale.remark = Tx("TOrderScalePurificationRemark");
            scale.buttons = {Tx("BOK"), Tx("BCancel")};
            scale.withTextField = true;
            // The field is pre-filled with the default scale and purification from
            // OrderSheetOptions, separated by a space.
            scale.text = QStringLiteral("%1 %2").arg(toQ(options.scale), toQ(options.purification));
            scale.objectName = QStringLiteral("OrderScalePurification");
            // The question repeats until the answer has exactly two words. "25nm   HPLC " splits
            // into two and is taken; a three-word answer is refused, and the user's text is kept
            // in the field for editing.
            for (;;) {
                const QuestionAnswer answer = prompts_.ask(scale);
                if (answer.button != 0) return;
                const QStringList words =
                    answer.text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (words.size() == 2) {
                    options.scale = toStd(words[0]);
                    options.purification = toStd(words[1]);
                    break;
                }
                scale.text = answer.text;
                prompts_.message(Tx("TOrderScalePurificationBad"));
            }
        }
        std::vector<OrderOligo> oligos;
        oligos.reserve(rows.size());
        const PrimerList& list = document_.list();
        // Rows outside 1..count are skipped. Rows index PrimerArray directly.
        for (int row : rows)
            if (row > 0 && row <= list.count())
                oligos.push_back({list.PrimerArray[static_cast<std::size_t>(row)][kColID],
                                  list.PrimerArray[static_cast<std::size_t>(row)][kColSequence]});
        // Refused names and sequences are told before a file is chosen.
        std::vector<OrderSheetRow> sheet;
        try {
            // Building the sheet before asking for a path means a refused name or sequence never
            // leaves a half-chosen file behind.
            sheet = MakeOrderSheet(oligos, options);
        } catch (const InputError& e) {
            prompts_.message(Tx("TOrderSheetRefused"), toQ(e.what()));
            return;
        }
        const auto path = prompts_.chooseSaveFile(
            {Tx("TOrderSheetTitle"),
             QStringLiteral(
                 "Excel workbook (*.xlsx);;Comma-separated text (*.csv);;Tab-separated text (*.tsv)"),
             QDir::home().filePath(Tx("TOrderSheetSuggestedName") + QStringLiteral(".xlsx"))});
        if (!path) return;
        try {
            // Writing can still refuse the sheet with an InputError, as well as fail with a
            // FileError.
            WriteOrderSheet(toStd(*path), sheet, options);
        } catch (const InputError& e) {
            prompts_.message(Tx("TOrderSheetRefused"), toQ(e.what()));
            return;
        } catch (const FileError&) {
            prompts_.message(Tx("Tcantsave"));
            return;
        }
        // Each warning becomes one line of the final message's remark.
        const auto warnings = OrderSheetWarnings(sheet, options);
        QString remark;
        for (const auto& w : warnings)
            remark += (remark.isEmpty() ? QString() : QStringLiteral("\n")) + toQ(w);
        // "\1\" becomes the number of sheet rows and "\2\" the bare file name.
        prompts_.message(Tx("TOrderSheetWritten", {{QStringLiteral("\\1\\"), QString::number(sheet.size())},
                                                   {QStringLiteral("\\2\\"), QFileInfo(*path).fileName()}}),
                         remark);
        done = true;
    });
    return done;
}

} // namespace kelvora::gui
