#pragma once

#include "base/FileLock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>
#include <unistd.h>

class QLocalServer;

// One running app per user. The first start holds the instance lock and listens
// on a local socket, both in a folder of the user's alone; a later start hands
// its request over (the links it was opened with, or nothing: "come to the
// front") and ends. The lock tells a live instance from a dead one: a busy or
// stopped instance still holds it, so it is waited for, never replaced. Only
// processes of the same user are heard, and only theirs are spoken to.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // What became of a request sent to the running instance.
    enum class Handover {
        taken,       // the running instance took it
        nobody,      // none lives: nothing listens and nobody holds the instance lock
        unanswered,  // one lives but did not take it in time (busy or stopped)
        refused,     // the listener is not `owner`'s: nothing was sent
    };
    // What a start became (claim()).
    enum class Start { first, handedOver, unanswered, failed };

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    static Handover sendToRunning(const QString& name, const QStringList& request, int timeoutMs = 2000,
                                  uid_t owner = ::getuid());
    // Becomes the running instance. False while another one lives, however slow,
    // or when its folder or socket cannot be had (then errorString() says why).
    bool listen();
    // A start: becomes the running instance, or hands `request` to the one that
    // runs, waiting up to `timeoutMs` for it to answer.
    Start claim(const QStringList& request, int timeoutMs);
    // Waits, up to `timeoutMs`, until no instance of `name` lives (a start that
    // follows one that is ending: the app started again). False when one still does.
    static bool waitForEnd(const QString& name, int timeoutMs);
    const QString& errorString() const { return error_; }

    // The folder of the socket and the lock: $XDG_RUNTIME_DIR when it is this
    // user's alone, else PrivateTemp's folder. Throws FileError when neither will do.
    static QString folder();
    // <folder>/<name>.sock
    static QString socketPath(const QString& name);

signals:
    void received(const QStringList& request);

private:
    void accept();

    QString name_;
    QString error_;
    std::optional<FileLock> lock_;
    QLocalServer* server_ = nullptr;
};
