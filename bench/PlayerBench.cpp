// The player on a two-hour recording with a 1920 × 1080 screen video (HEVC, 15
// frames a second, a key frame every 2 s, as the recorder writes it): from load
// to the first sound, seek to picture, and the main thread's share of one core
// while it plays in a window. Beside each, the same measured in the same run for
// the other design: the file stream-copied into one composed file and played by
// Qt Multimedia's QMediaPlayer (FFmpeg backend). The media are made once (a few
// minutes) into $ORLATCH_PLAYER_BENCH_MEDIA or the temporary folder's
// orlatch-player-bench-k<frames between key frames>; ORLATCH_PLAYER_BENCH_KEY_FRAMES
// makes them with another interval, for the figures beside it. The sound goes to a private PulseAudio daemon. Run the
// window benchmark under an X server (QT_QPA_PLATFORM=xcb); for the figures under
// load, beside `stress-ng --cpu $(nproc)`.

#include "BenchSupport.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/playback/PlaybackEngine.h"
#include "player/MediaPlayer.h"
#include "screen/VideoPlan.h"
#include "support/Await.h"

#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr double videoOffset = 2.5;

struct Media {
    QString audio;
    QString video;
    QString composed;  // the other design's file
    double composeSeconds = 0;
    int keyFrames = 0;  // frames from one key frame to the next
};

bool ffmpeg(const QStringList& arguments, int timeoutMs = 3'600'000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + arguments);
    return process.waitForFinished(timeoutMs) && process.exitCode() == 0;
}

// The composed file of the other design: the audio from 0, the picture at the offset, stream-copied.
bool compose(const Media& m, const QString& into)
{
    return ffmpeg({u"-i"_s, m.audio, u"-itsoffset"_s, QString::number(videoOffset), u"-i"_s, m.video, u"-map"_s,
                   u"0:a"_s, u"-map"_s, u"1:v"_s, u"-c"_s, u"copy"_s, u"-movflags"_s, u"+faststart"_s, into});
}

const Media& media()
{
    static Media m = [] {
        Media made;
        const int keyFrames = qEnvironmentVariableIsSet("ORLATCH_PLAYER_BENCH_KEY_FRAMES")
                                  ? qEnvironmentVariableIntValue("ORLATCH_PLAYER_BENCH_KEY_FRAMES")
                                  : VideoPlan::keyFrameInterval;
        made.keyFrames = keyFrames;
        const QString folder = qEnvironmentVariable(
            "ORLATCH_PLAYER_BENCH_MEDIA", QDir::temp().filePath(u"orlatch-player-bench-k%1"_s.arg(keyFrames)));
        QDir().mkpath(folder);
        const QDir dir(folder);
        made.audio = dir.filePath(u"audio.m4a"_s);
        made.video = dir.filePath(u"screen.mp4"_s);
        made.composed = dir.filePath(u"composed.mp4"_s);
        if (!QFile::exists(made.audio)) {
            std::fprintf(stderr, "making two hours of sound…\n");
            ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:d=7200:sample_rate=48000"_s, u"-ac"_s, u"1"_s,
                    u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s, made.audio});
        }
        if (!QFile::exists(made.video)) {
            std::fprintf(stderr, "making two hours of 1920 × 1080 screen video…\n");
            const QString minute = dir.filePath(u"minute.mp4"_s);
            ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=1920x1080:r=15:d=60"_s, u"-c:v"_s, u"libx265"_s,
                    u"-preset"_s, u"ultrafast"_s, u"-b:v"_s, u"1600k"_s, u"-g"_s, QString::number(keyFrames),
                    u"-bf"_s, u"0"_s,
                    u"-tag:v"_s, u"hvc1"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-x265-params"_s, u"log-level=error"_s,
                    minute});
            QFile list(dir.filePath(u"minutes.txt"_s));
            if (list.open(QIODevice::WriteOnly))
                for (int i = 0; i < 120; ++i)
                    list.write("file 'minute.mp4'\n");
            list.close();
            // As a finished recording keeps it: picture and sound in one MP4, its index up front.
            ffmpeg({u"-f"_s, u"concat"_s, u"-safe"_s, u"0"_s, u"-i"_s, list.fileName(), u"-i"_s, made.audio, u"-map"_s,
                    u"0:v"_s, u"-map"_s, u"1:a"_s, u"-c"_s, u"copy"_s, u"-tag:v"_s, u"hvc1"_s, u"-movflags"_s,
                    u"+faststart"_s, made.video});
        }
        QElapsedTimer timer;
        timer.start();
        QFile::remove(made.composed);
        compose(made, made.composed);
        made.composeSeconds = double(timer.nsecsElapsed()) / 1e9;
        return made;
    }();
    return m;
}

