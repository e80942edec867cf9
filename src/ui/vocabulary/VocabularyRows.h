#pragma once

#include "vocabulary/VocabularyBook.h"

#include <QAbstractListModel>
#include <QSet>

#include <vector>

// The page's visible entries as rows for its list view, each identified by
// its id. A new list resets the rows; a changed selection only repaints them.
class VocabularyRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { idRole = Qt::UserRole + 1, termRole, wrongsRole, hasWrongsRole, sourceRole, addedRole, selectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(items_.size()); }
    const std::vector<VocabularyItem>& items() const { return items_; }
    void setItems(const std::vector<VocabularyItem>& items, const QSet<QString>& selected);
    void setSelected(const QSet<QString>& selected);

signals:
    void countChanged();

private:
    std::vector<VocabularyItem> items_;
    QSet<QString> selected_;
};
