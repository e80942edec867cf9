#pragma once

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

// The entries of one settings picker, with notes between them that cannot be
// picked. Each entry's value is what the setting stores; the one whose value
// equals the current value is marked, and none when no entry has it.
class OptionList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY currentChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)

public:
    struct Entry {
        QString label;
        QString value;
        bool note = false;  // a note over the entries below it, not an entry
        bool operator==(const Entry&) const = default;
    };
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, NoteRole, SelectedRole };

    explicit OptionList(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Replaces the entries in place: rows that stay the same are left alone.
    void assign(std::vector<Entry> entries);
    void select(const std::optional<QString>& value);
    const std::vector<Entry>& entries() const { return entries_; }

    int count() const { return int(entries_.size()); }
    int currentIndex() const;  // -1: no entry is marked
    QString currentLabel() const;
    // The value of the entry at `row`; none for a note or a row that does not exist.
    std::optional<QString> valueAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void currentChanged();

private:
    std::vector<Entry> entries_;
    std::optional<QString> current_;
};
