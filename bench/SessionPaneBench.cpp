// Opening a recording's page: the main window over the page tests' fixture (a
// temporary library), a two-hour recording of 4,500 segments (1,500 paragraphs),
// a long summary, 120 slides and 40 marks, once with its report page and once
// without. The route goes from the record page to the recording's; the time to
// first paint runs from the route's change to the first frame on screen that holds
// the page's head (or its report view). A 1 ms timer beats on the main thread all
// along; a stall is the gap between two beats, from the route's change until 2 s
// after the first paint. The anchors, measured in the same run, are the same
// window idle for 2 s and a half-hour recording (200 segments) opened the same way. Ten more
// openings come straight from the half-hour recording's page (`from_page_…`): the page taken
// down falls into them.
// Run under an X server (QT_QPA_PLATFORM=xcb) for a real render.

#include "SessionFixture.h"

#include "BenchSupport.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptTime.h"
#include "ui/kit/FramePacing.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/session/ReportWebView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Orlatch_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;

namespace {

// What ORLATCH_BENCH_TURNS writes: each turn and each opening's moments, on one clock.
const double turnThreshold = qEnvironmentVariableIntValue("ORLATCH_BENCH_TURNS");
double sinceStartMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return double(clock.nsecsElapsed()) / 1e6;
}
void traceMoment(const char* what)
{
    if (turnThreshold > 0)
        std::fprintf(stderr, "at %.1f ms: %s\n", sinceStartMs(), what);
}

// The first item under `root` of that name that is shown and laid out.
QQuickItem* benchShown(QQuickItem* root, const QString& name)
{
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name && root->width() > 0)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = benchShown(child, name))
            return found;
    return nullptr;
}

// A lecture's line of speech, about seventy characters: three make a paragraph.
QString spoken(int i)
{
    static const QStringList lines = {
        u"我们先看冷启动这一段，最早的一百个用户是创始人一个一个找来的，每个人都聊过半小时以上，知道他们为什么来、为什么留下、为什么走。"_s,
        u"留存曲线如果在第四周以后变平，说明产品找到了一群真正需要它的人，这时候再去花钱拉新才划算，否则拉来的人很快就会流失掉。"_s,
        u"定价分三档，基础版每月二十九元，专业版每月九十九元，团队版按人数算，每个人每月六十九元，年付可以再打八五折，这是去年调过的价格。"_s,
    };
    return lines[i % lines.size()] + QString::number(i);
}

// The harness's folder (its temporary home and library) while it lives, so that a run cut short
// (Ctrl+C, kill) removes it too: `rm` is started from the signal handler, where little else may run.
char harnessFolder[4096] = {};
void removeFolderAndEnd(int signal)
{
    if (harnessFolder[0]) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/rm", "rm", "-rf", "--", harnessFolder, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The harness: the page tests' fixture with the main window over its model.
class Harness : public SessionFixture {
public:
    Harness()
    {
        SetUp();
        const QByteArray folder = QFile::encodeName(home.path());
        if (!folder.isEmpty() && size_t(folder.size()) < sizeof harnessFolder)
            std::memcpy(harnessFolder, folder.constData(), size_t(folder.size()) + 1);
    }
    ~Harness() override
    {
        engine_.reset();
        main_.reset();
        TearDown();
        harnessFolder[0] = 0;
    }
    void TestBody() override {}

    // A two-hour recording: 3,000 segments in 1,500 paragraphs, a long summary, slides and marks.
    SessionMeta twoHours(bool report)
    {
        SessionMeta meta = addRecording(report ? 3 : 4, report ? u"两小时的课（有报告）"_s : u"两小时的课"_s);
        meta.duration = 7200;
        library().save(meta);
        std::vector<TranscriptSegment> segments;
        for (int i = 0; i < 4500; ++i)
            segments.push_back({i * 1.6, i * 1.6 + 1.5, spoken(i)});
        paragraphs = Transcript::paragraphs(segments).size();
        library().saveTranscript(segments, meta.id);
        QString summary = u"# 两小时的课\n\n## 一句话总结\n冷启动要先找到第一批用户。\n\n"_s;
        for (int chapter = 0; chapter < 12; ++chapter) {
            summary += u"## 第 %1 部分\n"_s.arg(chapter + 1);
            for (int line = 0; line < 6; ++line) {
                const int at = chapter * 600 + line * 90;
                summary += u"- [%1] **要点 %2**：%3\n"_s.arg(Transcript::clock(at))
                               .arg(line + 1)
                               .arg(spoken(at / 2).left(40));
            }
            summary += u"\n"_s;
        }
        library().saveSummary(summary, meta.id);
        if (report) {
            Report r = sessiontest::fullReport(summary);
            r.duration = 7200;
            library().saveReport(r, meta.id);
        }
        std::vector<Slide> slides;
        for (int i = 0; i < 120; ++i)
            slides.push_back({i * 60.0, u"slide-%1.jpg"_s.arg(i + 1), {}});
        library().saveSlides(slides, meta.id);
        std::vector<Mark> marks;
        for (int i = 0; i < 40; ++i)
            marks.push_back({i * 180.0 + 5, u"记住这句 %1"_s.arg(i), MarkKind::quote});
        library().saveMarks(marks, meta.id);
        writeFile(library().audioURL(meta.id), "audio");
        writeFile(path(u"screen.mov"_s, meta.id), "video");
        return meta;
    }
    SessionMeta halfHour() { return full(); }

    QQuickWindow* openMain(AppModel& m)
    {
        Settings::standard().set(u"welcomed"_s, true);
        main_ = std::make_unique<MainViewModel>(m, Settings::standard(), alert_);
        engine_ = std::make_unique<QQmlApplicationEngine>();
        engine_->setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands_)},
                                       {u"view"_s, QVariant::fromValue(static_cast<QObject*>(main_.get()))}});
        engine_->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().value(0));
        if (!window_)
            return nullptr;
        window_->resize(1280, 800);
        window_->show();
        return waitFor([&] { return window_->isExposed(); }, 10'000) ? window_ : nullptr;
    }

    using SessionFixture::make;
    using SessionFixture::model;
    size_t paragraphs = 0;
    Alert alert_;
    MainCommands commands_{[] {}};
    std::unique_ptr<MainViewModel> main_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

