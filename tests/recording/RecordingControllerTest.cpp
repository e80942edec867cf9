#include "RecorderFixture.h"

#include "recording/AudioFiles.h"

#include "LoginManager.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString before = u"thank you all for coming today. let us begin with a short review of last week"_s;
const QString during = u"purple elephants dance quietly under seven bright moons"_s;
const QString after = u"the next meeting will be on monday morning at nine o'clock"_s;

}  // namespace

// Speech into the microphone and the computer's output; a pause while speech
// goes on; a mark; the stop: every file as the library expects it.
TEST_F(RecorderTest, RecordsPausesMarksAndFinishes)
{
    const Speech first = speech(u"before"_s, before);
    const Speech paused = speech(u"during"_s, during);
    const Speech second = speech(u"after"_s, after);

    ASSERT_TRUE(begin(RecordingKind::online, true, u"en-US"_s));
    // The clock runs from the first sound written: on a loaded machine the
    // sound server may take a while to deliver its first samples.
    ASSERT_TRUE(waitFor([&] { return recorder->elapsed() > 0; }));
    const double firstWritten = recorder->elapsed();
    QElapsedTimer wall;
    wall.start();
    const QString id = recorder->current()->id;
    EXPECT_TRUE(recorder->holdsSleepLock());
    EXPECT_FALSE(recorder->withoutLiveText());
    EXPECT_EQ(store->meta(id)->state, SessionMeta::State::recording);
    EXPECT_TRUE(RecordingLock::isHeld(*store, id)) << "owned while it runs";

    ASSERT_TRUE(played(play(first, u"mic_feed"_s)));
    ASSERT_TRUE(elapsedReaches(first.seconds() + 0.5));  // a breath after the words

    recorder->togglePause();
    ASSERT_TRUE(recorder->paused());
    const double pausedAt = recorder->elapsed();
    QElapsedTimer pause;
    pause.start();
    EXPECT_EQ(recorder->addMark(u"while paused"_s), std::nullopt);
    ASSERT_TRUE(played(play(paused, u"rec_sink"_s)));
    EXPECT_EQ(recorder->elapsed(), pausedAt);  // nothing written while paused
    const double pauseLength = double(pause.elapsed()) / 1000;
    recorder->togglePause();
    ASSERT_FALSE(recorder->paused());

    ASSERT_TRUE(played(play(second, u"rec_sink"_s)));
    ASSERT_TRUE(elapsedReaches(pausedAt + second.seconds() + 0.5));
    const double markedAt = recorder->elapsed();
    const auto index = recorder->addMark(u"  next meeting \n"_s);
    ASSERT_EQ(index, 0u);
    const double stoppedAfter = firstWritten + double(wall.elapsed()) / 1000;

    const auto meta = end();
    ASSERT_TRUE(meta);
    EXPECT_EQ(recorder->phase(), Recorder::Phase::idle);
    EXPECT_FALSE(recorder->holdsSleepLock());
    EXPECT_EQ(recorder->current(), std::nullopt);
    EXPECT_FALSE(QFile::exists(RecordingLock::path(*store, id))) << "owned no longer once ready";

    // meta.json: ready, as long as the sound played less the pause, one pause point.
    const auto stored = store->meta(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *meta);
    EXPECT_EQ(stored->state, SessionMeta::State::ready);
    // The stop takes what the sound server still holds, which on a busy machine is more.
    EXPECT_NEAR(stored->duration, stoppedAfter - pauseLength, 0.35);
    ASSERT_TRUE(stored->pauses);
    ASSERT_EQ(stored->pauses->size(), 1u);
    EXPECT_EQ(stored->pauses->front().at, pausedAt);
    EXPECT_NEAR(stored->pauses->front().length, pauseLength, 0.15);
    EXPECT_EQ(stored->needsTranscript, std::nullopt);
    EXPECT_EQ(stored->videoOffset, std::nullopt);

    // The sound: audio.m4a only, with both voices and not the one said during the pause.
    EXPECT_FALSE(QFile::exists(store->rawAudioURL(id)));
    const auto probed = probe(store->audioURL(id));
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codec, u"aac"_s);
    EXPECT_EQ(probed->rate, 16000);
    EXPECT_EQ(probed->channels, 1);
    EXPECT_NEAR(probed->duration, stored->duration, AudioFiles::tolerance(stored->duration));
    const SpeechBuffer sound = AudioFiles::read(store->audioURL(id));
    const Match heardFirst = bestMatch(sound, first.voice());
    const Match heardSecond = bestMatch(sound, second.voice());
    EXPECT_GT(heardFirst.score, 0.8);
    EXPECT_GT(heardSecond.score, 0.8);
    EXPECT_LT(bestMatch(sound, paused.voice()).score, 0.3);
    // Played after the resume: after the cut, and soon after it (the player's start takes a moment).
    EXPECT_GE(double(heardSecond.offset) / 16000, pausedAt);
    EXPECT_LT(double(heardSecond.offset) / 16000, pausedAt + Speech::lead + 1.5);

    // The transcript: in time order, the words of both voices and few of the paused one.
    const auto segments = store->transcript(id);
    ASSERT_FALSE(segments.empty());
    EXPECT_TRUE(std::is_sorted(segments.begin(), segments.end(),
                               [](const auto& a, const auto& b) { return a.start < b.start; }));
    EXPECT_EQ(segments, recorder->segments());
    const QString text = joinedText(segments);
    // Measured 0.48 to 0.70 (the first sentence of a stream is heard worst, and a
    // loaded machine drops more); a transcript of the wrong sound or none stays under 0.1.
    EXPECT_GT(wordRecall(before + u' ' + after, text), 0.35) << text.toStdString();
    EXPECT_LT(wordRecall(u"purple elephants dance quietly seven bright moons"_s, text), 0.3) << text.toStdString();
    EXPECT_LE(segments.back().end, stored->duration + 0.1);

    // The mark, 5 s before the key, its note trimmed.
    const auto marks = store->marks(id);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].time, std::max(0.0, markedAt - 5));
    EXPECT_EQ(marks[0].note, u"next meeting"_s);
    EXPECT_EQ(marks[0].kind, std::nullopt);

    // Both sources were recorded: level samples from 0 on, one per step with sound.
    const auto levels = store->levels(id);
    ASSERT_GT(levels.size(), 20u);
    EXPECT_EQ(levels.front().time, 0.0);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](const auto& l) { return l.mic > 0.01f; }));
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](const auto& l) { return l.system > 0.01f; }));

    EXPECT_TRUE(noticeTitles().isEmpty());
}

