#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting the app afresh for what takes effect only at start (the interface
// language): a new instance of this program that waits for this one to end,
// then this one quits by its ordinary way, so a recording is finished first and
// two instances never share the library.
namespace AppRelaunch {

inline const QString afterArgument = QStringLiteral("--relaunched-after");

// The app's ordinary quit (set once at launch); QCoreApplication::quit() without one.
void setQuit(std::function<void()> quit);

// Returns at once; the quit follows on the event loop, also when the new
// instance could not be started (the user then opens the app by hand).
void relaunch();

// At start: when the arguments name an earlier instance ("--relaunched-after <pid>"),
// takes both out and waits, at most `timeoutMs`, until that process has ended.
// True when there was none to wait for or it ended in time.
bool awaitPrevious(QStringList& arguments, int timeoutMs);

// Whether a process of that id runs (a zombie left for its parent does not).
bool isRunning(qint64 pid);

}  // namespace AppRelaunch
