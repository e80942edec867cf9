#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <vector>

// One entry of the portal's shortcut lists, (sa{sv}).
struct StandInShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(StandInShortcut)
Q_DECLARE_METATYPE(QList<StandInShortcut>)
QDBusArgument& operator<<(QDBusArgument& a, const StandInShortcut& s);
const QDBusArgument& operator>>(const QDBusArgument& a, StandInShortcut& s);

// The desktop portal's global shortcuts as the test plays them (KDE's, say), on
// a bus of the test's own: sessions are made and shortcuts bound at once, each
// given the trigger it asked for (as "Ctrl+Alt+…" text); presses are sent as the
// portal sends them. It records what it was asked.
class ShortcutsStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    struct Binding {
        QString session;
        QString id, description, preferred;
    };

    explicit ShortcutsStandIn(const QString& busAddress);
    ~ShortcutsStandIn() override;

    bool isRegistered() const { return registered_; }
    uint version() const { return 1; }
    const std::vector<Binding>& bindings() const { return bindings_; }
    int sessions() const { return sessions_; }
    // The last session's shortcut `id` pressed, as the portal tells it (to `session`, or the last one).
    void press(const QString& id, const QString& session = {});

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const QList<StandInShortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options);

private:
    QDBusObjectPath answer(const QVariantMap& options, const QVariantMap& results);

    QDBusConnection connection_;
    bool registered_ = false;
    std::vector<Binding> bindings_;
    QString lastSession_;
    int sessions_ = 0;
};
