// "Sort using multiple criteria...": up to three keys, each ascending or
// descending; a key chosen in one pop-up is removed from the others.
#pragma once

#include "documents/primer_search.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kelvora::gui {

class MultiSortDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MultiSortDialog(QWidget* parent = nullptr);

    // The criteria of the pop-ups that have a key, in order.
    std::vector<SortCriterion> criteria() const;
    bool memorize() const;
    // Chooses key (index in MultiCriteriaSortKeys(), -1 none) for criterion i.
    void choose(int i, int key, bool ascending);

  private:
    void refreshChoices();

    QComboBox* keys_[3] = {};
    QRadioButton* ascending_[3] = {};
    QRadioButton* descending_[3] = {};
    QCheckBox* memorize_ = nullptr;
    bool refreshing_ = false;
};

} // namespace kelvora::gui
