// The transcript tab over the generated two-hour lecture (389 paragraphs with
// speakers, slides, pauses and marks) in a window of its own: scrolling it by 60 px
// each 16 ms from the top to the end, following the playback (a paragraph change
// each 0.4 s, each with its 0.35 s glide), and a find over the whole transcript.
// A 1 ms timer beats on the main thread all along; the main thread's frame time is
// read from the gaps between beats that held work (its unbroken stretches of work). The anchor, measured
// in the same run, is the same window idle for 2 s. Run under an X server
// (QT_QPA_PLATFORM=xcb) for a real render; offscreen the render is on the main thread too.

#include "TranscriptWindow.h"

#include "BenchSupport.h"
#include "ui/session/transcript/TranscriptFindBar.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class Harness : public transcriptfixture::TranscriptWindowFixture {
public:
    Harness()
    {
        SetUp();
        show(1100, 780);
    }
    ~Harness() override { TearDown(); }
    void TestBody() override {}

    using TranscriptWindowFixture::contentY;
    using TranscriptWindowFixture::list;
    using TranscriptWindowFixture::readable;
    using TranscriptWindowFixture::settled;
    using TranscriptWindowFixture::still;
    TranscriptTab* transcript() const { return tab; }
};

// The gaps between beats of a 1 ms timer while `work` runs, until `done`.
template <typename Work, typename Done>
std::vector<double> beatGaps(Work work, Done done, int limitMs = 120'000)
{
    std::vector<double> gaps;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(double(now - last) / 1e6);
        last = now;
    });
    beat.start();
    work();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    beat.stop();
    return gaps;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The gaps that held work (longer than a beat and a half): one per frame, mostly.
std::vector<double> worked(const std::vector<double>& gaps)
{
    std::vector<double> out;
    std::copy_if(gaps.begin(), gaps.end(), std::back_inserter(out), [](double g) { return g > 1.5; });
    return out;
}

double longest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

std::vector<double> idleGaps()
{
    QElapsedTimer idle;
    return beatGaps([&] { idle.start(); }, [&] { return idle.elapsed() >= 2000; });
}

void BM_TranscriptScrollsATwoHourLecture(benchmark::State& state)
{
    Harness h;
    for (auto _ : state) {
        const std::vector<double> idle = idleGaps();
        QQuickItem* list = h.list();
        const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble() -
                           list->height();
        QTimer step;
        step.setInterval(16);
        int steps = 0;
        QObject::connect(&step, &QTimer::timeout, [&] {
            ++steps;
            list->setProperty("contentY", std::min(h.contentY() + 60, list->property("originY").toDouble() +
                                                                        list->property("contentHeight").toDouble() -
                                                                        list->height()));
        });
        const std::vector<double> scrolling = beatGaps([&] { step.start(); }, [&] {
            const double bottom = list->property("originY").toDouble() + list->property("contentHeight").toDouble() -
                                  list->height();
            return h.contentY() >= bottom - 1;
        });
        step.stop();
        state.counters["scroll_frame_p95_ms"] = percentile(worked(scrolling), 0.95);
        state.counters["scroll_frames"] = double(worked(scrolling).size());
        state.counters["scroll_frame_longest_ms"] = longest(scrolling);
        state.counters["scroll_steps"] = steps;
        state.counters["scroll_first_estimate_px"] = end;
        state.counters["anchor_idle_worked_p95_ms"] = percentile(worked(idle), 0.95);
        state.counters["anchor_idle_longest_ms"] = longest(idle);
        state.counters["load_average"] = loadAverage();
    }
}
BENCHMARK(BM_TranscriptScrollsATwoHourLecture)->Iterations(1)->Unit(benchmark::kSecond);

void BM_TranscriptFollowsThePlayback(benchmark::State& state)
{
    Harness h;
    for (auto _ : state) {
        const std::vector<double> idle = idleGaps();
        const auto paragraphs = h.readable();
        TranscriptTab* tab = h.transcript();
        QTimer next;
        next.setInterval(400);
        size_t at = 0;
        QObject::connect(&next, &QTimer::timeout, [&] {
            if (at < paragraphs.size())
                emit tab->followRequested(paragraphs[at].start);
            at += 3;
        });
        const std::vector<double> following =
            beatGaps([&] { next.start(); }, [&] { return at >= std::min<size_t>(paragraphs.size(), 120); });
        next.stop();
        state.counters["follow_frame_p95_ms"] = percentile(worked(following), 0.95);
        state.counters["follow_frames"] = double(worked(following).size());
        state.counters["follow_frame_longest_ms"] = longest(following);
        state.counters["paragraphs_followed"] = double(at / 3);
        state.counters["anchor_idle_worked_p95_ms"] = percentile(worked(idle), 0.95);
        state.counters["load_average"] = loadAverage();
    }
}
BENCHMARK(BM_TranscriptFollowsThePlayback)->Iterations(1)->Unit(benchmark::kSecond);

void BM_TranscriptFindsOverTheWholeLecture(benchmark::State& state)
{
    Harness h;
    TranscriptFindBar* find = h.transcript()->findBar();
    const QStringList queries = {u"gradient"_s, u"weight"_s, u"the label"_s, u"zebra"_s, u"Overfitting means"_s};
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        find->openFind(QVariant(queries[0]));
        const double first = double(t.nsecsElapsed()) / 1e6;
        std::vector<double> times;
        int hits = 0;
        for (int round = 0; round < 20; ++round) {
            for (const QString& q : queries) {
                t.restart();
                find->openFind(QVariant(q));
                hits += find->hitCount();
                times.push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
        find->close();
        h.settled();
        // The same finds through the view: each query typed starts a new count and scroll.
        std::vector<double> drawn;
        for (const QString& q : queries) {
            t.restart();
            find->openFind(QVariant(q));
            h.settled();
            drawn.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        state.counters["find_first_ms"] = first;
        state.counters["find_median_ms"] = percentile(times, 0.5);
        state.counters["find_longest_ms"] = longest(times);
        state.counters["find_and_frame_longest_ms"] = longest(drawn);
        state.counters["hits_per_round"] = double(hits) / 20;
        state.counters["load_average"] = loadAverage();
    }
}
BENCHMARK(BM_TranscriptFindsOverTheWholeLecture)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
