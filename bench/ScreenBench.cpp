// The screen recorder's cost beside FFmpeg's own: a private 1920 × 1080 Xvfb shows
// slides (real pictures: a title, lines of text, a photograph-like picture with
// grain) or a playing video, and our whole-screen recording and FFmpeg's x11grab
// into libx265 with the same settings (-pix_fmt yuv420p) record it side by side,
// each pinned to a core of its own. Goals: under 25 % of one core on slides, at
// most 0.8 × FFmpeg on video. With a CPU hog (stress-ng, twice as many workers
// as the two recorders' cores, on those) the frames kept are counted.
//
// Run pinned to at least three cores (taskset -c a,b,c,...): ours runs on the
// first, FFmpeg on the second (every thread of each, libx265's too), Xvfb and the
// video player on the others.

#include "BenchSupport.h"
#include "CpuHog.h"

#include "ScreenFixture.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ScreenRecorder.h"
#include "screen/VideoPlan.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <random>

#include <sched.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double stretch = 20;  // seconds of wall time a repetition
constexpr double warmUp = 3;    // seconds both run before the stretch

std::vector<int>& benchCores()
{
    static std::vector<int> cores;
    return cores;
}

void pinThisThread(const std::vector<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores)
        CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Every thread of a process (0: this one) onto `cores`. libx265's worker threads set their own
// affinity to the whole machine when they start (libnuma), whatever taskset said: pinned again here.
void pinProcess(qint64 pid, const std::vector<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores)
        CPU_SET(c, &set);
    const QString tasks = pid ? u"/proc/%1/task"_s.arg(pid) : u"/proc/self/task"_s;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(pid_t(tid.toInt()), sizeof set, &set);
}

// Every thread of another process, user and system time.
double cpuSecondsOf(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void runEvents(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// A slide as a talk shows it: a coloured title band, a title, five lines of text and a
// photograph-like picture (sky, hills, a sun, the grain of a camera).
QImage slide(int number, QSize size)
{
    std::mt19937 random(unsigned(number) * 7919u);
    QImage image(size, QImage::Format_RGB32);
    const QColor accents[] = {QColor(32, 84, 160), QColor(160, 48, 48), QColor(40, 120, 72), QColor(120, 72, 150)};
    const QColor accent = accents[number % 4];
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient page(0, 0, 0, size.height());
    page.setColorAt(0, QColor(252, 252, 250));
    page.setColorAt(1, QColor(232, 236, 242));
    p.fillRect(image.rect(), page);
    p.fillRect(QRect(0, 0, size.width(), size.height() / 7), accent);
    QFont title(u"DejaVu Sans"_s);
    title.setPixelSize(size.height() / 16);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(size.width() / 20, 0, size.width(), size.height() / 7), Qt::AlignVCenter,
               u"%1. Quarterly review: what we learned"_s.arg(number + 1));
    QFont body(u"DejaVu Sans"_s);
    body.setPixelSize(size.height() / 30);
    p.setFont(body);
    p.setPen(QColor(30, 30, 40));
    const QStringList lines = {u"Revenue grew in every region but one"_s, u"The new office opens in the spring"_s,
                               u"Two teams merge to ship the mobile app"_s, u"Hiring: four engineers, one designer"_s,
                               u"Next review in twelve weeks"_s};
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPoint(size.width() / 20, size.height() / 4 + i * size.height() / 11),
                   u"• "_s + lines[(i + number) % lines.size()]);

    // The picture on the right.
    const QRect photo(size.width() * 11 / 20, size.height() / 4, size.width() * 2 / 5, size.height() * 3 / 5);
    QImage picture(photo.size(), QImage::Format_RGB32);
    {
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, picture.height());
        sky.setColorAt(0, QColor::fromHsv((200 + number * 37) % 360, 120, 230));
        sky.setColorAt(1, QColor::fromHsv((30 + number * 37) % 360, 60, 250));
        q.fillRect(picture.rect(), sky);
        QRadialGradient sun(picture.width() * 0.7, picture.height() * 0.3, picture.height() * 0.15);
        sun.setColorAt(0, QColor(255, 250, 220));
        sun.setColorAt(1, QColor(255, 220, 150, 0));
        q.fillRect(picture.rect(), sun);
        for (int hill = 0; hill < 3; ++hill) {
            QPainterPath path;
            path.moveTo(0, picture.height());
            for (int x = 0; x <= picture.width(); x += 8)
                path.lineTo(x, picture.height() * (0.55 + 0.12 * hill)
                                   + std::sin(x * 0.01 * (hill + 1) + number) * picture.height() * 0.06);
            path.lineTo(picture.width(), picture.height());
            q.fillPath(path, QColor::fromHsv((90 + hill * 20 + number * 11) % 360, 140, 140 - hill * 30));
        }
    }
    std::normal_distribution<double> grain(0, 6);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int d = int(grain(random));
            row[x] = qRgb(std::clamp(qRed(row[x]) + d, 0, 255), std::clamp(qGreen(row[x]) + d, 0, 255),
                          std::clamp(qBlue(row[x]) + d, 0, 255));
        }
    }
    p.drawImage(photo, picture);
    return image;
}

