#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <vector>

class PrivateBus;

// logind's manager as the test plays it: registered as org.freedesktop.login1
// on its own connection, Inhibit records its arguments and hands out the write
// end of a pipe, as logind does; the lock is held while any copy of that end is
// open, which the read end shows.
class LoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct Call {
        QString what, who, why, mode;
        int lock = -1;  // the read end of the pipe handed out
    };

    explicit LoginManager(const PrivateBus& bus);
    ~LoginManager() override;

    bool isRegistered() const { return registered_; }
    const std::vector<Call>& calls() const { return calls_; }
    // True while some process still holds the write end of the call's pipe.
    bool isHeld(const Call& call) const;
    // The calls whose `what` and `mode` are these, in order.
    std::vector<Call> calls(const QString& what, const QString& mode) const;

    // What logind sends before the machine powers off (true), and when that was called off (false).
    void announceShutdown(bool starting);

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);

private:
    QDBusConnection connection_;
    bool registered_ = false;
    std::vector<Call> calls_;
};
