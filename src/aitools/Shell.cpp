#include "aitools/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace Shell {

namespace {

bool isKnownShell(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return !path.isEmpty() && (name == u"zsh"_s || name == u"bash"_s);
}

// What the runner and its two helper threads share; the reader may outlive the runner.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    bool read = false;
    QByteArray bytes;
};

template <class Pred>
bool waitFor(Shared& s, std::unique_lock<std::mutex>& lock, double seconds, Pred pred)
{
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, seconds)));
    return s.changed.wait_until(lock, deadline, pred);
}

}  // namespace

QString choose(const QString& accountShell, const QString& environmentShell)
{
    if (isKnownShell(accountShell))
        return accountShell;
    if (isKnownShell(environmentShell))
        return environmentShell;
    return u"/bin/bash"_s;
}

QString loginShell()
{
    QString account;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_shell)
        account = QFile::decodeName(entry->pw_shell);
    return choose(account, qEnvironmentVariable("SHELL"));
}

std::optional<Output> runBlocking(const QString& shell, const QString& command, double timeout)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The shell starts with every signal at its default and none blocked, whatever the app set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    QByteArray path = QFile::encodeName(shell);
    QByteArray flags = "-lic";
    QByteArray line = command.toUtf8();
    char* argv[] = {path.data(), flags.data(), line.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }

    auto shared = std::make_shared<Shared>();
    // WNOWAIT leaves the ended shell unreaped, so its pid cannot be reused before we signal it.
    std::thread waiter([pid, shared] {
        siginfo_t info{};
        while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
        shared->changed.notify_all();
    });
    std::thread([fd = fds[0], shared] {
        QByteArray bytes;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        close(fd);
        std::lock_guard lock(shared->mutex);
        shared->bytes = std::move(bytes);
        shared->read = true;
        shared->changed.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    const bool ended = waitFor(*shared, lock, timeout, [&] { return shared->ended; });
    if (!ended) {
        kill(pid, SIGTERM);
        if (!waitFor(*shared, lock, graceSeconds, [&] { return shared->ended; }))
            kill(pid, SIGKILL);
        shared->changed.wait(lock, [&] { return shared->ended; });
    }
    lock.unlock();
    waiter.join();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended)
        return std::nullopt;

    Output out;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : status;
    lock.lock();
    if (waitFor(*shared, lock, collectSeconds, [&] { return shared->read; }))
        out.text = QString::fromUtf8(shared->bytes);
    return out;
}

QCoro::Task<std::optional<Output>> run(QString command, double timeout)
{
    QPromise<std::optional<Output>> promise;
    QFuture<std::optional<Output>> result = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), shell = loginShell(), command, timeout]() mutable {
        promise.addResult(runBlocking(shell, command, timeout));
        promise.finish();
    }).detach();
    co_return co_await result;
}

}  // namespace Shell
