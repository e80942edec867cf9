/*
 * Runs the current executable four times at once, one process per pairing of language and
 * appearance, and gathers what went wrong into one string. A first loop starts each process on its
 * own X server with its output sent to a file; a second waits for them in the same order against
 * one shared deadline. A run without an X server is reported in the first loop and passed over in
 * the second. The other function builds the callback that picks each run's arguments.
 */
#include "support/EveryLook.h"

#include "platform/hotkeys/XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

std::string drawEveryLook(const QProcessEnvironment& environment, const QString& folder,
                          const std::function<QStringList(const QString& language, const QString& appearance)>& arguments)
{
    // Members are destroyed in reverse order, so the program is killed and reaped before the X
    // server it draws on goes away.
    struct Run {
        QString name;
        QString said;  // the file its words go to
        std::unique_ptr<XServer> display;
        std::unique_ptr<QProcess> program;
    };
    std::vector<Run> runs;
    std::string failures;
    for (const QString& language : {u"zh"_s, u"en"_s}) {
        for (const QString& appearance : {u"light"_s, u"dark"_s}) {
            const QString name = language + u'-' + appearance;
            // This reference holds only for the current pass: the next emplace_back may move the
            // runs.
            Run& run = runs.emplace_back(Run{name, folder + u"/run-"_s + name + u".txt"_s, std::make_unique<XServer>(),
                                             std::make_unique<QProcess>()});
            if (!run.display->isRunning()) {
                failures += name.toStdString() + ": no X server\n";
                // The null program marks a run whose failure is already recorded.
                run.program.reset();
                continue;
            }
            QProcessEnvironment env = environment;
            // These inserts come after the copy, so they win over values the caller's environment
            // already has.
            env.insert(u"DISPLAY"_s, QString::fromLatin1(run.display->display()));
            env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            env.insert(u"ORLATCH_SHOT_LANGUAGE"_s, language);
            env.insert(u"ORLATCH_SHOT_APPEARANCE"_s, appearance);
            run.program->setProcessEnvironment(env);
            run.program->setProcessChannelMode(QProcess::MergedChannels);
            run.program->setStandardOutputFile(run.said);
            run.program->start(QCoreApplication::applicationFilePath(), arguments(language, appearance));
        }
    }
    // Inside the suite's ten minutes for a test, so that a run that does not end is named.
    const QDeadlineTimer deadline(std::chrono::minutes(9));
    for (Run& run : runs) {
        if (!run.program)
            continue;
        // Once the deadline has passed, each remaining run still gets 1 ms: if the first uses up
        // all nine minutes, the other three add about 3 ms.
        QProcess& program = *run.program;
        const bool ended = program.state() != QProcess::NotRunning
                           && program.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())));
        if (ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            continue;
        // How it ended, as a run that dies without a word (a signal it has no handler for, its
        // X server gone) leaves nothing in its file to tell.
        std::string how;
        // Tested first, since a program that never started also leaves `ended` false.
        if (program.error() == QProcess::FailedToStart)
            how = "did not start (" + program.errorString().toStdString() + ")";
        else if (!ended)
            how = "did not end in nine minutes";
        else if (program.exitStatus() == QProcess::CrashExit)
            how = "was ended by signal " + std::to_string(program.exitCode()) + " (" + strsignal(program.exitCode()) + ")";
        else
            how = "failed with exit code " + std::to_string(program.exitCode());
        if (!run.display->running())
            how += "; its X server " + run.display->ending();
        QFile said(run.said);
        // Keeps the last 8000 bytes; a file that can't be opened adds nothing.
        failures += run.name.toStdString() + " " + how + ":\n"
                    + (said.open(QIODevice::ReadOnly) ? said.readAll().right(8000).toStdString() : std::string()) + "\n";
    }
    return failures;
}

std::function<QStringList(const QString& language, const QString& appearance)> firstLookRunsAll(const QString& everything,
                                                                                                const QString& shots)
{
    // Captures copies, as the returned function outlives both parameters.
    return [everything, shots](const QString& language, const QString& appearance) {
        return QStringList{language == QLatin1String("zh") && appearance == QLatin1String("light") ? everything : shots};
    };
}
