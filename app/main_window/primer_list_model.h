// Table model of the primer list view: the 13 record columns in record order
// over the document's records, a check box in column 0 and the family swatch
// in column 1, then the computed "Tm (profile)" column. The model holds the view order (a filter or a display
// sort shows record rows in another order, or fewer of them); view rows are 0-based, record rows 1-based.
#pragma once

#include "core/thermo_tm.h"
#include "documents/primer_search.h"

#include <QAbstractTableModel>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora::gui {

class PrimerListDocument;

// The computed column after the record columns: the Tm under the reaction
// conditions in force (never stored; hidden unless the user shows it).
inline constexpr int kColProfileTm = kPrimerColumnCount;

class PrimerListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit PrimerListModel(PrimerListDocument& document, QObject* parent = nullptr);

    PrimerListDocument& document() const { return document_; }
    // Record row shown at view row; -1 outside.
    int recordRow(int viewRow) const;
    // View row showing this record row; -1 when hidden.
    int viewRow(int recordRow) const;
    const std::vector<int>& viewRows() const { return rows_; }
    bool showsAll() const;

    // Shows the records that match (checks are cleared, as a filter change
    // does not keep them).
    void setFilter(const QString& text, SearchField field,
                   const std::vector<std::string>* scopeUIDs = nullptr);
    const QString& filterText() const { return filterText_; }
    SearchField filterField() const { return filterField_; }
    // Multi-criteria sort of the view (column 12 of the list view). The sort
    // stays in force through filter changes until another list is shown.
    void sortByCriteria(const std::vector<SortCriterion>& criteria);
    const std::vector<SortCriterion>& sortCriteria() const { return sort_; }
    void setListFont(const QFont& font);
    // The conditions of the "Tm (profile)" column and the degeneracy limit of
    // its variants.
    void setProfileConditions(const ReactionConditions& conditions, long degAnalysisLimit);
    // The column's value of a record row: the mean Tm over the variants, or
    // nothing when the sequence cannot be computed.
    std::optional<ThermoTmResult> profileTm(int recordRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    QVariant profileTmData(int recordRow, int role) const;
    void rebuildAll();
    void rebuildIndex();
    // Runs reorder (which changes rows_), then rebuilds the index and moves
    // the persistent indexes with their records.
    void reorderRows(const std::function<void()>& reorder);
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onRowChanged(int row);

    PrimerListDocument& document_;
    std::vector<int> rows_;   // view row -> record row
    std::vector<int> viewOf_; // record row -> view row (-1 hidden)
    QString filterText_;
    SearchField filterField_ = SearchField::Everywhere;
    std::vector<std::string> scope_;
    bool scoped_ = false;
    std::vector<SortCriterion> sort_;
    QFont font_;
    std::shared_ptr<const ConditionsTm> profileModel_;
    QString profileName_;
    long degLimit_ = 256;
};

} // namespace kelvora::gui
