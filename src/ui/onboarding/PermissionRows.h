#pragma once

#include <QAbstractListModel>
#include <QString>

// The rows of the permission list above the speech model: what each checks,
// whether it is there, and the one way to put it right. Changed rows are
// updated in place.
class PermissionRows : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        keyRole = Qt::UserRole + 1,
        symbolRole,
        titleRole,
        detailRole,
        grantedRole,
        checkingRole,
        dividerRole,
        controlRole,
        noteRole,
        actionLabelRole,
        tipRole,
        commandRole,
        busyRole,
    };

    struct Row {
        QString key;     // "screen", "mic", "notify", "sound"
        QString symbol;
        QString title;
        QString detail;
        bool granted = false;
        bool checking = true;  // no answer yet: shown neither granted nor missing
        bool divider = true;
        QString control;  // "switch", "note" or "button"
        QString note;
        QString actionLabel;
        QString tip;
        QString command;  // a line to run in a terminal, shown with a copy button; empty: none
        bool busy = false;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<Row>& rows);
    const QList<Row>& rows() const { return rows_; }
    const Row* row(const QString& key) const;

private:
    QList<Row> rows_;
};
