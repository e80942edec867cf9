/*
 * Follows the desktop's dark preference and its wish for fewer animations from two sources, the
 * settings portal on D-Bus and the X11 settings manager. The constructor subscribes first and then
 * sends asynchronous reads; replies and later signals end in the same two places, apply() for the
 * colour scheme and decideMotion() for animations. Both compare with the last result and emit only
 * on a real change. Signals from the portal count only once owner_ holds its unique name.
 */
#include "ui/kit/DesktopAppearance.h"

#include "platform/desktop/XSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString schemeKey = u"color-scheme"_s;
const QString interfaceGroup = u"org.gnome.desktop.interface"_s;
const QString animationsKey = u"enable-animations"_s;

// Read answers a variant inside a variant (older portals one level less).
QVariant unwrap(QVariant value)
{
    // Loops because the depth varies: a variant holding a variant holding 1 comes out as 1, and a
    // plain value passes through untouched.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

DesktopAppearance::DesktopAppearance(const QDBusConnection& bus, QObject* parent, std::optional<QByteArray> xDisplay)
    : QObject(parent), bus_(bus)
{
    if (!xDisplay && !qEnvironmentVariableIsEmpty("DISPLAY"))
        xDisplay = qgetenv("DISPLAY");
    // An empty name passed by the caller is not the same as none: it skips $DISPLAY as well and
    // leaves xsettings_ null, so only the portal is heard.
    if (xDisplay && !xDisplay->isEmpty()) {
        xsettings_ = new XSettings(*xDisplay, this);
        connect(xsettings_, &XSettings::changed, this, &DesktopAppearance::decideMotion);
    }
    // The X11 part above is already set up, so animations can still be followed without a bus.
    if (!bus_.isConnected())
        return;
    // Only the portal itself may change the appearance: its unique name is learnt before the
    // first reading arrives (replies come in order) and followed when another process takes the name.
    auto* watcher = new QDBusServiceWatcher(portalService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { owner_ = owner; });
    // The slot's argument type must be known before the slot can be matched to the signal.
    qRegisterMetaType<QDBusVariant>();
    // The empty service name lets signals from any sender through, so the sender is checked in
    // settingChanged(). Subscribing before the reads keeps a change made in between from being
    // lost.
    bus_.connect(QString(), portalPath, settingsInterface, u"SettingChanged"_s, this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage whose = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, u"GetNameOwner"_s);
    whose << portalService;
    auto* owner = new QDBusPendingCallWatcher(bus_.asyncCall(whose), this);
    connect(owner, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // A name already set by the watcher is kept, as this reply must not replace it. An error
        // reply leaves owner_ empty.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && owner_.isEmpty())
            owner_ = reply.arguments().constFirst().toString();
    });
    read(appearanceGroup, schemeKey);
    read(interfaceGroup, animationsKey);
}

DesktopAppearance::~DesktopAppearance() = default;

void DesktopAppearance::read(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    call << group << key;
    auto* reading = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The group alone tells the replies apart, which holds while one key is read from each group;
    // a second key would have to be captured too.
    connect(reading, &QDBusPendingCallWatcher::finished, this, [this, group](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // With no portal, or a key it does not know, the defaults or the X11 value stand.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        if (group == appearanceGroup) {
            apply(reply.arguments().constFirst());
            return;
        }
        const QVariant on = unwrap(reply.arguments().constFirst());
        // Anything but a true boolean leaves portalAnimations_ unset, so the X11 value keeps its
        // say.
        if (on.typeId() == QMetaType::Bool) {
            portalAnimations_ = on.toBool();
            decideMotion();
        }
    });
}

bool DesktopAppearance::reducesMotion(std::optional<bool> portalAnimations, std::optional<int> gtkAnimations)
{
    // The portal's word first; the X11 settings manager's where the portal says nothing.
    if (portalAnimations)
        return !*portalAnimations;
    // Portal true with X11 0 keeps animations, since the portal wins; no portal value with X11 0
    // reduces them; neither value keeps them.
    return gtkAnimations && *gtkAnimations == 0;
}

void DesktopAppearance::decideMotion()
{
    const bool reduce = reducesMotion(portalAnimations_,
                                      xsettings_ ? xsettings_->integer(u"Gtk/EnableAnimations"_s) : std::nullopt);
    // Runs for news from either source, and X11 news may be outvoted by the portal, so an
    // unchanged result is common and stays silent.
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    emit reduceMotionChanged(reduceMotion_);
}

bool DesktopAppearance::isDarkScheme(const QVariant& value)
{
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // Only 1 is dark. 0, 2, unknown numbers and values that are no number all count as light.
    return ok && scheme == 1;
}

void DesktopAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // message() comes from QDBusContext and is meaningful only while D-Bus is delivering a call,
    // so this slot cannot be called directly from other code. Until the owner is known, signals
    // are dropped; the reads sent at start supply the values meanwhile.
    if (owner_.isEmpty() || message().service() != owner_)
        return;
    if (group == appearanceGroup && key == schemeKey) {
        apply(value.variant());
    } else if (group == interfaceGroup && key == animationsKey) {
        const QVariant on = unwrap(value.variant());
        if (on.typeId() == QMetaType::Bool) {
            portalAnimations_ = on.toBool();
            decideMotion();
        }
    }
}

void DesktopAppearance::apply(const QVariant& value)
{
    const bool dark = isDarkScheme(value);
    if (dark == dark_)
        return;
    dark_ = dark;
    emit darkChanged(dark_);
}
