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
//   time the index takes to be written again behind it;
// - BM_FirstCall: each tool's first call after a start with the index (list_recordings,
//   search_recordings, get_transcript, get_notes, open_in_orlatch), the process's peak
//   memory over ten calls of it, beside ripgrep reading the same files in the same run
//   and, with ORLATCH_MCP_BEFORE_TOOLS, the server as it was before every tool read the index;
// - BM_LargeFile: a library of one 188 MB ai-read.json (left out unread), and of one just
//   under the largest that is read, on a first start: the first listing and peak memory,
//   beside ripgrep reading the same file.
// Run it pinned to one core: ripgrep and the server, started from it, run on the same core.

#include "BenchSupport.h"
#include "MixedText.h"

#include "aitools/AIReadCoding.h"
#include "base/Json.h"
#include "mcp/Library.h"
#include "mcp/LibraryIndex.h"
#include "mcp/Tools.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
        const QString opener = made.dir.path() + u"/bin/xdg-open"_s;
        QDir().mkpath(QFileInfo(opener).path());
        QFile stand(opener);
        if (!stand.open(QIODevice::WriteOnly) || stand.write("#!/bin/sh\nexit 0\n") < 0)
            std::abort();
        stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

// A tool call and the start its reply must have (not an error, nothing missing).
struct Call {
    QString tool;
    QJsonObject arguments;
    QString replyStart;
};

