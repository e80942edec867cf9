/*
 * Follows a recording from the moment it ends to its summary, and an imported one through its own
 * chain. A test prepares files and meta, then emits the recorder's finished signal or calls the
 * model, which decides between the trash, a provisional keep and the full chain of black bars,
 * speakers and summary. The needsTranscript and awaitingKeep flags in the saved meta carry that
 * decision from one step to the next. Steps are collected in trail and notices in the server's
 * calls. Much of the work runs later, so tests wait for a result, or settle before they check that
 * something did not happen.
 */
#include "JobsFixture.h"

#include "recording/AudioFiles.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;

namespace {

// A live service that says of one recording that the user threw it away, and says so once.
class DiscardingLive : public LiveService {
public:
    bool takeDiscard(const QString& id) override
    {
        if (discardID != id)
            return false;
        // The answer is used up as it is given, so an empty discardID also proves that the model
        // asked.
        discardID.clear();
        return true;
    }
    QString discardID;
};

bool folderExists(SessionStore& store, const QString& id) { return QFileInfo::exists(store.folder(id)); }

}  // namespace

// finished() only prepares the files on disk. Nothing runs until a test emits the signal or calls
// the model.
class AppModelChainTest : public JobsFixture {
protected:
    // A recording the recorder has just finished: its meta saved ready, with the
    // given live transcript.
    SessionMeta finished(double duration, const std::vector<TranscriptSegment>& segments, bool needsTranscript = false)
    {
        SessionMeta meta = addRecording(2);
        meta.duration = duration;
        // Set only when it applies, so that otherwise the field stays as addRecording left it.
        if (needsTranscript)
            meta.needsTranscript = true;
        library().save(meta);
        if (!segments.empty())
            library().saveTranscript(segments, meta.id);
        // A recording that still needs its transcript gets no audio here; each such test brings
        // the sound it is about.
        if (!needsTranscript)
            writeFile(library().audioURL(meta.id), "sound");  // the speaker step reads it
        return meta;
    }

    // Each job of the recording as it starts, by its first status, into the step log.
    void logJobs(AppModel& m, const QString& id)
    {
        // The flag is shared so that it lives on between calls of the handler. Only the change
        // from no job to a job is logged: a job that goes through three statuses gives one step,
        // and a second job after it gives another.
        auto running = std::make_shared<bool>(false);
        QObject::connect(&m, &AppModel::jobsChanged, &m, [this, &m, id, running] {
            const bool now = m.jobs().contains(id);
            if (now && !*running)
                trail->add(u"job "_s + m.jobs().value(id).status);
            *running = now;
        });
    }

    static std::vector<TranscriptSegment> words()
    {
        // Real sentences, so that the recording does not count as blank.
        return {{0, 5, u"大家好，今天我们讲怎么把一场讲座整理成真正有用的笔记。"_s},
                {6, 11, u"第一层是最核心的结论，第二层是支撑它的观点。"_s}};
    }
};

