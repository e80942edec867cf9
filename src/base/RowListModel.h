#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

// A list of rows, each a plain map, for a ListView or Repeater. `set` puts in a
// new list in place: the rows the old and the new list begin and end with stay
// as they are, rows between that differ say so, and only the surplus is added or
// removed; so a view keeps the delegates (and the keyboard focus) of unchanged
// rows. Each row is the role `row` (the whole map) and a role per key named at
// construction.
class RowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RowListModel(QByteArrayList keys = {}, QObject* parent = nullptr);

    void set(const QVariantList& rows);
    QVariantList rows() const;
    const QVariantMap& at(int row) const { return rows_[size_t(row)]; }
    // The row as a view's script reads it; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const { return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : QVariantMap(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QByteArrayList keys_;
    std::vector<QVariantMap> rows_;
};
