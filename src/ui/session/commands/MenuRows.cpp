/*
 * Holds the lines of one menu as a list model and answers whether a line can be chosen. setRows()
 * replaces the content by matching keys, data() hands each field to the view under its role, and
 * offers() lets a command check a key against the current lines before acting.
 */
#include "ui/session/commands/MenuRows.h"

using namespace Qt::StringLiterals;

MenuRows::MenuRows(QObject* parent) : SyncedRows(parent) {}

int MenuRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QString MenuRows::kindName(MenuRow::Kind kind)
{
    // Without a default case the compiler can warn when a new kind has no name here.
    switch (kind) {
    case MenuRow::Kind::item:
        return u"item"_s;
    case MenuRow::Kind::toggle:
        return u"toggle"_s;
    case MenuRow::Kind::header:
        return u"header"_s;
    case MenuRow::Kind::text:
        return u"text"_s;
    case MenuRow::Kind::divider:
        return u"divider"_s;
    case MenuRow::Kind::submenu:
        return u"submenu"_s;
    }
    return u"item"_s;
}

QVariant MenuRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size()))
        return {};
    const MenuRow& row = rows_[size_t(index.row())];
    switch (role) {
    case keyRole:
        return row.key;
    case kindRole:
        return kindName(row.kind);
    case textRole:
        return row.text;
    case enabledRole:
        return row.enabled;
    case checkedRole:
        return row.checked;
    case tipRole:
        return row.tip;
    case destructiveRole:
        return row.destructive;
    case shortcutRole:
        return row.shortcut;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuRows::roleNames() const
{
    // A new role needs an entry here as well as in the enum and in data(), or views cannot reach
    // it by name.
    return {{keyRole, "key"},   {kindRole, "kind"}, {textRole, "text"},       {enabledRole, "enabled"},
            {checkedRole, "checked"}, {tipRole, "tip"}, {destructiveRole, "destructive"}, {shortcutRole, "shortcut"}};
}

void MenuRows::setRows(std::vector<MenuRow> rows)
{
    const int before = count();
    // An empty list needs no matching: all rows go in one removal. The inner check matters because
    // a removal from 0 to -1 is not a valid range.
    if (rows.empty()) {
        if (!rows_.empty()) {
            beginRemoveRows({}, 0, before - 1);
            rows_.clear();
            endRemoveRows();
        }
    } else {
        sync(rows_, std::move(rows), [](const MenuRow& r) { return r.key; });
    }
    if (count() != before)
        emit countChanged();
}

// The pointer leads into rows_, so it holds only until the next setRows().
const MenuRow* MenuRows::find(const QString& key) const
{
    for (const MenuRow& row : rows_)
        if (row.key == key)
            return &row;
    return nullptr;
}

bool MenuRows::offers(const QString& key) const
{
    const MenuRow* row = find(key);
    // Headers, dividers, plain text and submenus are never offered, even when enabled; a submenu's
    // owner has to check its line itself.
    return row && row->enabled && (row->kind == MenuRow::Kind::item || row->kind == MenuRow::Kind::toggle);
}