TEST_F(AppModelChainTest, AnAccidentalRecordingGoesToTheTrashAndAShortOneIsKeptProvisionally)
{
    // There are segments, but they hold only a full stop and spaces, which count as no words at
    // all.
    const std::vector<TranscriptSegment> blank = {{0, 1, u"。"_s}, {1, 2, u"  "_s}};
    struct Case {
        double duration;
        bool accidental;
    };
    // The two sides of the limit: a blank recording under 10 s is accidental, one of exactly 10 s
    // is kept for the user to decide.
    for (const Case c : {Case{9.9, true}, Case{10.0, false}}) {
        SCOPED_TRACE(c.duration);
        const SessionMeta meta = finished(c.duration, blank);
        AppModel& m = makeScripted();
        // Starts from a third page, so that either outcome shows as a change of route.
        m.setRoute(Route::settings());
        emit scripted->finished(meta);
        settle();
        EXPECT_EQ(folderExists(library(), meta.id), !c.accidental);
        EXPECT_EQ(m.sessions().size(), c.accidental ? 0u : 1u);
        if (c.accidental) {
            EXPECT_EQ(m.route(), Route::record());
            ASSERT_TRUE(notified(u"没有保存这次录制"_s));
            // The 9.9 s are rounded for the notice, which therefore speaks of 10 seconds although
            // the recording fell below the limit.
            EXPECT_TRUE(notice(u"没有保存这次录制"_s).body.startsWith(u"只录了 10 秒，"_s));
        } else {
            EXPECT_EQ(m.route(), Route::session(meta.id));
            EXPECT_EQ(library().meta(meta.id)->awaitingKeep, true);
            // Nothing runs after the black-bar check until the user keeps it.
            EXPECT_TRUE(trail->steps.isEmpty());
            EXPECT_TRUE(m.jobs().isEmpty() && m.speakerJobs().isEmpty());
        }
        // The model goes before the next round makes its own.
        model.reset();
    }
}

TEST_F(AppModelChainTest, ARecordingTheDiskStoppedIsKeptWithTheDiskStopsMessageAlone)
{
    // Stopped by a full disk seconds after the start: the disk stop has said it is saved.
    const SessionMeta meta = finished(3, {});
    AppModel& m = makeScripted();
    // Three seconds without words would otherwise go to the trash as accidental; the disk stop
    // takes precedence over that rule.
    scripted->diskStop = true;
    emit scripted->finished(meta);
    settle();
    EXPECT_TRUE(folderExists(library(), meta.id));
    ASSERT_EQ(m.sessions().size(), 1u);
    EXPECT_EQ(m.route(), Route::session(meta.id));
    // A second message would contradict the one that said the recording is saved.
    for (const auto& call : server->calls())
        EXPECT_NE(call.summary, u"没有保存这次录制"_s);
}

TEST_F(AppModelChainTest, ARecordingThatCannotGoToTheTrashIsNotReportedAsGone)
{
    // The recording is accidental by length and words, but with no trash to take it, it stays in
    // the list and is opened like a kept one.
    breakTrash();
    const SessionMeta meta = finished(3, {});
    AppModel& m = makeScripted();
    emit scripted->finished(meta);
    ASSERT_TRUE(notified(u"没能移到回收站"_s));
    EXPECT_TRUE(notice(u"没能移到回收站"_s).body.contains(u"还留在列表里"_s));
    EXPECT_TRUE(folderExists(library(), meta.id));
    ASSERT_EQ(m.sessions().size(), 1u);
    EXPECT_EQ(m.route(), Route::session(meta.id));
    // The notice of the failure has already come; settling gives a wrong second one time to appear
    // before the calls are searched.
    settle();
    for (const auto& call : server->calls())
        EXPECT_NE(call.summary, u"没有保存这次录制"_s);
}

