#pragma once

#include "platform/hotkeys/HotKeyGrabber.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The desktop's own global shortcuts, through the XDG desktop portal's
// GlobalShortcuts (KDE Plasma offers it on Wayland, where no program may grab
// keys itself): shortcuts bound in a session of ours, each with the trigger we
// would like; the desktop decides, may ask the user, and says which trigger each
// got. Their presses come back as activated(). Binding again replaces the
// session. Nothing here blocks.
class GlobalShortcutsPortal : public QObject {
    Q_OBJECT

public:
    struct Shortcut {
        QString id;
        QString description;
        std::optional<HotKeyChord> preferred;
    };
    struct Bound {
        QString id;
        QString trigger;  // as the desktop words it; empty when it bound none
    };

    explicit GlobalShortcutsPortal(QDBusConnection bus, QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    // Whether the portal on `bus` offers global shortcuts at all.
    static QCoro::Task<bool> offered(QDBusConnection bus);
    // A chord as the portal writes a trigger: "CTRL+ALT+LOGO+r".
    static QString trigger(const HotKeyChord& chord);

    // Binds these in a new session (the earlier one closes); none when the desktop refused.
    QCoro::Task<std::optional<std::vector<Bound>>> bind(std::vector<Shortcut> shortcuts);
    const std::vector<Bound>& bound() const { return bound_; }
    // Nothing stays bound: the session closes (a bind under way gives none).
    void release();

signals:
    void activated(const QString& id);

private slots:
    void onActivated(const QDBusMessage& message);

private:
    void closeSession();

    QDBusConnection bus_;
    QString session_;
    quint64 generation_ = 0;
    std::vector<Bound> bound_;
};
