// A recorder in a process of its own, for tests that kill it mid-recording.
//   orlatch_recorder_runner <library> record <locale>   records the microphone until killed;
//                                                       prints "started <id>", then "elapsed <s>" after each step
//   orlatch_recorder_runner <library> recover           rebuilds what is left in "recording", as a launch does;
//                                                       prints "recovered <id> <duration>" for each, or
//                                                       "left <id>" for one the recorder left alone

#include "library/SessionStore.h"
#include "platform/desktop/DesktopNotifications.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<> record(RecordingController& recorder, QString locale)
{
    auto starting = recorder.start(RecordingKind::inPerson, false, std::nullopt, ScreenMode::off, locale, std::nullopt);
    co_await std::move(starting);
    if (!recorder.current()) {
        say(u"failed "_s + recorder.errorMessage().value_or(QString()));
        QCoreApplication::exit(1);
        co_return;
    }
    say(u"started "_s + recorder.current()->id);
    QObject::connect(&recorder, &RecordingController::elapsedChanged, &recorder,
                     [&recorder] { say(u"elapsed "_s + QString::number(recorder.elapsed(), 'f', 6)); });
}

QCoro::Task<> recover(RecordingController& recorder, SessionStore& store)
{
    for (const SessionMeta& meta : store.all()) {
        if (meta.state != SessionMeta::State::recording)
            continue;
        auto recovering = recorder.recover(meta);
        const SessionMeta done = co_await std::move(recovering);
        if (done.state == SessionMeta::State::ready)
            say(u"recovered "_s + done.id + u' ' + QString::number(done.duration, 'f', 6));
        else
            say(u"left "_s + done.id);
    }
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    SessionStore store(args[1]);
    // Notices go nowhere: this process must not reach a real desktop.
    DesktopNotifications desktop(QDBusConnection(u"orlatch-runner-none"_s));
    Notifier notifier(desktop);
    RecordingController recorder(store, notifier);
    QTimer::singleShot(0, [&] {
        if (args[2] == u"record"_s)
            record(recorder, args.value(3, u"zh-CN"_s));
        else
            recover(recorder, store);
    });
    return app.exec();
}
