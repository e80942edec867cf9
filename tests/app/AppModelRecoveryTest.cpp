/*
 * Checks what the app does at launch with recordings that an earlier run left unfinished, using a
 * real RecordingController in place of the fixture's usual recorder. Each test first puts
 * recordings on disk, then calls launch() to build the model and recoverAtLaunch() to start the
 * work. That work goes on in the background, so the tests wait for notices, for an empty job list
 * or for a saved state, and then read the library back from disk. Files must be in place before
 * recoverAtLaunch(), because they are what it decides on.
 */
#include "JobsFixture.h"

#include "library/RecordingLock.h"
#include "library/TranscriptTime.h"
#include "recording/AudioFiles.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"
#include "support/LockHolder.h"
#include "support/Need.h"

using namespace Qt::StringLiterals;

// A library as a crash leaves it, finished at launch by the real recorder.
class AppModelRecoveryTest : public JobsFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the controller below takes library() and dereferences notifier.
        JobsFixture::SetUp();
        ORLATCH_NEED(speechRecognitionInstalled(), "pocketsphinx-testdata and pocketsphinx-en-us");
        controller = std::make_shared<RecordingController>(library(), *notifier);
    }

    // The recorder goes into services before the model is built from them. The assignment destroys
    // an old model after the new one is constructed, so a test that launches twice resets model
    // first to keep the two from overlapping.
    AppModel& launch()
    {
        services.recorder = controller;
        model = std::make_unique<AppModel>(library(), services);
        return *model;
    }

    // Left in the state "recording": raw audio and a live transcript whose last line was cut.
    SessionMeta interrupted(int day, const QString& locale, const QString& title = u"周会"_s)
    {
        // The day sets the start date, so a recording with a higher day is the newer one.
        SessionMeta meta = library().create(RecordingKind::online, locale,
                                            QDateTime(QDate(2025, 4, day), QTime(9, 0), QTimeZone::utc()));
        meta.title = title;
        library().save(meta);
        writeSpeech(library().rawAudioURL(meta.id));
        // The second line stops inside its "end" key and has no newline, as when a write is cut
        // off halfway.
        writeFile(library().transcriptURL(meta.id), "{\"start\":0,\"end\":2,\"text\":\"the\"}\n{\"start\":2,\"en");
        return meta;
    }

    // Made once per test and held here, so it outlives model.reset() and a second launch gets the
    // same controller.
    std::shared_ptr<RecordingController> controller;
};

