/*
 * Holds the table and controls for editing custom menu shortcuts. load keeps the commands' own
 * shortcuts in own_ and builds commands_ as a copy with the custom ones applied on top. The Set
 * and Remove buttons change custom_ and commands_ together, then redraw the table from custom_.
 * Row r of the table is always custom_[r], which is what lets onRemove map a selected row back to
 * its entry.
 */
#include "app/dialogs/shortcut_editor.h"

#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/widget_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora::gui {

ShortcutEditor::ShortcutEditor(Prompts& prompts, QWidget* parent) : QWidget(parent), prompts_(prompts) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tx("TCustomShortcutsExplanation"), this));
    // Five columns: path, key, first and second modifier, and the menu name, which is hidden and
    // only identifies the entry.
    table_ = Named(new QTableWidget(0, 5, this), QStringLiteral("ShortcutList"), Tx("TShortcutsTab"));
    table_->setHorizontalHeaderLabels(
        {Tx("TMenuPath"), Tx("TKey"), Tx("TModifier1"), Tx("TModifier2"), QStringLiteral("menu_name")});
    table_->setColumnHidden(4, true);
    // The table is read-only; every change goes through the Set and Remove controls below it.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_);

    auto* row = new QHBoxLayout;
    command_ = Named(new QComboBox(this), QStringLiteral("ShortcutCommand"), Tx("TMenuPath"));
    key_ = Named(new QComboBox(this), QStringLiteral("ShortcutKey"), Tx("TKey"));
    // The 48 listed keys (A–Z, 0–9, F1–F12) are suggestions only; the box is editable, so any
    // typed text reaches setShortcut.
    key_->setEditable(true);
    key_->setToolTip(Tx("MPrintableKey"));
    for (char c = 'A'; c <= 'Z'; ++c)
        key_->addItem(QString(QChar::fromLatin1(c)));
    for (char c = '0'; c <= '9'; ++c)
        key_->addItem(QString(QChar::fromLatin1(c)));
    for (int f = 1; f <= 12; ++f)
        key_->addItem(QStringLiteral("F%1").arg(f));
    ctrl_ =
        Named(new QCheckBox(QStringLiteral("Ctrl"), this), QStringLiteral("ShortcutCtrl"), Tx("TModifier1"));
    // Ctrl starts checked, so a plain Set gives a Ctrl shortcut.
    ctrl_->setChecked(true);
    mod2_ = Named(new QComboBox(this), QStringLiteral("ShortcutModifier2"), Tx("TModifier2"));
    // The empty first item stands for no second modifier.
    mod2_->addItems({QString(), QStringLiteral("Shift"), QStringLiteral("Alt")});
    auto* set = Named(new QPushButton(Tx("BSetShortcut"), this), QStringLiteral("SetShortcutButton"),
                      Tx("BSetShortcut"));
    auto* remove = Named(new QPushButton(Tx("BRemoveShortcut"), this), QStringLiteral("RemoveShortcutButton"),
                         Tx("BRemoveShortcut"));
    row->addWidget(command_, 1);
    row->addWidget(key_);
    row->addWidget(ctrl_);
    row->addWidget(mod2_);
    row->addWidget(set);
    row->addWidget(remove);
    layout->addLayout(row);
    // Each handler runs inside Guarded under a place name, so a failure in onSet or onRemove is
    // reported rather than escaping the Qt slot.
    connect(set, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PrefWindow.SetShortcut"), [this] { onSet(); }); });
    connect(remove, &QPushButton::clicked, this,
            [this] { Guarded(QStringLiteral("PrefWindow.RemoveShortcut"), [this] { onRemove(); }); });
}

void ShortcutEditor::load(std::vector<MenuCommand> commands, std::vector<CustomShortcut> custom) {
    own_ = std::move(commands);
    // commands_ starts as a copy of own_ in the same order; onRemove relies on that order to
    // restore a command's own shortcut by index.
    commands_ = own_;
    custom_ = std::move(custom);
    for (const CustomShortcut& s : custom_)
        for (auto& c : commands_)
            if (c.name == s.menuName) c.shortcut = SetMenuShortCutString(s.key, s.mod1, s.mod2);
    command_->clear();
    for (const auto& c : commands_)
        command_->addItem(toQ(c.path), toQ(c.name));
    fillTable();
}

bool ShortcutEditor::setShortcut(const QString& menuName, const QString& key, bool ctrl,
                                 const QString& mod2) {
    // Surrounding spaces are dropped, so a key of "  " counts as empty and is refused without a
    // message.
    const std::string k = toStd(key.trimmed());
    if (k.empty()) return false;
    const std::string shortcut = SetMenuShortCutString(k, ctrl ? "Ctrl" : "", toStd(mod2));
    // A true answer is taken as a clash with a shortcut in use; the user is told and custom_ stays
    // unchanged.
    if (SetMenuShortcut(commands_, toStd(menuName), shortcut)) {
        prompts_.message(Tx("TMenuShortCutYetUsed", {{QStringLiteral("##"), toQ(shortcut)}}));
        return false;
    }
    std::string path;
    for (const auto& c : commands_)
        if (c.name == toStd(menuName)) path = c.path;
    CustomShortcut entry{toStd(menuName), path, k, ctrl ? "Ctrl" : "", toStd(mod2)};
    auto it = std::find_if(custom_.begin(), custom_.end(),
                           [&](const CustomShortcut& s) { return s.menuName == entry.menuName; });
    // At most one custom entry per menu name: a second Set for the same command replaces the
    // first.
    if (it != custom_.end())
        *it = entry;
    else
        custom_.push_back(entry);
    fillTable();
    return true;
}

void ShortcutEditor::onSet() {
    if (command_->currentIndex() < 0) return;
    setShortcut(command_->currentData().toString(), key_->currentText(), ctrl_->isChecked(),
                mod2_->currentText());
}

void ShortcutEditor::onRemove() {
    const int row = table_->currentRow();
    // The row is checked against custom_, so no selection (row -1) does nothing.
    if (row < 0 || row >= static_cast<int>(custom_.size())) return;
    const std::string name = custom_[static_cast<std::size_t>(row)].menuName;
    custom_.erase(custom_.begin() + row);
    // The command's own shortcut is in force again.
    for (std::size_t i = 0; i < commands_.size() && i < own_.size(); ++i)
        if (commands_[i].name == name) commands_[i].shortcut = own_[i].shortcut;
    fillTable();
}

void ShortcutEditor::fillTable() {
    table_->setRowCount(static_cast<int>(custom_.size()));
    for (int r = 0; r < static_cast<int>(custom_.size()); ++r) {
        const CustomShortcut& s = custom_[static_cast<std::size_t>(r)];
        const std::string* cells[] = {&s.menuPath, &s.key, &s.mod1, &s.mod2, &s.menuName};
        for (int c = 0; c < 5; ++c)
            table_->setItem(r, c, new QTableWidgetItem(toQ(*cells[c])));
    }
}

} // namespace kelvora::gui
