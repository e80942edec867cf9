#pragma once

#include "platform/audio/SoundServer.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the permission list looks at on this computer, each asked without
// waiting on the main thread; the answers come back on the context's thread.
// Nothing here guesses: what did not answer counts as missing.
namespace PermissionChecks {

// The sound server's part: a microphone (a source that is no sink's monitor)
// and the computer's sound (a monitor of an output).
struct SoundFindings {
    bool serverAnswered = false;
    std::optional<QString> microphone;  // its description: the default source first
    std::optional<QString> output;      // the output whose monitor records the computer: the default first
    bool operator==(const SoundFindings&) const = default;
};
SoundFindings soundFindings(const std::optional<SoundServer::Devices>& devices);
void askSound(QObject* context, std::function<void(SoundFindings)> done);

// The desktop's notification service: its name when it answers.
void askNotifications(const QDBusConnection& bus, QObject* context,
                      std::function<void(std::optional<QString> server)> done);

// What the session offers for recording the screen.
enum class ScreenSession {
    x11,           // an X11 session: the whole screen can be recorded
    portal,        // Wayland with the desktop's screen cast portal: the desktop asks what to record
    xwaylandOnly,  // Wayland with XWayland and no portal: only X11 programs' windows are seen
    waylandOnly,   // Wayland without XWayland: nothing can be recorded
    none,          // no display at all
};
ScreenSession screenSession(const QString& sessionType, bool waylandDisplay, bool xAnswers, bool portal = false);
// From XDG_SESSION_TYPE, WAYLAND_DISPLAY, whether $DISPLAY answers (asked off the main thread)
// and whether the screen cast portal answers on `bus`.
void askScreen(const QDBusConnection& bus, QObject* context, std::function<void(ScreenSession)> done);

}  // namespace PermissionChecks
