// How well and how fast on-device recognition runs, live and from a file
// (goal: the file's word error rate no worse than live's on the same sound,
// both under 0.5 of real time on one core), and how much memory it takes.
//
// Real-time factor: this process's CPU time (every thread) over the sound's
// length, so one core's share whatever else the machine runs; the wall-clock
// factor beside it means one core only when the bench is pinned (taskset -c N).

#include "BenchSupport.h"
#include "CpuHog.h"

#include "library/SessionStore.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/desktop/DesktopNotifications.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"

#include "recording/AudioFiles.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechFixtures.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The LibriVox utterances, one after the other with a second of silence
// between, and the words said.
struct Talk {
    std::vector<qint16> samples;
    QString said;
    QString wav;  // the sound as a file, for the espeak-ng talk
    double seconds() const { return double(samples.size()) / 16000; }
};

const Talk& librivoxTalk()
{
    static const Talk all = [] {
        Talk out;
        QStringList said;
        for (const Utterance& u : librivox()) {
            out.samples.insert(out.samples.end(), u.samples.begin(), u.samples.end());
            out.samples.insert(out.samples.end(), 16000, 0);
            said << u.reference;
        }
        out.said = said.join(u' ');
        return out;
    }();
    return all;
}

// A minute of a meeting said by espeak-ng (voice en-us+f2), sentence by sentence.
const QString meetingText =
    u"good morning everyone and thank you for joining the weekly planning meeting. "
    "first we will look at the sales figures from last month, which were better than we expected. "
    "the new store in the city center opened on time and the customers seem to like it. "
    "next we need to decide who will prepare the report for the board before the end of the quarter. "
    "maria offered to collect the numbers, and peter will write the summary. "
    "after that we should talk about the training program for the new staff. "
    "several people asked for more time to learn the software, so we will add two extra sessions. "
    "finally, please remember that the office will be closed on friday for maintenance. "
    "if there are no other questions, we can end the meeting here and meet again next week."_s;

const Talk& espeakTalk()
{
    static QTemporaryDir folder;
    static const Talk all = [] {
        Talk out;
        if (!speechToolsAvailable() || !folder.isValid())
            return out;
        const Speech speech = makeSpeech(folder.path(), u"meeting"_s, meetingText);
        out.samples = speech.samples;
        out.wav = speech.wav;
        out.said = meetingText;
        return out;
    }();
    return all;
}

enum class Source { librivox, espeak };

const Talk& talk(Source source) { return source == Source::librivox ? librivoxTalk() : espeakTalk(); }

struct Runs {
    double cpu = 0;
    double wall = 0;
    double errors = 0;  // word error rates summed over the runs
};

void report(benchmark::State& state, const Runs& runs, double audio)
{
    const auto n = double(state.iterations());
    state.counters["word_error_rate"] = runs.errors / n;
    state.counters["real_time_factor"] = runs.cpu / (audio * n);
    state.counters["wall_time_factor"] = runs.wall / (audio * n);
    state.counters["peak_memory_MB"] = peakMegabytes();
    state.counters["load_average"] = loadAverage();
}

// A recording folder holding the talk as the recorder leaves it: audio.pcm,
// and audio.m4a compressed from a copy of it.
struct RecordingFiles {
    QTemporaryDir folder;
    QString raw = folder.filePath(u"audio.pcm"_s);
    QString m4a = folder.filePath(u"audio.m4a"_s);

    bool write(const std::vector<qint16>& samples)
    {
        const QByteArray bytes(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
        const QString spare = folder.filePath(u"spare.pcm"_s);
        for (const QString& path : {raw, spare}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
        }
        AudioFiles::compress(spare, m4a);  // takes spare away, as the recorder's stop takes audio.pcm
        return true;
    }
};

void fileTranscription(benchmark::State& state, Source source, bool fromRaw)
{
    const Talk& t = talk(source);
    if (t.samples.empty())
        return state.SkipWithError("needs pocketsphinx-testdata, espeak-ng and sox");
    RecordingFiles files;
    if (!files.write(t.samples))
        return state.SkipWithError("cannot write the recording's files");
    Runs runs;
    for (auto _ : state) {
        // The app reads raw audio through a copy with a header; the copy is part of the cost.
        const double before = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        const QString path = fromRaw ? AudioFiles::cafCopy(files.raw) : files.m4a;
        auto work = LiveTranscriber::transcribeFile(path, u"en-US"_s);
        const std::vector<TranscriptSegment> segments = QCoro::waitFor(std::move(work));
        runs.wall += double(wall.elapsed()) / 1000;
        runs.cpu += processCpuSeconds() - before;
        if (fromRaw)
            QFile::remove(path);
        QStringList text;
        for (const TranscriptSegment& s : segments)
            text << s.text;
        runs.errors += wordErrorRate(t.said, text.join(u' '));
    }
    report(state, runs, t.seconds());
}

}  // namespace

