#pragma once

#include "speech/VoiceBook.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class AppModel;
class SettingsPane;

// The known voices as rows, by name (the system's comparison, equal names in the
// voice book's order); changed in place as the book changes.
class VoiceList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LearnedRole };
    using QAbstractListModel::QAbstractListModel;

    void update(std::vector<VoiceProfile> book);
    const std::vector<VoiceProfile>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<VoiceProfile> rows_;
};

// "认识的声音": naming speakers from known voices on or off, and the voices learned,
// each of which (or all at once) can be forgotten, after a question.
class KnownVoicesSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QObject* voices READ voicesObject CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY changed)
    Q_PROPERTY(QString questionMessage READ questionMessage NOTIFY changed)
    Q_PROPERTY(QString questionButton READ questionButton NOTIFY changed)

public:
    KnownVoicesSection(SettingsPane& pane, QObject* parent);

    bool on() const { return on_; }
    int count() const { return int(list_.rows().size()); }
    VoiceList& voices() { return list_; }
    bool asking() const { return confirmClear_ || forgetting_.has_value(); }
    QString questionTitle() const;
    QString questionMessage() const;
    QString questionButton() const;

    Q_INVOKABLE void setOn(bool on);
    Q_INVOKABLE void askForget(const QString& id);
    Q_INVOKABLE void askForgetAll();
    // The answer to the question shown: forget, or leave everything as it is.
    Q_INVOKABLE void answer(bool forget);

signals:
    void changed();

private:
    QObject* voicesObject() { return &list_; }
    std::optional<VoiceProfile> voice(const QUuid& id) const;

    AppModel& model_;
    VoiceList list_;
    bool on_;
    bool confirmClear_ = false;
    std::optional<QUuid> forgetting_;
    int clearCount_ = 0;  // the voices counted when the question came up
};
