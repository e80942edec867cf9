#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

// The state of the page that asks all recordings. For now it holds the history
// as ask-all.json keeps it; the page and its jobs give the entries their types.
class AskAllState : public QObject {
    Q_OBJECT

public:
    // Loads ask-all.json at the data root: an empty history when missing or unreadable.
    explicit AskAllState(const QString& dataRoot, QObject* parent = nullptr);

    static QString fileURL(const QString& dataRoot);

    const QJsonArray& entries() const { return entries_; }

    // A question handed over by another page (the sidebar's ask row); the page takes it up.
    const QString& pending() const { return pending_; }
    void setPending(const QString& question)
    {
        emit willChange();
        pending_ = question;
        emit pendingChanged();
    }

signals:
    void willChange();
    void pendingChanged();

private:
    QJsonArray entries_;
    QString pending_;
};
