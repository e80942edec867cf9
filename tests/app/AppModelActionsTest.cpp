/*
 * Drives the actions a user can take on a finished recording: swapping back an earlier transcript,
 * transcribing again, deleting, writing a report and running named commands. Each test puts files
 * and meta into a library on disk, calls the model, and then checks the files, the meta and the
 * model's maps of jobs and errors. A running job is either planted with setJob or started on audio
 * that holds no sound, so that it fails. Models from makeScripted leave the steps they start in
 * trail, where their order can be compared.
 */
#include "JobsFixture.h"

#include "library/CleanupState.h"
#include "library/TranscriptEdits.h"
#include "speech/SpeechLanguages.h"
#include "support/FileSizeLimit.h"

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;

namespace {

// The error a failed swap leaves in summaryErrors. It tells the user that neither transcript was
// touched, so the tests that expect it also look at the files.
const QString notSwapped = u"没能换回原来的转写稿，两份稿子都没有动。"_s;

}  // namespace

// redone() builds the starting point of the restore tests, and state() turns all that a restore
// may move into one text, so that "nothing changed" and "everything came back" are plain
// comparisons.
class AppModelActionsTest : public JobsFixture {
protected:
    // A re-transcribed recording: the new transcript current, the first one in the
    // "-before" files, its proofread text current only, its edits kept aside only.
    SessionMeta redone()
    {
        SessionMeta meta = addRecording(3);
        meta.locale = u"en-US"_s;
        meta.localeBefore = u"zh-CN"_s;
        meta.transcriptRedone = true;
        library().save(meta);
        library().saveTranscript({{0, 4, u"hello everyone"_s}}, meta.id);
        // The files kept aside are written by hand. There is no cleaned-before.json and no
        // edits.json, so a swap also has to move a file that has no counterpart, in either
        // direction.
        writeFile(path(u"transcript-before.jsonl"_s, meta.id), "{\"start\":0,\"end\":4,\"text\":\"大家好\"}\n");
        CleanupState cleaned;
        cleaned.paragraphs = {{0, 4, u"Hello, everyone."_s}};
        library().saveCleaned(cleaned, meta.id);
        writeFile(path(u"edits-before.json"_s, meta.id), "[{\"start\":0,\"end\":4,\"text\":\"大家好！\"}]");
        SpeakerFile file({{0, 4, u"S1"_s}});
        // A fix is keyed by the time of its paragraph and so belongs to the current transcript; it
        // must not be applied to the other one after a swap.
        file.fixes = {{u"00:00:00"_s, u"S2"_s}};
        library().saveSpeakers(file, meta.id);
        return meta;
    }

    // What a restore may change, as one comparable text.
    QString state(const QString& id)
    {
        QStringList out;
        // The speakers file is not among these: a round trip leaves an empty fixesBefore in it
        // that was absent at first, so it would never compare equal.
        for (const QString& name : {u"transcript.jsonl"_s, u"transcript-before.jsonl"_s, u"cleaned.json"_s,
                                    u"cleaned-before.json"_s, u"edits.json"_s, u"edits-before.json"_s})
            out.append(name + u'=' + QString::fromUtf8(readFile(path(name, id))));
        const SessionMeta meta = *library().meta(id);
        // Unset fields are written as "-", which keeps an unset transcriptRedone apart from one
        // that holds false, written as 0.
        out.append(meta.locale + u'/' + meta.localeBefore.value_or(u"-"_s) + u'/'
                   + (meta.transcriptRedone ? QString::number(*meta.transcriptRedone) : u"-"_s));
        return out.join(u'\n');
    }
};

TEST_F(AppModelActionsTest, RestoringTwiceBringsEverythingBack)
{
    const SessionMeta meta = redone();
    const QString start = state(meta.id);
    AppModel& m = make();

    m.restoreTranscript(meta.id);
    EXPECT_EQ(QString::fromUtf8(readFile(path(u"transcript.jsonl"_s, meta.id))).contains(u"大家好"_s), true);
    // The proofread text goes aside with its transcript. The first transcript has none to put in
    // its place, so the name stays empty, while the edits kept aside become current.
    EXPECT_FALSE(QFileInfo::exists(path(u"cleaned.json"_s, meta.id)));
    EXPECT_TRUE(QFileInfo::exists(path(u"cleaned-before.json"_s, meta.id)));
    EXPECT_TRUE(QFileInfo::exists(path(u"edits.json"_s, meta.id)));
    EXPECT_FALSE(m.transcript(meta.id)->cleaned);  // the first transcript was never proofread
    SessionMeta now = *library().meta(meta.id);
    EXPECT_EQ(now.locale, u"zh-CN"_s);
    EXPECT_EQ(now.localeBefore, u"en-US"_s);
    // The field is an optional, so this asks that it is unset, not that it holds false.
    EXPECT_FALSE(now.transcriptRedone);
    // The fixes are set aside, not dropped: the second restore brings them back.
    EXPECT_TRUE(m.speakerFile(meta.id)->fixes.isEmpty());
    EXPECT_TRUE(m.summaryErrors().isEmpty());

    m.restoreTranscript(meta.id);
    EXPECT_EQ(state(meta.id), start);
    const SpeakerFile file = *library().speakers(meta.id);
    EXPECT_EQ(file.fixes.value(u"00:00:00"_s), u"S2"_s);
    const QMap<QString, QString> none;
    EXPECT_EQ(file.fixesBefore, none);  // absent before, an empty map now
}

