// How well and how fast on-device recognition runs, live and from a file
// (goal: the file's word error rate no worse than live's on the same sound,
// both under 0.5 of real time on one core), and how much memory it takes;
// and the app's words beside PocketSphinx's own stock decoder
// (`pocketsphinx_continuous -infile`) on the same passages, WAV and AAC.
//
// Real-time factor: this process's CPU time (every thread) over the sound's
// length, so one core's share whatever else the machine runs; the wall-clock
// factor beside it means one core only when the bench is pinned (taskset -c N).

#include "BenchSupport.h"
#include "CpuHog.h"

#include "library/SessionStore.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/media/AudioFileReader.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <random>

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

namespace {

// Passages read by many voices: pocketsphinx-testdata's LibriVox reader, flite's and Festival's
// voices and espeak-ng, some under steady noise. Each is brought to a speech level of −20 dBFS.
struct Passage {
    QString name;
    QString program; // "flite", "festival", "espeak", "librivox"
    QString voice;
    QString text;
    int noise = 0; // 0 none, 1 white, 2 pink
    double noiseDbfs = -100;
};

const QStringList passageTexts = {
    u"the committee met on tuesday to review the plans for the new library. several members asked why the "
    "building would cost more than the first estimate. the architect explained that the steel prices had "
    "gone up and that the roof needed a stronger frame. in the end they agreed to wait for two more offers "
    "before they decide."_s,
    u"when i was a child we spent every summer at my grandmother's farm. she kept chickens and goats and a "
    "very old horse that nobody was allowed to ride. in the evenings we sat on the porch and listened to "
    "the radio while the sun went down behind the hills."_s,
    u"to install the program, open the settings page and choose the tab called updates. then press the "
    "button at the bottom of the window and wait until the progress bar is full. if the download stops, "
    "check your network connection and try again later."_s,
    u"the weather service expects heavy rain over the weekend, with strong winds along the coast. drivers "
    "should avoid the mountain roads and keep an eye on the local news. schools in the northern district "
    "will stay closed on monday as a precaution."_s,
    u"our team has finished the first version of the report. we looked at the sales in every region and "
    "found that the smaller shops are growing faster than the large ones. next month we want to talk to "
    "the customers directly and ask them what they need."_s,
    u"the museum opens at ten in the morning and closes at six. on the first floor you can see paintings "
    "from the last two hundred years, and the garden behind the building has a small cafe where visitors "
    "can rest and have a cup of tea."_s,
};

std::vector<Passage> passages()
{
    std::vector<Passage> out;
    const auto add = [&](QString name, QString program, QString voice, int text, int noise = 0,
                         double dbfs = -100) {
        out.push_back({std::move(name), std::move(program), std::move(voice), passageTexts[text], noise, dbfs});
    };
    add(u"librivox"_s, u"librivox"_s, {}, 0);
    add(u"librivox-pink-45"_s, u"librivox"_s, {}, 0, 2, -45);
    add(u"flite-awb"_s, u"flite"_s, u"awb"_s, 0);
    add(u"flite-rms"_s, u"flite"_s, u"rms"_s, 1);
    add(u"flite-slt"_s, u"flite"_s, u"slt"_s, 2);
    add(u"flite-kal16"_s, u"flite"_s, u"kal16"_s, 3);
    add(u"festival-ked"_s, u"festival"_s, u"ked_diphone"_s, 4);
    add(u"festival-kal"_s, u"festival"_s, u"kal_diphone"_s, 5);
    add(u"festival-slt-hts"_s, u"festival"_s, u"cmu_us_slt_arctic_hts"_s, 1);
    add(u"espeak-f2"_s, u"espeak"_s, u"en-us+f2"_s, 3);
    add(u"espeak-m3"_s, u"espeak"_s, u"en-us+m3"_s, 2);
    add(u"flite-slt-pink-45"_s, u"flite"_s, u"slt"_s, 5, 2, -45);
    add(u"flite-rms-white-50"_s, u"flite"_s, u"rms"_s, 4, 1, -50);
    add(u"festival-ked-pink-50"_s, u"festival"_s, u"ked_diphone"_s, 2, 2, -50);
    return out;
}

bool runQuietly(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

std::vector<qint16> speechLevel(std::vector<qint16> pcm)
{
    double power = 0;
    std::size_t loud = 0;
    for (qint16 x : pcm)
        if (std::abs(int(x)) > 650) {
            power += double(x) * x;
            ++loud;
        }
    const double gain = loud > 0 ? 0.1 * 32768 / std::sqrt(power / double(loud)) : 1.0;
    for (qint16& x : pcm)
        x = qint16(std::clamp(std::lround(x * gain), -32768L, 32767L));
    return pcm;
}

void addNoise(std::vector<qint16>& pcm, int kind, double dbfs, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<double> n(pcm.size());
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, power = 0;
    for (double& x : n) {
        const double w = gauss(random);
        if (kind == 2) { // pink, Paul Kellet's filter
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            x = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
            b6 = w * 0.115926;
        } else {
            x = w;
        }
        power += x * x;
    }
    const double gain = std::pow(10.0, dbfs / 20) * 32768 / std::sqrt(power / double(std::max<std::size_t>(1, n.size())));
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = qint16(std::clamp(std::lround(pcm[i] + n[i] * gain), -32768L, 32767L));
}

bool writeWave(const QString& path, const std::vector<qint16>& pcm)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto put32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = quint32(pcm.size() * 2);
    file.write("RIFF");
    put32(36 + bytes);
    file.write("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(16000);
    put32(32000);
    put16(2);
    put16(16);
    file.write("data");
    put32(bytes);
    return file.write(reinterpret_cast<const char*>(pcm.data()), qint64(bytes)) == qint64(bytes);
}

// The passage's sound at 16 kHz, its speech at −20 dBFS, its noise added; empty when a tool is missing.
std::vector<qint16> speak(const Passage& p, const QString& folder, unsigned seed)
{
    std::vector<qint16> pcm;
    const QString raw = folder + u"/"_s + p.name + u".tts.wav"_s;
    if (p.program == u"librivox"_s) {
        for (const Utterance& u : librivox()) {
            pcm.insert(pcm.end(), u.samples.begin(), u.samples.end());
            pcm.insert(pcm.end(), 12000, 0);
        }
    } else {
        bool ok = false;
        if (p.program == u"flite"_s)
            ok = runQuietly(u"flite"_s, {u"-voice"_s, p.voice, u"-t"_s, p.text, u"-o"_s, raw});
        else if (p.program == u"espeak"_s)
            ok = runQuietly(u"espeak-ng"_s, {u"-v"_s, p.voice, u"-s"_s, u"160"_s, u"-w"_s, raw, p.text});
        else {
            const QString text = folder + u"/"_s + p.name + u".txt"_s;
            QFile f(text);
            ok = f.open(QIODevice::WriteOnly) && f.write(p.text.toUtf8() + "\n") > 0;
            f.close();
            ok = ok && runQuietly(u"text2wave"_s, {u"-eval"_s, u"(voice_"_s + p.voice + u")"_s, text, u"-o"_s, raw});
        }
        if (!ok)
            return {};
        pcm = AudioFileReader(raw, 16000).readAll();
        QFile::remove(raw);
        pcm.insert(pcm.begin(), 8000, 0);
        pcm.insert(pcm.end(), 8000, 0);
    }
    pcm = speechLevel(std::move(pcm));
    if (p.noise)
        addNoise(pcm, p.noise, p.noiseDbfs, seed);
    return pcm;
}

// The stock decoder's words: `pocketsphinx_continuous -infile` with nothing else set.
QString stockWords(const QString& wav)
{
    QByteArray out;
    if (!runQuietly(u"pocketsphinx_continuous"_s, {u"-infile"_s, wav}, &out))
        return u"(failed)"_s;
    return QString::fromUtf8(out).simplified();
}

QString joined(const std::vector<TranscriptSegment>& segments)
{
    QStringList text;
    for (const TranscriptSegment& s : segments)
        text << s.text;
    return text.join(u' ');
}

} // namespace

// The app's words beside the stock decoder's on every passage: file transcription from the
// WAV and from audio.m4a (AAC as the recorder stores it), live transcription fed as the
// recorder feeds it, and `pocketsphinx_continuous -infile` on the WAV and on the AAC decoded
// back to WAV. Word error rates over all the passages' words; a table per passage on stderr.
static void BM_WordsBesideStockDecoder(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(u"pocketsphinx_continuous"_s).isEmpty() || librivox().empty() ||
        !speechToolsAvailable())
        return state.SkipWithError("needs pocketsphinx, pocketsphinx-testdata, flite, festival, espeak-ng and sox");
    QTemporaryDir temporary;
    const QString folder = qEnvironmentVariableIsSet("ORLATCH_WORDS_FOLDER")
                               ? qEnvironmentVariable("ORLATCH_WORDS_FOLDER")
                               : temporary.path();
    enum { appWav, appLive, appM4a, stockWav, stockM4a, ways };
    const char* const names[ways] = {"app_file_wav", "app_live", "app_file_m4a", "stock_wav", "stock_m4a"};
    double errors[ways] = {};
    double words = 0, audio = 0;
    QString table;
    QTextStream rows(&table);
    rows << "| passage | words | app, file (WAV) | app, live | app, file (m4a) | stock (WAV) | stock (m4a) |\n"
         << "| --- | --- | --- | --- | --- | --- | --- |\n";
    for (auto _ : state) {
        unsigned seed = 7;
        for (const Passage& p : passages()) {
            const QString wav = folder + u"/"_s + p.name + u".wav"_s;
            const QString m4a = folder + u"/"_s + p.name + u".m4a"_s;
            std::vector<qint16> pcm;
            if (QFile::exists(wav) && QFile::exists(m4a)) {
                pcm = AudioFileReader(wav, 16000).readAll();
            } else {
                pcm = speak(p, folder, seed);
                RecordingFiles files;
                if (pcm.empty() || !writeWave(wav, pcm) || !files.write(pcm) || !QFile::copy(files.m4a, m4a))
                    return state.SkipWithError(qPrintable(u"cannot make the passage "_s + p.name));
            }
            ++seed;
            const QString said = p.program == u"librivox"_s ? librivoxTalk().said : p.text;
            const double n = double(said.split(u' ', Qt::SkipEmptyParts).size());
            words += n;
            audio += double(pcm.size()) / 16000;
            // The AAC as the stock decoder can read it: decoded by the app's own reader.
            const QString decoded = folder + u"/"_s + p.name + u".m4a.wav"_s;
            if (!writeWave(decoded, AudioFileReader(m4a, 16000).readAll()))
                return state.SkipWithError("cannot decode the AAC");
            LiveTranscriber transcriber(u"en-US"_s);
            Deliveries out;
            out.attach(transcriber);
            QCoro::waitFor(transcribeLive(transcriber, pcm));
            const QString heard[ways] = {
                joined(QCoro::waitFor(LiveTranscriber::transcribeFile(wav, u"en-US"_s))),
                out.finalText(),
                joined(QCoro::waitFor(LiveTranscriber::transcribeFile(m4a, u"en-US"_s))),
                stockWords(wav),
                stockWords(decoded),
            };
            rows << "| " << p.name << " | " << n;
            for (int w = 0; w < ways; ++w) {
                const double rate = wordErrorRate(said, heard[w]);
                errors[w] += rate * n;
                rows << " | " << QString::number(rate, 'f', 3);
            }
            rows << " |\n";
            if (qEnvironmentVariableIsSet("ORLATCH_WORDS_SHOW"))
                for (int w = 0; w < ways; ++w)
                    rows << "  " << names[w] << ": " << heard[w] << "\n";
        }
    }
    rows << "| all | " << words;
    for (int w = 0; w < ways; ++w) {
        state.counters[std::string("wer_") + names[w]] = errors[w] / words;
        rows << " | " << QString::number(errors[w] / words, 'f', 3);
    }
    rows << " |\n";
    state.counters["words"] = words;
    state.counters["audio_seconds"] = audio;
    state.counters["load_average"] = loadAverage();
    std::fprintf(stderr, "%s", qPrintable(table));
}
BENCHMARK(BM_WordsBesideStockDecoder)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
