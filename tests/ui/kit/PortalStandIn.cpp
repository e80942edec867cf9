#include "PortalStandIn.h"

#include <QDBusMessage>

using namespace Qt::StringLiterals;

PortalStandIn::PortalStandIn(const PrivateBus& bus, uint scheme)
    : connection_(bus.connect(u"portal"_s)), scheme_(scheme)
{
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
    ++reads_;
    if (group == u"org.freedesktop.appearance"_s && key == u"color-scheme"_s)
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme_))));
    return QDBusVariant(QVariant());
}

void PortalStandIn::change(uint scheme)
{
    scheme_ = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(scheme));
    connection_.send(signal);
}