TEST_F(AppModelActionsTest, ARestoreWhoseMetaCannotBeSavedIsUndone)
{
    const SessionMeta meta = redone();
    const QString start = state(meta.id);
    const QByteArray speakersBefore = readFile(library().speakersURL(meta.id));
    AppModel& m = make();
    {
        // The limit lasts until the end of the inner block, so the restore below that block has
        // room to write again.
        const FileSizeLimit full(8);  // the disk is "full"
        m.restoreTranscript(meta.id);
    }
    // transcriptRedone still says where the first transcript is: a new
    // re-transcription keeps it instead of overwriting it.
    EXPECT_EQ(state(meta.id), start);
    // The speakers file is not part of state(), so its bytes are compared separately: an undone
    // restore leaves the fixes where they were.
    EXPECT_EQ(readFile(library().speakersURL(meta.id)), speakersBefore);
    EXPECT_EQ(m.summaryErrors().value(meta.id), notSwapped);

    // The disk has room again: the restore goes through.
    m.restoreTranscript(meta.id);
    EXPECT_FALSE(library().meta(meta.id)->transcriptRedone);
}

TEST_F(AppModelActionsTest, ARestoreWithNothingToSwapOrWhileAJobRuns)
{
    const SessionMeta meta = redone();
    const QString start = state(meta.id);
    AppModel& m = make();
    // This job has no work behind it; its entry alone is enough to make the restore do nothing.
    m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, {}});
    m.restoreTranscript(meta.id);
    EXPECT_EQ(state(meta.id), start);
    m.setJob(meta.id, std::nullopt);

    // Without a current transcript there is no pair to swap. The one kept aside stays under its
    // own name instead of being moved into the gap.
    QFile::remove(path(u"transcript.jsonl"_s, meta.id));
    m.restoreTranscript(meta.id);
    EXPECT_EQ(m.summaryErrors().value(meta.id), notSwapped);
    EXPECT_TRUE(QFileInfo::exists(path(u"transcript-before.jsonl"_s, meta.id)));
}

TEST_F(AppModelActionsTest, RetranscribingShowsItsLanguageAndLeavesTheTranscriptWhenItFails)
{
    const SessionMeta meta = addRecording(4);
    library().saveTranscript({{0, 4, u"大家好"_s}}, meta.id);
    const QByteArray transcript = readFile(library().transcriptURL(meta.id));
    AppModel& m = make();

    // Only raw audio: nothing happens.
    writeFile(library().rawAudioURL(meta.id), QByteArray(3200, '\0'));
    m.retranscribe(meta.id);
    EXPECT_TRUE(m.jobs().isEmpty());

    // With this file in place the job starts, although there is no sound in it to transcribe.
    writeFile(library().audioURL(meta.id), "not sound");
    // Every status the job shows: one that fails at once (no model here) still showed its first.
    QStringList shown;
    QObject::connect(&m, &AppModel::jobsChanged, &m, [&] {
        // The signal may also come when a job goes, and then there is no status to note.
        if (m.jobs().contains(meta.id))
            shown.append(m.jobs().value(meta.id).status);
    });
    struct Case {
        std::optional<QString> locale;
        QString status;
    };
    // Without a given language the status names none; with one it shows the language's label, not
    // its code.
    for (const Case& c : {Case{std::nullopt, u"正在从录音重新转写…"_s},
                          Case{u"en-US"_s, u"正在用「"_s + SpeechLanguages::label(u"en-US"_s)
                                               + u"」重新转写…"_s}}) {
        shown.clear();
        m.retranscribe(meta.id, c.locale);
        ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 30'000));
        EXPECT_EQ(shown.value(0), c.status);
        const QString error = m.summaryErrors().value(meta.id);
        // The sentence has a fixed opening and a fixed end around a reason that varies, so only
        // the two ends are compared.
        EXPECT_TRUE(error.startsWith(u"重新转写没有成功："_s) && error.endsWith(u"。原来的转写稿没有动。"_s))
            << error.toStdString();
        // The reason's own stop does not double the sentence's; the failure is the job's own.
        EXPECT_FALSE(error.contains(u"。。"_s) || error.contains(u".。"_s)) << error.toStdString();
        EXPECT_EQ(m.failedJob(meta.id), AppModel::FailedJob::retranscription);
        EXPECT_EQ(readFile(library().transcriptURL(meta.id)), transcript);
        // The old transcript is put aside only once there is a new one. A failure leaves no
        // "-before" file and no flag, so there is nothing to restore.
        EXPECT_FALSE(QFileInfo::exists(path(u"transcript-before.jsonl"_s, meta.id)));
        EXPECT_FALSE(library().meta(meta.id)->transcriptRedone);
    }
}

