/*
 * Plays a settings service on a private D-Bus. The constructor connects and registers, Read
 * answers from the stored values, and both change methods store the new value before they send the
 * signal, so a client that reads again on the signal gets the new one.
 */
#include "PortalStandIn.h"

#include <QDBusMessage>

using namespace Qt::StringLiterals;

PortalStandIn::PortalStandIn(const PrivateBus& bus, uint scheme, std::optional<bool> animations)
    : connection_(bus.connect(u"portal"_s)), scheme_(scheme), animations_(animations)
{
    // The object is exported before the name is taken, so whoever sees the name can already call
    // it. A failed step skips the rest and leaves this false.
    registered_ = connection_.isConnected()
                  && connection_.registerObject(u"/org/freedesktop/portal/desktop"_s, this,
                                                QDBusConnection::ExportAllSlots)
                  && connection_.registerService(u"org.freedesktop.portal.Desktop"_s);
}

PortalStandIn::~PortalStandIn()
{
    connection_.unregisterService(u"org.freedesktop.portal.Desktop"_s);
    QDBusConnection::disconnectFromBus(u"portal"_s);
}

QDBusVariant PortalStandIn::Read(const QString& group, const QString& key)
{
    if (group == u"org.freedesktop.appearance"_s && key == u"color-scheme"_s) {
        ++reads_;
        // Read wraps the value in two variants, so a client unwraps twice; SettingChanged carries
        // it in one.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme_))));
    }
    if (group == u"org.gnome.desktop.interface"_s && key == u"enable-animations"_s && animations_)
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*animations_))));
    sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
    // The error reply has already answered the call, so this empty value is not sent.
    return {};
}

void PortalStandIn::changeAnimations(bool on)
{
    animations_ = on;
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    signal << u"org.gnome.desktop.interface"_s << u"enable-animations"_s << QVariant::fromValue(QDBusVariant(on));
    connection_.send(signal);
}

void PortalStandIn::change(uint scheme)
{
    scheme_ = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(scheme));
    connection_.send(signal);
}
