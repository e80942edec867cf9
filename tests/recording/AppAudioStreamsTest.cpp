#include "recording/AppAudio.h"

#include "platform/audio/AppFolders.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SoundServer.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QProcess>
#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// Which apps record and which play right now, from the sound server's streams,
// each stream mapped to the desktop entry of its process.
TEST(AppAudioStreams, RecordStreamsAndPlaybackStreamsGiveTheirApps)
{
    ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
    TempHome home;
    SoundDaemon daemon;
    AppFolders apps(home.path());
    std::vector<std::unique_ptr<QProcess>> running;
    // An app whose program is a copy of pacat (its name must not hold "play" or "rec":
    // pacat picks its mode by name), started with its arguments.
    const auto app = [&](const QString& id, const QStringList& arguments) {
        const QString program = apps.program(home.path(u"opt/"_s + id + u"/"_s + id), u"/usr/bin/pacat"_s);
        const QString path = apps.entry(apps.system(), id + u".desktop"_s, id, program);
        auto p = std::make_unique<QProcess>();
        p->setProgram(program);
        p->setArguments(arguments);
        p->setStandardInputFile(u"/dev/zero"_s);  // raw sound for the one that plays
        p->start();
        EXPECT_TRUE(p->waitForStarted());
        running.push_back(std::move(p));
        return path;
    };
    const QString meeting = app(u"meeting"_s, {u"--record"_s, u"-d"_s, u"virt_mic"_s});
    const QString taping = app(u"taping"_s, {u"--record"_s, u"-d"_s, u"rec_sink.monitor"_s});
    const QString player = app(u"radio"_s, {u"--playback"_s, u"-d"_s, u"rec_sink"_s});
    auto stray = std::make_unique<QProcess>();  // a program of no app
    stray->start(u"parec"_s, {u"-d"_s, u"virt_mic"_s});
    ASSERT_TRUE(stray->waitForStarted());

    // Every client's stream is up: the meeting's, the taping app's, the stray program's.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto streams = SoundServer::shared().sourceOutputs();
        return std::count_if(streams.begin(), streams.end(), [](const SoundStream& s) { return s.pid > 0; }) >= 3;
    }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AppAudio::appsWithOutput().contains(player); }, 10'000));
    // The recording of the computer's own sound is not microphone use.
    EXPECT_EQ(AppAudio::appsWithInput(), QSet<QString>{meeting}) << "not " << taping.toStdString();
    EXPECT_EQ(AppAudio::appsWithOutput(), QSet<QString>{player});
    // Asked without waiting, the answer comes from the sound server's own thread.
    std::promise<std::pair<QSet<QString>, bool>> asked;
    AppAudio::askAppsWithOutput([&](QSet<QString> found) {
        asked.set_value({std::move(found), SoundServer::shared().queue().isCurrent()});
    });
    auto answer = asked.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [playing, onServerThread] = answer.get();
    EXPECT_EQ(playing, QSet<QString>{player});
    EXPECT_TRUE(onServerThread);

    for (auto& p : running) {
        p->kill();
        p->waitForFinished(5'000);
    }
    stray->kill();
    stray->waitForFinished(5'000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return AppAudio::appsWithInput().isEmpty(); }, 10'000));
}
