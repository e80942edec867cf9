// search_recordings over 1,000 recordings of one hour each, mixed Chinese and English,
// with the index kept in the cache folder, the server run as an assistant runs it
// (orlatch-mcp started afresh, requests on its standard input):
// - BM_ServerNoIndex: the first start ever (no index): the first search's reply, the
//   process's end (the index written behind the replies), its CPU and peak memory;
// - BM_ServerStart: started with the index of an earlier run: from the start to the first
//   search's reply, and the process's peak memory over ten searches; "evicted" drops the
//   library's files and the index from the page cache first, as after a reboot;
// - BM_ServerBefore: the anchor of both, the server as it was before it kept an index;
// - BM_SearchWarm: one search in a running server, beside ripgrep over the same files in
//   the same run (the anchor: ripgrep reads every file for the same words);
// - BM_SearchAfterChange: the same after the app rewrote one recording's file, and the
//   time the index takes to be written again behind it.
// Run it pinned to one core: ripgrep and the server, started from it, run on the same core.

#include "BenchSupport.h"
#include "MixedText.h"

#include "aitools/AIReadCoding.h"
#include "mcp/LibraryIndex.h"
#include "mcp/Tools.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int recordings = 1000;
constexpr int paragraphsPerHour = 360;  // one every 10 s

struct Corpus {
    QTemporaryDir dir;
    QString root;
    QString cache;
    QStringList englishWords;  // three words the recordings use
    QString chinesePhrase;     // four characters that one recording says
};

Corpus& corpus()
{
    static Corpus c = [] {
        Corpus made;
        made.root = made.dir.path() + u"/Orlatch"_s;
        made.cache = made.dir.path() + u"/cache"_s;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(made.cache));
        QRandomGenerator random(47823);
        const QStringList words = MixedText::words(random);
        made.englishWords = {words[10], words[200], words[3000]};
        for (int r = 0; r < recordings; ++r) {
            AIReadFile f;
            f.id = u"rec-%1"_s.arg(r);
            f.title = u"Recording %1 %2"_s.arg(r).arg(words[r % words.size()]);
            f.kind = u"online"_s;
            f.createdAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0), QTimeZone::utc()).addSecs(qint64(r) * 86'400);
            f.duration = 3600;
            f.language = u"zh-CN"_s;
            for (int p = 0; p < paragraphsPerHour; ++p)
                f.paragraphs.push_back({p * 10.0, p * 10.0 + 9.5, std::nullopt, MixedText::paragraph(random, words, (p + r) % 2 == 0)});
            if (r == recordings / 2)
                made.chinesePhrase = f.paragraphs[100].text.mid(10, 4);
            f.notes = MixedText::paragraph(random, words, false);
            f.source = u"bench"_s;
            const QString folder = made.root + u"/Sessions/"_s + f.id;
            QDir().mkpath(folder);
            QFile out(folder + u"/ai-read.json"_s);
            if (!out.open(QIODevice::WriteOnly) || out.write(AIReadCoding::encode(f)) < 0)
                std::abort();
        }
        QFile marker(made.root + u"/ai-access.json"_s);
        if (!marker.open(QIODevice::WriteOnly)
            || marker.write(AIReadCoding::encode(AIReadyMarker{1, QDateTime::currentDateTimeUtc()})) < 0)
            std::abort();
        return made;
    }();
    return c;
}

QJsonObject searchArguments(const QString& query) { return QJsonObject{{u"query"_s, query}}; }

