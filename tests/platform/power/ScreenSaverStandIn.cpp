/*
 * Plays a desktop's screen saver under one of two D-Bus interfaces, chosen by the kind given at
 * construction. Calls to either interface end in take and release, which work on the one list
 * inhibits_, so a test reads the same records for both kinds.
 */
#include "ScreenSaverStandIn.h"

#include "NotificationServer.h"

#include <QDBusAbstractAdaptor>

using namespace Qt::StringLiterals;

// GNOME's session manager's own names for the same two calls.
class GnomeSessionAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

public:
    explicit GnomeSessionAdaptor(ScreenSaverStandIn* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

public slots:
    // The second argument is ignored, and the reason comes third here, not second as in the other
    // interface.
    uint Inhibit(const QString& appId, uint, const QString& reason, uint flags)
    {
        return owner_->take(appId, reason, flags);
    }
    void Uninhibit(uint cookie) { owner_->release(cookie); }

private:
    ScreenSaverStandIn* owner_;
};

ScreenSaverStandIn::ScreenSaverStandIn(const PrivateBus& bus, Kind kind)
    : kind_(kind), connection_(bus.connect(kind == Kind::gnome ? u"gnome-session"_s : u"screen-saver"_s))
{
    if (kind_ == Kind::gnome) {
        new GnomeSessionAdaptor(this);
        registered_ = connection_.isConnected()
                      && connection_.registerObject(u"/org/gnome/SessionManager"_s, this,
                                                    QDBusConnection::ExportAdaptors)
                      && connection_.registerService(u"org.gnome.SessionManager"_s);
    } else {
        registered_ = connection_.isConnected()
                      && connection_.registerObject(u"/org/freedesktop/ScreenSaver"_s, this,
                                                    QDBusConnection::ExportAllSlots)
                      && connection_.registerService(u"org.freedesktop.ScreenSaver"_s);
    }
}

ScreenSaverStandIn::~ScreenSaverStandIn()
{
    QDBusConnection::disconnectFromBus(connection_.name());
}

int ScreenSaverStandIn::held() const
{
    int n = 0;
    for (const auto& i : inhibits_)
        n += i.released ? 0 : 1;
    return n;
}

uint ScreenSaverStandIn::Inhibit(const QString& who, const QString& why) { return take(who, why, 0); }

void ScreenSaverStandIn::UnInhibit(uint cookie) { release(cookie); }

// The counter is raised before use: from 40, the first cookie is 41 and the next 42.
uint ScreenSaverStandIn::take(const QString& who, const QString& why, uint flags)
{
    inhibits_.push_back({who, why, ++next_, flags, false});
    return next_;
}

void ScreenSaverStandIn::release(uint cookie)
{
    // The entry is marked, not erased, so inhibits() still shows it afterwards. An unknown cookie
    // changes nothing, and a repeated one has no further effect.
    for (auto& i : inhibits_)
        if (i.cookie == cookie)
            i.released = true;
}

#include "ScreenSaverStandIn.moc"
