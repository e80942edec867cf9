#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

#include <optional>

class XSettings;

// The desktop's light or dark appearance, as the XDG desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting gives it, and whether it
// wants animations left out ("org.gnome.desktop.interface" "enable-animations"
// false; on X11 without that, XSETTINGS' "Gtk/EnableAnimations" 0): read once at
// start, then followed through the portal's SettingChanged signal and the X11
// settings manager. Without either it is light, with animations. No read blocks.
class DesktopAppearance : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    // `xDisplay`: the X display whose settings manager to follow; none: $DISPLAY, when it is set.
    explicit DesktopAppearance(const QDBusConnection& bus, QObject* parent = nullptr,
                               std::optional<QByteArray> xDisplay = std::nullopt);
    ~DesktopAppearance() override;

    bool isDark() const { return dark_; }
    bool reducesMotion() const { return reduceMotion_; }
    // From the portal's "enable-animations" and GTK's "Gtk/EnableAnimations", where each is told.
    static bool reducesMotion(std::optional<bool> portalAnimations, std::optional<int> gtkAnimations);
    // The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
    static bool isDarkScheme(const QVariant& value);

signals:
    void darkChanged(bool dark);
    void reduceMotionChanged(bool reduce);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(const QVariant& value);
    void read(const QString& group, const QString& key);
    void decideMotion();

    QDBusConnection bus_;
    QString owner_;  // the portal's unique name: only its signals count
    bool dark_ = false;
    std::optional<bool> portalAnimations_;  // what the portal said, once it did
    XSettings* xsettings_ = nullptr;
    bool reduceMotion_ = false;
};
