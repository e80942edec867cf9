#include "base/RowListModel.h"

#include <algorithm>

RowListModel::RowListModel(QByteArrayList keys, QObject* parent, Match match)
    : SyncedRows(parent), keys_(std::move(keys)), match_(match)
{
}

void RowListModel::set(const QVariantList& list)
{
    std::vector<QVariantMap> next;
    next.reserve(size_t(list.size()));
    for (const QVariant& row : list)
        next.push_back(row.toMap());
    setRows(std::move(next));
}

void RowListModel::setRows(std::vector<QVariantMap> next)
{
    const int before = count();
    if (match_ == Match::byPlace) {
        setByPlace(std::move(next));
    } else if (next.empty()) {
        if (!rows_.empty()) {
            beginRemoveRows({}, 0, before - 1);
            rows_.clear();
            endRemoveRows();
        }
    } else {
        const QString key = QString::fromUtf8(keys_.value(0));
        sync(rows_, std::move(next), [&](const QVariantMap& r) { return r.value(key).toString(); });
    }
    if (count() != before)
        emit countChanged();
}

void RowListModel::setByPlace(std::vector<QVariantMap> next)
{
    // The stretch that differs lies between the rows both lists begin with and those both end with.
    size_t head = 0;
    while (head < rows_.size() && head < next.size() && rows_[head] == next[head])
        ++head;
    size_t tail = 0;
    while (tail < rows_.size() - head && tail < next.size() - head
           && rows_[rows_.size() - 1 - tail] == next[next.size() - 1 - tail])
        ++tail;
    const size_t oldMiddle = rows_.size() - head - tail;
    const size_t newMiddle = next.size() - head - tail;
    const size_t common = std::min(oldMiddle, newMiddle);
    for (size_t i = head; i < head + common; ++i) {
        rows_[i] = next[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (oldMiddle > newMiddle) {
        const int first = int(head + common);
        beginRemoveRows({}, first, first + int(oldMiddle - newMiddle) - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + first + std::ptrdiff_t(oldMiddle - newMiddle));
        endRemoveRows();
    } else if (newMiddle > oldMiddle) {
        const int first = int(head + common);
        beginInsertRows({}, first, first + int(newMiddle - oldMiddle) - 1);
        rows_.insert(rows_.begin() + first, next.begin() + first, next.begin() + first + std::ptrdiff_t(newMiddle - oldMiddle));
        endInsertRows();
    }
}

QVariantList RowListModel::rows() const
{
    QVariantList out;
    for (const QVariantMap& row : rows_)
        out.append(row);
    return out;
}

QVariant RowListModel::value(int row, const QString& key) const
{
    if (row < 0 || row >= count())
        return {};
    return rows_[size_t(row)].value(key);
}

int RowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant RowListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const QVariantMap& row = rows_[size_t(index.row())];
    if (role == Qt::UserRole)
        return row;
    const int key = role - Qt::UserRole - 1;
    if (key >= 0 && key < keys_.size())
        return row.value(QString::fromUtf8(keys_[key]));
    return {};
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names{{Qt::UserRole, "row"}};
    for (int i = 0; i < keys_.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, keys_[i]);
    return names;
}
