#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

// While it lives, the screen stays on: the desktop's screen saver is held back
// (org.freedesktop.ScreenSaver's Inhibit, which GNOME, KDE and Xfce offer; GNOME's
// session manager's idle inhibit where that is missing) and, where an X server
// answers, its screen saver and its power saving (DPMS) are suspended for this
// process. Both end when the object goes, and when the process dies: the desktop
// drops an inhibit whose bus connection closed, and the X server a suspension
// whose client went. Nothing here waits: the answers come on the event loop.
class ScreenAwake : public QObject {
    Q_OBJECT

public:
    // `display`: an X display name; empty means $DISPLAY.
    ScreenAwake(const QDBusConnection& bus, const QString& who, const QString& why, const QByteArray& display = {},
                QObject* parent = nullptr);
    ~ScreenAwake() override;
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // The session bus when one runs; else a connection to none (asking for a bus that is not
    // there could start one of its own).
    static QDBusConnection sessionBusIfRunning();

    // The desktop took the inhibit (its answer came).
    bool holdsDesktop() const;
    // The X server's saver is suspended.
    bool holdsX11() const;

signals:
    void held();
    // A part the desktop did not give; the recording goes on without it.
    void failed(const QString& reason);

private:
    struct State;
    std::shared_ptr<State> state_;
};