TEST_F(AppModelChainTest, AMeetingTheUserThrewAwayGoesWithoutANotice)
{
    auto live = std::make_shared<DiscardingLive>();
    services.live = live;
    // An hour with words would be kept on its own merits, so only the live service's answer can
    // send it away.
    const SessionMeta meta = finished(3600, words());
    live->discardID = meta.id;
    AppModel& m = makeScripted();
    emit scripted->finished(meta);
    settle();
    EXPECT_FALSE(folderExists(library(), meta.id));
    EXPECT_TRUE(live->discardID.isEmpty());
    EXPECT_EQ(m.route(), Route::record());
    EXPECT_TRUE(trail->steps.isEmpty());
    // The user asked for this, so there is no notice, unlike for an accidental recording.
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(AppModelChainTest, AKeptRecordingRunsBlackBarsSpeakersThenTheSummary)
{
    connect(Kind::openAICompatible);
    const SessionMeta meta = finished(60, words());
    // The black-bar step needs a video; recordings without one start with the speakers, as the
    // next test shows.
    writeFile(path(u"talk.mp4"_s, meta.id), "video");
    AppModel& m = makeScripted();
    logJobs(m, meta.id);
    emit scripted->finished(meta);
    EXPECT_EQ(m.route(), Route::session(meta.id));
    // At 60 s with words the recording is kept at once, while the ones of 30 s further down wait
    // for an answer.
    EXPECT_FALSE(library().meta(meta.id)->awaitingKeep);
    ASSERT_TRUE(notified(u"总结好了"_s));
    // The notice can come while the job is still listed, so its end is waited for as well.
    EXPECT_TRUE(waitFor([&] { return m.jobs().isEmpty(); }));
    // The order matters: the speakers are settled before the summary connects. The job shows up
    // once, because logJobs leaves out its later statuses.
    EXPECT_EQ(trail->steps,
              (QStringList{u"blackbars "_s + meta.id + u" auto"_s, u"speakers "_s + meta.id + u" auto"_s,
                           u"job 正在连接 测试模型…"_s}));
    EXPECT_TRUE(speakers->sawJob);
    EXPECT_TRUE(m.speakerJobs().isEmpty() && m.videoJobs().isEmpty());
    EXPECT_TRUE(library().summary(meta.id));
}

TEST_F(AppModelChainTest, WithoutAProfileOrWithSummariesOffTheChainStopsEarlier)
{
    struct Case {
        bool profile;
        bool summarize;
        bool clean;
        QString last;  // the job after the speakers, if any
    };
    // Without a profile nothing follows the speakers, even with both settings on. With a profile
    // and summaries off, proofreading still runs by itself; with both off, nothing does.
    for (const Case& c : {Case{false, true, true, {}}, Case{true, false, true, u"job 正在校对转写稿…"_s},
                          Case{true, false, false, {}}}) {
        SCOPED_TRACE(c.last.toStdString());
        if (c.profile)
            connect(Kind::openAICompatible);
        else
            providers->setProfiles({});
        RecordingPrefs::setBool(RecordingPrefs::Keys::autoSummarize, c.summarize);
        RecordingPrefs::setBool(RecordingPrefs::Keys::autoClean, c.clean);
        // The log is shared by all rounds and has to be empty before each.
        trail->steps.clear();
        const SessionMeta meta = finished(120, words());
        AppModel& m = makeScripted();
        logJobs(m, meta.id);
        emit scripted->finished(meta);
        EXPECT_TRUE(waitFor([&] { return !trail->steps.isEmpty() && m.jobs().isEmpty(); }));
        settle();
        QStringList expected = {u"speakers "_s + meta.id + u" auto"_s};
        if (!c.last.isEmpty())
            expected.append(c.last);
        EXPECT_EQ(trail->steps.mid(0, expected.size()), expected);
        EXPECT_FALSE(library().summary(meta.id));
        model.reset();
    }
    settle();
    // No round makes a summary, so none may announce one.
    for (const auto& call : server->calls())
        EXPECT_NE(call.summary, u"总结好了"_s);
}

TEST_F(AppModelChainTest, KeepingAndDiscardingAProvisionalRecording)
{
    // All three have words but last only 30 s, which makes a finished recording provisional. The
    // last one is never reported as finished, so it never waits for an answer.
    const SessionMeta kept = finished(30, words());
    const SessionMeta thrown = finished(30, words());
    const SessionMeta decided = finished(30, words());
    AppModel& m = makeScripted();
    for (const SessionMeta& meta : {kept, thrown})
        emit scripted->finished(meta);
    settle();
    ASSERT_EQ(library().meta(kept.id)->awaitingKeep, true);
    EXPECT_TRUE(trail->steps.isEmpty());

    // Keeping clears the flag and takes up the chain where it had stopped, at the speakers.
    m.keepRecording(kept.id);
    EXPECT_FALSE(library().meta(kept.id)->awaitingKeep);
    EXPECT_TRUE(waitFor([&] { return trail->steps == QStringList{u"speakers "_s + kept.id + u" auto"_s}; }));

    // A second answer, or one for a recording that was never provisional, does nothing.
    m.keepRecording(kept.id);
    m.discardRecording(kept.id);
    m.discardRecording(decided.id);
    settle();
    EXPECT_TRUE(folderExists(library(), kept.id) && folderExists(library(), decided.id));
    // The single step is the one from the first keep; a second one would mean the chain had run
    // twice.
    EXPECT_EQ(trail->steps.size(), 1);

    m.setRoute(Route::session(thrown.id));
    m.discardRecording(thrown.id);
    EXPECT_FALSE(folderExists(library(), thrown.id));
    EXPECT_EQ(m.route(), Route::record());
    // Of the three recordings only the discarded one is gone.
    EXPECT_EQ(m.sessions().size(), 2u);
}

TEST_F(AppModelChainTest, AShortRecordingWithoutLiveTextIsTranscribedButWaitsForTheKeep)
{
    ORLATCH_NEED(speechRecognitionInstalled(), "pocketsphinx-testdata and pocketsphinx-en-us");
    connect(Kind::openAICompatible);
    SessionMeta meta = finished(5, {}, true);
    // The language is set to the one of the installed speech model, and the meta is saved again
    // because the model reads it from the library.
    meta.locale = u"en-US"_s;
    library().save(meta);
    ASSERT_TRUE(writeSpeech(library().rawAudioURL(meta.id)));
    // A runtime folder of this test's own: other tests make copies in the shared one.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Declared after the folder, so the variable is put back before the folder it names is
    // removed.
    const ScopedEnv ownRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    AppModel& m = makeScripted();
    emit scripted->finished(meta);
    // Never accidental without live text: kept provisionally and transcribed.
    ASSERT_TRUE(m.jobs().contains(meta.id));
    EXPECT_EQ(m.jobs().value(meta.id).status, u"正在把录音转成文字…"_s);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 60'000));
    EXPECT_TRUE(m.transcribeErrors().isEmpty());
    EXPECT_FALSE(library().transcript(meta.id).empty());
    // The two flags are independent: a finished transcription clears the first and leaves the
    // user's answer open.
    EXPECT_FALSE(library().meta(meta.id)->needsTranscript);
    EXPECT_EQ(library().meta(meta.id)->awaitingKeep, true);
    // The raw audio was copied into this user's private folder, and the copy is gone.
    const QDir copies(runtime.path() + u"/orlatch"_s);
    EXPECT_TRUE(copies.exists());
    EXPECT_TRUE(copies.isEmpty());
    settle();
    // The transcription alone does not lead on to the speakers; that waits for the keep.
    EXPECT_TRUE(trail->steps.isEmpty());

    writeFile(library().audioURL(meta.id), "sound");  // the speaker step reads the compressed audio
    m.keepRecording(meta.id);
    // With words, audio and the answer all there, the rest of the chain runs through to the
    // summary.
    ASSERT_TRUE(notified(u"总结好了"_s));
    EXPECT_EQ(trail->steps.value(0), u"speakers "_s + meta.id + u" auto"_s);
}

// audio.pcm is the sound as recorded, audio.m4a its 32 kbit/s AAC: while both
// are there the raw audio is read, by the transcription after a recording and
// by transcribing again. Here audio.m4a holds only silence, so its words
// would be none.
TEST_F(AppModelChainTest, ARecordingWithItsRawAudioStillThereIsTranscribedFromIt)
{
    ORLATCH_NEED(speechRecognitionInstalled(), "pocketsphinx-testdata and pocketsphinx-en-us");
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const ScopedEnv ownRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    AppModel& m = makeScripted();
    const struct {
        const char* job;
        std::function<void(const QString&)> run;
    } jobs[] = {
        {"after the recording", [&](const QString& id) { m.startTranscription(id); }},
        {"again", [&](const QString& id) { m.retranscribe(id, u"en-US"_s); }},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.job);
        // The recording already has other words, so the result also shows that they were replaced.
        SessionMeta meta = finished(120, {{0, 3, u"an earlier text"_s}}, true);
        meta.locale = u"en-US"_s;
        library().save(meta);
        ASSERT_TRUE(writeSpeech(library().rawAudioURL(meta.id)));
        const QString quiet = library().folder(meta.id) + u"/quiet.pcm"_s;
        // As many zero bytes as the speech has, so the compressed file is just as long but silent.
        writeFile(quiet, QByteArray(qsizetype(QFileInfo(library().rawAudioURL(meta.id)).size()), '\0'));
        AudioFiles::compress(quiet, library().audioURL(meta.id));

        job.run(meta.id);
        ASSERT_TRUE(m.jobs().contains(meta.id));
        ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 60'000));
        EXPECT_TRUE(m.transcribeErrors().isEmpty());
        EXPECT_TRUE(m.summaryErrors().isEmpty());
        QStringList words;
        for (const TranscriptSegment& s : library().transcript(meta.id))
            words << s.text;
        // The recogniser need not be exact: of the eight words at most three may be wrong. Silence
        // would give 8 of 8, and the earlier text, which shares only "an", 7 of 8.
        EXPECT_LT(wordErrorRate(u"he was not an ill disposed young man"_s, words.join(u' ')), 0.5)
            << words.join(u' ').toStdString();
        EXPECT_TRUE(QFile::exists(library().rawAudioURL(meta.id))) << "reading it leaves it in place";
        EXPECT_TRUE(QDir(runtime.path() + u"/orlatch"_s).isEmpty()) << "the copy is gone";
        settle();
    }
}