enum class Content { slidesEvery4s, slidesEvery20s, videoInAWindow, videoFullScreen };

// Xvfb, the content on it, and the recordings.
struct Stage {
    std::vector<int> ours, theirs, others;
    std::unique_ptr<VirtualDisplay> x;
    std::unique_ptr<PaintedWindow> window;
    QProcess player;
    QTemporaryDir dir;
    std::vector<QImage> slides;
    QTimer changes;
    size_t shown = 0;
    QString video;

    bool setUp(Content content)
    {
        const std::vector<int>& all = benchCores();
        if (all.size() < 3)
            return false;
        ours = {all[0]};
        theirs = {all[1]};
        others.assign(all.begin() + 2, all.end());
        pinThisThread(others);  // Xvfb and the player start from here and stay there
        x = std::make_unique<VirtualDisplay>(u"1920x1080x24"_s, false);
        if (!x->isRunning())
            return false;
        if (content == Content::slidesEvery4s || content == Content::slidesEvery20s) {
            window = std::make_unique<PaintedWindow>(x->display(), u"Slides"_s, QRect(0, 0, 1920, 1080));
            for (int i = 0; i < 6; ++i)
                slides.push_back(slide(i, QSize(1920, 1080)));
            window->show(slides[0]);
            QObject::connect(&changes, &QTimer::timeout, [this] { window->show(slides[++shown % slides.size()]); });
            changes.start(content == Content::slidesEvery4s ? 4000 : 20000);
        } else {
            // Ten seconds of a zoom into the Mandelbrot set, looped: every pixel moves.
            video = dir.filePath(u"video.mp4"_s);
            QProcess make;
            make.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                     u"mandelbrot=size=1280x720:rate=25"_s, u"-t"_s, u"10"_s, u"-c:v"_s, u"libx264"_s,
                                     u"-preset"_s, u"veryfast"_s, u"-crf"_s, u"18"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                                     u"-y"_s, video});
            if (!make.waitForFinished(300'000) || make.exitCode() != 0)
                return false;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"DISPLAY"_s, QString::fromLatin1(x->display()));
            env.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
            player.setProcessEnvironment(env);
            const bool full = content == Content::videoFullScreen;
            player.start(u"ffplay"_s, {u"-v"_s, u"error"_s, u"-an"_s, u"-noborder"_s, u"-loop"_s, u"0"_s, u"-left"_s,
                                       full ? u"0"_s : u"320"_s, u"-top"_s, full ? u"0"_s : u"180"_s, u"-x"_s,
                                       full ? u"1920"_s : u"1280"_s, u"-y"_s, full ? u"1080"_s : u"720"_s, video});
            if (!player.waitForStarted())
                return false;
            runEvents(2);
        }
        pinThisThread(ours);  // our recorder's threads start from here
        return true;
    }

    ~Stage()
    {
        changes.stop();
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5'000);
        }
    }
};

