#pragma once

#include "ui/ask/SyncedRows.h"

#include <QByteArrayList>
#include <QVariantMap>

#include <vector>

// A list the page shows (its tabs, the meta line, a picker's choices, the report's
// corrections, the panels' questions, the slides): rows of named values, one role a
// name. A new list changes the rows in place, so the views of the rows that stay are
// kept. Rows are matched by place (a row whose values differ is changed, rows are added
// or taken away at the end) or, `byKey`, by the value of the first role (rows gone are
// removed, new ones inserted where they stand, moved ones moved).
class PageRows : public SyncedRows {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Match { byPlace, byKey };

    PageRows(QByteArrayList roles, QObject* parent = nullptr, Match match = Match::byPlace);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const std::vector<QVariantMap>& rows() const { return rows_; }
    void setRows(std::vector<QVariantMap> rows);
    // The value of a role in one row; invalid outside the list.
    Q_INVOKABLE QVariant value(int row, const QString& role) const;

signals:
    void countChanged();

private:
    void setByPlace(std::vector<QVariantMap> rows);
    void setByKey(std::vector<QVariantMap> rows);

    QByteArrayList roles_;
    Match match_;
    std::vector<QVariantMap> rows_;
};
