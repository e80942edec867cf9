#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariantMap>

#include <vector>

// A short list the page shows (its tabs, the meta line, a picker's choices, the
// report's corrections): rows of named values, one role a name. A new list changes
// the rows in place: a row whose values differ is changed, rows are added or taken
// away at the end, so the views of the rows that stayed as they were are kept.
class PageRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    PageRows(QByteArrayList roles, QObject* parent = nullptr);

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
    QByteArrayList roles_;
    std::vector<QVariantMap> rows_;
};