// FFmpeg's own screen recording with our encoder settings.
class Anchor {
public:
    Anchor(const Stage& stage, const QString& file)
    {
        pinThisThread(stage.theirs);
        process_.start(u"ffmpeg"_s,
                       {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-progress"_s, u"pipe:1"_s, u"-f"_s, u"x11grab"_s,
                        u"-framerate"_s, QString::number(VideoPlan::frameRate), u"-video_size"_s, u"1920x1080"_s,
                        u"-i"_s, QString::fromLatin1(stage.x->display()), u"-c:v"_s, u"libx265"_s, u"-preset"_s,
                        u"ultrafast"_s, u"-tune"_s, u"zerolatency"_s, u"-b:v"_s,
                        QString::number(VideoPlan::averageBitRate), u"-g"_s,
                        QString::number(VideoPlan::keyFrameInterval), u"-bf"_s, u"0"_s, u"-x265-params"_s,
                        u"log-level=error:frame-threads=1:pools=2:keyint=%1"_s.arg(VideoPlan::keyFrameInterval),
                        u"-pix_fmt"_s, u"yuv420p"_s, u"-tag:v"_s, u"hvc1"_s, u"-y"_s, file});
        process_.waitForStarted();
        pinThisThread(stage.ours);
    }
    ~Anchor() { stop(); }
    double cpuSeconds() const { return cpuSecondsOf(process_.processId()); }
    qint64 pid() const { return process_.processId(); }
    // The frames FFmpeg reported so far (its progress, every half second).
    qint64 frames()
    {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("frame="))
                frames_ = line.mid(6).toLongLong();
        }
        return frames_;
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process_.processId()), SIGINT);  // it finishes its file
        if (!process_.waitForFinished(30'000)) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }

private:
    QProcess process_;
    qint64 frames_ = 0;
};

double median(std::vector<double> v) { return CoreShares::median(std::move(v)); }

void sideBySide(benchmark::State& state, Content content, bool hogged)
{
    Stage stage;
    if (!stage.setUp(content)) {
        state.SkipWithError("needs Xvfb, ffmpeg, ffplay and at least three cores (taskset -c a,b,c)");
        return;
    }
    // The hog on the two recorders' cores, twice as many workers: Xvfb and the player keep theirs,
    // so what is measured is how each recorder gives way, not how the content slows down.
    std::vector<int> recorders = stage.ours;
    recorders.insert(recorders.end(), stage.theirs.begin(), stage.theirs.end());
    pinThisThread(recorders);
    CpuHog hog(hogged);
    pinThisThread(stage.ours);
    std::vector<double> ours, theirs, ratios, ourRates, theirRates, ourBytes, theirBytes, kept, loads, lowest;
    for (auto _ : state) {
        for (int r = 0; r < CoreShares::repetitions; ++r) {
            const QString mine = stage.dir.filePath(u"ours.mov"_s);
            const QString anchorFile = stage.dir.filePath(u"ffmpeg.mov"_s);
            ScreenRecorder recorder(mine, hostClockSeconds(), stage.x->display());
            QCoro::waitFor(recorder.start(ContentFilter{ContentFilter::Style::display, {}, {}, {}}, std::nullopt));
            Anchor anchor(stage, anchorFile);
            runEvents(warmUp);
            pinProcess(0, stage.ours);
            pinProcess(anchor.pid(), stage.theirs);
            const double cpu0 = processCpuSeconds();
            const double theirs0 = anchor.cpuSeconds();
            const qint64 frames0 = anchor.frames();
            const ScreenRecorder::Counts counts0 = recorder.counts();
            const double wall0 = wallSeconds();
            runEvents(stretch);
            const double wall = wallSeconds() - wall0;
            const double cpu = processCpuSeconds() - cpu0;
            const double theirCpu = anchor.cpuSeconds() - theirs0;
            const qint64 theirFrames = anchor.frames() - frames0;
            const ScreenRecorder::Counts counts = recorder.counts();
            loads.push_back(loadAverage());
            QCoro::waitFor(recorder.stop());
            anchor.stop();
            ours.push_back(cpu / wall * 100);
            theirs.push_back(theirCpu / wall * 100);
            ratios.push_back(theirCpu > 0 ? cpu / theirCpu : 0);
            ourRates.push_back(double(counts.taken - counts0.taken) / wall);
            theirRates.push_back(double(theirFrames) / wall);
            const qint64 wanted = (counts.taken - counts0.taken) + (counts.skipped - counts0.skipped);
            kept.push_back(wanted > 0 ? double(counts.taken - counts0.taken) / double(wanted) * 100 : 100);
            lowest.push_back(counts.lowestRate);
            ourBytes.push_back(double(QFileInfo(mine).size()) / (wall + warmUp) * 60 / 1e6);
            theirBytes.push_back(double(QFileInfo(anchorFile).size()) / (wall + warmUp) * 60 / 1e6);
        }
    }
    state.counters["percent_of_one_core"] = median(ours);
    state.counters["lowest_percent"] = *std::min_element(ours.begin(), ours.end());
    state.counters["highest_percent"] = *std::max_element(ours.begin(), ours.end());
    state.counters["ffmpeg_percent"] = median(theirs);
    state.counters["times_ffmpeg"] = median(ratios);
    state.counters["frames_per_second"] = median(ourRates);
    state.counters["ffmpeg_frames_per_second"] = median(theirRates);
    state.counters["frames_kept_percent"] = median(kept);
    state.counters["lowest_frame_rate"] = *std::min_element(lowest.begin(), lowest.end());
    state.counters["MB_per_minute"] = median(ourBytes);
    state.counters["ffmpeg_MB_per_minute"] = median(theirBytes);
    state.counters["load_average"] = median(loads);
}

}  // namespace

BENCHMARK_CAPTURE(sideBySide, slides_every_4s, Content::slidesEvery4s, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(sideBySide, slides_every_20s, Content::slidesEvery20s, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(sideBySide, video_in_a_window, Content::videoInAWindow, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(sideBySide, video_full_screen, Content::videoFullScreen, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(sideBySide, slides_every_4s_hogged, Content::slidesEvery4s, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(sideBySide, video_in_a_window_hogged, Content::videoInAWindow, true)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The cores the bench was given, before any thread starts.
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            benchCores().push_back(c);
    // Slides are painted with Qt's fonts; no window of ours is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
