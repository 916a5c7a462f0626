// The genome overview window: the records of the last run on a genome as
// bars with their amplicons and matches (GenomeOverviewView), the amplicons
// as a sortable table, and the margin of the region an amplicon opens. A
// click on an amplicon, Enter or a double-click on a row, or "Open the
// region" asks for the region (regionRequested); the window stays, so the
// user can come back to it.
#pragma once

#include "ui_support/documents/genome_document.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;

namespace kelvora::gui {

class GenomeAmpliconModel;
class GenomeOverviewView;

class GenomeOverviewWindow : public QWidget {
    Q_OBJECT
  public:
    explicit GenomeOverviewWindow(GenomeDocument& genome, QWidget* parent = nullptr);

    GenomeOverviewView* view() const { return view_; }
    QTableView* table() const { return table_; }
    QSpinBox* marginField() const { return margin_; }
    QLabel* caption() const { return caption_; }
    // The amplicon of the table's current row (-1: none).
    std::ptrdiff_t currentAmplicon() const;

  signals:
    // The region around an amplicon (index in the run's amplicons), margin
    // bases beyond each end.
    void regionRequested(std::size_t amplicon, long long margin);

  private:
    void showRun();
    void selectAmplicon(std::size_t amplicon);
    void requestCurrent();

    GenomeDocument& genome_;
    QLabel* caption_ = nullptr;
    GenomeOverviewView* view_ = nullptr;
    QSpinBox* margin_ = nullptr;
    QPushButton* open_ = nullptr;
    QTableView* table_ = nullptr;
    GenomeAmpliconModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};

} // namespace kelvora::gui
