// The dialog that chooses one record of a file holding many (a multi-record
// FASTA or GenBank target): a search field over a list of the records'
// numbers, names and lengths. The list is a model over the request's
// vectors, so 100 000 records open and filter at once; the keyboard works
// from the search field (arrows, Page keys, Enter).
#pragma once

#include "ui_support/prompts.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace kelvora::gui {

class RecordChooser : public QDialog {
    Q_OBJECT
  public:
    explicit RecordChooser(const RecordChoiceRequest& request, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QTableView* list() const { return list_; }
    // Records the list shows now (after the search).
    int shownCount() const;
    // The record under the selection (0-based index in the request).
    std::optional<int> chosen() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void selectFirst();

    QLineEdit* search_ = nullptr;
    QTableView* list_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};

} // namespace kelvora::gui
