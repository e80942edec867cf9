/*
 * Carries a restart across the end of the event loop by means of one shared pending flag.
 * relaunch() raises the flag and queues the quit; startPending(), called after the loop, lowers it
 * and starts the program detached. A cancel() in between lowers it too, so startPending() then
 * starts nothing.
 */
#include "services/AppRelaunch.h"

#include "core/AppLog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace AppRelaunch {

namespace {

struct RelaunchState {
    std::function<void()> quit;
    bool pending = false;
};

RelaunchState& relaunchState()
{
    static RelaunchState state;
    return state;
}

}  // namespace

void setQuitPath(std::function<void()> quit) { relaunchState().quit = std::move(quit); }

void relaunch()
{
    relaunchState().pending = true;
    AppLog::info(u"relaunching: the app quits, then starts again"_s);
    // Queued, so the caller finishes its own work before the quit path runs.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (relaunchState().quit)
            relaunchState().quit();
        else
            QCoreApplication::quit();
    });
}

void cancel()
{
    if (!relaunchState().pending)
        return;
    relaunchState().pending = false;
    AppLog::info(u"relaunch called off: the app keeps running"_s);
}

bool isPending() { return relaunchState().pending; }

QStringList command() { return {QCoreApplication::applicationFilePath(), argument}; }

bool startPending()
{
    if (!relaunchState().pending)
        return true;
    // Lowered before the start is tried, so a second call starts nothing, even after a failure.
    relaunchState().pending = false;
    const QStringList line = command();
    qint64 pid = 0;
    const bool started = QProcess::startDetached(line.first(), line.mid(1), {}, &pid);
    if (started)
        AppLog::info(u"relaunch: the new instance runs as process "_s + QString::number(pid));
    else
        AppLog::error(u"relaunch: the new instance could not be started"_s);
    return started;
}

}  // namespace AppRelaunch
