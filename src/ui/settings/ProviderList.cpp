/*
 * Hands a flat list of profile rows to the view and brings it up to date with the narrowest model
 * signals that fit. update() builds the new rows, compares their ids with the old ones, then
 * signals changed rows, one row added at the end, one row taken out, or a full reset. data() reads
 * only rows_, so nothing new shows until update() is called.
 */
#include "ui/settings/ProviderList.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int ProviderList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ProviderList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case idRole: return ProviderProfile::idText(row.id);
    case nameRole: return row.name;
    case detailRole: return row.model.isEmpty() ? tr("还没填模型") : row.model;
    case detailMissingRole: return row.model.isEmpty();
    case activeRole: return row.active;
    case openRole: return row.open;
    case localRole: return row.local;
    default: return {};
    }
}

QHash<int, QByteArray> ProviderList::roleNames() const
{
    return {{idRole, "profileID"},     {nameRole, "name"},     {detailRole, "detail"}, {detailMissingRole, "detailMissing"},
            {activeRole, "active"},    {openRole, "open"},     {localRole, "local"}};
}

void ProviderList::update(const QList<ProviderProfile>& profiles, const std::optional<QUuid>& active,
                          const std::optional<QUuid>& open)
{
    QList<Row> next;
    // An empty active or open equals no id, so then no row carries that mark.
    for (const ProviderProfile& p : profiles)
        next.append({p.id, p.name, p.model, active == p.id, open == p.id, p.isLocalAI()});

    const auto ids = [](const QList<Row>& rows) {
        QList<QUuid> out;
        for (const Row& r : rows)
            out.append(r.id);
        return out;
    };
    const QList<QUuid> before = ids(rows_), after = ids(next);
    if (before == after) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (rows_[i] == next[i])
                continue;
            rows_[i] = next[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // One profile added at the end, or one taken out: the others keep their delegates.
    if (after.size() == before.size() + 1 && after.mid(0, before.size()) == before) {
        beginInsertRows({}, int(before.size()), int(before.size()));
        rows_.append(next.last());
        endInsertRows();
        // The ids match now, so this call ends in the first branch and goes no deeper.
        update(profiles, active, open);  // the marks of the others
        return;
    }
    // gone stops at the first id that differs: from A B C to A C it is 1, and leaving out index 1
    // gives A C. If the last row went, the loop ends at after.size(), which is its index. The
    // comparison below turns away a list that is one shorter but also reordered.
    if (after.size() + 1 == before.size()) {
        qsizetype gone = 0;
        while (gone < after.size() && before[gone] == after[gone])
            ++gone;
        if (before.mid(0, gone) + before.mid(gone + 1) == after) {
            beginRemoveRows({}, int(gone), int(gone));
            rows_.removeAt(gone);
            endRemoveRows();
            update(profiles, active, open);
            return;
        }
    }
    // A new order or several rows coming and going at once end up here.
    beginResetModel();
    rows_ = next;
    endResetModel();
}