// Marks made in one step, or clamped to the start, stay apart; a mark whose
// save failed is saved at the stop.
TEST_F(RecorderTest, MarksStayDistinctAndAFailedSaveIsRetriedAtTheStop)
{
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    const QString id = recorder->current()->id;
    // No model for this language on this system: sound only, and the notice says why, not the network.
    EXPECT_TRUE(recorder->withoutLiveText());
    ASSERT_TRUE(recorder->textNotice().has_value());
    EXPECT_TRUE(recorder->textNotice()->contains(u"离线语音识别模型"_s)) << recorder->textNotice()->toStdString();
    EXPECT_FALSE(recorder->textNotice()->contains(u"网络"_s)) << recorder->textNotice()->toStdString();
    EXPECT_EQ(store->meta(id)->needsTranscript, true);

    ASSERT_EQ(recorder->addMark(u"one"_s), 0u);
    ASSERT_EQ(recorder->addMark(u"two"_s), 1u);  // the same step, both clamped to 0
    const auto marks = recorder->marks();
    EXPECT_EQ(marks[0].time, 0.0);
    EXPECT_GT(marks[1].time, marks[0].time);
    EXPECT_LT(marks[1].time, 0.01);

    recorder->updateMark(id, marks[1].time, u"second"_s, MarkKind::quote);
    EXPECT_EQ(recorder->marks()[0].note, u"one"_s);
    EXPECT_EQ(recorder->marks()[1].note, u"second"_s);
    EXPECT_EQ(recorder->marks()[1].kind, MarkKind::quote);
    recorder->updateMark(id, marks[1].time, std::nullopt, MarkKind::key);  // key is the default: not stored
    EXPECT_EQ(recorder->marks()[1].kind, std::nullopt);
    EXPECT_EQ(store->marks(id), recorder->marks());

    // marks.json cannot be replaced while a folder stands in its place.
    ASSERT_TRUE(QFile::remove(store->marksURL(id)));
    ASSERT_TRUE(QDir().mkpath(store->marksURL(id)));
    ASSERT_EQ(recorder->addMark(u"three"_s), 2u);
    ASSERT_TRUE(QDir(store->marksURL(id)).removeRecursively());
    EXPECT_TRUE(store->marks(id).empty());

    recorder->togglePause();
    recorder->togglePause();
    const auto meta = end();
    ASSERT_TRUE(meta);
    const auto saved = store->marks(id);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].note, u"one"_s);
    EXPECT_EQ(saved[1].note, u"second"_s);
    EXPECT_EQ(saved[2].note, u"three"_s);
    ASSERT_TRUE(meta->pauses);
    EXPECT_EQ(meta->pauses->size(), 1u);
    EXPECT_EQ(meta->needsTranscript, true);

    // A recording that no longer runs is edited in its file.
    recorder->updateMark(id, saved[2].time, u"third"_s, MarkKind::lookup);
    EXPECT_EQ(store->marks(id)[2].note, u"third"_s);
    EXPECT_EQ(store->marks(id)[2].kind, MarkKind::lookup);
    EXPECT_EQ(store->marks(id)[0].note, u"one"_s);
}

