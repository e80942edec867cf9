#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting the app again (a new interface language, a display the app must
// connect to anew). The running app quits through its ordinary quit path, so
// a recording in progress is stopped and finished first and unfinished work
// asks first; only once that path has ended is the new instance started,
// detached, and it waits for this one to be gone before it takes the library.
// Two instances never share it. Staying ("继续等待") calls cancel().
namespace AppRelaunch {

// The start argument that makes the new instance wait for the old one to end.
inline const QString argument = QStringLiteral("--relaunched");

// The app's quit path (its delegate's); set once at start-up.
void setQuitPath(std::function<void()> quit);

// Returns at once; the quit follows from the event loop. Callers that leave
// something for the next instance write it before.
void relaunch();
// The user chose to stay: no new instance is started.
void cancel();
bool isPending();

// After the event loop has ended: starts the new instance when one was asked
// for. False when it could not be started (the app ends all the same).
bool startPending();
// The program and arguments of the new instance.
QStringList command();

}  // namespace AppRelaunch
