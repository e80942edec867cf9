/*
 * Holds the permission rows as a flat Qt list model: a view reads fields through roleNames() and
 * data(), while update() compares a fresh list with the stored one and signals what differs.
 */
#include "ui/onboarding/PermissionRows.h"

int PermissionRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PermissionRows::data(const QModelIndex& index, int role) const
{
    // isValid() already excludes negative rows, so only the upper bound is left to test.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& r = rows_[index.row()];
    switch (role) {
    case keyRole: return r.key;
    case symbolRole: return r.symbol;
    case titleRole: return r.title;
    case detailRole: return r.detail;
    case grantedRole: return r.granted;
    case checkingRole: return r.checking;
    case dividerRole: return r.divider;
    case controlRole: return r.control;
    case noteRole: return r.note;
    case actionLabelRole: return r.actionLabel;
    case tipRole: return r.tip;
    case commandRole: return r.command;
    case busyRole: return r.busy;
    default: return {};
    }
}

QHash<int, QByteArray> PermissionRows::roleNames() const
{
    return {{keyRole, "key"},         {symbolRole, "symbol"},           {titleRole, "title"},
            {detailRole, "detail"},   {grantedRole, "granted"},         {checkingRole, "checking"},
            {dividerRole, "divider"}, {controlRole, "control"},         {noteRole, "note"},
            {actionLabelRole, "actionLabel"}, {tipRole, "tip"},         {commandRole, "command"},
            {busyRole, "busy"}};
}

void PermissionRows::update(const QList<Row>& rows)
{
    // A different row count resets the whole model, so views drop their state for it. With equal
    // counts rows are compared by position: if only row 2 of 4 differs, one dataChanged goes out,
    // for index 2.
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == rows_[i])
            continue;
        rows_[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

const PermissionRows::Row* PermissionRows::row(const QString& key) const
{
    // The pointer leads into rows_, so use it before the next update(), which may replace the
    // storage.
    for (const Row& r : rows_)
        if (r.key == key)
            return &r;
    return nullptr;
}
