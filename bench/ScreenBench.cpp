// The screen recorder's cost: capture and encoding of a 1920 × 1080 screen at
// 15 frames a second (goal: under 60 % of one core), and the file size per
// minute. A private Xvfb of that size; a window on it shows slides that change
// every few seconds, or a busy picture that changes five times a second.

#include "BenchSupport.h"

#include "ScreenFixture.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ScreenRecorder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr double stretch = 20;  // seconds of wall time a repetition

void runEvents(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void recordScreen(benchmark::State& state, double changeEvery)
{
    VirtualDisplay x(u"1920x1080x24"_s);
    if (!x.isRunning()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    PaintedWindow window(x.display(), u"Slides"_s, QRect(160, 90, 1600, 900));
    std::mt19937 random(7);
    CoreShares shares;
    double bytesPerMinute = 0;
    for (auto _ : state) {
        for (int r = 0; r < CoreShares::repetitions; ++r) {
            QTemporaryDir dir;
            const QString url = dir.filePath(u"screen.mov"_s);
            ScreenRecorder recorder(url, hostClockSeconds(), x.display());
            wait(recorder.start(ContentFilter{ContentFilter::Style::display, {}, {}, {}}, std::nullopt));
            QTimer changes;
            QObject::connect(&changes, &QTimer::timeout, [&] { window.paint(QColor::fromRgb(random() & 0xFFFFFF)); });
            changes.start(int(changeEvery * 1000));
            const double cpu0 = processCpuSeconds();
            const double wall0 = wallSeconds();
            runEvents(stretch);
            const double cpu = processCpuSeconds() - cpu0;
            const double wall = wallSeconds() - wall0;
            changes.stop();
            wait(recorder.stop());
            shares.add(cpu, wall);
            bytesPerMinute = double(QFileInfo(url).size()) / wall * 60;
        }
    }
    shares.report(state.counters);
    state.counters["bytes_per_minute"] = bytesPerMinute;
}

// The grabber alone, pictures taken and dropped: what of the share is capture, not encoding.
void BM_ScreenCaptureOnly(benchmark::State& state)
{
    VirtualDisplay x(u"1920x1080x24"_s);
    if (!x.isRunning()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    CoreShares shares;
    for (auto _ : state) {
        for (int r = 0; r < CoreShares::repetitions; ++r) {
            ScreenCapture capture;
            std::atomic<int> frames{0};
            ScreenCapture::Options options;
            options.rect = QRect(0, 0, 1920, 1080);
            options.display = x.display();
            ScreenCapture::Callbacks callbacks;
            callbacks.onFrame = [&](ScreenFrame) { ++frames; };
            capture.start(options, std::move(callbacks));
            const double cpu0 = processCpuSeconds();
            const double wall0 = wallSeconds();
            runEvents(stretch);
            shares.add(processCpuSeconds() - cpu0, wallSeconds() - wall0);
            capture.stop();
            state.counters["frames_per_second"] = frames.load() / stretch;
        }
    }
    shares.report(state.counters);
}

void BM_ScreenSlides(benchmark::State& state) { recordScreen(state, 4.0); }
void BM_ScreenBusy(benchmark::State& state) { recordScreen(state, 0.2); }

}  // namespace

BENCHMARK(BM_ScreenCaptureOnly)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ScreenSlides)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ScreenBusy)->Iterations(1)->Unit(benchmark::kSecond);
