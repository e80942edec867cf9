// Slide extraction from a finished screen video (goal: under 1/20 of real time on
// one core): a 1920 x 1080 HEVC video as the screen recorder writes it, with a new
// slide every 30 s, a video playing in a corner and a moving cursor, extracted into
// a temporary library; the time is given per hour of video.

#include "BenchSupport.h"

#include "library/SessionStore.h"
#include "library/Slide.h"
#include "platform/screen/VideoFileWriter.h"
#include "screen/VideoPlan.h"
#include "slides/SlideExtraction.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

#include <sys/resource.h>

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
                                  VideoPlan::keyFrameInterval, 10});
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

// The video every benchmark reads, made once per run (or kept at ORLATCH_SLIDES_VIDEO,
// made there when missing, to profile the reading alone).
const QString& talkVideo()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString kept = qEnvironmentVariable("ORLATCH_SLIDES_VIDEO");
        const QString p = kept.isEmpty() ? dir.filePath(u"screen.mov"_s) : kept;
        if (kept.isEmpty() || !QFile::exists(kept))
            writeTalk(p);
        return p;
    }();
    return path;
}

void SlideExtractionPerHour(benchmark::State& state)
{
    const QString video = talkVideo();
    QTemporaryDir dir;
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
        QStringList times;
        for (const Slide& s : store.slides(id))
            times.append(QString::number(s.time, 'f', 1));
        std::fprintf(stderr, "slides at %s\n", qPrintable(times.join(u", "_s)));
    }
    state.counters["slides"] = count;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_s_per_hour"] = cpu * 3600 / videoSeconds;
    state.counters["wall_s_per_hour"] = wall * 3600 / videoSeconds;
    state.counters["share_of_real_time"] = cpu / videoSeconds;
    state.counters["load"] = loadAverage();
}
BENCHMARK(SlideExtractionPerHour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The anchors: FFmpeg (the ffmpeg program) decoding the same file on one thread, every
// frame (0), every frame without the loop filter, as the extraction decodes (1), and
// its key frames alone (2); its user and system time.
void FFmpegDecode(benchmark::State& state)
{
    const QString video = talkVideo();
    QStringList arguments{u"-nostdin"_s, u"-v"_s, u"error"_s, u"-threads"_s, u"1"_s};
    if (state.range(0) == 1)
        arguments << u"-skip_loop_filter"_s << u"all"_s;
    if (state.range(0) == 2)
        arguments << u"-skip_frame"_s << u"nokey"_s;
    arguments << u"-i"_s << video << u"-f"_s << u"null"_s << u"-"_s;
    double cpu = 0;
    for (auto _ : state) {
        rusage before{};
        ::getrusage(RUSAGE_CHILDREN, &before);
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, arguments);
        if (!ffmpeg.waitForFinished(600'000) || ffmpeg.exitCode() != 0)
            std::abort();
        rusage after{};
        ::getrusage(RUSAGE_CHILDREN, &after);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
    }
    state.counters["cpu_s"] = cpu;
    state.counters["load"] = loadAverage();
}
BENCHMARK(FFmpegDecode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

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
