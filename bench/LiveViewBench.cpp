// The main thread's share of one core while the live transcript view shows a
// one-hour recording's transcript growing: final segments as speech gives them
// (one every 3 s), volatile text and the clock ten times a second, as the
// recorder's tick publishes them. Run under an X server (QT_QPA_PLATFORM=xcb)
// for a real render; offscreen it draws without a GPU.

#include "ui/record/live/LiveTranscriptModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Orlatch_Record_LivePlugin)

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

TranscriptSegment segmentAt(int i)
{
    // Gaps of 4 s every fifth segment: paragraphs both grow and start anew.
    const double start = i * 3.0 + (i / 5) * 1.0;
    return {start, start + 2.6, QStringLiteral("Segment %1 carries the kind of sentence a speaker says in a talk.").arg(i)};
}

// `speedUp` times real pace for `wallSeconds`, starting from `alreadySaid` segments.
void runLive(benchmark::State& state, int alreadySaid, int speedUp, int wallSeconds)
{
    QQmlEngine engine;
    LiveTranscriptModel model;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Window
import Orlatch.Kit
import Orlatch.Record.Live
Window {
    id: window
    width: 900; height: 600; visible: true
    property string clock: "00:00"
    Text { text: window.clock; font: Theme.clock; color: Theme.ink }
    LiveTranscript { id: list; objectName: "list"; y: 80; width: parent.width; height: parent.height - 80 }
})", QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (!window) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    window->findChild<QObject*>(QStringLiteral("list"))->setProperty("model", QVariant::fromValue<QObject*>(&model));
    std::vector<TranscriptSegment> segments;
    for (int i = 0; i < alreadySaid; ++i)
        segments.push_back(segmentAt(i));
    model.setSegments(segments);

    for (auto _ : state) {
        int tick = 0;
        const double from = alreadySaid > 0 ? segmentAt(alreadySaid - 1).end : 0.0;
        QTimer ticker;
        ticker.setInterval(100);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++tick;
            const double recorded = from + tick * 0.1 * speedUp;
            window->setProperty("clock", QString::number(int(recorded)));
            // Each tick: the words being said; every 3 s of recording a final segment.
            while (segmentAt(int(segments.size())).end <= recorded)
                segments.push_back(segmentAt(int(segments.size())));
            model.setSegments(segments);
            model.setVolatileText(QStringLiteral("and now the speaker goes on with %1").arg(tick));
        });
        const double cpuBefore = threadSeconds();
        QElapsedTimer wall;
        wall.start();
        ticker.start();
        // The app's own loop stands in for the main thread: it sleeps between events.
        QEventLoop loop;
        QTimer::singleShot(wallSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        ticker.stop();
        const double cpu = threadSeconds() - cpuBefore;
        state.counters["percent_of_one_core"] = 100.0 * cpu / (double(wall.elapsed()) / 1000.0);
        state.counters["rows"] = model.rowCount();
        state.counters["segments"] = double(segments.size());
    }
}

// The last half-minute of a one-hour recording at the pace of speech: the goal is under 5 %.
void BM_LiveViewAtTheEndOfAnHour(benchmark::State& state) { runLive(state, 1150, 1, 30); }
BENCHMARK(BM_LiveViewAtTheEndOfAnHour)->Iterations(1)->Unit(benchmark::kSecond);

// A whole hour compressed into one minute (sixty times the pace): an upper bound.
void BM_LiveViewAWholeHourAtSixtyTimesThePace(benchmark::State& state) { runLive(state, 0, 60, 60); }
BENCHMARK(BM_LiveViewAWholeHourAtSixtyTimesThePace)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
