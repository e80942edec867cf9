// Asking all recordings as the app asks, over 1,000 recordings of one hour each, mixed
// Chinese and English, every passage with a 1,024-value vector in its ask-vectors.bin:
// the central model in a fresh process (this program started again), a question asked
// as the ask page asks it, without a language model (the found passages are the answer)
// and with the search model's question vector from a stand-in server.
// - BM_AskAllFirstStart: no ask index in the cache folder yet (the first start after
//   the index files were made): the first question, and the index written behind it;
// - BM_AskAllStart: a start with the index of an earlier run: the first question from
//   its call to its answer; "evicted" drops the library's files and the index from the
//   page cache first, as after a reboot;
// - BM_AskAllWarm: the questions after it in the same process;
// each with its wall and CPU time (every thread of the process), the main thread's
// longest stall while a question runs (a 1 ms timer's longest gap; with the main
// thread's own CPU time within it, as on one core a stall may be only a wait for the
// core the work holds) and the memory the index adds (anonymous, and mapped from files). The model's own first look over every
// recording's files, which is not the asking's, runs before the first question and is
// given apart (model_settled_ms).
// - BM_AskAllBefore: the anchor, in this process: what each question did before the
//   index knew what changed (every transcript read and fingerprinted), the first
//   question's counting of every passage, and the warm ranking with everything in memory
//   (BM25 over the counts, every cosine alone); its selections are the ones the
//   questions above must give.
// Run it pinned to one core: the process it starts runs on the same core.

#include "BenchSupport.h"
#include "MixedText.h"

#include "ai/ModelSpec.h"
#include "ai/OnDeviceRuntime.h"
#include "app/model/AppModel.h"
#include "ask/AskAllJobs.h"
#include "ask/AskAllRetrieval.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskJobs.h"
#include "ask/AskRank.h"
#include "ask/AskStore.h"
#include "ask/SearchEmbedder.h"
#include "base/Settings.h"
#include "library/SessionStore.h"
#include "support/HttpPeer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QtEndian>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int recordings = 1000;
constexpr int segmentsPerHour = 360;  // one every 10 s
constexpr int dim = 1024;             // the search model's vector length
constexpr int warmQuestions = 8;

// A vector for a text, the same wherever it is made.
std::vector<float> vectorFor(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    QRandomGenerator random(qFromLittleEndian<quint32>(digest.constData()));
    std::vector<float> v(dim);
    for (float& x : v)
        x = float(random.generateDouble() - 0.5);
    return v;
}

std::vector<std::vector<float>> rowsOf(int recording, size_t count)
{
    QRandomGenerator random(quint32(1000 + recording));
    std::vector<std::vector<float>> rows(count, std::vector<float>(dim));
    for (auto& row : rows)
        for (float& x : row)
            x = float(random.generateDouble() - 0.5);
    return rows;
}

// The search model as the app reaches it: an "/embeddings" endpoint on 127.0.0.1.
class StandInEmbedder : public OnDeviceRuntime {
public:
    StandInEmbedder()
        : peer_([](const HttpRequest& r) {
              QJsonArray data;
              const QJsonArray inputs = QJsonDocument::fromJson(r.body).object().value(u"input"_s).toArray();
              for (qsizetype i = 0; i < inputs.size(); ++i) {
                  QJsonArray vector;
                  for (const float x : vectorFor(inputs[i].toString()))
                      vector.append(double(x));
                  data.append(QJsonObject{{u"index"_s, int(i)}, {u"embedding"_s, vector}});
              }
              return HttpReply::text(200, QJsonDocument(QJsonObject{{u"data"_s, data}}).toJson(QJsonDocument::Compact));
          })
    {
    }
    QCoro::Task<LocalPlace> acquire(std::function<void()> pastHold, std::function<bool()>) override
    {
        if (pastHold)
            pastHold();
        co_return LocalPlace{peer_.base() + u"/v1"_s, u"bench"_s};
    }
    void release() override {}

private:
    HttpPeer peer_;
};

QString sessionsOf(const QString& home) { return home + u"/.local/share/Orlatch/Sessions"_s; }

