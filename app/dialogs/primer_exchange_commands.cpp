#include "app/dialogs/primer_exchange_commands.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "documents/list_guards.h"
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

void ReplaceListKeepingChecks(PrimerListDocument& document, PrimerList list, int keepRows) {
    std::vector<int> checked;
    for (int row : document.checkedRows())
        if (row <= keepRows) checked.push_back(row);
    document.resetList(std::move(list));
    for (int row : checked)
        document.setChecked(row, true);
}

PrimerExchangeCommands::PrimerExchangeCommands(PrimerListDocument& document, Prompts& prompts,
                                               QWidget* parent)
    : QObject(parent), document_(document), prompts_(prompts), parent_(parent),
      chooser_([this](ColumnChooserDialog::Mode mode, const QString& text) {
          // A choice that does not fit the file is refused with the dialog
          // still open, so the user mends it instead of starting again.
          return ColumnChooserDialog::ask(mode, text, parent_, [this, mode, &text](const ColumnChoice& c) {
              if (mode != ColumnChooserDialog::Mode::Import) return true;
              try {
                  DetectImportSeparator(toStd(text), c.columns.size());
              } catch (const InputError&) {
                  prompts_.message(Tx("T_mauvaisFichierImportation"));
                  return false;
              }
              return true;
          });
      }) {}

bool PrimerExchangeCommands::startNewList(const QString& listName) {
    if (newList_) return newList_(listName);
    // Without the main window's close command: unsaved changes are only
    // dropped when the user says so.
    if (document_.isChanged()) {
        const auto answer = prompts_.askSaveChanges(toStd(Tx("TUnsavedListBeforeImport")));
        if (answer != SaveChangesAnswer::No) return false;
    }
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
            text = readWholeFile(toStd(*path));
        } catch (const std::exception&) {
            prompts_.message(Tx("TImportFileProblem"));
            return;
        }
        const auto choice = chooser_(ColumnChooserDialog::Mode::Import, toQ(text));
        if (!choice || choice->columns.empty()) return;
        try {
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
        if (where.button != 0 && where.button != 1) return;
        if (where.button == 1 && !startNewList(QFileInfo(*path).fileName().section(QLatin1Char('.'), 0, 0)))
            return;

        PrimerList list = document_.list();
        const int kept = list.count();
        ImportResult result;
        try {
            result = ImportPrimers(text, choice->columns, choice->option, list,
                                   StandardQuality(document_.quality()), [] {
                                       auto* r = QRandomGenerator::global();
                                       return RGBColor{r->bounded(256), r->bounded(256), r->bounded(256)};
                                   });
        } catch (const std::exception&) {
            prompts_.message(Tx("TImportFileProblem"));
            return;
        }
        if (std::find(choice->columns.begin(), choice->columns.end(), static_cast<int>(kColID)) !=
            choice->columns.end())
            AdvanceLastID(list, kept + 1);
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

} // namespace kelvora::gui
