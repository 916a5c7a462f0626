// The set-up shared by the tables that list one record a row (amplicons and the
// like): a sort proxy over the model that sorts by the cells' Qt::UserRole
// values, the source order until a header is clicked, whole rows selected one
// at a time, no row numbers, rows as high as a line of text.
#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>

namespace kelvora::gui {

inline QTableView* NewRowTable(QAbstractItemModel* model, QSortFilterProxyModel* proxy,
                               const QString& objectName, const QString& accessibleName) {
    proxy->setSourceModel(model);
    proxy->setSortRole(Qt::UserRole);
    auto* table = new QTableView;
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    table->setModel(proxy);
    table->setSortingEnabled(true);
    table->sortByColumn(-1, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

} // namespace kelvora::gui
