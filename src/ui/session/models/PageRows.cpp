/*
 * Keeps a list of value maps and turns each new list into the row signals a view needs, so that
 * rows which stay are not rebuilt. setRows() hands the list to one of two ways of matching, fixed
 * at construction. Roles are numbered by their position in roles_, and data() and roleNames() must
 * use the same numbering.
 */
#include "ui/session/models/PageRows.h"

PageRows::PageRows(QByteArrayList roles, QObject* parent, Match match)
    : SyncedRows(parent), roles_(std::move(roles)), match_(match)
{
}

int PageRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PageRows::data(const QModelIndex& index, int role) const
{
    // The inverse of roleNames(): role Qt::UserRole + 1 is column 0, so built-in roles such as
    // Qt::DisplayRole come out negative and give an invalid value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= int(rows_.size()) || column < 0 || column >= roles_.size())
        return {};
    return rows_[size_t(index.row())].value(QString::fromLatin1(roles_[column]));
}

QHash<int, QByteArray> PageRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, roles_[i]);
    return names;
}

void PageRows::setRows(std::vector<QVariantMap> rows)
{
    if (match_ == Match::byKey)
        setByKey(std::move(rows));
    else
        setByPlace(std::move(rows));
}

void PageRows::setByKey(std::vector<QVariantMap> rows)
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
        // Rows without a value under the key all count as the key "", so the first role should
        // tell rows apart.
        sync(rows_, std::move(rows), [&](const QVariantMap& r) { return r.value(key).toString(); });
    }
    if (count() != before)
        emit countChanged();
}

void PageRows::setByPlace(std::vector<QVariantMap> rows)
{
    // With old rows A, B, C and new rows A, X, kept is 2: row 0 is skipped as equal, row 1 is
    // reported changed, and row 2 is removed below.
    const size_t kept = std::min(rows.size(), rows_.size());
    for (size_t i = 0; i < kept; ++i) {
        if (rows_[i] == rows[i])
            continue;
        rows_[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > rows_.size()) {
        beginInsertRows({}, int(rows_.size()), int(rows.size()) - 1);
        rows_.insert(rows_.end(), rows.begin() + qsizetype(kept), rows.end());
        endInsertRows();
        emit countChanged();
    } else if (rows.size() < rows_.size()) {
        beginRemoveRows({}, int(rows.size()), int(rows_.size()) - 1);
        rows_.resize(rows.size());
        endRemoveRows();
        emit countChanged();
    }
}

QVariant PageRows::value(int row, const QString& role) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    return rows_[size_t(row)].value(role);
}