// Drops a file's pages from the page cache, as after a reboot; nothing else is touched.
void evict(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void evictLibraryAndIndex(const Corpus& c)
{
    for (QDirIterator it(c.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        evict(it.next());
}

qint64 peakKilobytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

struct Run {
    double firstReply = 0;  // s from the start
    double end = 0;         // s from the start to the process's end
    double cpu = 0;         // its user and system time
    double peakMb = 0;
};

// orlatch-mcp as an assistant starts it: the first reply of a search, then nine more.
Run runServer(const Corpus& c, const QString& program = QString::fromUtf8(ORLATCH_MCP_PATH))
{
    const QString query = c.englishWords.join(u' ');
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CACHE_HOME"_s, c.cache);
    server.setProcessEnvironment(env);
    rusage before {};
    ::getrusage(RUSAGE_CHILDREN, &before);
    Run run;
    QElapsedTimer clock;
    clock.start();
    server.start(program, {u"--data"_s, c.root});
    for (int i = 0; i < 10; ++i) {
        const QJsonObject call{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, i}, {u"method"_s, u"tools/call"_s},
                               {u"params"_s, QJsonObject{{u"name"_s, u"search_recordings"_s},
                                                         {u"arguments"_s, searchArguments(i % 2 ? c.chinesePhrase : query)}}}};
        server.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        while (!server.canReadLine())
            if (!server.waitForReadyRead(120'000))
                std::abort();
        // Hits, not an error or nothing found.
        const QJsonObject reply = QJsonDocument::fromJson(server.readLine()).object();
        const QJsonArray content = reply.value(u"result"_s).toObject().value(u"content"_s).toArray();
        if (content.isEmpty() || !content.first().toObject().value(u"text"_s).toString().startsWith(u"1. "_s))
            std::abort();
        if (i == 0)
            run.firstReply = double(clock.nsecsElapsed()) / 1e9;
    }
    run.peakMb = double(peakKilobytes(server.processId())) / 1024;
    server.closeWriteChannel();
    if (!server.waitForFinished(300'000))
        std::abort();
    run.end = double(clock.nsecsElapsed()) / 1e9;
    rusage after {};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
    return run;
}

// The first start ever: everything read, counted and written.
void BM_ServerNoIndex(benchmark::State& state)
{
    Corpus& c = corpus();
    for (auto _ : state) {
        QDir(c.cache).removeRecursively();
        const Run run = runServer(c);
        state.counters["first_reply_s"] = run.firstReply;
        state.counters["ended_s"] = run.end;
        state.counters["cpu_s"] = run.cpu;
        state.counters["peak_mb"] = run.peakMb;
    }
    qint64 index = 0;
    for (const QFileInfo& f : QDir(c.cache + u"/orlatch-mcp"_s).entryInfoList({u"*.index"_s}, QDir::Files))
        index += f.size();
    state.counters["index_mb"] = double(index) / 1e6;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_ServerNoIndex)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Started with the index of an earlier run.
void BM_ServerStart(benchmark::State& state)
{
    Corpus& c = corpus();
    const bool evicted = state.range(0) == 1;
    double first = 0, peak = 0;
    for (auto _ : state) {
        if (evicted)
            evictLibraryAndIndex(c);
        const Run run = runServer(c);
        first = std::max(first, run.firstReply);
        peak = std::max(peak, run.peakMb);
    }
    state.counters["first_reply_ms_max"] = first * 1000;
    state.counters["peak_mb_max"] = peak;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_ServerStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The anchor for the two above: a server built before the index was kept (from commit
// d2441fd, its path in ORLATCH_MCP_BEFORE), which reads every file at each start.
void BM_ServerBefore(benchmark::State& state)
{
    Corpus& c = corpus();
    const QString before = qEnvironmentVariable("ORLATCH_MCP_BEFORE");
    if (before.isEmpty()) {
        state.SkipWithError("ORLATCH_MCP_BEFORE is not set");
        return;
    }
    for (auto _ : state) {
        const Run run = runServer(c, before);
        state.counters["first_reply_s"] = run.firstReply;
        state.counters["cpu_s"] = run.cpu;
        state.counters["peak_mb"] = run.peakMb;
    }
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_ServerBefore)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// One warm search, and ripgrep reading the same files for the same words in the same run.
void BM_SearchWarm(benchmark::State& state)
{
    Corpus& c = corpus();
    const QStringList words = state.range(0) == 0 ? c.englishWords : QStringList{c.chinesePhrase};
    const QString query = words.join(u' ');
    Tools tools(std::make_shared<Library>(c.root));
    tools.call(u"search_recordings"_s, searchArguments(query));
    tools.index->settle();
    double ours = 0;
    double ripgrep = 0;
    int runs = 0;
    QStringList arguments{u"--count-matches"_s, u"--ignore-case"_s, u"--fixed-strings"_s};
    for (const QString& w : words)
        arguments << u"-e"_s << w;
    arguments << c.root + u"/Sessions"_s;
    for (auto _ : state) {
        const double start = wallSeconds();
        const Tools::Reply reply = tools.call(u"search_recordings"_s, searchArguments(query));
        ours += wallSeconds() - start;
        if (!reply.text.startsWith(u"1. "_s))  // hits, not an error or nothing found
            std::abort();
        state.PauseTiming();
        QProcess rg;
        const double rgStart = wallSeconds();
        rg.start(u"rg"_s, arguments);
        if (!rg.waitForFinished(60'000) || rg.exitCode() > 1)  // 1: nothing matched
            std::abort();
        ripgrep += wallSeconds() - rgStart;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["ripgrep_ms"] = ripgrep / runs * 1000;
    state.counters["ratio"] = ours / ripgrep;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_SearchWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A search just after the app rewrote one recording's file (here: touched it), beside
// ripgrep; then the index written again behind it, which the next search takes.
void BM_SearchAfterChange(benchmark::State& state)
{
    Corpus& c = corpus();
    const QString query = c.englishWords.join(u' ');
    Tools tools(std::make_shared<Library>(c.root));
    tools.call(u"search_recordings"_s, searchArguments(query));
    tools.index->settle();
    double ours = 0, written = 0, ripgrep = 0;
    int runs = 0;
    QStringList arguments{u"--count-matches"_s, u"--ignore-case"_s, u"--fixed-strings"_s};
    for (const QString& w : c.englishWords)
        arguments << u"-e"_s << w;
    arguments << c.root + u"/Sessions"_s;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = QFile::encodeName(c.root + u"/Sessions/rec-%1/ai-read.json"_s.arg(runs * 37 % recordings));
        const timespec times[2] = {{0, UTIME_OMIT}, {1'900'000'000 + runs, 0}};
        if (::utimensat(AT_FDCWD, file.constData(), times, 0) != 0)
            std::abort();
        state.ResumeTiming();
        const double start = wallSeconds();
        const Tools::Reply reply = tools.call(u"search_recordings"_s, searchArguments(query));
        ours += wallSeconds() - start;
        if (!reply.text.startsWith(u"1. "_s))
            std::abort();
        state.PauseTiming();
        const double writeStart = wallSeconds();
        tools.index->settle();
        written += wallSeconds() - writeStart;
        QProcess rg;
        const double rgStart = wallSeconds();
        rg.start(u"rg"_s, arguments);
        if (!rg.waitForFinished(60'000) || rg.exitCode() > 1)
            std::abort();
        ripgrep += wallSeconds() - rgStart;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["index_written_ms"] = written / runs * 1000;
    state.counters["ripgrep_ms"] = ripgrep / runs * 1000;
    state.counters["ratio"] = ours / ripgrep;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_SearchAfterChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListWarm(benchmark::State& state)
{
    Corpus& c = corpus();
    Tools tools(std::make_shared<Library>(c.root));
    tools.call(u"list_recordings"_s, QJsonObject{});  // warm
    for (auto _ : state) {
        const Tools::Reply reply = tools.call(u"list_recordings"_s, QJsonObject{});
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ListWarm)->Unit(benchmark::kMillisecond);

}  // namespace