// A live transcript that cannot be written whole is not the whole: the
// recording is marked for a transcription of the file, at once and at the stop.
TEST_F(RecorderTest, ACutShortLiveTranscriptAsksForTheFileToBeTranscribed)
{
    const Speech said = speech(u"before"_s, before);
    ASSERT_TRUE(begin(RecordingKind::inPerson, true, u"en-US"_s));
    const QString id = recorder->current()->id;
    EXPECT_FALSE(recorder->withoutLiveText());
    EXPECT_EQ(store->meta(id)->needsTranscript, std::nullopt);
    EXPECT_FALSE(recorder->textNotice().has_value());
    ASSERT_TRUE(elapsedReaches(0.5));

    // transcript.jsonl ends (sparse) at the size limit, so its appends fail
    // with EFBIG while audio.pcm, far below it, is still written.
    const rlim_t limit = 64 << 20;
    ASSERT_EQ(::truncate(QFile::encodeName(store->transcriptURL(id)).constData(), off_t(limit)), 0);
    {
        FileSizeLimit full(limit);
        ASSERT_TRUE(played(play(said, u"mic_feed"_s)));
        ASSERT_TRUE(waitFor([&] { return recorder->textNotice().has_value(); })) << "no final segment failed";
        EXPECT_EQ(store->meta(id)->needsTranscript, true);  // a crash now keeps it too
        const double at = recorder->elapsed();
        ASSERT_TRUE(elapsedReaches(at + 0.5));  // recording goes on without it
    }
    ASSERT_EQ(::truncate(QFile::encodeName(store->transcriptURL(id)).constData(), 0), 0);

    const auto meta = end();
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->needsTranscript, true);
    EXPECT_EQ(store->meta(id)->needsTranscript, true);
    EXPECT_EQ(meta->state, SessionMeta::State::ready);
}

