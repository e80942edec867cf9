#pragma once

// A session bus of a test's own with a real keyring daemon activatable on it.
// Tests and their fixtures link Qt6::DBus and Qt6::Test.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/notifications/NotificationServer.h"
#include "support/Testing.h"

#include <signal.h>

inline const QString keyringName = QStringLiteral("org.freedesktop.secrets");

inline void writeConfigFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The keyring's start script, its password and its D-Bus service file in a
// folder of their own: a bus given `services()` starts a real
// gnome-keyring-daemon when it is first asked for, as on a desktop where
// nothing has started the keyring yet. The daemon unlocks its login keyring
// with a known password from a file.
class KeyringService {
public:
    QString services() const { return dir_.filePath(QStringLiteral("services")); }

private:
    bool prepare()
    {
        const QByteArray root = QFile::encodeName(dir_.path());
        QDir(dir_.path()).mkpath(QStringLiteral("services"));
        QDir(dir_.path()).mkpath(QStringLiteral("home"));
        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeConfigFile(dir_.filePath(QStringLiteral("password")), "test-password");
        writeConfigFile(dir_.filePath(QStringLiteral("keyring.sh")),
                        "#!/bin/sh\nexport HOME=" + root + "/home XDG_RUNTIME_DIR=" + root +
                            "/run XDG_DATA_HOME=" + root +
                            "/home/data\n"
                            "exec gnome-keyring-daemon --foreground --unlock "
                            "--components=secrets < " +
                            root + "/password\n");
        QFile::setPermissions(dir_.filePath(QStringLiteral("keyring.sh")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeConfigFile(dir_.filePath(QStringLiteral("services/org.freedesktop.secrets.service")),
                        "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" + root + "/keyring.sh\n");
        return true;
    }

    QTemporaryDir dir_;
    bool prepared_ = prepare();
};

// Ends the keyring a bus started, by its pid; true when none runs on it afterwards.
inline bool endKeyring(const QDBusConnection& bus)
{
    const auto pid = bus.interface()->servicePid(keyringName);
    if (!pid.isValid() || pid.value() == 0)
        return true;
    ::kill(pid_t(pid.value()), SIGTERM);
    return QTest::qWaitFor([&] { return !bus.interface()->isServiceRegistered(keyringName).value(); }, 10'000);
}

// A session bus of the test's own with the keyring activatable on it.
class KeyringBus {
public:
    ~KeyringBus() { stopKeyring(); }

    QString address() const { return bus_.address(); }

    QDBusConnection connection() { return bus_.connect(QStringLiteral("keyring-bus-test")); }

    bool keyringRuns() { return connection().interface()->isServiceRegistered(keyringName).value(); }

    // The keyring the bus started for this test, ended by its pid; the next call starts a fresh one.
    void stopKeyring() { EXPECT_TRUE(endKeyring(connection())); }
    void startKeyring() { EXPECT_TRUE(connection().interface()->startService(keyringName).isValid()); }

private:
    KeyringService service_;
    PrivateBus bus_{service_.services()};
};