SoundDaemon* sound()
{
    static std::unique_ptr<SoundDaemon> daemon = []() -> std::unique_ptr<SoundDaemon> {
        try {
            return std::make_unique<SoundDaemon>();
        } catch (const std::exception&) {
            std::fprintf(stderr, "no private sound daemon: the player plays silently\n");
            return nullptr;
        }
    }();
    return daemon.get();
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool waitFor(const std::function<bool()>& condition, int ms = 20'000) { return waitUntil(condition, std::chrono::milliseconds(ms)); }

// Seek targets spread over the two hours, the same every run: enough for a steady 90th percentile.
constexpr int seekCount = 100;
std::vector<double> seekTargets(int count)
{
    std::vector<double> targets;
    quint32 x = 12345;
    for (int i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        targets.push_back(videoOffset + 1 + double(x % 7'000'000u) / 1000.0);
    }
    return targets;
}

// Ours: load() to the first samples taken by the sound server, each time a new page's player.
void BM_LoadToFirstSound(benchmark::State& state)
{
    const Media& m = media();
    sound();
    std::vector<double> loads, firsts;
    for (auto _ : state) {
        MediaPlayer player;
        QElapsedTimer timer;
        timer.start();
        await(player.load(m.audio, m.video, videoOffset));
        loads.push_back(double(timer.nsecsElapsed()) / 1e6);
        QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
        player.play();
        waitFor([&] { return !started.isEmpty(); });
        firsts.push_back(double(timer.nsecsElapsed()) / 1e6);
        player.pause();
    }
    state.counters["load_ms_median"] = percentile(loads, 0.5);
    state.counters["first_sound_ms_median"] = percentile(firsts, 0.5);
    state.counters["first_sound_ms_max"] = percentile(firsts, 1);
    state.counters["composed_file_s"] = 0;  // this design makes none
    state.counters["load_average"] = loadAverage();
}
BENCHMARK(BM_LoadToFirstSound)->Iterations(10)->Unit(benchmark::kMillisecond);

// The other design: making the composed file, then QMediaPlayer from source to playing position.
void BM_ComposedFileStart(benchmark::State& state)
{
    const Media& m = media();
    sound();
    std::vector<double> firsts;
    for (auto _ : state) {
        QMediaPlayer player;
        QAudioOutput out;
        player.setAudioOutput(&out);
        QElapsedTimer timer;
        timer.start();
        bool moved = false;
        QObject::connect(&player, &QMediaPlayer::positionChanged, [&](qint64 p) { moved |= p > 0; });
        player.setSource(QUrl::fromLocalFile(m.composed));
        player.play();
        waitFor([&] { return moved; });
        firsts.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["first_sound_ms_median"] = percentile(firsts, 0.5);
    state.counters["first_sound_ms_max"] = percentile(firsts, 1);
    state.counters["composed_file_s"] = m.composeSeconds;
    QElapsedTimer again;
    again.start();
    compose(m, m.composed);
    state.counters["composed_file_again_s"] = double(again.nsecsElapsed()) / 1e9;
    state.counters["load_average"] = loadAverage();
}
BENCHMARK(BM_ComposedFileStart)->Iterations(5)->Unit(benchmark::kMillisecond);

// Ours, paused: a seek to the picture of that time on screen (in the sink).
void BM_SeekToPicture(benchmark::State& state)
{
    const Media& m = media();
    MediaPlayer player;
    QVideoSink sink;
    player.attachVideoSink(&sink);
    await(player.load(m.audio, m.video, videoOffset));
    std::vector<double> times;
    for (auto _ : state) {
        for (const double t : seekTargets(seekCount)) {
            QSignalSpy settled(&player.engine(), &PlaybackEngine::seekSettled);
            QElapsedTimer timer;
            timer.start();
            player.seek(t);
            const bool done = waitFor([&] { return !settled.isEmpty(); });
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (qEnvironmentVariableIsSet("ORLATCH_BENCH_VERBOSE"))
                std::fprintf(stderr, "seek %.3f: %.1f ms%s\n", t, times.back(), done ? "" : " (no picture)");
        }
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["max_ms"] = percentile(times, 1);
    state.counters["key_frame_every"] = m.keyFrames;
    state.counters["load_average"] = loadAverage();
}
BENCHMARK(BM_SeekToPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

// The other design, paused: setPosition to the next picture in the sink.
void BM_ComposedFileSeekToPicture(benchmark::State& state)
{
    const Media& m = media();
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    int frames = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&] { ++frames; });
    player.setSource(QUrl::fromLocalFile(m.composed));
    waitFor([&] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; });
    player.play();
    waitFor([&] { return frames > 0; });
    player.pause();
    std::vector<double> times;
    int missed = 0;
    for (auto _ : state) {
        for (const double t : seekTargets(seekCount)) {
            const int before = frames;
            QElapsedTimer timer;
            timer.start();
            player.setPosition(qint64(t * 1000));
            if (!waitFor([&] { return frames > before; }, 3000))
                ++missed;
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["max_ms"] = percentile(times, 1);
    state.counters["key_frame_every"] = m.keyFrames;
    state.counters["no_picture_in_3s"] = missed;
    state.counters["load_average"] = loadAverage();
}
BENCHMARK(BM_ComposedFileSeekToPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

void runFor(int ms)
{
    // The event loop idles between events, as the app's does: no busy waiting.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::unique_ptr<QQuickWindow> videoWindow(QQmlEngine& engine, const QByteArray& qml, const QVariantMap& properties,
                                          QObject** made)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(u"qrc:/bench.qml"_s));
    auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    auto window = std::make_unique<QQuickWindow>();
    window->resize(960, 540);
    item->setParentItem(window->contentItem());
    item->setSize(QSizeF(960, 540));
    window->show();
    *made = item;
    return window;
}

constexpr int playMs = 10'000;

// Ours, in a window of 960 × 540: the main thread's CPU time over 10 s of playing the 1080p video.
void BM_MainThreadWhilePlaying(benchmark::State& state)
{
    const Media& m = media();
    sound();
    QQmlEngine engine;
    MediaPlayer player;
    await(player.load(m.audio, m.video, videoOffset));
    QObject* item = nullptr;
    auto window = videoWindow(engine, "import QtQuick\nimport Orlatch.Player\n"
                                      "Item { id: root; required property var player\n"
                                      "PlayerLayerView { anchors.fill: parent; player: root.player } }",
                              {{u"player"_s, QVariant::fromValue(&player)}}, &item);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    int frames = 0;
    QObject::connect(&player.engine(), &PlaybackEngine::frameChanged, [&] { ++frames; });
    for (auto _ : state) {
        player.seek(600);
        player.play();
        runFor(2'000);  // under way
        const int framesBefore = frames;
        const double mainBefore = threadSeconds();
        const double processBefore = processSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(playMs);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.counters["main_thread_percent"] = 100 * (threadSeconds() - mainBefore) / seconds;
        state.counters["process_percent"] = 100 * (processSeconds() - processBefore) / seconds;
        state.counters["frames_per_s"] = (frames - framesBefore) / seconds;
        player.pause();
    }
    state.counters["load_average"] = loadAverage();
}
BENCHMARK(BM_MainThreadWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond);

// The other design, the same: QMediaPlayer on the composed file into a VideoOutput.
void BM_ComposedFileMainThreadWhilePlaying(benchmark::State& state)
{
    const Media& m = media();
    sound();
    QQmlEngine engine;
    QObject* item = nullptr;
    auto window = videoWindow(engine, "import QtQuick\nimport QtMultimedia\n"
                                      "Item { id: root; required property url source\n"
                                      "property alias player: player\n"
                                      "property alias sink: output.videoSink\n"
                                      "MediaPlayer { id: player; source: root.source; videoOutput: output;"
                                      " audioOutput: AudioOutput {} }\n"
                                      "VideoOutput { id: output; anchors.fill: parent } }",
                              {{u"source"_s, QUrl::fromLocalFile(m.composed)}}, &item);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    auto* player = qvariant_cast<QMediaPlayer*>(item->property("player"));
    auto* sink = qvariant_cast<QVideoSink*>(item->property("sink"));
    int frames = 0;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, [&] { ++frames; });
    for (auto _ : state) {
        player->setPosition(600'000);
        player->play();
        runFor(2'000);
        const int framesBefore = frames;
        const double mainBefore = threadSeconds();
        const double processBefore = processSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(playMs);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.counters["main_thread_percent"] = 100 * (threadSeconds() - mainBefore) / seconds;
        state.counters["process_percent"] = 100 * (processSeconds() - processBefore) / seconds;
        state.counters["frames_per_s"] = (frames - framesBefore) / seconds;
        player->pause();
    }
    state.counters["load_average"] = loadAverage();
}
BENCHMARK(BM_ComposedFileMainThreadWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

Q_IMPORT_QML_PLUGIN(Orlatch_PlayerPlugin)

int main(int argc, char** argv)
{
    // The other design plays through Qt Multimedia's FFmpeg backend (its GStreamer one has no HEVC here).
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
