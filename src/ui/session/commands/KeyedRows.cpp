/*
 * A list model whose rows are maps from name to value. Role numbers follow the order of the names
 * given to the constructor, and the first name also serves as the key by which setRows() matches
 * old rows with new ones.
 */
#include "ui/session/commands/KeyedRows.h"

KeyedRows::KeyedRows(QByteArrayList roles, QObject* parent) : SyncedRows(parent), roles_(std::move(roles)) {}

int KeyedRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant KeyedRows::data(const QModelIndex& index, int role) const
{
    // Undoes the numbering of roleNames(): with roles "id" and "label", Qt::UserRole + 2 gives
    // column 1, "label". Built-in roles such as Qt::DisplayRole give a negative column and an
    // empty value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= int(rows_.size()) || column < 0 || column >= roles_.size())
        return {};
    return rows_[size_t(index.row())].value(QString::fromLatin1(roles_[column]));
}

QHash<int, QByteArray> KeyedRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, roles_[i]);
    return names;
}

void KeyedRows::setRows(std::vector<QVariantMap> rows)
{
    const int before = count();
    const QString key = QString::fromLatin1(roles_.value(0));
    if (rows.empty()) {
        if (!rows_.empty()) {
            beginRemoveRows({}, 0, before - 1);
            rows_.clear();
            endRemoveRows();
        }
    } else {
        sync(rows_, std::move(rows), [&](const QVariantMap& r) { return r.value(key).toString(); });
    }
    // Announced after the rows are in place, so a listener reads the new count.
    if (count() != before)
        emit countChanged();
}

QVariant KeyedRows::value(int row, const QString& role) const
{
    // Takes any row number from a view; one outside the list gives an empty value.
    if (row < 0 || row >= int(rows_.size()))
        return {};
    return rows_[size_t(row)].value(role);
}