// Three kinds of leftover in one launch: a recording cut off midway, a finished one still without
// text, and a finished one with raw audio beside it.
TEST_F(AppModelRecoveryTest, AnInterruptedRecordingAndAMissingTranscriptAreFinished)
{
    const SessionMeta cut = interrupted(1, u"en-US"_s);
    SessionMeta waiting = addRecording(2, u"讲座"_s, u"en-US"_s);
    waiting.needsTranscript = true;
    library().save(waiting);
    writeSpeech(path(u"speech.pcm"_s, waiting.id));
    AudioFiles::compress(path(u"speech.pcm"_s, waiting.id), library().audioURL(waiting.id));
    const SessionMeta stray = addRecording(3);
    writeSpeech(library().rawAudioURL(stray.id));

    AppModel& m = launch();
    QStringList recovering;
    // Connected before recoverAtLaunch(), since an entry may come and go before the waits below
    // look. Each id is noted once, however often the signal fires.
    QObject::connect(&m, &AppModel::jobsChanged, &m, [&] {
        for (auto it = m.jobs().cbegin(); it != m.jobs().cend(); ++it)
            if (it->status == u"正在恢复中断的录制…"_s && !recovering.contains(it.key()))
                recovering.append(it.key());
    });
    m.recoverAtLaunch();
    // Read with no wait in between, so the entry must be there when recoverAtLaunch() returns.
    EXPECT_EQ(m.jobs().value(waiting.id).status, u"正在把录音转成文字…"_s);
    ASSERT_TRUE(notified(u"已恢复中断的录制"_s));
    // An empty job list alone doesn't show that the stray raw audio was dealt with, so its
    // compressed file is awaited as well.
    ASSERT_TRUE(waitFor([&] { return m.jobs().isEmpty() && QFileInfo::exists(library().audioURL(stray.id)); },
                        60'000));

    const SessionMeta back = *library().meta(cut.id);
    EXPECT_EQ(back.state, SessionMeta::State::ready);
    EXPECT_FALSE(back.needsTranscript);
    EXPECT_GT(back.duration, 1);
    EXPECT_TRUE(QFileInfo::exists(library().audioURL(cut.id)));
    EXPECT_FALSE(QFileInfo::exists(library().rawAudioURL(cut.id)));
    EXPECT_GT(library().transcript(cut.id).size(), 0u);
    // The cut fragment followed by a newline would mean it was kept as a line of its own.
    EXPECT_FALSE(readFile(library().transcriptURL(cut.id)).contains("\"en\n"));
    EXPECT_EQ(recovering, QStringList{cut.id});
    const auto& n = notice(u"已恢复中断的录制"_s);
    // U+2068 and U+2069 isolate the title's text direction, so a right-to-left title can't reorder
    // the sentence around it.
    EXPECT_EQ(n.body, u"「\u2068周会\u2069」上次没有正常结束，已经找回 "_s + Transcript::clock(back.duration) + u" 的录音并重新转写。"_s);

    EXPECT_FALSE(library().meta(waiting.id)->needsTranscript);
    EXPECT_FALSE(library().transcript(waiting.id).empty());
    EXPECT_FALSE(QFileInfo::exists(library().rawAudioURL(stray.id)));
    EXPECT_EQ(m.sessions().size(), 3u);
}

// A language this system has no speech model for (an unknown one, or one Debian has none for):
// the notice says the sound is back and why there is no text, not that it was transcribed or
// that the network is to blame.
TEST_F(AppModelRecoveryTest, ARecoveryWhoseTranscriptionFailedDoesNotSayItWasTranscribed)
{
    const SessionMeta unknown = interrupted(1, u"xx-XX"_s, u"甲"_s);
    const SessionMeta chinese = interrupted(2, u"zh-CN"_s, u"乙"_s);
    AppModel& m = launch();
    m.recoverAtLaunch();
    const auto bodyFor = [&](const QString& title) {
        QString body;
        // Polls the notices until one opens with this title. On a timeout the body stays empty;
        // EXPECT is used because a lambda that returns a value can't hold an ASSERT.
        const bool found = QTest::qWaitFor(
            [&] {
                for (const auto& call : server->calls())
                    if (call.summary == u"已恢复中断的录制"_s && call.body.startsWith(u"「"_s + Notifier::name(title) + u"」"_s))
                        body = call.body;
                return !body.isEmpty();
            },
            30'000);
        EXPECT_TRUE(found) << "no notice for " << title.toStdString();
        return body;
    };
    for (const QString& title : {u"甲"_s, u"乙"_s}) {
        const QString body = bodyFor(title);
        EXPECT_TRUE(body.contains(u"离线语音识别模型"_s)) << body.toStdString();
        EXPECT_FALSE(body.contains(u"联网"_s) || body.contains(u"并重新转写"_s)) << body.toStdString();
    }
    for (const SessionMeta& cut : {unknown, chinese}) {
        const SessionMeta back = *library().meta(cut.id);
        EXPECT_EQ(back.state, SessionMeta::State::ready);
        EXPECT_EQ(back.needsTranscript, true);  // a model installed later can still give it text
    }
}

// Another app still records into it (however slow or stopped): it holds the
// recording's lock, and the launch leaves the recording alone until it ends.
TEST_F(AppModelRecoveryTest, ARecordingWhoseOwnerLivesIsLeftAlone)
{
    const SessionMeta cut = interrupted(1, u"en-US"_s);
    const SessionMeta live = interrupted(2, u"en-US"_s, u"正在录的会"_s);  // newer: the first one looked at
    const QByteArray raw = readFile(library().rawAudioURL(live.id));
    auto owner = std::make_unique<LockHolder>(RecordingLock::path(library(), live.id));
    ASSERT_TRUE(owner->held());

    AppModel& m = launch();
    QStringList recovering;
    // Notes a job of any status, so even a plain transcription of the live recording would fail
    // the comparison below.
    QObject::connect(&m, &AppModel::jobsChanged, &m, [&] {
        for (auto it = m.jobs().cbegin(); it != m.jobs().cend(); ++it)
            if (!recovering.contains(it.key()))
                recovering.append(it.key());
    });
    m.recoverAtLaunch();
    // The live recording is looked at first, so by the time this notice for the older one arrives
    // it has already been passed over.
    ASSERT_TRUE(notified(u"已恢复中断的录制"_s));
    ASSERT_TRUE(waitFor([&] { return m.jobs().isEmpty(); }, 60'000));
    EXPECT_EQ(recovering, QStringList{cut.id});
    EXPECT_EQ(library().meta(cut.id)->state, SessionMeta::State::ready);
    EXPECT_EQ(library().meta(live.id)->state, SessionMeta::State::recording);
    EXPECT_EQ(readFile(library().rawAudioURL(live.id)), raw);
    EXPECT_FALSE(QFileInfo::exists(library().audioURL(live.id)));
    for (const auto& call : server->calls())
        EXPECT_FALSE(call.body.contains(u"正在录的会"_s)) << call.body.toStdString();

    // Its owner gone without finishing it: the next launch recovers it.
    owner.reset();
    model.reset();
    AppModel& next = launch();
    next.recoverAtLaunch();
    // The two checks after this don't wait: the audio must exist and the lock file be gone once
    // the saved state reads ready.
    ASSERT_TRUE(waitFor([&] { return library().meta(live.id)->state == SessionMeta::State::ready; }, 60'000));
    EXPECT_TRUE(QFileInfo::exists(library().audioURL(live.id)));
    EXPECT_FALSE(QFileInfo::exists(RecordingLock::path(library(), live.id)));
}

TEST_F(AppModelRecoveryTest, AnOrderlyLibraryStartsNothing)
{
    addRecording(1);
    AppModel& m = launch();
    const qint64 revision = m.revision();
    m.recoverAtLaunch();
    // Gives work queued by the launch time to show itself; without it the checks could pass too
    // early.
    settle();
    EXPECT_EQ(m.revision(), revision);
    EXPECT_TRUE(m.jobs().isEmpty());
    EXPECT_TRUE(server->calls().empty());
}
