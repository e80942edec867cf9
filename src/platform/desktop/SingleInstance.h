#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running app per user. The first start listens on a local socket in the
// user's own runtime folder; a later start hands its request over (the links
// it was opened with, or nothing: "come to the front") and ends. Only
// processes of the same user are heard.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends `request` to a running instance; false when none answers.
    static bool sendToRunning(const QString& name, const QStringList& request, int timeoutMs = 2000);
    // Becomes the running instance. False when another one got there first.
    bool listen();

    // The socket's full path: $XDG_RUNTIME_DIR/<name>.sock, else a per-user name in the temp folder.
    static QString socketPath(const QString& name);

signals:
    void received(const QStringList& request);

private:
    void accept();

    QString name_;
    QLocalServer* server_ = nullptr;
};
