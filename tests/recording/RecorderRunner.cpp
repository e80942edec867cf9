// A recorder in a process of its own, for tests that kill it mid-recording.
//   orlatch_recorder_runner <library> record <locale> [online [screen]]
//                                                       records the microphone (and, online, the computer's
//                                                       sound; with "screen", the whole screen of $DISPLAY) until killed; prints "started <id>", then
//                                                       "elapsed <s>" after each step; a line "pause" on its
//                                                       input pauses or resumes it, and it prints "paused <s>"
//                                                       or "resumed"
//   orlatch_recorder_runner <library> recover           rebuilds what is left in "recording", as a launch does;
//                                                       prints "recovered <id> <duration>" for each, or
//                                                       "left <id>" for one the recorder left alone

#include "library/SessionStore.h"
#include "platform/desktop/DesktopNotifications.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<> record(RecordingController& recorder, QString locale, bool online, bool screen)
{
    if (screen) {
        // The user's answers: the whole screen, as it is.
        recorder.pickScreen = [](bool) -> QCoro::Task<std::optional<ContentFilter>> {
            co_return ContentFilter{ContentFilter::Style::display, {}, {}, {}};
        };
        recorder.chooseRange = [](ContentFilter filter, QImage, ScreenRange) -> QCoro::Task<RangeChoice> {
            co_return RangeChoice{true, filter, std::nullopt, ScreenRange::display};
        };
    }
    auto starting = recorder.start(online ? RecordingKind::online : RecordingKind::inPerson, online, std::nullopt,
                                   screen ? ScreenMode::on : ScreenMode::off, locale, std::nullopt);
    co_await std::move(starting);
    if (!recorder.current()) {
        say(u"failed "_s + recorder.errorMessage().value_or(QString()));
        QCoreApplication::exit(1);
        co_return;
    }
    say(u"started "_s + recorder.current()->id);
    QObject::connect(&recorder, &RecordingController::elapsedChanged, &recorder,
                     [&recorder] { say(u"elapsed "_s + QString::number(recorder.elapsed(), 'f', 6)); });
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &recorder);
    QObject::connect(input, &QSocketNotifier::activated, &recorder, [&recorder, input] {
        char line[64];
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line);
        if (got <= 0) {
            input->setEnabled(false);  // no more commands
            return;
        }
        if (!QByteArray(line, qsizetype(got)).contains("pause"))
            return;
        recorder.togglePause();
        say(recorder.paused() ? u"paused "_s + QString::number(recorder.elapsed(), 'f', 6) : u"resumed"_s);
    });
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
            record(recorder, args.value(3, u"zh-CN"_s), args.value(4) == u"online"_s, args.value(5) == u"screen"_s);
        else
            recover(recorder, store);
    });
    return app.exec();
}
