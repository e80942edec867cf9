#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <vector>

class PrivateBus;

// The desktop's screen saver as the test plays it, on a private bus: as
// org.freedesktop.ScreenSaver (KDE, Xfce, …) or as GNOME's session manager,
// whose idle inhibit stands in for it there. Inhibit hands out a cookie and
// records who asked and why; giving the cookie back ends that inhibit.
class ScreenSaverStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    enum class Kind { freedesktop, gnome };
    struct Taken {
        QString who, why;
        uint cookie = 0;
        uint flags = 0;        // GNOME's only
        bool released = false;
    };

    ScreenSaverStandIn(const PrivateBus& bus, Kind kind = Kind::freedesktop);
    ~ScreenSaverStandIn() override;

    bool isRegistered() const { return registered_; }
    const std::vector<Taken>& inhibits() const { return inhibits_; }
    // Inhibits not given back.
    int held() const;

public slots:
    uint Inhibit(const QString& who, const QString& why);
    void UnInhibit(uint cookie);

private:
    friend class GnomeSessionAdaptor;
    uint take(const QString& who, const QString& why, uint flags);
    void release(uint cookie);

    Kind kind_;
    QDBusConnection connection_;
    bool registered_ = false;
    std::vector<Taken> inhibits_;
    uint next_ = 40;
};
