/*
 * Finds out what the computer offers for sound, notifications and screen recording. The two plain
 * functions, soundFindings and screenSession, turn raw facts into a verdict; the ask functions
 * gather those facts without blocking and pass the outcome to a callback. Sound goes through the
 * shared server and returns on the application's thread, notifications are one D-Bus call, and the
 * screen is a coroutine awaiting a pool thread and the portal. If the context has been destroyed
 * by the time an answer arrives, the callback is not run.
 */
#include "ui/onboarding/PermissionChecks.h"
#include "base/Background.h"

#include "platform/screen/ScreenCastPortal.h"
#include "platform/screen/X11Screen.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace PermissionChecks {

namespace {

constexpr int notificationTimeoutMs = 5000;

template <class F>
void answerOn(QObject* context, F&& answer)
{
    // Queued even when the caller is already on the context's thread, so the callback runs after
    // the asking function has returned.
    QMetaObject::invokeMethod(context, std::forward<F>(answer), Qt::QueuedConnection);
}

}  // namespace

SoundFindings soundFindings(const std::optional<SoundServer::Devices>& devices)
{
    SoundFindings out;
    // No device list leaves serverAnswered false, which tells a silent server from one that has no
    // devices.
    if (!devices)
        return out;
    out.serverAnswered = true;
    const auto byName = [&](const std::vector<SoundDevice>& list, const QString& name) -> const SoundDevice* {
        for (const SoundDevice& d : list)
            if (d.name == name)
                return &d;
        return nullptr;
    };
    // A default source that is a monitor would record the computer's output, so it is passed over
    // and the loop below takes the first real input instead.
    if (const SoundDevice* source = byName(devices->sources, devices->info.defaultSource); source && !source->isMonitor)
        out.microphone = source->description;
    for (const SoundDevice& source : devices->sources)
        if (!out.microphone && !source.isMonitor)
            out.microphone = source.description;
    // A sink counts only if the monitor it names is among the sources and is marked as one; a sink
    // without such a monitor can play but not be recorded.
    const auto recordable = [&](const SoundDevice& sink) {
        const SoundDevice* monitor = byName(devices->sources, sink.monitorSource);
        return !sink.monitorSource.isEmpty() && monitor && monitor->isMonitor;
    };
    if (const SoundDevice* sink = byName(devices->sinks, devices->info.defaultSink); sink && recordable(*sink))
        out.output = sink->description;
    for (const SoundDevice& sink : devices->sinks)
        if (!out.output && recordable(sink))
            out.output = sink.description;
    return out;
}

void askSound(QObject* context, std::function<void(SoundFindings)> done)
{
    QPointer<QObject> guard(context);
    SoundServer& server = SoundServer::shared();
    server.post([&server, guard, done = std::move(done)]() mutable {
        server.askDevices([guard, done = std::move(done)](std::optional<SoundServer::Devices> devices) mutable {
            SoundFindings findings = soundFindings(devices);
            // The context may go meanwhile: it is looked at on its own thread only.
            answerOn(QCoreApplication::instance(), [guard, done = std::move(done), findings] {
                if (guard)
                    done(findings);
            });
        });
    });
}

void askNotifications(const QDBusConnection& bus, QObject* context,
                      std::function<void(std::optional<QString> server)> done)
{
    if (!bus.isConnected()) {
        answerOn(context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"GetServerInformation"_s);
    // The context owns the watcher and receives its signal, so deleting the context drops a
    // pending question.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, notificationTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         // The call returns four strings, the server's name first. A missing
                         // service, a timeout or a reply of other types is an error here and
                         // becomes nullopt.
                         const QDBusPendingReply<QString, QString, QString, QString> reply = *w;
                         if (reply.isError())
                             done(std::nullopt);
                         else
                             done(reply.argumentAt<0>());
                     });
}

ScreenSession screenSession(const QString& sessionType, bool waylandDisplay, bool xAnswers, bool portal)
{
    // Either sign is enough: a type of "x11" with WAYLAND_DISPLAY set counts as Wayland. Then a
    // portal wins over X; without one, an answering X server gives xwaylandOnly and a silent one
    // waylandOnly.
    const bool wayland = sessionType.compare(u"wayland"_s, Qt::CaseInsensitive) == 0 || waylandDisplay;
    if (wayland && portal)
        return ScreenSession::portal;
    if (xAnswers)
        return wayland ? ScreenSession::xwaylandOnly : ScreenSession::x11;
    return wayland ? ScreenSession::waylandOnly : ScreenSession::none;
}

namespace {

// The arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> askScreenTask(QDBusConnection bus, QPointer<QObject> context, std::function<void(ScreenSession)> done)
{
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    const bool waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    // Opening an X connection can hang on a display that does not answer: never on the main thread.
    auto xAsked = QtConcurrent::run(backgroundPool(), [hasDisplay] { return hasDisplay && X11Screen::available(); });
    // Must match the test in screenSession: if this were narrower, a Wayland session would be
    // judged without its portal having been asked.
    const bool wayland = type.compare(u"wayland"_s, Qt::CaseInsensitive) == 0 || waylandDisplay;
    bool portal = false;
    if (wayland) {
        auto offering = ScreenCastPortal::offer(bus);
        const ScreenCastPortal::Offer offer = co_await std::move(offering);
        portal = offer.reachable && (offer.monitors || offer.windows);
    }
    // The X check was started before the portal was asked, so the two waits overlap.
    const bool xAnswers = co_await xAsked;
    if (context)
        done(screenSession(type, waylandDisplay, xAnswers, portal));
}

}  // namespace

void askScreen(const QDBusConnection& bus, QObject* context, std::function<void(ScreenSession)> done)
{
    // The returned task is dropped; the coroutine has started by then and runs on to its end by
    // itself.
    askScreenTask(bus, context, std::move(done));
}

}  // namespace PermissionChecks
