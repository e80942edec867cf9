#pragma once

#include <QAbstractListModel>
#include <QSet>

#include <vector>

// A list model whose rows move to a new list with the fewest changes: rows
// whose key is gone are removed, new keys inserted where they stand, rows that
// changed place moved, and rows that changed repainted. Views keep the delegate
// of every row that stays.
class SyncedRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template <class Row, class KeyOf>
    void sync(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf)
    {
        using Key = decltype(keyOf(next.front()));
        QSet<Key> wanted;
        for (const Row& r : next)
            wanted.insert(keyOf(r));
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (wanted.contains(keyOf(rows[size_t(i)])))
                continue;
            const int last = i;
            while (i > 0 && !wanted.contains(keyOf(rows[size_t(i - 1)])))
                --i;
            beginRemoveRows({}, i, last);
            rows.erase(rows.begin() + i, rows.begin() + last + 1);
            endRemoveRows();
        }
        for (int i = 0; i < int(next.size()); ++i) {
            const Key key = keyOf(next[size_t(i)]);
            if (i >= int(rows.size()) || keyOf(rows[size_t(i)]) != key) {
                int from = -1;
                for (int k = i + 1; k < int(rows.size()); ++k)
                    if (keyOf(rows[size_t(k)]) == key) {
                        from = k;
                        break;
                    }
                if (from < 0) {
                    beginInsertRows({}, i, i);
                    rows.insert(rows.begin() + i, std::move(next[size_t(i)]));
                    endInsertRows();
                    continue;
                }
                beginMoveRows({}, from, from, {}, i);
                Row moved = std::move(rows[size_t(from)]);
                rows.erase(rows.begin() + from);
                rows.insert(rows.begin() + i, std::move(moved));
                endMoveRows();
            }
            if (!(rows[size_t(i)] == next[size_t(i)])) {
                rows[size_t(i)] = std::move(next[size_t(i)]);
                emit dataChanged(index(i), index(i));
            }
        }
        // Left over only when keys repeat.
        if (rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(rows.size()) - 1);
            rows.resize(next.size());
            endRemoveRows();
        }
    }
};
