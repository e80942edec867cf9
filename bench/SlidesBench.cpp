// Slide extraction from a finished screen video (goal: under 1/20 of real time on
// one core): a 1920 x 1080 HEVC video as the screen recorder writes it, with a new
// slide every 30 s, a video playing in a corner and a moving cursor, extracted into
// a temporary library; the time is given per hour of video.

#include "BenchSupport.h"

#include "library/SessionStore.h"
#include "platform/screen/VideoFileWriter.h"
#include "screen/VideoPlan.h"
#include "slides/SlideExtraction.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr double videoSeconds = 180;

QImage slide(int number)
{
    static const QColor pages[] = {QColor(250, 250, 245), QColor(150, 200, 240), QColor(100, 180, 100)};
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(pages[number % 3]);
    QPainter p(&image);
    QFont font(u"WenQuanYi Micro Hei"_s);
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(QColor(20, 20, 30));
    static const QStringList titles = {u"季度结果"_s, u"下一步计划"_s, u"问题与讨论"_s, u"市场与客户"_s,
                                       u"产品路线图"_s, u"团队与招聘"_s};
    static const QStringList words = {u"revenue"_s, u"hiring"_s, u"questions"_s, u"markets"_s, u"roadmap"_s,
                                      u"engineers"_s, u"customers"_s, u"budget"_s, u"release"_s, u"support"_s,
                                      u"pricing"_s, u"training"_s};
    // A picture of its own on every slide, as talks have: the detector tells slides apart by their look.
    p.fillRect(QRect(1100 + (number % 3) * 150, 250 + (number % 2) * 200, 400, 300),
               QColor::fromHsv((number * 67) % 360, 200, 120 + (number % 2) * 100));
    p.drawText(QPoint(160, 200), titles[number % titles.size()] + u" %1"_s.arg(number + 1));
    font.setPixelSize(44);
    p.setFont(font);
    // Lines of their own on every slide: the collector skips a slide whose text repeats the last one's.
    std::mt19937 random(unsigned(number) + 11);
    for (int line = 0; line < 5; ++line) {
        QStringList sentence;
        for (int w = 0; w < 5; ++w)
            sentence.append(words[random() % words.size()]);
        p.drawText(QPoint(200, 360 + line * 110), sentence.join(u' '));
    }
    return image;
}

void writeTalk(const QString& path)
{
    VideoFileWriter writer(path, {QSize(1920, 1080), VideoPlan::frameRate, VideoPlan::averageBitRate,
                                  VideoPlan::maxKeyFrameInterval, 10});
    std::mt19937 random(3);
    QImage page;
    for (int i = 0; i < int(videoSeconds * VideoPlan::frameRate); ++i) {
        const double t = double(i) / VideoPlan::frameRate;
        if (i % (30 * VideoPlan::frameRate) == 0)
            page = slide(i / (30 * VideoPlan::frameRate));
        QImage frame = page.copy();
        QPainter p(&frame);
        p.fillRect(1600, 800, 320, 280, QColor(int(random() % 256), int(random() % 256), int(random() % 256)));
        const int x = int(t * 173) % 1900;
        p.fillRect(x, 500 + int(t * 37) % 300, 12, 20, Qt::black);  // the cursor
        p.end();
        writer.append(frame, t);
    }
    writer.finish(videoSeconds);
}

void SlideExtractionPerHour(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(u"screen.mov"_s);
    writeTalk(video);
    double cpu = 0;
    double wall = 0;
    int count = 0;
    for (auto _ : state) {
        SessionStore store(dir.filePath(u"library/Sessions"_s));
        const QString id = u"2025-05-01 09.00.00"_s;
        QDir().mkpath(store.folder(id));
        const double cpuStart = processCpuSeconds();
        const double wallStart = wallSeconds();
        count = SlideExtraction::extract(video, id, 0, store, {}, [] { return false; }).value_or(-1);
        cpu = processCpuSeconds() - cpuStart;
        wall = wallSeconds() - wallStart;
    }
    state.counters["slides"] = count;
    state.counters["cpu_s_per_hour"] = cpu * 3600 / videoSeconds;
    state.counters["wall_s_per_hour"] = wall * 3600 / videoSeconds;
    state.counters["share_of_real_time"] = cpu / videoSeconds;
    state.counters["load"] = loadAverage();
}
BENCHMARK(SlideExtractionPerHour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the slides' text
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
