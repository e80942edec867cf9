#include "services/AppRelaunch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

namespace AppRelaunch {

namespace {

std::function<void()>& quitHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void setQuit(std::function<void()> quit) { quitHook() = std::move(quit); }

void relaunch()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            {afterArgument, QString::number(QCoreApplication::applicationPid())});
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (quitHook())
            quitHook()();
        else
            QCoreApplication::quit();
    });
}

bool isRunning(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "<pid> (<name>) <state> …": the name may hold spaces and brackets, the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

bool awaitPrevious(QStringList& arguments, int timeoutMs)
{
    const qsizetype at = arguments.indexOf(afterArgument);
    if (at < 0)
        return true;
    const qint64 pid = at + 1 < arguments.size() ? arguments[at + 1].toLongLong() : 0;
    arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    const QDeadlineTimer deadline(timeoutMs);
    while (isRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace AppRelaunch
