#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Runs one command line through the user's login shell in interactive mode, so
// that the user's start-up files set PATH as in a terminal. The command line is
// the shell's one argument after "-lic"; callers quote what they put into it.
namespace Shell {

struct Output {
    qint32 status = 0;  // the exit status, or the signal that ended the shell
    QString text;       // standard output and error as they reached the one pipe, UTF-8 with repair
};

inline constexpr double graceSeconds = 2;    // after SIGTERM, before SIGKILL
inline constexpr double collectSeconds = 2;  // for the output, once the shell has ended

// The account's shell from the password database, else $SHELL, when its last
// path component is "zsh" or "bash"; otherwise /bin/bash.
QString choose(const QString& accountShell, const QString& environmentShell);
QString loginShell();

// None when the shell cannot be started or the command outlives `timeout`
// (then it is asked to end, and killed `graceSeconds` later). Waits on a
// thread of its own; the caller resumes on its own thread.
QCoro::Task<std::optional<Output>> run(QString command, double timeout);
// The same with a given shell, blocking the calling thread.
std::optional<Output> runBlocking(const QString& shell, const QString& command, double timeout);

}  // namespace Shell
