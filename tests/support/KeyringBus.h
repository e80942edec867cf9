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

// A session bus of the test's own on which a real gnome-keyring-daemon is
// activatable, as on a desktop where nothing has started the keyring yet. The
// daemon unlocks its login keyring with a known password from a file.
class KeyringBus {
public:
    ~KeyringBus() { stopKeyring(); }

    QString address() const { return bus_.address(); }

    QDBusConnection connection() { return bus_.connect(QStringLiteral("keyring-bus-test")); }

    bool keyringRuns() { return connection().interface()->isServiceRegistered(keyringName).value(); }

    // The keyring the bus started for this test, ended by its pid; the next call starts a fresh one.
    void stopKeyring()
    {
        const auto pid = connection().interface()->servicePid(keyringName);
        if (!pid.isValid() || pid.value() == 0)
            return;
        ::kill(pid_t(pid.value()), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !keyringRuns(); }, 10'000));
    }
    void startKeyring() { EXPECT_TRUE(connection().interface()->startService(keyringName).isValid()); }

private:
    // The keyring's start script, its password and its service file, before the bus reads them.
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
    PrivateBus bus_{dir_.filePath(QStringLiteral("services"))};
};
