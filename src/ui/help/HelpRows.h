#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>

// A small table of texts for the help page (its step cards, its shortcuts):
// each row a list of texts under the given role names. Changed rows are
// updated in place.
class HelpRows : public QAbstractListModel {
    Q_OBJECT

public:
    HelpRows(QList<QByteArray> roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return rows_; }

private:
    QList<QByteArray> roles_;
    QList<QStringList> rows_;
};

// The questions, one open at a time.
class HelpQuestions : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { idRole = Qt::UserRole + 1, titleRole, answerRole, actionRole, openRole };

    struct Question {
        QString id;
        QString title;
        QString answer;
        QString action;  // the action's label; empty: none
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setQuestions(QList<Question> questions);
    void setOpen(const QString& id);
    const QList<Question>& questions() const { return questions_; }

private:
    QList<Question> questions_;
    QString open_;
};
