/*
 * Builds a dialog of three rows, each a key pop-up with an ascending and descending radio pair,
 * and turns the pop-ups that hold a key into sort criteria. Every key change re-runs
 * refreshChoices, which rebuilds all three pop-ups so that a key chosen in one is absent from the
 * other two; refreshing_ stops the rebuild's own index changes from starting another rebuild.
 * Callers may preset rows with choose() before showing the dialog, then read criteria() and
 * memorize() once it is accepted.
 */
#include "app/main_window/multi_sort_dialog.h"

#include "ui_support/keyed_texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelvora::gui {

namespace {
// Keyed captions of MultiCriteriaSortKeys(), in the same order.
constexpr const char* kKeyCaptions[] = {"TSequence", "TColorCodedFamilly", "TName",
                                        "TLen",      "TQuality",           "Towner",
                                        "TID",       "TTMSortKey",         "T_Ordre_de_creation"};
} // namespace

MultiSortDialog::MultiSortDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MultiCriteriaSortDialog"));
    setWindowTitle(Tx("LTrimulticriteres"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(Tx(i == 0 ? "TSortBy" : "TPuisPar"));
        keys_[i] = new QComboBox;
        keys_[i]->setObjectName(QStringLiteral("SortKey%1").arg(i + 1));
        keys_[i]->setAccessibleName(label->text());
        label->setBuddy(keys_[i]);
        ascending_[i] = new QRadioButton(Tx("TCroissant"));
        descending_[i] = new QRadioButton(Tx("TDecroissant"));
        ascending_[i]->setObjectName(QStringLiteral("Ascending%1").arg(i + 1));
        descending_[i]->setObjectName(QStringLiteral("Descending%1").arg(i + 1));
        ascending_[i]->setChecked(true);
        // Each row gets its own button group, so a pair is exclusive only within its row; the
        // group is parented to the dialog, which owns it.
        auto* group = new QButtonGroup(this);
        group->addButton(ascending_[i]);
        group->addButton(descending_[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(keys_[i], i, 1);
        grid->addWidget(ascending_[i], i, 2);
        grid->addWidget(descending_[i], i, 3);
        // clear() and addItem() inside refreshChoices emit currentIndexChanged, so without the
        // flag each rebuild would start another one.
        connect(keys_[i], &QComboBox::currentIndexChanged, this, [this] {
            if (!refreshing_) refreshChoices();
        });
    }
    memorize_ = new QCheckBox(Tx("TRecordPrimerSortOrder"));
    memorize_->setObjectName(QStringLiteral("MemorizeSortOrder"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Tx("BOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tx("BCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(memorize_);
    v->addWidget(buttons);
    // The first fill runs with nothing chosen, so every pop-up lists the blank entry and all keys
    // and shows the blank.
    refreshChoices();
}

void MultiSortDialog::refreshChoices() {
    refreshing_ = true;
    const auto& all = MultiCriteriaSortKeys();
    // Every pop-up's key is read before any is cleared, because clearing a pop-up loses its
    // choice; the blank entry has no data and reads as -1.
    std::vector<int> chosen(3, -1);
    for (int i = 0; i < 3; ++i)
        chosen[static_cast<std::size_t>(i)] =
            keys_[i]->currentData().isValid() ? keys_[i]->currentData().toInt() : -1;
    for (int i = 0; i < 3; ++i) {
        keys_[i]->clear();
        keys_[i]->addItem(QString(), QVariant());
        // A key is listed in pop-up i unless another pop-up holds it. Example with pop-ups holding
        // 2, -1 and 5: pop-up 0 omits 5, pop-up 1 omits 2 and 5, pop-up 2 omits 2.
        for (int k = 0; k < static_cast<int>(all.size()); ++k) {
            bool taken = false;
            for (int j = 0; j < 3; ++j)
                if (j != i && chosen[static_cast<std::size_t>(j)] == k) taken = true;
            if (!taken) keys_[i]->addItem(Tx(kKeyCaptions[k]), k);
        }
        // A kept key is found again by its data; -1 matches no item, so the pop-up falls back to
        // index 0, the blank entry.
        const int at = keys_[i]->findData(chosen[static_cast<std::size_t>(i)]);
        keys_[i]->setCurrentIndex(at < 0 ? 0 : at);
    }
    refreshing_ = false;
}

// Setting the index fires currentIndexChanged, which rebuilds the other pop-ups without this key.
// A key that another pop-up already holds is not listed here, so it falls to the blank entry, as
// does -1.
void MultiSortDialog::choose(int i, int key, bool ascending) {
    const int at = keys_[i]->findData(key);
    keys_[i]->setCurrentIndex(at < 0 ? 0 : at);
    (ascending ? ascending_[i] : descending_[i])->setChecked(true);
}

// Blank pop-ups are skipped without leaving a gap: keys in rows 0 and 2 give two criteria in that
// order. The column comes from the MultiCriteriaSortKeys() entry the pop-up's data indexes;
// direction is 1 for ascending and -1 for descending.
std::vector<SortCriterion> MultiSortDialog::criteria() const {
    std::vector<SortCriterion> out;
    const auto& all = MultiCriteriaSortKeys();
    for (int i = 0; i < 3; ++i) {
        const QVariant key = keys_[i]->currentData();
        if (!key.isValid()) continue;
        out.push_back(
            {all[static_cast<std::size_t>(key.toInt())].column, ascending_[i]->isChecked() ? 1 : -1});
    }
    return out;
}

bool MultiSortDialog::memorize() const {
    return memorize_->isChecked();
}

} // namespace kelvora::gui