// The stop compresses on a worker thread: the main thread keeps serving events,
// and a start pressed meanwhile changes nothing.
TEST_F(RecorderTest, ALongStopLeavesTheInterfaceResponsive)
{
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    const QString id = recorder->current()->id;
    // Five minutes of sound at once, as if the capture had delivered them.
    const double rate = recorder->capture().sampleRate();
    std::vector<float> tone(size_t(rate * 300));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.2f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    recorder->capture().fifo().append(tone.data(), tone.size());
    ASSERT_TRUE(elapsedReaches(300));

    int servedWhileCompressing = 0;
    bool triedToStart = false;
    QTimer ui;
    ui.setInterval(5);
    QObject::connect(&ui, &QTimer::timeout, [&] {
        if (QFile::exists(AudioFiles::partialURL(store->audioURL(id))))
            ++servedWhileCompressing;
        if (recorder->phase() == Recorder::Phase::finishing && !triedToStart) {
            triedToStart = true;
            auto ignored = recorder->start(RecordingKind::inPerson, false, std::nullopt, ScreenMode::off, u"zh-CN"_s,
                                           std::nullopt);
        }
    });
    ui.start();
    const auto meta = end();
    ui.stop();
    ASSERT_TRUE(meta);
    EXPECT_GT(servedWhileCompressing, 3);
    EXPECT_TRUE(triedToStart);
    EXPECT_EQ(recorder->phase(), Recorder::Phase::idle);
    EXPECT_EQ(store->all().size(), 1u);  // the start during the stop made nothing
    EXPECT_GE(meta->duration, 300);
    EXPECT_TRUE(QFile::exists(store->audioURL(id)));
    EXPECT_FALSE(QFile::exists(store->rawAudioURL(id)));
}

// A title given to the start is followed by the time; a title or series the
// user gave while the recording ran is kept by the stop.
TEST_F(RecorderTest, TitlesGivenAtTheStartAndWhileRecordingAreKept)
{
    QCoro::waitFor(recorder->start(RecordingKind::online, true, std::nullopt, ScreenMode::off, u"zh-CN"_s,
                                   u"周会 会议"_s));
    ASSERT_EQ(recorder->phase(), Recorder::Phase::recording);
    const SessionMeta started = *recorder->current();
    EXPECT_EQ(started.title, defaultTitleText(u"周会 会议"_s, started.createdAt));
    EXPECT_TRUE(started.titleIsAutomatic);
    EXPECT_EQ(store->meta(started.id)->title, started.title);

    SessionMeta renamed = *store->meta(started.id);
    renamed.title = u"产品评审"_s;
    renamed.titleIsAutomatic = false;
    renamed.series = u"周会"_s;
    store->save(renamed);
    const auto meta = end();
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->title, u"产品评审"_s);
    EXPECT_FALSE(meta->titleIsAutomatic);
    EXPECT_EQ(meta->series, u"周会"_s);
    EXPECT_EQ(store->meta(started.id), meta);
}

