#pragma once

#include "ui/ask/SyncedRows.h"

#include <QByteArrayList>
#include <QVariantMap>

#include <vector>

// A list the page's panels show (quick questions, earlier questions, slides): rows of
// named values, one role a name, told apart by the value of the first role. A new
// list changes the rows in place: rows that stay keep their views.
class KeyedRows : public SyncedRows {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    KeyedRows(QByteArrayList roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const std::vector<QVariantMap>& rows() const { return rows_; }
    void setRows(std::vector<QVariantMap> rows);
    Q_INVOKABLE QVariant value(int row, const QString& role) const;

signals:
    void countChanged();

private:
    QByteArrayList roles_;
    std::vector<QVariantMap> rows_;
};
