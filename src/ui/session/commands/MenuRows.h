#pragma once

#include "base/SyncedRows.h"

#include <QString>

#include <vector>

// One line of a menu of the recording page.
struct MenuRow {
    enum class Kind { item, toggle, header, text, divider, submenu };

    QString key;  // what the menu's trigger() is called with; unique in its menu
    Kind kind = Kind::item;
    QString text;
    bool enabled = true;
    bool checked = false;  // toggles; also the "✓" of a chosen language
    QString tip{};
    bool destructive = false;
    QString shortcut{};  // shown at the right, e.g. "Ctrl+Shift+C"

    bool operator==(const MenuRow&) const = default;
    static MenuRow header(const QString& key, const QString& text) { return plain(key, Kind::header, text); }
    static MenuRow divider(const QString& key) { return plain(key, Kind::divider, {}); }

private:
    static MenuRow plain(const QString& key, Kind kind, const QString& text)
    {
        MenuRow row;
        row.key = key;
        row.kind = kind;
        row.text = text;
        row.enabled = false;
        return row;
    }
};

// The lines of one menu; a new list changes the lines in place, so an open menu keeps
// the items that stayed and the keyboard's place on them.
class MenuRows : public SyncedRows {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { keyRole = Qt::UserRole + 1, kindRole, textRole, enabledRole, checkedRole, tipRole, destructiveRole,
                shortcutRole };

    explicit MenuRows(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const std::vector<MenuRow>& rows() const { return rows_; }
    void setRows(std::vector<MenuRow> rows);
    // The row with that key; none when the menu has no such line.
    const MenuRow* find(const QString& key) const;
    // Whether the line is there and can be chosen.
    bool offers(const QString& key) const;
    static QString kindName(MenuRow::Kind kind);

signals:
    void countChanged();

private:
    std::vector<MenuRow> rows_;
};
