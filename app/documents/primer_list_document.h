// The open primer list: owns the PrimerList (records, families, owners,
// counters), the file wrapper and the changed flag, and the check state of
// the rows. Every edit goes through it; views listen to its signals.
#pragma once

#include "core/quality_parameters.h"
#include "documents/primer_list.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace kelvora::gui {

class PrimerListDocument : public QObject {
    Q_OBJECT
public:
    explicit PrimerListDocument(QObject* parent = nullptr);

    const PrimerList& list() const { return list_; }
    int count() const { return list_.count(); }
    const PrimerRecord& record(int row) const { return list_.PrimerArray.at(static_cast<std::size_t>(row)); }

    const QualityParameters& quality() const { return quality_; }
    void setQuality(const QualityParameters& quality) { quality_ = quality; }

    bool isChanged() const { return changed_; }
    void setChanged(bool changed);

    // Rows are 1..count().
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    std::vector<int> checkedRows() const;

    // Appends a primer with the next UID and ID, its quality computed with
    // quality(); returns its row. name and comment may be empty.
    int addPrimer(const std::string& sequence, const std::string& name, const std::string& comment, bool checked);

    // Replaces the whole list (after a load); check states are cleared.
    void resetList(PrimerList list);

signals:
    void listReset();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void checkStateChanged();
    void changedFlagChanged(bool changed);

private:
    PrimerList list_;
    std::vector<char> checked_ = std::vector<char>(1, 0);
    QualityParameters quality_;
    bool changed_ = false;
};

} // namespace kelvora::gui