TEST_F(AppModelActionsTest, DeletingMovesToTheTrashOrSaysWhyNot)
{
    const SessionMeta kept = addRecording(5);
    const SessionMeta gone = addRecording(6);
    AppModel& m = makeScripted();
    m.setSlideJob(gone.id, 0.3);
    TaskHandle slides;
    // The map gets a copy of the handle. The test keeps the other one and sees the cancellation
    // through it after the entry is gone.
    m.slideTasks().insert(gone.id, slides);
    // The recording being deleted is the one on screen, so the route has to leave it.
    m.setRoute(Route::session(gone.id));
    m.deleteSession(gone.id);
    EXPECT_TRUE(slides.isCancelled());
    EXPECT_TRUE(m.slideJobs().isEmpty() && m.slideTasks().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(library().folder(gone.id)));
    EXPECT_EQ(m.route(), Route::record());
    ASSERT_EQ(m.sessions().size(), 1u);

    // When the move to the trash fails, the folder, the list entry and the route all stay as they
    // were, and the notice says why.
    breakTrash();
    m.setRoute(Route::session(kept.id));
    m.deleteSession(kept.id);
    ASSERT_TRUE(notified(u"没能移到回收站"_s));
    // The title stands between the Unicode marks U+2068 and U+2069, which keep its writing
    // direction from affecting the words around it.
    EXPECT_TRUE(notice(u"没能移到回收站"_s).body.startsWith(u"「\u2068讲座\u2069」没能移到回收站"_s));
    EXPECT_TRUE(QFileInfo::exists(library().folder(kept.id)));
    EXPECT_EQ(m.sessions().size(), 1u);
    EXPECT_EQ(m.route(), Route::session(kept.id));
}

TEST_F(AppModelActionsTest, AReportStartsOnlyWithAClientATranscriptAndNoOtherJob)
{
    const SessionMeta meta = addRecording(7);
    AppModel& m = makeScripted();
    m.generateReport(meta.id, false, false);
    EXPECT_FALSE(m.reportErrors().value(meta.id).isEmpty());  // the client's reason: no profile
    EXPECT_TRUE(m.reportJobs().isEmpty());

    connect(Kind::anthropic);
    // With a profile there is a client, and the next condition shows: a recording without a
    // transcript gets an error and no job.
    m.generateReport(meta.id, false, false);
    EXPECT_EQ(m.reportErrors().value(meta.id), u"转写稿是空的，没有可整理的内容。"_s);

    library().saveTranscript({{0, 4, u"大家好"_s}}, meta.id);
    // Client and transcript are both there now, so the planted job is the only thing that holds
    // the report back.
    m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, {}});
    m.generateReport(meta.id, true, false);
    EXPECT_TRUE(m.reportJobs().isEmpty());
    m.setJob(meta.id, std::nullopt);

    m.generateReport(meta.id, true, true);
    // A report that starts clears the error left by the earlier attempt.
    EXPECT_TRUE(m.reportErrors().isEmpty());
    // The last argument ends up in the step: true gives "open" here, and the report command below
    // gives "closed".
    EXPECT_EQ(trail->steps, QStringList{u"report "_s + meta.id + u" open"_s});
    EXPECT_TRUE(waitFor([&] { return m.reportJobs().isEmpty(); }));
}

