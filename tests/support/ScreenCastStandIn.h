#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QSize>
#include <QVariantMap>

// The desktop's screen cast portal as the test plays it, on a session bus of the
// test's own: it grants at once (no dialog) the PipeWire node it is told as a
// window of the size it is told, and opens a connection to the PipeWire socket
// it is told for the stream. It records what it was asked.
class ScreenCastStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ScreenCast")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableSourceTypes READ sourceTypes)
    Q_PROPERTY(uint AvailableCursorModes READ cursorModes)

public:
    ScreenCastStandIn(const QString& busAddress, const QString& pipewireSocket, quint32 node, QSize size);
    ~ScreenCastStandIn() override;

    bool isRegistered() const { return registered_; }
    uint version() const { return 4; }
    uint sourceTypes() const { return 3; }
    uint cursorModes() const { return 3; }
    const QVariantMap& selected() const { return selected_; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath SelectSources(const QDBusObjectPath& session, const QVariantMap& options);
    QDBusObjectPath Start(const QDBusObjectPath& session, const QString& parentWindow, const QVariantMap& options);
    QDBusUnixFileDescriptor OpenPipeWireRemote(const QDBusObjectPath& session, const QVariantMap& options);

private:
    QDBusObjectPath answer(const QVariantMap& options, const QVariantMap& results);

    QDBusConnection connection_;
    QString socket_;
    quint32 node_;
    QSize size_;
    QVariantMap selected_;
    bool registered_ = false;
};