// The recorder's path: 0.1 s of samples at a time, volatile and final results.
static void BM_LiveTranscription(benchmark::State& state, Source source)
{
    const Talk& t = talk(source);
    if (t.samples.empty())
        return state.SkipWithError("needs pocketsphinx-testdata, espeak-ng and sox");
    Runs runs;
    for (auto _ : state) {
        LiveTranscriber transcriber(u"en-US"_s);
        Deliveries out;
        out.attach(transcriber);
        const double before = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QCoro::waitFor(transcribeLive(transcriber, t.samples));
        runs.wall += double(wall.elapsed()) / 1000;
        runs.cpu += processCpuSeconds() - before;
        runs.errors += wordErrorRate(t.said, out.finalText());
    }
    report(state, runs, t.seconds());
}
BENCHMARK_CAPTURE(BM_LiveTranscription, librivox, Source::librivox)
    ->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveTranscription, espeak, Source::espeak)
    ->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// A finished recording whose audio.pcm is still there: transcribed from it.
static void BM_FileTranscriptionFromRawAudio(benchmark::State& state, Source source)
{
    fileTranscription(state, source, true);
}
BENCHMARK_CAPTURE(BM_FileTranscriptionFromRawAudio, librivox, Source::librivox)
    ->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileTranscriptionFromRawAudio, espeak, Source::espeak)
    ->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// A recording with only its audio.m4a (AAC, 32 kbit/s), decoded and analysed as one sequence.
static void BM_FileTranscriptionFromAac(benchmark::State& state, Source source) { fileTranscription(state, source, false); }
BENCHMARK_CAPTURE(BM_FileTranscriptionFromAac, librivox, Source::librivox)
    ->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileTranscriptionFromAac, espeak, Source::espeak)
    ->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// A real recording of the espeak-ng minute: the recorder on a private PulseAudio daemon, the talk
// played into the microphone 0.3 s after the start call (a speaker who begins right after the
// click), the live text as the recording keeps it, against the same sound read as a file
// (the speech file itself, and the recording's own audio.m4a). Quiet and under a CPU hog on the
// bench's cores; three recordings each.
static void BM_RecordedLiveVersusFile(benchmark::State& state, bool hogged)
{
    const Talk& t = espeakTalk();
    if (t.samples.empty() || !SoundDaemon::available())
        return state.SkipWithError("needs espeak-ng, sox, pulseaudio and pulseaudio-utils");
    SoundDaemon daemon;
    QTemporaryDir dir;
    SessionStore store(dir.filePath(u"Sessions"_s));
    DesktopNotifications desktop{QDBusConnection(u"orlatch-bench-none"_s)};
    Notifier notifier{desktop};
    RecordingController recorder(store, notifier);
    std::optional<SessionMeta> finished;
    QObject::connect(&recorder, &Recorder::finished, [&](const SessionMeta& meta) { finished = meta; });
    CpuHog hog(hogged);
    double live = 0;
    double original = 0;
    double recorded = 0;
    double stops = 0;
    double loads = 0;
    for (auto _ : state) {
        QProcess* player = nullptr;
        QTimer::singleShot(300, [&] { player = daemon.play(t.wav, u"mic_feed"_s, u"talker"_s); });
        QCoro::waitFor(recorder.start(RecordingKind::inPerson, true, std::nullopt, ScreenMode::off, u"en-US"_s,
                                      std::nullopt));
        if (recorder.phase() != Recorder::Phase::recording)
            return state.SkipWithError("the recording did not start");
        const QString id = recorder.current()->id;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (player && player->state() == QProcess::NotRunning)
                loop.quit();
        });
        poll.start(100);
        loop.exec();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // the last words' tail
        loop.exec();
        loads += loadAverage();
        QElapsedTimer stopping;
        stopping.start();
        finished.reset();
        QCoro::waitFor(recorder.stop());  // the live text catches up before the stop ends
        stops += double(stopping.elapsed()) / 1000;
        QStringList heard;
        for (const TranscriptSegment& s : store.transcript(id))
            heard << s.text;
        live += wordErrorRate(t.said, heard.join(u' '));
        const auto fileText = [](const QString& path) {
            QStringList text;
            for (const TranscriptSegment& s : QCoro::waitFor(LiveTranscriber::transcribeFile(path, u"en-US"_s)))
                text << s.text;
            return text.join(u' ');
        };
        original += wordErrorRate(t.said, fileText(t.wav));
        recorded += wordErrorRate(t.said, fileText(store.audioURL(id)));
    }
    const auto n = double(state.iterations());
    state.counters["live_word_error_rate"] = live / n;
    state.counters["file_word_error_rate"] = original / n;
    state.counters["recorded_file_word_error_rate"] = recorded / n;
    state.counters["stop_seconds"] = stops / n;
    state.counters["load_average"] = loads / n;
}
BENCHMARK_CAPTURE(BM_RecordedLiveVersusFile, quiet, false)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_RecordedLiveVersusFile, hogged, true)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
