#pragma once

#include "base/SyncedRows.h"

#include <QByteArrayList>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

// A list of rows, each a plain map, for a ListView, Repeater or Instantiator: the one
// list model of the views' plain rows. A new list goes in place, telling only of what
// changed, so a view keeps the delegates (and the keyboard focus) of the rows that
// stay. Rows are matched by place (`byPlace`: the rows the old and the new list begin
// and end with stay as they are, rows between that differ say so, and only the surplus
// is added or removed) or by the value of the first key (`byKey`: rows gone are
// removed, new ones inserted where they stand, moved ones moved). Each row is the role
// `row` (the whole map) and a role per key named at construction.
class RowListModel : public SyncedRows {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Match { byPlace, byKey };

    explicit RowListModel(QByteArrayList keys = {}, QObject* parent = nullptr, Match match = Match::byPlace);

    void set(const QVariantList& rows);
    void setRows(std::vector<QVariantMap> rows);
    QVariantList rows() const;
    const std::vector<QVariantMap>& list() const { return rows_; }
    const QVariantMap& at(int row) const { return rows_[size_t(row)]; }
    // The row as a view's script reads it; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const { return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : QVariantMap(); }
    int count() const { return int(rows_.size()); }
    // The value of a key in one row; invalid outside the list.
    Q_INVOKABLE QVariant value(int row, const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void setByPlace(std::vector<QVariantMap> next);

    QByteArrayList keys_;
    Match match_;
    std::vector<QVariantMap> rows_;
};