void useHome(const QString& home)
{
    const QByteArray h = QFile::encodeName(home);
    setenv("HOME", h.constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    setenv("XDG_STATE_HOME", (h + "/.local/state").constData(), 1);
}

struct Memory {
    qint64 anonKb = 0, fileKb = 0, peakKb = 0;
};
Memory memory()
{
    Memory m;
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            const qint64 kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').front().toLongLong();
            if (line.startsWith("RssAnon:"))
                m.anonKb = kb;
            else if (line.startsWith("RssFile:"))
                m.fileKb = kb;
            else if (line.startsWith("VmHWM:"))
                m.peakKb = kb;
        }
    return m;
}

// The main thread's own CPU time.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop until `done`, and tells the longest gap between two ticks of a 1 ms
// timer, with the main thread's CPU time within it (work of its own, not waiting for the core).
struct Stall {
    double ms = 0;
    double cpuMs = 0;
};
Stall runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    Stall longest;
    const auto look = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        if (double(now - last) / 1e6 > longest.ms)
            longest = {double(now - last) / 1e6, cpu - lastCpu};
        last = now;
        lastCpu = cpu;
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        look();
        if (done())
            loop.quit();
    });
    tick.start();
    if (!done())
        loop.exec();
    look();
    return longest;
}

QString hitsText(const std::vector<AskAllHit>& hits)
{
    QStringList out;
    for (const AskAllHit& h : hits)
        out.append(h.id + u'@' + QString::number(h.start, 'f', 2));
    return out.join(u';');
}

// --- The child: one start of the app, its questions -----------------------------------------

int child(const QStringList& questions)
{
    malloc_trim(0);
    const Memory before = memory();
    SessionStore store;
    AppServices services;
    services.ask = std::make_shared<AskJobs>();
    StandInEmbedder embedder;
    QElapsedTimer clock;
    clock.start();
    AppModel model(store, services);
    const double made = double(clock.nsecsElapsed()) / 1e6;
    const auto state = model.askAllState();
    state->searchModelReady = [] { return true; };
    state->embedder = [&embedder] { return SearchEmbedder(embedder); };
    // What the model does first of all on its own (its look over every recording's
    // files), before any question: not the asking's.
    clock.restart();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    std::printf("model_ms=%.1f settle_ms=%.1f\n", made, double(clock.nsecsElapsed()) / 1e6);
    for (int i = 0; i < questions.size(); ++i) {
        clock.restart();
        const double cpuStart = processCpuSeconds();
        const size_t entries = state->entries().size();
        AskAllJobs::askAll(model, questions[i]);
        const Stall stall = runUntil([&] { return !state->job(); });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpuMs = (processCpuSeconds() - cpuStart) * 1000;
        if (state->error() || state->entries().size() != entries + 1) {
            std::fprintf(stderr, "the question failed: %s\n", qPrintable(state->error().value_or(u"no entry"_s)));
            return 1;
        }
        malloc_trim(0);
        const Memory after = memory();
        std::printf("question=%d ms=%.2f cpu_ms=%.2f stall_ms=%.2f stall_cpu_ms=%.2f anon_mb=%.1f file_mb=%.1f\n", i, ms,
                    cpuMs, stall.ms, stall.cpuMs,
                    double(after.anonKb - before.anonKb) / 1024, double(after.fileKb - before.fileKb) / 1024);
        std::printf("hits=%d %s\n", i, qPrintable(hitsText(state->entries().back().hits)));
    }
    clock.restart();
    runUntil([&] { return !state->storeWriting; });
    std::printf("store_ms=%.1f peak_mb=%.1f\n", double(clock.nsecsElapsed()) / 1e6, double(memory().peakKb) / 1024);
    std::fflush(stdout);
    return 0;
}

// --- The parent: the library, the anchor, the starts ----------------------------------------

struct Library {
    QString home;
    QStringList questions;
    std::map<QString, double> figures;  // what the first start measured, for BM_AskAllStart
};

Library* made = nullptr;

