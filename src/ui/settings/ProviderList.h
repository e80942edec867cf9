#pragma once

#include "ai/ProviderProfile.h"

#include <QAbstractListModel>
#include <QUuid>

#include <optional>

// The rows of the "总结接口" section: the store's profiles in their order, which
// one is in use and which one is open. Changed rows are updated in place.
class ProviderList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { idRole = Qt::UserRole + 1, nameRole, detailRole, detailMissingRole, activeRole, openRole, localRole };

    struct Row {
        QUuid id;
        QString name;
        QString model;
        bool active = false;
        bool open = false;
        bool local = false;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<ProviderProfile>& profiles, const std::optional<QUuid>& active,
                const std::optional<QUuid>& open);
    const QList<Row>& rows() const { return rows_; }

private:
    QList<Row> rows_;
};