TEST_F(AppModelChainTest, AFailedTranscriptionSaysSoAndStillNeedsItsTranscript)
{
    AppModel& m = makeScripted();
    // No language of the recognisers, and the default Chinese one that has no model here:
    // neither comes with a network, and the notice says what is true.
    const struct {
        QString locale;
        QString notice;
    } cases[] = {
        {u"xx-XX"_s, u"这台电脑没有「xx-XX」的离线语音识别模型，这条录音转不成文字。录音已经保存好。"_s},
        {u"zh-CN"_s, u"这台电脑没有「普通话（简体）」的离线语音识别模型，这条录音转不成文字。录音已经保存好。"_s},
    };
    // Kept outside the loop because the last recording is used again below.
    SessionMeta meta;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.toStdString());
        meta = finished(120, {}, true);
        meta.locale = c.locale;
        library().save(meta);
        writeFile(library().rawAudioURL(meta.id), QByteArray(32'000, '\0'));
        emit scripted->finished(meta);
        ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 30'000));
        EXPECT_EQ(m.transcribeErrors().value(meta.id), c.notice);
        EXPECT_EQ(library().meta(meta.id)->needsTranscript, true);  // the sound stays for a later try
        EXPECT_TRUE(log().contains(u"transcribing "_s + meta.id + u" failed: "_s));
    }
    // These recordings are long enough to be kept, so the chain ended at the failed transcription
    // and not for want of an answer.
    EXPECT_TRUE(trail->steps.isEmpty());

    // Without any audio the job does not start at all.
    QFile::remove(library().rawAudioURL(meta.id));
    // The error of the last round is cleared, so that one set by the next call would show.
    m.setError(AppModel::ErrorMap::transcribe, meta.id, std::nullopt);
    m.startTranscription(meta.id);
    EXPECT_TRUE(m.jobs().isEmpty());
    EXPECT_FALSE(m.transcribeErrors().contains(meta.id));
}