void build(const QString& home)
{
    Library& l = *made;
    l.home = home;
    QRandomGenerator random(47823);
    const QStringList words = MixedText::words(random);
    SessionStore store;
    QStringList phrases;
    for (int r = 0; r < recordings; ++r) {
        SessionMeta meta = store.create(RecordingKind::online, u"zh-CN"_s,
                                        QDateTime(QDate(2024, 1, 1), QTime(9, 0), QTimeZone::utc()).addSecs(qint64(r) * 86'400));
        meta.title = u"Recording %1 %2"_s.arg(r).arg(words[r]);
        meta.titleIsAutomatic = false;
        meta.state = SessionMeta::State::ready;
        meta.duration = 3600;
        store.save(meta);
        std::vector<TranscriptSegment> segments;
        for (int p = 0; p < segmentsPerHour; ++p)
            segments.push_back({p * 10.0, p * 10.0 + 9.5, MixedText::paragraph(random, words, (p + r) % 2 == 0)});
        if (r % 125 == 0)
            phrases.append(segments[size_t(100 + (r % 2))].text.mid(10, 4));
        store.saveTranscript(segments, meta.id);
    }
    for (int q = 0; q < 1 + warmQuestions; ++q)
        l.questions.append(words[size_t(q * 37 + 10)] + u' ' + phrases[q % phrases.size()] + u' '
                           + words[size_t(q * 91 + 200)]);
}

QProcess::ExitStatus runChild(const QStringList& questions, QStringList* lines)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{u"--questions"_s} + questions);
    if (!p.waitForFinished(600'000) || p.exitCode() != 0)
        std::abort();
    *lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return p.exitStatus();
}

std::map<QString, double> fields(const QString& line)
{
    std::map<QString, double> out;
    for (const QString& part : line.split(u' '))
        if (const qsizetype eq = part.indexOf(u'='); eq > 0)
            out[part.left(eq)] = part.mid(eq + 1).toDouble();
    return out;
}

// The selections of the plain way, one per question (made by BM_AskAllBefore).
QStringList& expectedHits()
{
    static QStringList list;
    return list;
}

// How many of the child's questions found what the plain way finds.
int sameHits(const QStringList& lines, int first)
{
    int same = 0;
    for (const QString& line : lines)
        if (line.startsWith(u"hits="_s)) {
            const qsizetype space = line.indexOf(u' ');
            const int i = line.mid(5, space - 5).toInt() + first;
            if (i < expectedHits().size() && line.mid(space + 1) == expectedHits()[i])
                ++same;
        }
    return same;
}

void evictAll(const QString& home)
{
    for (QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const int fd = ::open(QFile::encodeName(it.next()).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The anchor: what questions cost before, and the selections every question must give.
void BM_AskAllBefore(benchmark::State& state)
{
    Library& l = *made;
    SessionStore store;
    const std::vector<SessionMeta> sessions = store.all();  // newest first, as the model lists them
    for (auto _ : state) {
        // 1. Each question read and fingerprinted every transcript first.
        double start = processCpuSeconds();
        for (const SessionMeta& m : sessions) {
            const auto t = AppModel::readTranscript(store, m.id, {});
            benchmark::DoNotOptimize(AskIndex::fingerprint(t->readable, m.title));
        }
        state.counters["refresh_cpu_ms"] = (processCpuSeconds() - start) * 1000;

        // 2. The first question counted every passage.
        AskCache cache;
        for (const SessionMeta& m : sessions) {
            const auto file = AskIndexFiles::read(store.folder(m.id));
            if (!file)
                std::abort();
            cache.insert(m.id, AskCached{file->fingerprint, file->passages, std::nullopt, {}});
        }
        QSet<QString> all;
        for (const SessionMeta& m : sessions)
            all.insert(m.id);
        std::vector<AskDoc> docs;
        std::vector<std::vector<float>> rows;
        for (const SessionMeta& m : sessions) {
            const AskCached& e = cache[m.id];
            const auto own = rowsOf(int(&m - sessions.data()), e.passages.size());
            for (size_t i = 0; i < e.passages.size(); ++i) {
                docs.push_back({m.id, int(i), m.title + u' ' + e.passages.text(i)});
                rows.push_back(own[i]);
            }
        }
        start = processCpuSeconds();
        std::vector<TermCounts> counts;
        counts.reserve(docs.size());
        for (const AskDoc& d : docs)
            counts.push_back(TermCounts::of(d.text));
        state.counters["counting_cpu_ms"] = (processCpuSeconds() - start) * 1000;
        std::vector<const TermCounts*> pointers;
        for (const TermCounts& c : counts)
            pointers.push_back(&c);

        // 3. The warm ranking with everything in memory, for every question.
        expectedHits().clear();
        double ranking = 0;
        for (const QString& question : l.questions) {
            start = processCpuSeconds();
            const AskUnderstanding understanding{question, {}, std::nullopt, std::nullopt, std::nullopt, false};
            std::vector<int> keywords = AskRank::ranked(AskRank::bm25(AskAll::queryTokens(understanding, question), pointers));
            keywords.resize(std::min<size_t>(keywords.size(), AskAll::rankingLength));
            const std::vector<float> q = vectorFor(AskAll::embeddingQuery(question));
            std::vector<double> cosines(docs.size());
            for (size_t d = 0; d < docs.size(); ++d)
                cosines[d] = AskRank::cosine(q, rows[d]);
            std::vector<int> meaning = AskRank::ranked(cosines);
            meaning.resize(std::min<size_t>(meaning.size(), AskAll::rankingLength));
            const std::vector<int> selection =
                AskAll::select(AskRank::fuse({keywords, meaning}, int(docs.size())), docs, AskAll::smallSelection);
            ranking += processCpuSeconds() - start;
            expectedHits().append(hitsText(AskAll::hits(selection, docs, cache)));
        }
        state.counters["warm_ranking_cpu_ms"] = ranking / double(l.questions.size()) * 1000;
        state.counters["passages"] = double(docs.size());
    }
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_AskAllBefore)->Unit(benchmark::kSecond)->Iterations(1);

void BM_AskAllFirstStart(benchmark::State& state)
{
    Library& l = *made;
    QStringList lines;
    for (auto _ : state) {
        QFile::remove(AskStore::path(QFileInfo(sessionsOf(l.home)).absolutePath()));
        runChild({l.questions.front()}, &lines);
    }
    for (const QString& line : lines) {
        const auto f = fields(line);
        if (line.startsWith(u"question="_s)) {
            state.counters["question_ms"] = f.at(u"ms"_s);
            state.counters["question_cpu_ms"] = f.at(u"cpu_ms"_s);
            state.counters["stall_ms"] = f.at(u"stall_ms"_s);
            state.counters["stall_cpu_ms"] = f.at(u"stall_cpu_ms"_s);
            state.counters["anon_mb"] = f.at(u"anon_mb"_s);
            state.counters["file_mb"] = f.at(u"file_mb"_s);
        } else if (line.startsWith(u"store_ms="_s)) {
            state.counters["index_written_ms"] = f.at(u"store_ms"_s);
            state.counters["peak_mb"] = f.at(u"peak_mb"_s);
        }
    }
    state.counters["same_hits"] = sameHits(lines, 0);
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_AskAllFirstStart)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_AskAllStart(benchmark::State& state)
{
    Library& l = *made;
    const bool evicted = state.range(0) == 1;
    double worst = 0, worstCpu = 0, stall = 0, stallCpu = 0, anon = 0, file = 0, model = 0, settle = 0;
    int same = 0, runs = 0;
    for (auto _ : state) {
        if (evicted)
            evictAll(l.home);
        QStringList lines;
        runChild({l.questions.front()}, &lines);
        for (const QString& line : lines) {
            const auto f = fields(line);
            if (line.startsWith(u"question="_s)) {
                worst = std::max(worst, f.at(u"ms"_s));
                worstCpu = std::max(worstCpu, f.at(u"cpu_ms"_s));
                if (f.at(u"stall_ms"_s) > stall)
                    stallCpu = f.at(u"stall_cpu_ms"_s);
                stall = std::max(stall, f.at(u"stall_ms"_s));
                anon = std::max(anon, f.at(u"anon_mb"_s));
                file = std::max(file, f.at(u"file_mb"_s));
            } else if (line.startsWith(u"model_ms="_s)) {
                model = std::max(model, f.at(u"model_ms"_s));
                settle = std::max(settle, f.at(u"settle_ms"_s));
            }
        }
        same += sameHits(lines, 0);
        ++runs;
    }
    state.counters["question_ms_max"] = worst;
    state.counters["question_cpu_ms_max"] = worstCpu;
    state.counters["stall_ms_max"] = stall;
    state.counters["stall_cpu_ms"] = stallCpu;  // the main thread's own CPU time within that stall
    state.counters["anon_mb"] = anon;
    state.counters["file_mb"] = file;
    state.counters["model_made_ms"] = model;
    state.counters["model_settled_ms"] = settle;
    state.counters["same_hits"] = double(same) / runs;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_AskAllStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AskAllWarm(benchmark::State& state)
{
    Library& l = *made;
    std::vector<double> times, cpus;
    double stall = 0, stallCpu = 0, anon = 0, file = 0;
    int same = 0;
    for (auto _ : state) {
        QStringList lines;
        runChild(l.questions, &lines);
        for (const QString& line : lines) {
            const auto f = fields(line);
            if (line.startsWith(u"question="_s) && f.at(u"question"_s) > 0) {
                times.push_back(f.at(u"ms"_s));
                cpus.push_back(f.at(u"cpu_ms"_s));
                if (f.at(u"stall_ms"_s) > stall)
                    stallCpu = f.at(u"stall_cpu_ms"_s);
                stall = std::max(stall, f.at(u"stall_ms"_s));
                anon = std::max(anon, f.at(u"anon_mb"_s));
                file = std::max(file, f.at(u"file_mb"_s));
            }
        }
        same = sameHits(lines, 0);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpus.begin(), cpus.end());
    state.counters["question_ms_median"] = times[times.size() / 2];
    state.counters["question_cpu_ms_median"] = cpus[cpus.size() / 2];
    state.counters["question_ms_max"] = times.back();
    state.counters["stall_ms_max"] = stall;
    state.counters["stall_cpu_ms"] = stallCpu;  // the main thread's own CPU time within that stall
    state.counters["anon_mb"] = anon;
    state.counters["file_mb"] = file;
    state.counters["same_hits"] = same;
    state.counters["questions"] = double(l.questions.size());
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_AskAllWarm)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

QCoro::Task<> prepared(AppModel* model, bool* done)
{
    auto preparing = AskAllJobs::prepareAskIndex(model);
    co_await std::move(preparing);
    *done = true;
}

// The index files of every recording as an earlier run left them, with vectors.
void prepareFiles()
{
    SessionStore store;
    AppServices services;
    services.ask = std::make_shared<AskJobs>();
    AppModel model(store, services);
    model.askAllState()->searchModelReady = [] { return false; };
    bool done = false;
    auto run = prepared(&model, &done);
    runUntil([&] { return done && !model.askAllState()->storeWriting; });
    const std::vector<SessionMeta> sessions = store.all();
    for (size_t r = 0; r < sessions.size(); ++r) {
        const QString folder = store.folder(sessions[r].id);
        std::optional<AskIndexFile> file = AskIndexFiles::read(folder);
        if (!file)
            std::abort();
        AskIndexFiles::writeVectors(rowsOf(int(r), file->passages.size()), folder);
        file->vectorModel = ModelSpec::embedding().fileName;
        file->vectorDim = dim;
        AskIndexFiles::write(*file, folder);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--questions") {
        QCoreApplication app(argc, argv);
        Settings::standard().reopen(Settings::standardPath());
        QStringList questions;
        for (int i = 2; i < argc; ++i)
            questions.append(QString::fromUtf8(argv[i]));
        return child(questions);
    }
    QTemporaryDir dir;
    // ORLATCH_BENCH_KEEP=1 keeps the library, to profile a start of it on its own:
    // HOME=<the folder printed> XDG_...=... orlatch_ask_all_bench --questions "..."
    if (qEnvironmentVariableIsSet("ORLATCH_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "library in %s\n", qPrintable(dir.path()));
    }
    useHome(dir.path());
    QCoreApplication app(argc, argv);
    Settings::standard().reopen(Settings::standardPath());
    Library library;
    made = &library;
    build(dir.path());
    prepareFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
