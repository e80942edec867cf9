#pragma once

// A session bus of a test's own with a real keyring daemon activatable on it.
// Tests and their fixtures link Qt6::DBus and Qt6::Test.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    KeyringBus()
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
        writeConfigFile(dir_.filePath(QStringLiteral("bus.conf")),
                        R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + root +
                            R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + root + R"(/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + dir_.filePath(QStringLiteral("bus.conf")),
                       QStringLiteral("--nofork"), QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")});
        EXPECT_TRUE(daemon_.waitForStarted(10'000));
        QByteArray out;
        const QDeadlineTimer deadline(20'000);
        while (!out.contains('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running) {
            daemon_.waitForReadyRead(int(deadline.remainingTime()));
            out += daemon_.readAllStandardOutput();
        }
        address_ = QString::fromUtf8(out.trimmed());
        EXPECT_FALSE(address_.isEmpty());
    }
    ~KeyringBus()
    {
        stopKeyring();
        daemon_.terminate();
        if (!daemon_.waitForFinished(10'000))
            daemon_.kill();
    }
    const QString& address() const { return address_; }

    QDBusConnection connection() { return QDBusConnection::connectToBus(address_, QStringLiteral("keyring-bus-test")); }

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
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};