TEST_F(AppModelActionsTest, RunCommandsActOnlyOnTheirExactNames)
{
    SessionMeta meta = addRecording(8);
    library().saveTranscript({{0, 4, u"大家好"_s}}, meta.id);
    writeFile(library().audioURL(meta.id), "not sound");
    AppModel& m = makeScripted();

    // The first two differ from real commands by a capital and a missing letter, and
    // "retranscribe" lacks its colon and language. "voices" is a real command, but it has no
    // speakers to work on yet.
    for (const QString& command : {u"Summary"_s, u"speaker"_s, u"retranscribe"_s, u"voices"_s})
        m.runCommand(command, meta.id);
    settle();
    EXPECT_TRUE(m.jobs().isEmpty());
    EXPECT_TRUE(trail->steps.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"voices-check.json"_s, meta.id)));  // no speakers.json

    m.runCommand(u"speakers"_s, meta.id);
    // Speakers asked for by hand are marked "manual"; those the chain starts by itself are marked
    // "auto".
    EXPECT_TRUE(waitFor([&] { return trail->steps == QStringList{u"speakers "_s + meta.id + u" manual"_s}; }));

    // Voice vectors from each speaker's longest turns, at most eight.
    std::vector<SpeakerTurn> turns;
    // The lengths run 1, 2, 3, 1 s and so on: three turns of 3 s, three of 2 s and four of 1 s.
    // The eight longest are therefore all of the first two groups and two of the last.
    for (int i = 0; i < 10; ++i)
        turns.push_back({i * 10.0, i * 10.0 + 1 + i % 3, u"S1"_s});
    turns.push_back({200, 201, u"S2"_s});
    library().saveSpeakers(SpeakerFile(turns), meta.id);
    // The turns were saved straight to the library, so the model has to drop what it may hold of
    // the old speakers file.
    m.forgetSpeakerFile(meta.id);
    m.runCommand(u"voices"_s, meta.id);
    const QString check = path(u"voices-check.json"_s, meta.id);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(check); }));
    // The second number matches the turns used: eight of the ten of S1, and the only one of S2.
    EXPECT_EQ(readFile(check), "{\"S1\":[0.5,8],\"S2\":[0.5,1]}");
    ASSERT_EQ(speakers->lastSpans.value(u"S1"_s).size(), 8u);
    EXPECT_EQ(speakers->lastSpans.value(u"S1"_s)[0].start, 20);  // 3 s long, the earliest of those
    speakers->failVoices = true;
    m.runCommand(u"voices"_s, meta.id);
    // A failure replaces the earlier result with an empty object, so old numbers are not taken for
    // new ones.
    EXPECT_TRUE(waitFor([&] { return readFile(check) == "{}"; }));

    m.runCommand(u"retranscribe:en-US"_s, meta.id);
    // The job is entered before runCommand returns, so its status can be read without a wait.
    EXPECT_EQ(m.jobs().value(meta.id).status,
              u"正在用「"_s + SpeechLanguages::label(u"en-US"_s) + u"」重新转写…"_s);
    // A report is not started while that job runs.
    connect(Kind::openAICompatible);
    m.runCommand(u"report"_s, meta.id);
    EXPECT_TRUE(m.reportJobs().isEmpty());
    ASSERT_TRUE(waitFor([&] { return m.jobs().isEmpty(); }, 30'000));
    m.runCommand(u"report"_s, meta.id);
    EXPECT_EQ(trail->steps.last(), u"report "_s + meta.id + u" closed"_s);
}

// The language of "retranscribe:" comes from the settings: only a speech language
// of the app starts a job ("_" read as "-"); anything else names no model folder.
TEST_F(AppModelActionsTest, RetranscribeCommandTakesOnlyASpeechLanguage)
{
    SessionMeta meta = addRecording(8);
    library().saveTranscript({{0, 4, u"大家好"_s}}, meta.id);
    writeFile(library().audioURL(meta.id), "not sound");
    AppModel& m = makeScripted();

    // A language has to match exactly once "_" is read as "-": upper and lower case are not evened
    // out, and spaces are not trimmed.
    for (const QString& locale : {u"../../en-US"_s, u"xx-XX"_s, u"en-US/../../x"_s, u""_s, u"EN-us "_s}) {
        SCOPED_TRACE(locale.toStdString());
        m.runCommand(u"retranscribe:"_s + locale, meta.id);
        EXPECT_TRUE(m.jobs().isEmpty());
    }
    m.runCommand(u"retranscribe:en_US"_s, meta.id);
    ASSERT_TRUE(m.jobs().contains(meta.id));
    EXPECT_EQ(m.jobs().value(meta.id).status,
              u"正在用「"_s + SpeechLanguages::label(u"en-US"_s) + u"」重新转写…"_s);
    // The job is waited out so that it does not run on into the end of the test.
    ASSERT_TRUE(waitFor([&] { return m.jobs().isEmpty(); }, 30'000));
}