// The main thread's beats: each gap between two, with when it ended.
struct Beats {
    struct Gap {
        qint64 endNs;
        double ms;
    };
    std::vector<Gap> gaps;
    QElapsedTimer clock;

    Beats() { clock.start(); }
    qint64 now() const { return clock.nsecsElapsed(); }

    // Runs `start` on the loop's first turn, then beats until `running` no longer holds (or the time is up).
    void watch(const std::function<void()>& start, const std::function<bool()>& running, int timeoutMs)
    {
        qint64 last = now();
        const qint64 until = last + qint64(timeoutMs) * 1'000'000;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QEventLoop loop;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 t = now();
            gaps.push_back({t, double(t - last) / 1e6});
            if (turnThreshold > 0 && gaps.back().ms >= turnThreshold)
                std::fprintf(stderr, "at %.1f ms: gap %.1f ms\n", sinceStartMs(), gaps.back().ms);
            last = t;
            if (!running() || t > until)
                loop.quit();
        });
        beat.start();
        if (start)
            QTimer::singleShot(0, [&] { start(); });
        loop.exec();
    }
    std::vector<double> between(qint64 from, qint64 to) const
    {
        std::vector<double> out;
        for (const Gap& g : gaps)
            if (g.endNs >= from && g.endNs < to)
                out.push_back(g.ms);
        return out;
    }
};

double longest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One opening of `meta`'s page from the record page: the time to its first paint and the longest stall.
struct Opening {
    double firstPaintMs = -1;
    double longestStallMs = 0;
    double reportLoadedMs = -1;    // the report's web page loaded, when the page shows it
    double summaryPaintedMs = -1;  // the first frame with every line of the summary, when the page shows it
};

