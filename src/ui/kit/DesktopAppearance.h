#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

// The desktop's light or dark appearance, as the XDG desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting gives it: read once at
// start, then followed through the portal's SettingChanged signal. Without a
// portal (or with "no preference") it is light. The read never blocks.
class DesktopAppearance : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    explicit DesktopAppearance(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isDark() const { return dark_; }
    // The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
    static bool isDarkScheme(const QVariant& value);

signals:
    void darkChanged(bool dark);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(const QVariant& value);

    QDBusConnection bus_;
    QString owner_;  // the portal's unique name: only its signals count
    bool dark_ = false;
};