// orlatch-mcp as an assistant starts it, given the calls in turn; the first reply's time.
Run runCalls(const QString& root, const QString& cache, const std::vector<Call>& calls,
             const QString& program = QString::fromUtf8(ORLATCH_MCP_PATH))
{
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CACHE_HOME"_s, cache);
    // open_in_orlatch's desktop handler is a stand-in that opens nothing.
    env.insert(u"PATH"_s, QFileInfo(cache).path() + u"/bin:"_s + env.value(u"PATH"_s));
    server.setProcessEnvironment(env);
    rusage before {};
    ::getrusage(RUSAGE_CHILDREN, &before);
    Run run;
    QElapsedTimer clock;
    clock.start();
    server.start(program, {u"--data"_s, root});
    for (size_t i = 0; i < calls.size(); ++i) {
        const QJsonObject call{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, int(i)}, {u"method"_s, u"tools/call"_s},
                               {u"params"_s, QJsonObject{{u"name"_s, calls[i].tool}, {u"arguments"_s, calls[i].arguments}}}};
        server.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        while (!server.canReadLine())
            if (!server.waitForReadyRead(120'000))
                std::abort();
        const QJsonObject reply = QJsonDocument::fromJson(server.readLine()).object();
        const QJsonArray content = reply.value(u"result"_s).toObject().value(u"content"_s).toArray();
        if (content.isEmpty() || !content.first().toObject().value(u"text"_s).toString().startsWith(calls[i].replyStart)) {
            std::fprintf(stderr, "unexpected reply to %s: %s\n", qPrintable(calls[i].tool),
                         qPrintable(content.first().toObject().value(u"text"_s).toString().left(300)));
            std::abort();
        }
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

// The first reply of a search, then nine more.
Run runServer(const Corpus& c, const QString& program = QString::fromUtf8(ORLATCH_MCP_PATH))
{
    const QString query = c.englishWords.join(u' ');
    std::vector<Call> calls;
    for (int i = 0; i < 10; ++i)  // hits, not an error or nothing found
        calls.push_back({u"search_recordings"_s, searchArguments(i % 2 ? c.chinesePhrase : query), u"1. "_s});
    return runCalls(c.root, c.cache, calls, program);
}

// ripgrep reading every file of a folder for the words: the anchor.
double ripgrep(const QStringList& words, const QString& folder)
{
    QStringList arguments{u"--count-matches"_s, u"--ignore-case"_s, u"--fixed-strings"_s};
    for (const QString& w : words)
        arguments << u"-e"_s << w;
    arguments << folder;
    QProcess rg;
    const double start = wallSeconds();
    rg.start(u"rg"_s, arguments);
    if (!rg.waitForFinished(120'000) || rg.exitCode() > 1)  // 1: nothing matched
        std::abort();
    return wallSeconds() - start;
}

// The first start ever: everything read, counted and written.
// /0 starts with ten searches, /1 with a listing (then nine more pages), beside the
// server before (ORLATCH_MCP_BEFORE_TOOLS), whose listing read without counting.
void BM_ServerNoIndex(benchmark::State& state)
{
    Corpus& c = corpus();
    const bool listing = state.range(0) == 1;
    std::vector<Call> lists;
    for (int i = 0; i < 10; ++i)
        lists.push_back({u"list_recordings"_s, QJsonObject{{u"offset"_s, i * 30}}, u"Today is "_s});
    const QString before = qEnvironmentVariable("ORLATCH_MCP_BEFORE_TOOLS");
    for (auto _ : state) {
        QDir(c.cache).removeRecursively();
        const Run run = listing ? runCalls(c.root, c.cache, lists) : runServer(c);
        state.counters["first_reply_s"] = run.firstReply;
        state.counters["ended_s"] = run.end;
        state.counters["cpu_s"] = run.cpu;
        state.counters["peak_mb"] = run.peakMb;
        if (listing && !before.isEmpty()) {
            state.PauseTiming();
            QDir(c.cache + u"-before"_s).removeRecursively();
            const Run old = runCalls(c.root, c.cache + u"-before"_s, lists, before);
            state.counters["before_first_reply_s"] = old.firstReply;
            state.counters["before_peak_mb"] = old.peakMb;
            state.ResumeTiming();
        }
    }
    qint64 index = 0;
    for (const QFileInfo& f : QDir(c.cache + u"/orlatch-mcp"_s).entryInfoList({u"*.index"_s}, QDir::Files))
        index += f.size();
    state.counters["index_mb"] = double(index) / 1e6;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_ServerNoIndex)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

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

// Each tool's first call after a start with the index of an earlier run, then nine more
// of it; ripgrep reads every file once for three words in the same run. "Before" is the
// server of commit 43d4667, which read every file for any tool but the search.
void BM_FirstCall(benchmark::State& state)
{
    Corpus& c = corpus();
    if (!QFileInfo::exists(c.cache + u"/orlatch-mcp"_s))  // an index from an earlier run
        runServer(c);
    const QString id = u"rec-%1"_s.arg(recordings / 2);
    const QString title = u"\"Recording %1 "_s.arg(recordings / 2);
    std::vector<Call> calls;
    for (int i = 0; i < 10; ++i) {
        const QString other = u"rec-%1"_s.arg(recordings / 2 + i * 37);
        switch (state.range(0)) {
        case 0:
            calls.push_back({u"list_recordings"_s, QJsonObject{{u"offset"_s, i * 30}}, u"Today is "_s});
            break;
        case 1:
            calls.push_back({u"search_recordings"_s, searchArguments(i % 2 ? c.chinesePhrase : c.englishWords.join(u' ')),
                             u"1. "_s});
            break;
        case 2:
            calls.push_back({u"get_transcript"_s, QJsonObject{{u"id"_s, i ? other : id}}, i ? u"\""_s : title});
            break;
        case 3:
            calls.push_back({u"get_notes"_s, QJsonObject{{u"id"_s, i ? other : id}}, i ? u"\""_s : title});
            break;
        default:
            calls.push_back({u"open_in_orlatch"_s, QJsonObject{{u"id"_s, i ? other : id}, {u"at"_s, 60}}, u"Opened "_s});
        }
    }
    const QString beforeProgram = qEnvironmentVariable("ORLATCH_MCP_BEFORE_TOOLS");
    if (!beforeProgram.isEmpty() && !QFileInfo::exists(c.cache + u"-before/orlatch-mcp"_s))
        runCalls(c.root, c.cache + u"-before"_s, calls, beforeProgram);  // its own index, of its own form
    double first = 0, firstMin = 1e9, peak = 0, rg = 0, beforeFirst = 0, beforeMin = 1e9, beforePeak = 0;
    for (auto _ : state) {
        const Run run = runCalls(c.root, c.cache, calls);
        first = std::max(first, run.firstReply);
        firstMin = std::min(firstMin, run.firstReply);
        peak = std::max(peak, run.peakMb);
        state.PauseTiming();
        rg = std::max(rg, ripgrep(c.englishWords, c.root + u"/Sessions"_s));
        if (!beforeProgram.isEmpty()) {
            const Run old = runCalls(c.root, c.cache + u"-before"_s, calls, beforeProgram);
            beforeFirst = std::max(beforeFirst, old.firstReply);
            beforeMin = std::min(beforeMin, old.firstReply);
            beforePeak = std::max(beforePeak, old.peakMb);
        }
        state.ResumeTiming();
    }
    state.counters["first_reply_ms_max"] = first * 1000;
    state.counters["first_reply_ms_min"] = firstMin * 1000;
    state.counters["peak_mb_max"] = peak;
    state.counters["ripgrep_ms_max"] = rg * 1000;
    if (!beforeProgram.isEmpty()) {
        state.counters["before_first_reply_ms_max"] = beforeFirst * 1000;
        state.counters["before_first_reply_ms_min"] = beforeMin * 1000;
        state.counters["before_peak_mb_max"] = beforePeak;
    }
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_FirstCall)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// One recording whose ai-read.json is 188 MB, left out unread (/0), or just under the
// largest that is read, read on a first start (/1): the first listing and peak memory;
// with ORLATCH_MCP_BEFORE_TOOLS, the server before, which read any file whole, once.
void BM_LargeFile(benchmark::State& state)
{
    Corpus& c = corpus();
    const bool huge = state.range(0) == 0;
    QTemporaryDir dir;
    const QString root = dir.path() + u"/Orlatch"_s;
    const QString folder = root + u"/Sessions/2025-03-01_100000"_s;
    QDir().mkpath(folder);
    QFile::copy(c.root + u"/ai-access.json"_s, root + u"/ai-access.json"_s);
    {
        // Hours of the corpus's paragraphs one after the other, as the app writes them;
        // written a paragraph at a time, so that making the file holds no tree of it.
        std::optional<AIReadFile> hour = Library::read(c.root + u"/Sessions/rec-1/ai-read.json"_s);
        if (!hour)
            std::abort();
        AIReadFile head = *hour;
        head.id = u"2025-03-01_100000"_s;
        head.paragraphs.clear();
        const QByteArray empty = AIReadCoding::encode(head);
        const qsizetype split = empty.indexOf("\"paragraphs\":[") + 14;
        const qint64 target = huge ? 188'000'000 : Library::largestFile - 300'000;
        const Json::Format format{false, Json::Keys::sorted, Json::Slashes::plain};
        QFile out(folder + u"/ai-read.json"_s);
        if (!out.open(QIODevice::WriteOnly) || out.write(empty.left(split)) < 0)
            std::abort();
        for (qint64 h = 0; out.pos() < target; ++h)
            for (const AIReadParagraph& p : hour->paragraphs) {
                Json::Object o;
                Json::put(o, u"start"_s, p.start + double(h) * 3600);
                Json::put(o, u"end"_s, p.end + double(h) * 3600);
                Json::put(o, u"text"_s, p.text);
                out.write((h || &p != &hour->paragraphs.front() ? "," : "") + Json::write(o, format));
            }
        if (out.write(empty.mid(split)) < 0)
            std::abort();
    }
    const qint64 size = QFileInfo(folder + u"/ai-read.json"_s).size();
    double first = 0, peak = 0, rg = 0;
    for (auto _ : state) {
        QDir(dir.path() + u"/cache"_s).removeRecursively();
        const Run run = runCalls(root, dir.path() + u"/cache"_s, {{u"list_recordings"_s, {}, u"Today is "_s}});
        first = std::max(first, run.firstReply);
        peak = std::max(peak, run.peakMb);
        state.PauseTiming();
        rg = std::max(rg, ripgrep(c.englishWords, folder));
        state.ResumeTiming();
    }
    // The server before, once: it read the whole file for the listing.
    if (const QString before = qEnvironmentVariable("ORLATCH_MCP_BEFORE_TOOLS"); !before.isEmpty()) {
        const Run old = runCalls(root, dir.path() + u"/cache-before"_s, {{u"list_recordings"_s, {}, u"Today is "_s}}, before);
        state.counters["before_first_reply_ms"] = old.firstReply * 1000;
        state.counters["before_peak_mb"] = old.peakMb;
    }
    state.counters["file_mb"] = double(size) / 1e6;
    state.counters["first_reply_ms_max"] = first * 1000;
    state.counters["peak_mb_max"] = peak;
    state.counters["ripgrep_ms_max"] = rg * 1000;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_LargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace


