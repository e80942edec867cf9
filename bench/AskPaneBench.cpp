// The main thread's longest stall while the ask page streams an answer: the
// main window on its ask route over a library of 1,000 recordings and a history
// of earlier answers, a language-model service on 127.0.0.1 streaming a long
// answer a few characters at a time. The main thread's heartbeat (a 1 ms timer)
// is timed all along; the longest gap between two beats is the stall. The
// anchor, measured in the same run, is the same page idle for as long. Run
// under an X server (QT_QPA_PLATFORM=xcb) for a real render.

#include "AskWindow.h"
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;
using namespace askfixture;

namespace {

// The main window and its model in a temporary home, as the page tests make them.
class Harness : public AskWindowFixture {
public:
    Harness() { SetUp(); }
    ~Harness() override { TearDown(); }
    void TestBody() override {}

    using AskFixture::connectChat;
    using AskFixture::makeModel;
    using AskFixture::seedLibrary;
    using AskWindowFixture::open;
    using AskWindowFixture::page;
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

    // Beats until `running` no longer holds (or the time is up).
    void watch(const std::function<bool()>& running, int timeoutMs)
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
            last = t;
            if (!running() || t > until)
                loop.quit();
        });
        beat.start();
        loop.exec();
    }
    // The gaps that ended in [from, to).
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
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}
double over(const std::vector<double>& v, double ms)
{
    return double(std::count_if(v.begin(), v.end(), [&](double g) { return g > ms; }));
}

// A long answer in Markdown, with a citation in every paragraph and list item.
QString longAnswer(const QString& cite)
{
    QString text;
    for (int i = 0; i < 12; ++i) {
        text += u"第 %1 点：专业版每月九十九元，基础版每月二十九元，访谈时要问上次怎么解决的 "_s.arg(i + 1) + cite + u"。\n\n"_s;
        text += u"- 招聘需求下周三前提交 "_s + cite + u"\n- 注册步骤从五步减到两步，转化率升到十三 "_s + cite + u"\n\n"_s;
    }
    return text;
}

// An earlier answer of the history, with its found quotes and sources.
AskAllEntry earlier(const std::vector<SessionMeta>& library, int i)
{
    AskAllEntry e;
    e.question = u"第 %1 个问题：专业版每月多少钱？"_s.arg(i);
    const SessionMeta& m = library[size_t(i) % library.size()];
    e.answer = u"专业版每月九十九元 [%1 · 03:20](kest-open:%2@200)。\n\n- 基础版每月二十九元 [%1 · 03:20](kest-open:%2@200)"_s.arg(
        m.title, m.id);
    e.askedAt = QDateTime::currentDateTimeUtc().addSecs(-3600LL * (2000 - i));
    e.sources = {{m.id, m.title, m.createdAt}};
    for (int h = 0; h < 24; ++h) {
        const SessionMeta& hm = library[size_t(i + h) % library.size()];
        e.hits.push_back({hm.id, 200.0, u"会员定价分三档，专业版每月九十九元，基础版每月二十九元。"_s});
    }
    e.scope = u"全部录音"_s;
    return e;
}

void streamAnswer(benchmark::State& state, int historySize)
{
    Harness h;
    const std::vector<SessionMeta> library = h.seedLibrary(1000);
    ChatPeer& chat = h.connectChat(
        [](const QString& user) {
            static const QRegularExpression quoted(u"\\[R\\d+ \\d\\d:\\d\\d:\\d\\d\\]"_s);
            return isAnswer(user) ? longAnswer(quoted.match(user).captured(0)) : u"{}"_s;
        },
        15);
    AppModel& m = h.makeModel();
    const auto ask = m.askAllState();
    std::vector<AskAllEntry> history;
    for (int i = 0; i < historySize; ++i)
        history.push_back(earlier(library, i));
    ask->setEntries(history);
    AskAllStore::save(history, ask->historyPath());
    h.open(m, 1280, 800);
    if (!waitFor([&] { return !h.page().indexing() && h.page().aiAvailable(); }, 120'000)) {
        state.SkipWithError("the index or the model did not get ready");
        return;
    }

    for (auto _ : state) {
        // The anchor: the same page, idle, for about as long as an answer streams.
        Beats beats;
        const qint64 idleFrom = beats.now();
        beats.watch([] { return true; }, 5000);
        const qint64 idleTo = beats.now();

        // The question: its search, its answer streaming, the entry saved, the turns after it.
        const size_t before = ask->entries().size();
        qint64 firstText = 0, saved = 0;
        const QMetaObject::Connection marks = QObject::connect(ask.get(), &AskAllState::changed, [&] {
            if (!firstText && ask->job() && !ask->job()->text.isEmpty())
                firstText = beats.now();
            if (!saved && ask->entries().size() > before)
                saved = beats.now();  // after the rows took the entry, before the file is written
        });
        const qint64 askedAt = beats.now();
        h.page().setQuestion(u"专业版每月多少钱？"_s);
        h.page().submit();
        beats.watch([&] { return ask->job().has_value(); }, 120'000);
        const qint64 endedAt = beats.now();
        beats.watch([] { return true; }, 500);
        QObject::disconnect(marks);
        if (ask->entries().size() != before + 1 || ask->error() || !firstText || !saved) {
            state.SkipWithError("the answer was not saved");
            return;
        }
        const std::vector<double> idle = beats.between(idleFrom, idleTo);
        const std::vector<double> searching = beats.between(askedAt, firstText);
        const std::vector<double> streaming = beats.between(firstText, saved);
        const std::vector<double> ending = beats.between(saved, endedAt + 500'000'000);

        state.counters["anchor_idle_longest_ms"] = longest(idle);
        state.counters["anchor_idle_p99_ms"] = percentile(idle, 0.99);
        state.counters["search_longest_ms"] = longest(searching);
        state.counters["stream_longest_ms"] = longest(streaming);
        state.counters["stream_p99_ms"] = percentile(streaming, 0.99);
        state.counters["stream_gaps_over_16ms"] = over(streaming, 16);
        state.counters["stream_seconds"] = double(saved - firstText) / 1e9;
        state.counters["end_longest_ms"] = longest(ending);
        state.counters["answer_chars"] = double(ask->entries().back().answer.size());
        state.counters["history"] = double(ask->entries().size());
        state.counters["chat_requests"] = double(chat.prompts().size());
        state.counters["load_average"] = loadAverage();
    }
}

void BM_AskPaneStreamsOverAHundredAnswers(benchmark::State& state) { streamAnswer(state, 100); }
BENCHMARK(BM_AskPaneStreamsOverAHundredAnswers)->Iterations(1)->Unit(benchmark::kSecond);

void BM_AskPaneStreamsOverAThousandAnswers(benchmark::State& state) { streamAnswer(state, 1000); }
BENCHMARK(BM_AskPaneStreamsOverAThousandAnswers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
