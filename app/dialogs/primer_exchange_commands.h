// "Import a list..." and "Export checked primer...": primers exchanged with
// spreadsheets as tab- or semicolon-separated text. Every question goes
// through Prompts and the column chooser can be replaced, so tests script
// the whole exchange.
#pragma once

#include "app/dialogs/column_chooser_dialog.h"
#include "documents/primer_list.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kelvora::gui {

class PrimerListDocument;
class Prompts;

class PrimerExchangeCommands : public QObject {
    Q_OBJECT
  public:
    using ColumnChooser =
        std::function<std::optional<ColumnChoice>(ColumnChooserDialog::Mode, const QString& fileText)>;
    // Closes the open list (asking to save) and starts an unsaved one named
    // listName; false when the user cancelled.
    using NewListHandler = std::function<bool(const QString& listName)>;
    // Record rows (1..N) of the checked primers in display order.
    using CheckedRows = std::function<std::vector<int>()>;

    PrimerExchangeCommands(PrimerListDocument& document, Prompts& prompts, QWidget* parent = nullptr);

    void setColumnChooser(ColumnChooser chooser) { chooser_ = std::move(chooser); }
    void setNewListHandler(NewListHandler handler) { newList_ = std::move(handler); }
    void setCheckedRows(CheckedRows rows) { checkedRows_ = std::move(rows); }

    // Both return true when the list or the file was written; every refusal
    // has been shown to the user then.
    bool importList();
    bool exportChecked();
    // The checked primers as an oligo order sheet (plate or tubes; .xlsx,
    // .csv or .tsv). A name or sequence the supplier would refuse is named
    // and nothing is written.
    bool exportOrderSheet();

  signals:
    void imported(int count); // the list changed; the primer-list tab comes to the front

  private:
    bool startNewList(const QString& listName);

    PrimerListDocument& document_;
    Prompts& prompts_;
    QWidget* parent_;
    ColumnChooser chooser_;
    NewListHandler newList_;
    CheckedRows checkedRows_;
};

// Replaces the document's list and keeps the check boxes of the rows that
// stay (rows 1..keepRows).
void ReplaceListKeepingChecks(PrimerListDocument& document, PrimerList list, int keepRows);

} // namespace kelvora::gui
