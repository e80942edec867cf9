#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A key combination taken for the whole desktop session: its presses reach us
// while any other program is in front. Keys are named as the app's key table
// names them ("A"–"Z", "0"–"9", "Space", "F1"–"F12").
struct HotKeyChord {
    QString key;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
};

class HotKeyGrabError : public std::runtime_error {
public:
    enum class Kind {
        unavailable,  // no X11 display (a Wayland session without X11, or none at all)
        taken,        // another program (or another of ours) holds the combination
        unknownKey,   // not a key of the table, or the keyboard has no such key
    };
    HotKeyGrabError(Kind kind, const QString& detail);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class HotKeyGrabber;

// One taken combination; gives it back when destroyed.
class HotKeyGrab {
public:
    ~HotKeyGrab();
    HotKeyGrab(const HotKeyGrab&) = delete;
    HotKeyGrab& operator=(const HotKeyGrab&) = delete;

private:
    friend class HotKeyGrabber;
    HotKeyGrab(HotKeyGrabber* owner, quint64 id);
    QPointer<HotKeyGrabber> owner_;
    quint64 id_;
};

// X11 through xcb: grabs on the root window, each also with Caps Lock and Num
// Lock held, so a lit lock key does not swallow the combination. The grabber
// keeps its own connection, so it works whatever Qt itself draws on.
class HotKeyGrabber : public QObject {
    Q_OBJECT

public:
    // The session's display ($DISPLAY), opened on first use and kept for the run.
    static HotKeyGrabber& shared();

    // An empty display name means there is none: every grab is then unavailable.
    explicit HotKeyGrabber(const QByteArray& display, QObject* parent = nullptr);
    ~HotKeyGrabber() override;

    bool isAvailable() const;

    // Takes the combination at once; a refusal throws HotKeyGrabError, nothing
    // is left half taken. `pressed` runs on this object's thread for each press
    // (held keys repeat nothing).
    std::unique_ptr<HotKeyGrab> grab(const HotKeyChord& chord, std::function<void()> pressed);

    // The server time of the last press handed to an action (0 before any): a
    // window opened for that press asks for the focus with it, so the window
    // manager sees a user's request and not focus stealing.
    quint32 lastPressTime() const { return lastPressTime_; }
    // The window the window manager has active (_NET_ACTIVE_WINDOW), or 0.
    quint32 activeWindow() const;
    // Asks the window manager to activate `window` (_NET_ACTIVE_WINDOW). As an
    // application at `time`; `handBack` asks as a pager does, which window
    // managers always follow, for giving the focus back where it was.
    void activate(quint32 window, quint32 time, bool handBack = false);
    // Asks the window manager to show `window` on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF).
    void showOnEveryDesktop(quint32 window);

private:
    friend class HotKeyGrab;
    struct Connection;
    struct Held {
        quint8 keycode;
        quint16 modifiers;
        std::function<void()> pressed;
    };

    void release(quint64 id);
    void ungrab(quint8 keycode, quint16 modifiers);
    void readEvents();

    std::unique_ptr<Connection> x_;
    QHash<quint64, Held> held_;
    quint64 nextId_ = 1;
    quint32 lastPressTime_ = 0;
};