TEST_F(AppModelChainTest, TheImportChainRunsSlidesSpeakersAndTheTalkSummary)
{
    connect(Kind::openAICompatible);
    SessionMeta meta = finished(600, words());
    meta.kind = RecordingKind::inPerson;  // the talk template all the same
    // The offset is handed on to the slide step, where it appears as "1.5" at the end of the step.
    meta.videoOffset = 1.5;
    library().save(meta);
    writeFile(path(u"talk.mp4"_s, meta.id), "video");
    AppModel& m = makeScripted();
    auto chain = m.processImported(meta.id);
    // The returned future covers the whole chain, so the summary can be looked up as soon as it is
    // ready.
    ASSERT_TRUE(waitFor([&] { return chain.isReady(); }, 20'000));
    EXPECT_EQ(trail->steps.mid(0, 2),
              (QStringList{u"slides "_s + meta.id + u" 1.5"_s, u"speakers "_s + meta.id + u" auto"_s}));
    EXPECT_TRUE(library().summary(meta.id));
    // The template is stored with the recording, which shows the choice was made by the import and
    // not by the recording's kind.
    EXPECT_EQ(library().meta(meta.id)->summaryTemplate, SummaryTemplate::talk().id);
    EXPECT_TRUE(waitFor([&] { return m.slideJobs().isEmpty(); }));
    EXPECT_TRUE(m.slideTasks().isEmpty());
    ASSERT_TRUE(notified(u"幻灯片提取好了"_s));

    // Without a transcript only the slides are taken.
    trail->steps.clear();
    // With slides switched off as well nothing is left to do, yet the future still becomes ready.
    RecordingPrefs::setBool(RecordingPrefs::Keys::captureSlides, false);
    const SessionMeta silent = finished(600, {});
    auto quiet = m.processImported(silent.id);
    ASSERT_TRUE(waitFor([&] { return quiet.isReady(); }));
    EXPECT_TRUE(trail->steps.isEmpty());
    EXPECT_FALSE(library().summary(silent.id));
}

// The notice of a failed transcription names what went wrong: a sound file that
// does not read, or a transcript that could not be stored; never the network then.
TEST_F(AppModelChainTest, AFailedTranscriptionNamesItsCause)
{
    ORLATCH_NEED(speechRecognitionInstalled(), "pocketsphinx-testdata and pocketsphinx-en-us");
    AppModel& m = makeScripted();
    QTemporaryDir runtime;
    const ScopedEnv ownRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const struct {
        const char* what;
        std::function<void(const SessionMeta&)> prepare;
        QString opening;
    } cases[] = {
        {"audio that is not sound",
         [&](const SessionMeta& meta) { writeFile(library().audioURL(meta.id), "not sound at all"); },
         u"录音文件读不出来，没能转成文字（"_s},
        {"a transcript that cannot be stored",
         [&](const SessionMeta& meta) {
             ASSERT_TRUE(writeSpeech(library().rawAudioURL(meta.id)));
             // A folder that is not empty stands where the transcript file belongs, so the file
             // cannot take its place. The speech itself is readable, and only the storing fails.
             ASSERT_TRUE(QDir().mkpath(library().transcriptURL(meta.id) + u"/blocked"_s));
         },
         u"转好的文字没能存下来（"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionMeta meta = finished(120, {}, true);
        meta.locale = u"en-US"_s;
        library().save(meta);
        c.prepare(meta);
        m.startTranscription(meta.id);
        ASSERT_TRUE(m.jobs().contains(meta.id));
        ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 60'000));
        const QString notice = m.transcribeErrors().value(meta.id);
        // The opening names the cause; what follows in the brackets varies and is not compared.
        EXPECT_TRUE(notice.startsWith(c.opening)) << notice.toStdString();
        EXPECT_FALSE(notice.contains(u"联网"_s)) << notice.toStdString();
        // The flag stays set after either failure, so the recording can be transcribed later.
        EXPECT_EQ(library().meta(meta.id)->needsTranscript, true);
    }
}
