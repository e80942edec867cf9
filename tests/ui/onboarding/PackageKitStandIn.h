#pragma once

// The desktop's package installer, as a test's own object on a private bus:
// PackageKit's session interface, whose install call does what the test says
// and answers when the test lets it.

#include "NotificationServer.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <utility>

class PackageKitStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Modify2")

public:
    // `install` runs as each call comes; it returns an error name to refuse with, or nothing.
    PackageKitStandIn(const PrivateBus& bus, std::function<QString(const QStringList&)> install)
        : connection_(bus.connect(QStringLiteral("packagekit"))), install_(std::move(install))
    {
        registered_ = connection_.isConnected()
                      && connection_.registerObject(QStringLiteral("/org/freedesktop/PackageKit"), this,
                                                    QDBusConnection::ExportAllSlots)
                      && connection_.registerService(QStringLiteral("org.freedesktop.PackageKit"));
    }
    ~PackageKitStandIn() override
    {
        connection_.unregisterService(QStringLiteral("org.freedesktop.PackageKit"));
        connection_.unregisterObject(QStringLiteral("/org/freedesktop/PackageKit"));
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool isRegistered() const { return registered_; }
    const QList<QStringList>& asked() const { return asked_; }
    // While held, calls wait unanswered; let go, the waiting ones are answered.
    void holdAnswers(bool hold)
    {
        hold_ = hold;
        if (hold)
            return;
        for (auto& [message, packages] : std::exchange(waiting_, {}))
            answer(message, packages);
    }

public slots:
    void InstallPackageNames(const QStringList& packages, const QString& interaction, const QString& desktopID,
                             const QVariantMap& platformData)
    {
        Q_UNUSED(interaction)
        Q_UNUSED(desktopID)
        Q_UNUSED(platformData)
        asked_.append(packages);
        setDelayedReply(true);
        if (hold_)
            waiting_.append({message(), packages});
        else
            answer(message(), packages);
    }

private:
    void answer(const QDBusMessage& call, const QStringList& packages)
    {
        const QString error = install_(packages);
        connection_.send(error.isEmpty() ? call.createReply()
                                         : call.createErrorReply(error, QStringLiteral("refused by the test")));
    }

    QDBusConnection connection_;
    std::function<QString(const QStringList&)> install_;
    bool registered_ = false;
    bool hold_ = false;
    QList<QStringList> asked_;
    QList<std::pair<QDBusMessage, QStringList>> waiting_;
};