// Words said right after the start key are in the recording and its live text, although the speech
// model and the recognizer take a second or more to be ready: the capture starts with the key.
TEST_F(RecorderTest, WordsSaidRightAfterTheStartKeyAreKeptAndHeard)
{
    const Speech greeting = speech(u"greeting"_s, u"good morning everyone. today we look at the plan for the spring"_s);
    QElapsedTimer wall;
    wall.start();
    QProcess* player = nullptr;
    double playedFrom = 0;  // when the player began, by the same clock as the key (a busy machine's timer comes late)
    QTimer::singleShot(200, [&] {
        player = play(greeting, u"mic_feed"_s);
        playedFrom = double(wall.elapsed()) / 1000;
    });
    ASSERT_TRUE(begin(RecordingKind::inPerson, true, u"en-US"_s));
    const double started = double(wall.elapsed()) / 1000;
    const QString id = recorder->current()->id;
    ASSERT_TRUE(waitFor([&] { return player != nullptr; }));
    ASSERT_TRUE(played(player));
    ASSERT_TRUE(elapsedReaches(0.2 + greeting.seconds() + 0.5));
    const double stopCalled = double(wall.elapsed()) / 1000;
    const auto meta = end();
    ASSERT_TRUE(meta);

    // The sound from the key on: the first word sits where it was said.
    const SpeechBuffer sound = AudioFiles::read(store->audioURL(id));
    const std::vector<qint16> voice = greeting.voice();
    const std::vector<qint16> firstWords(voice.begin(), voice.begin() + std::ptrdiff_t(std::min<size_t>(voice.size(), 16000)));
    const Match heard = bestMatch(sound, firstWords);
    EXPECT_GT(heard.score, 0.8);
    const double keyToVoice = playedFrom + Speech::lead;
    const double latency = stopCalled - meta->duration;  // from the key to the first sample recorded
    EXPECT_NEAR(double(heard.offset) / 16000, keyToVoice - latency, 0.15);
    RecordProperty("keyToFirstSampleMs", int(latency * 1000));
    RecordProperty("startCallMs", int(started * 1000));
    std::printf("key to first sample %.0f ms (the start took %.0f ms, the player began at %.0f ms)\n", latency * 1000,
                started * 1000, playedFrom * 1000);

    // And the live text from it on: its first line starts with the voice (the words of an espeak
    // voice are heard loosely, "good morning" often as something else).
    const auto segments = store->transcript(id);
    ASSERT_FALSE(segments.empty());
    EXPECT_NEAR(segments.front().start, double(heard.offset) / 16000, 0.3);
    EXPECT_GE(segments.front().text.split(u' ', Qt::SkipEmptyParts).size(), 2) << segments.front().text.toStdString();
}

// The views that follow the phase are built on the main thread, a second or more on a busy
// machine: the capture was asked for before the phase first changed, so the sound is kept from the key.
TEST_F(RecorderTest, ASlowViewOnThePhaseChangeCostsNoSound)
{
    bool blocked = false;
    QObject::connect(recorder.get(), &Recorder::phaseChanged, [&] {
        if (!std::exchange(blocked, true))
            QThread::msleep(3000);  // stands for the live page being built
    });
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(begin(RecordingKind::inPerson, true, u"zh-CN"_s));
    ASSERT_TRUE(elapsedReaches(4));
    const double stopCalled = double(wall.elapsed()) / 1000;
    const auto meta = end();
    ASSERT_TRUE(meta);
    EXPECT_TRUE(blocked);
    EXPECT_LT(stopCalled - meta->duration, 2.0);  // from the key to the first sample kept
}

// While it records the machine does not idle, and a suspend the user asks for
// waits only for the recorder to save: logind, asked over the bus, lists the
// locks the recorder holds.
TEST_F(RecorderTest, ARecordingKeepsTheMachineAwakeButLetsTheUserSuspendIt)
{
    const ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
    LoginManager logind(*bus);
    ASSERT_TRUE(logind.isRegistered());
    const auto held = [&] {
        QStringList pairs;
        for (const Inhibitor& lock : LoginManager::askHeld(*bus).value_or(std::vector<Inhibitor>{}))
            pairs << lock.what + u' ' + lock.mode;
        pairs.sort();
        return pairs;
    };
    const QStringList recording{u"idle block"_s, u"sleep delay"_s};

    ASSERT_TRUE(begin(RecordingKind::online, true, u"en-US"_s));
    EXPECT_TRUE(waitFor([&] { return held() == recording; }, 10'000)) << held().join(u", "_s).toStdString();

    logind.announceSleep(true);
    EXPECT_TRUE(waitFor([&] { return held() == QStringList{u"idle block"_s}; }, 10'000));
    logind.announceSleep(false);
    EXPECT_TRUE(waitFor([&] { return held() == recording; }, 10'000));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::recording);
    const double resumedAt = recorder->elapsed();
    EXPECT_TRUE(elapsedReaches(resumedAt + 0.3)) << "records on after the machine woke";

    ASSERT_TRUE(end());
    EXPECT_TRUE(waitFor([&] { return held().isEmpty(); }, 10'000));
}
