/*
 * Starts Xvfb as a child process, learns its display number from its output, and sends it key
 * presses through xdotool. The display name is set last in the constructor, so it stays empty
 * after any failed start, and that is how callers tell. Failures are added to the running test and
 * nothing is thrown.
 */
#include "XServer.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <cstring>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

XServer::XServer(QSize size)
{
    // -displayfd: the server chooses a free number and writes it once it accepts clients.
    // -noreset: without it the server resets whenever its last client leaves, and
    // refuses the next test's connection meanwhile.
    server_.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s,
                              u"0"_s, u"%1x%2x24"_s.arg(size.width()).arg(size.height())});
    if (!server_.waitForStarted(10'000)) {
        ADD_FAILURE() << "Xvfb did not start";
        return;
    }
    QByteArray out;
    QDeadlineTimer deadline(20'000);
    // The number may arrive in pieces, so reading goes on until the newline that ends it, the
    // deadline, or the server's exit.
    while (!out.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(int(deadline.remainingTime()));
        out += server_.readAllStandardOutput();
    }
    const QByteArray number = out.trimmed();
    if (number.isEmpty()) {
        ADD_FAILURE() << "Xvfb gave no display number: " << server_.readAllStandardError().toStdString();
        return;
    }
    display_ = ':' + number;
}

// Asks the server to end first, so that it can remove its socket and lock file, and kills it only
// if that takes too long.
XServer::~XServer()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(10'000)) {
            server_.kill();
            server_.waitForFinished(5'000);
        }
    }
}

bool XServer::running()
{
    if (server_.state() == QProcess::Running)
        server_.waitForFinished(0);  // takes in an end not yet seen
    return server_.state() == QProcess::Running;
}

// Reads the last state QProcess noticed, so call running() first. After a crash exitCode holds the
// signal number: 11 gives "was ended by signal 11" and its name.
std::string XServer::ending() const
{
    if (server_.state() != QProcess::NotRunning)
        return "is still running";
    if (server_.exitStatus() == QProcess::CrashExit)
        return "was ended by signal " + std::to_string(server_.exitCode()) + " (" + strsignal(server_.exitCode()) + ")";
    return "ended with exit code " + std::to_string(server_.exitCode());
}

bool XServer::xdotool(const QStringList& arguments) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; the test program's own DISPLAY is untouched.
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display_));
    p.setProcessEnvironment(env);
    p.start(u"xdotool"_s, arguments);
    return p.waitForFinished(10'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