// The summary's lines the page shows: every line but blank ones and the title.
int shownLines(const QString& summary)
{
    int n = 0;
    for (const QString& line : summary.split(u'\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(u"# "_s))
            ++n;
    return n;
}

// The summary's lines on screen, built and laid out.
int linesBuilt(QQuickItem* root)
{
    QQuickItem* text = benchShown(root, u"session.summary.text"_s);
    if (!text)
        return 0;
    const QList<QQuickItem*> rows = text->childItems();
    return int(std::count_if(rows.begin(), rows.end(), [](QQuickItem* row) {
        return row->objectName().startsWith(u"markdown.block"_s) && !row->childItems().isEmpty() && row->height() > 0;
    }));
}

// From the help page (`fromHelp`), which holds next to nothing, so that only this page's opening is
// timed; else straight from the page on screen, whose taking down falls into the opening.
Opening openOnce(Harness& h, AppModel& m, const SessionMeta& meta, bool report, bool fromHelp = true)
{
    const int lines = report ? 0 : shownLines(m.store().summary(meta.id).value_or(QString()));
    if (fromHelp) {
        m.setRoute(Route::help());
        waitFor([&] { return h.main_->page() == u"help"_s; }, 10'000);
    }
    QCoreApplication::processEvents();
    QTest::qWait(300);

    // The frame that synchronised the page's items into the scene; the next swap shows it.
    const QString shown = report ? u"session.reportWeb.view"_s : u"session.title"_s;
    std::atomic<bool> routed = false, synced = false, whole = false;
    std::atomic<qint64> paintedAt = 0, summaryAt = 0;
    Beats beats;
    const auto syncing = QObject::connect(
        h.window_, &QQuickWindow::afterSynchronizing, h.window_,
        [&] {
            // Not the page on screen before the route's change.
            if (!synced && routed && benchShown(h.window_->contentItem(), shown))
                synced = true;
            if (synced && lines && !whole && linesBuilt(h.window_->contentItem()) == lines)
                whole = true;
        },
        Qt::DirectConnection);
    const auto swapping = QObject::connect(
        h.window_, &QQuickWindow::frameSwapped, h.window_,
        [&] {
            if (synced && !paintedAt)
                paintedAt = beats.now();
            if (whole && !summaryAt)
                summaryAt = beats.now();
        },
        Qt::DirectConnection);

    qint64 routedAt = 0;
    QQuickItem* web = nullptr;
    qint64 loadedAt = 0;
    beats.watch(
        [&] {
            routedAt = beats.now();
            routed = true;
            traceMoment(meta.duration > 3600 ? "opening the two-hour page" : "opening the half-hour page");
            m.setRoute(Route::session(meta.id));
            h.window_->update();
        },
        [&] {
            if (report && !loadedAt) {
                if (!web)
                    web = benchShown(h.window_->contentItem(), u"session.reportWeb.view"_s);
                if (web && web->property("loadProgress").toInt() == 100 && !web->property("loading").toBool())
                    loadedAt = beats.now();
            }
            const qint64 painted = paintedAt;
            return !painted || beats.now() < painted + 2'000'000'000LL || (report && !loadedAt)
                   || (lines && !summaryAt);
        },
        30'000);
    QObject::disconnect(syncing);
    QObject::disconnect(swapping);
    traceMoment("opened");

    Opening o;
    if (paintedAt)
        o.firstPaintMs = double(paintedAt - routedAt) / 1e6;
    o.longestStallMs = longest(beats.between(routedAt, beats.now() + 1));
    if (loadedAt)
        o.reportLoadedMs = double(loadedAt - routedAt) / 1e6;
    if (summaryAt)
        o.summaryPaintedMs = double(summaryAt - routedAt) / 1e6;
    return o;
}

void openPage(benchmark::State& state, bool report)
{
    Harness h;
    const SessionMeta longOne = h.twoHours(report);
    const SessionMeta shortOne = h.halfHour();
    AppModel& m = h.make();
    m.reloadSessions();
    if (!h.openMain(m)) {
        state.SkipWithError("the main window did not show");
        return;
    }
    // Once before measuring: the engine's first page, the QML types, the web engine's profile.
    (void)openOnce(h, m, shortOne, true);

    for (auto _ : state) {
        // The anchor: the same window, idle.
        Beats idle;
        const qint64 idleFrom = idle.now();
        idle.watch({}, [] { return true; }, 2000);
        const double idleLongest = longest(idle.between(idleFrom, idle.now() + 1));

        std::vector<double> longPaint, longStall, shortPaint, shortStall, loaded, summaries;
        for (int run = 0; run < 10; ++run) {
            const Opening a = openOnce(h, m, shortOne, true);
            const Opening b = openOnce(h, m, longOne, report);
            if (a.firstPaintMs < 0 || b.firstPaintMs < 0) {
                state.SkipWithError("the page was not painted");
                return;
            }
            shortPaint.push_back(a.firstPaintMs);
            shortStall.push_back(a.longestStallMs);
            longPaint.push_back(b.firstPaintMs);
            longStall.push_back(b.longestStallMs);
            if (report)
                loaded.push_back(b.reportLoadedMs);
            else
                summaries.push_back(b.summaryPaintedMs);
        }
        // The same page opened straight from the half-hour recording's, as a click in the sidebar does:
        // the page it replaces is taken down in the same stretch.
        std::vector<double> fromPagePaint, fromPageStall;
        for (int run = 0; run < 10; ++run) {
            (void)openOnce(h, m, shortOne, true);
            const Opening b = openOnce(h, m, longOne, report, false);
            if (b.firstPaintMs < 0) {
                state.SkipWithError("the page was not painted");
                return;
            }
            fromPagePaint.push_back(b.firstPaintMs);
            fromPageStall.push_back(b.longestStallMs);
        }
        state.counters["from_page_first_paint_longest_ms"] = longest(fromPagePaint);
        state.counters["from_page_stall_longest_ms"] = longest(fromPageStall);
        state.counters["from_page_stall_median_ms"] = median(fromPageStall);
        // The page's view models alone, built and rendered once, without the window.
        std::vector<double> models;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer built;
            built.start();
            const auto alone = std::make_unique<SessionPane>(m, longOne, SessionPaneHooks{});
            models.push_back(double(built.nsecsElapsed()) / 1e6);
        }
        state.counters["view_models_median_ms"] = median(models);
        state.counters["first_paint_median_ms"] = median(longPaint);
        state.counters["first_paint_longest_ms"] = longest(longPaint);
        state.counters["stall_longest_ms"] = longest(longStall);
        state.counters["stall_median_ms"] = median(longStall);
        if (report)
            state.counters["report_loaded_median_ms"] = median(loaded);
        else
            state.counters["whole_summary_painted_median_ms"] = median(summaries);
        state.counters["anchor_half_hour_first_paint_median_ms"] = median(shortPaint);
        state.counters["anchor_half_hour_stall_longest_ms"] = longest(shortStall);
        state.counters["anchor_idle_longest_ms"] = idleLongest;
        state.counters["paragraphs"] = double(h.paragraphs);
        state.counters["load_average"] = loadAverage();
    }
}

void BM_SessionPageOpensATwoHourRecording(benchmark::State& state) { openPage(state, false); }
BENCHMARK(BM_SessionPageOpensATwoHourRecording)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SessionPageOpensATwoHourRecordingWithItsReport(benchmark::State& state) { openPage(state, true); }
BENCHMARK(BM_SessionPageOpensATwoHourRecordingWithItsReport)->Iterations(1)->Unit(benchmark::kSecond);

// With ORLATCH_BENCH_TURNS=N in the environment, each event the main thread handles at the top of its
// loop for N ms or more is written to stderr (when it ended, how long, its type and receiver): what a
// stall is made of.
class TimedApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (threshold_ <= 0 || depth_ > 0)
            return QGuiApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer took;
        took.start();
        const Sched before = sched();
        // The receiver may go with the event (a deferred deletion): named before.
        const int type = event->type();
        const char* kind = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const bool handled = QGuiApplication::notify(receiver, event);
        --depth_;
        const double ms = double(took.nsecsElapsed()) / 1e6;
        if (ms >= 3) {
            const Sched after = sched();
            timespec mono{};
            clock_gettime(CLOCK_MONOTONIC, &mono);
            std::fprintf(stderr, "at %.1f ms (monotonic %.4f s): turn %.1f ms (on a core %.1f, waiting for one %.1f): event %d to %s \"%s\"\n", sinceStartMs(),
                         double(mono.tv_sec) + double(mono.tv_nsec) / 1e9, ms,
                         double(after.ran - before.ran) / 1e6, double(after.waited - before.waited) / 1e6, type,
                         kind, qPrintable(name));
        }
        return handled;
    }

private:
    // The main thread's time on a core and waiting for one, from the kernel's scheduler statistics.
    struct Sched {
        long long ran = 0, waited = 0;
    };
    static Sched sched()
    {
        Sched s;
        if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
            if (std::fscanf(f, "%lld %lld", &s.ran, &s.waited) != 2)
                s = {};
            std::fclose(f);
        }
        return s;
    }
    double threshold_ = turnThreshold;
    int depth_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, removeFolderAndEnd);
    ReportWebView::prepareApplication();
    TimedApplication app(argc, argv);
    // The app's own pacing of its windows' frames (with ORLATCH_BENCH_UNPACED=1, without, to compare).
    if (!qEnvironmentVariableIsSet("ORLATCH_BENCH_UNPACED"))
        FramePacing::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
