#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class PrivateBus;

// One line of logind's ListInhibitors answer, a(ssssuu).
struct Inhibitor {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};
Q_DECLARE_METATYPE(Inhibitor)
QDBusArgument& operator<<(QDBusArgument& out, const Inhibitor& lock);
const QDBusArgument& operator>>(const QDBusArgument& in, Inhibitor& lock);

// logind's manager as the test plays it: registered as org.freedesktop.login1
// on its own connection, Inhibit records its arguments and hands out the write
// end of a pipe, as logind does; the lock is held while any copy of that end is
// open, which the read end shows. ListInhibitors lists the held ones.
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
    // What logind sends before the machine suspends (true), and after it woke (false).
    void announceSleep(bool starting);

    // The locks held now, as a client learns them: ListInhibitors asked over the bus.
    static std::optional<std::vector<Inhibitor>> askHeld(const PrivateBus& bus);

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);
    // Only the locks still held, as logind lists them.
    QList<Inhibitor> ListInhibitors() const;

private:
    QDBusConnection connection_;
    bool registered_ = false;
    std::vector<Call> calls_;
};
