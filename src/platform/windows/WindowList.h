#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// One top-level window of the desktop as the window manager lists it.
struct WindowInfo {
    quint32 id = 0;     // the client window's X id
    qint64 pid = 0;     // _NET_WM_PID; 0 when the window gives none
    QString title;      // _NET_WM_NAME, else WM_NAME; empty when it has none
    QString appClass;   // the class part of WM_CLASS
    QRect frame;        // root coordinates (top-left origin), the frame extents included
    QRect client;       // root coordinates, the client area alone
    bool onScreen = false;  // mapped, not hidden, on the current desktop (or on all)
    int layer = 0;      // 0 = normal; docks, desktops and windows kept above get other layers

    bool operator==(const WindowInfo&) const = default;
};

// The window list of an X11 display. Every call opens its own connection, so any
// thread may use one object, and none of them touches Qt's own connection.
class WindowList {
public:
    static constexpr int layerNormal = 0;
    static constexpr int layerAbove = 3;     // _NET_WM_STATE_ABOVE
    static constexpr int layerDock = 20;     // _NET_WM_WINDOW_TYPE_DOCK
    static constexpr int layerDesktop = -1;  // _NET_WM_WINDOW_TYPE_DESKTOP

    // display: an X display name (":1"); empty means $DISPLAY.
    explicit WindowList(QByteArray display = {});

    // The managed windows front to back in stacking order; nothing when there is no
    // display or its window manager keeps no list (the list is then unknown).
    std::optional<QList<WindowInfo>> windows() const;
    // Titles of other apps' windows can be read: an X display answers and the session is
    // X11's. Wayland shows no program the others' windows (XWayland only its own X11 ones).
    bool canReadWindowTitles() const;
    // The desktop session is Wayland's (XDG_SESSION_TYPE, or a Wayland display named).
    static bool isWaylandSession();
    // Whether that window is mapped, not hidden and on the current desktop; false
    // for an unknown window or without a display.
    bool isWindowOnScreen(quint32 id) const;
    // Asks the window manager to show that window on every desktop (sticky), also
    // when it has not managed the window yet. False without a display.
    bool keepOnAllDesktops(quint32 id) const;

private:
    QByteArray display_;
};
