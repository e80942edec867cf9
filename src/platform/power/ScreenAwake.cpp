/*
 * Keeps the screen on in two independent ways: a cookie from a desktop service over D-Bus, and a
 * screen saver suspension on an X connection of its own. The constructor starts both without
 * waiting, and the destructor takes both back. Either answer may come after the object has gone,
 * so the callbacks and the worker share State, and whichever side comes last cleans up. The cookie
 * belongs to the main thread; the X fields are guarded by the lock.
 */
#include "platform/power/ScreenAwake.h"
#include "base/BackgroundPool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QThreadPool>

#include <mutex>
#include <optional>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

struct Inhibitor {
    QString service;
    QString path;
    QString interface;
    QString release;  // the method that gives the cookie back
};

// In the order they are tried.
const Inhibitor freedesktop{u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                            u"org.freedesktop.ScreenSaver"_s, u"UnInhibit"_s};
// These two objects are told apart by address, so they must be passed by reference and never
// copied.
const Inhibitor gnome{u"org.gnome.SessionManager"_s, u"/org/gnome/SessionManager"_s, u"org.gnome.SessionManager"_s,
                      u"Uninhibit"_s};
constexpr uint gnomeIdle = 8;  // GNOME's inhibit flag for "the session is not idle"

}  // namespace

struct ScreenAwake::State {
    QDBusConnection bus;
    QString who;
    QString why;
    // Turns null when the object goes, which the reply handler checks before it emits.
    QPointer<ScreenAwake> owner;
    bool released = false;  // written under `lock`, by the main thread
    // Main thread.
    std::optional<uint> cookie;
    const Inhibitor* by = nullptr;
    // The X side: its own connection, opened on a worker (a display that does not answer blocks).
    std::mutex lock;
    xcb_connection_t* x = nullptr;
    bool xHeld = false;

    explicit State(QDBusConnection b) : bus(std::move(b)) {}

    // `self` keeps the state alive until the reply has been handled. GNOME's call takes two more
    // arguments, a window id (0 for none) and the flags.
    void ask(std::shared_ptr<State> self, const Inhibitor& inhibitor)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(inhibitor.service, inhibitor.path, inhibitor.interface, u"Inhibit"_s);
        if (&inhibitor == &gnome)
            call << who << 0u << why << gnomeIdle;
        else
            call << who << why;
        // Parented to the application: an answer that comes after the owner went is still given back.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10'000), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [self, &inhibitor](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusPendingReply<uint> reply = *w;
                             if (reply.isError()) {
                                 // A failure of the first service leads to the second; only when
                                 // that fails too is failed() emitted.
                                 if (&inhibitor == &freedesktop) {
                                     self->ask(self, gnome);
                                     return;
                                 }
                                 if (self->owner)
                                     emit self->owner->failed(u"the desktop keeps no screen saver back: "_s
                                                              + reply.error().message());
                                 return;
                             }
                             self->by = &inhibitor;
                             self->cookie = reply.value();
                             // The destructor ran before the cookie came and had nothing to
                             // return, so it is returned here.
                             if (self->released)
                                 self->giveBack();
                             else if (self->owner)
                                 emit self->owner->held();
                         });
    }

    // Does nothing without a cookie, and clears it after sending, so one cookie is returned once.
    // The reply is not awaited.
    void giveBack()
    {
        if (!cookie || !by)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(by->service, by->path, by->interface, by->release);
        call << *cookie;
        bus.asyncCall(call, 10'000);
        cookie.reset();
    }
};

ScreenAwake::ScreenAwake(const QDBusConnection& bus, const QString& who, const QString& why,
                         const QByteArray& display, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>(bus))
{
    state_->who = who;
    state_->why = why;
    state_->owner = this;
    // The signal is queued because nobody can be connected to it during construction. The X
    // attempt below goes ahead either way.
    if (state_->bus.isConnected())
        state_->ask(state_, freedesktop);
    else
        QMetaObject::invokeMethod(this, [this] { emit failed(u"no session bus"_s); }, Qt::QueuedConnection);

    backgroundPool()->start([state = state_, display] {
        // With a null name xcb uses the DISPLAY variable. Even a failed connection is an object
        // that has to be disconnected.
        xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c, &xcb_screensaver_id);
        if (!saver || !saver->present) {
            xcb_disconnect(c);
            return;
        }
        // Suspends the saver and the power saving both, until this connection asks otherwise or closes.
        xcb_screensaver_suspend(c, 1);
        // Requests are buffered; waiting for a reply sends them and proves that the suspension
        // before it was processed.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done it
        // The lock settles who closes the connection: if `released` is already set it is closed
        // here, otherwise it is stored for the destructor to close.
        std::lock_guard hold(state->lock);
        if (state->released) {
            xcb_disconnect(c);
            return;
        }
        state->x = c;
        state->xHeld = true;
    });
}

ScreenAwake::~ScreenAwake()
{
    {
        std::lock_guard hold(state_->lock);
        state_->released = true;
        if (state_->x) {
            // Closing the connection ends the suspension; the server may be slow: on a worker.
            backgroundPool()->start([c = state_->x] { xcb_disconnect(c); });
            state_->x = nullptr;
        }
        state_->xHeld = false;
    }
    state_->giveBack();
}

// Looks for signs of a running bus before connecting: the address variable, or a socket named
// "bus" in the runtime directory. Otherwise it returns a connection object by name only, without
// opening anything.
QDBusConnection ScreenAwake::sessionBusIfRunning()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool running = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
                         || (!runtime.isEmpty() && QFileInfo::exists(runtime + u"/bus"_s));
    return running ? QDBusConnection::sessionBus() : QDBusConnection(u"none"_s);
}

bool ScreenAwake::holdsDesktop() const { return state_->cookie.has_value(); }

// Takes the lock because a worker sets the flag; the cookie in holdsDesktop() stays on the main
// thread and needs none.
bool ScreenAwake::holdsX11() const
{
    std::lock_guard hold(state_->lock);
    return state_->xHeld;
}
