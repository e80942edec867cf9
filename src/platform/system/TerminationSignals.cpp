#include "platform/system/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace TerminationSignals {

namespace {

int pipeFds[2] = {-1, -1};

void wake(int)
{
    // Only async-signal-safe work here: wake the event loop through the socket.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[0], &byte, 1);
}

}  // namespace

void quitOnSignal(QCoreApplication& app) { onSignal(app, [] { QCoreApplication::quit(); }); }

void onSignal(QCoreApplication& app, std::function<void()> handler)
{
    if (pipeFds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [handler = std::move(handler)] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(pipeFds[1], &byte, 1);
        handler();
    });
    struct sigaction action {};
    action.sa_handler = wake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

}  // namespace TerminationSignals
