// Asking one recording and a series through the central model, answered by a
// language-model service on 127.0.0.1.

#include "ModelFixture.h"

#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "ask/AnswerRun.h"
#include "ask/AskJobs.h"
#include "ask/AskPrompts.h"
#include "base/Settings.h"
#include "library/SeriesGroups.h"
#include "library/SeriesStore.h"
#include "library/SpeakerFile.h"
#include "support/ModelPeer.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Reads an expected prompt from the folder that ORLATCH_ASK_GOLDEN names. A file that can't be
// opened marks the test as failed and gives its name, yet the function still returns, with an
// empty string, so the caller's comparison runs as well.
QString golden(const QString& name)
{
    QFile file(QStringLiteral(ORLATCH_ASK_GOLDEN) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tells a request about one part from the closing request by the first words of its user prompt,
// as Ask::extractPrompt writes them in Chinese or English. If that wording changes, no request
// counts as a part.
bool isExtraction(const ModelExchange& e)
{
    return e.user.startsWith(u"下面是一段长录音转写稿的第 "_s) || e.user.startsWith(u"Below is part "_s);
}

// Gives a test its own key file, provider list and AskJobs, and on demand a service to answer. A
// test seeds the library, calls connect() if it needs an answer, gets a model from make(), asks,
// then waits until the job's key leaves askJobs(). The key goes after success and failure alike,
// so the history and askErrors() tell which it was.
class AskJobsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        keys = std::make_unique<KeyFile>(home.path(u"keys.json"_s));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        services.ask = std::make_shared<AskJobs>();
    }

    void TearDown() override
    {
        // The peer goes last, so the service is still there while the base class takes down what
        // it holds.
        ModelFixture::TearDown();
        peer.reset();
    }

    // Makes a fresh peer the selected provider. The returned reference is good until the next
    // connect(), which destroys this peer. contextTokens decides whether a transcript goes out
    // whole or in parts: the short talks fit the default, while the long-recording tests pass 4000
    // to force a split.
    ModelPeer& connect(ModelPeer::Script script, qint64 contextTokens = 100000)
    {
        peer = std::make_unique<ModelPeer>(std::move(script));
        ProviderProfile profile = peer->profile(ProviderProfile::Kind::openAICompatible);
        profile.contextTokens = contextTokens;
        providers->setProfiles({profile});
        providers->select(profile.id);
        return *peer;
    }

    // A Chinese talk with two speakers, a pause and a slide.
    SessionMeta seedTalk()
    {
        SessionMeta meta = addRecording(3, u"笔记方法"_s);
        meta.pauses = std::vector<PausePoint>{{30, 125}};
        library().save(meta);
        // The segments at 0 and 40 s fall in A's turn (0 to 60) and the one at 75 s in B's (60 to
        // 90). B gets no entry in names below, so the talk has a named and an unnamed speaker. The
        // prompt made from all this is compared with ask-one-zh.txt, so a changed word or time
        // here needs the same change there.
        library().saveTranscript({{0, 5, u"大家好，今天讲怎么整理笔记。"_s},
                                  {40, 45, u"第一层是结论，欧拉奇帮你记时间点。"_s},
                                  {75, 80, u"有问题吗？"_s}},
                                 meta.id);
        library().saveSlides({{38, u"slide-1.jpg"_s, u"三层笔记法\n结论 / 观点 / 方法"_s}}, meta.id);
        SpeakerFile speakers;
        speakers.turns = {{0, 60, u"A"_s}, {60, 90, u"B"_s}};
        speakers.names = {{u"A"_s, u"张老师"_s}};
        library().saveSpeakers(speakers, meta.id);
        return meta;
    }

    // Every status the job showed under `key`, repeats left out, "(none)" once it is gone.
    void watch(AppModel& m, const QString& key)
    {
        // QObject:: is needed because the fixture's own connect() would be found first. With &m as
        // the context object, the connection ends with the model.
        QObject::connect(&m, &AppModel::askJobsChanged, &m, [this, &m, key] {
            const auto it = m.askJobs().constFind(key);
            const QString status = it == m.askJobs().constEnd() ? u"(none)"_s : it->status;
            // Streaming can raise the signal many times under one status, so a status is added
            // just when it differs from the last one noted.
            if (statuses.isEmpty() || statuses.last() != status)
                statuses.append(status);
            if (it != m.askJobs().constEnd() && !it->text.isEmpty())
                texts.append(it->text);
        });
    }

    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;
    QStringList statuses;
    QStringList texts;
};

}  // namespace

TEST_F(AskJobsTest, AskingOneRecordingStreamsTheAnswerAndStoresIt)
{
    const SessionMeta meta = seedTalk();
    ModelPeer& p = connect([](const ModelExchange&) {
        return ModelAnswer::of(u"讲者说笔记分三层，欧拉奇记时间点 [00:00:40]。先写结论，再写观点，最后写方法，这样复习的时候最省力。"_s);
    });
    AppModel& m = make();
    // The rule turns 欧拉奇 into Orlatch. That shows in the stored answer below, while the streamed
    // text still has 欧拉奇, so the rules act on what is stored and not on what is shown as it
    // arrives.
    m.assignReplacementRules({{{u"欧拉奇"_s}, u"Orlatch"_s}});
    // With an entry already there, the new one has to be appended; it is looked up at index 1
    // below.
    library().saveAskHistory({{u"上一问"_s, u"见 [第1场 00:40](kest-open:x@40)"_s, QDateTime::fromSecsSinceEpoch(1)}},
                             meta.id);
    watch(m, meta.id);
    const qint64 revision = m.revision();

    // The blanks and the line break around the question are dropped before it is stored, as the
    // history check shows.
    m.ask(u"  这场讲了什么？\n"_s, meta.id);
    // The job is listed by the time ask() returns, and that entry is what the next ask() for the
    // same recording meets.
    ASSERT_TRUE(m.askJobs().contains(meta.id));
    m.ask(u"第二个问题"_s, meta.id);  // dropped while the first is answered
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));

    // One request shows that the second question was neither sent nor kept for later.
    ASSERT_EQ(p.exchanges().size(), 1u);
    EXPECT_EQ(p.exchanges()[0].system, golden(u"ask-system-zh.txt"_s));
    EXPECT_EQ(p.exchanges()[0].user, golden(u"ask-one-zh.txt"_s));
    EXPECT_FALSE(p.exchanges()[0].thinking);
    EXPECT_EQ(statuses, (QStringList{u"正在读转写稿…"_s, u"正在回答…"_s, u"(none)"_s}));
    ASSERT_GE(texts.size(), 2);  // streamed bit by bit, raw model text
    EXPECT_TRUE(texts.last().contains(u"欧拉奇"_s));

    const auto history = library().askHistory(meta.id);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].question, u"这场讲了什么？"_s);
    EXPECT_EQ(history[1].answer, u"讲者说笔记分三层，Orlatch记时间点 [00:00:40]。先写结论，再写观点，最后写方法，这样复习的时候最省力。"_s);
    // Exactly one step: neither the streaming nor the dropped question moves the revision.
    EXPECT_EQ(m.revision(), revision + 1);
    EXPECT_FALSE(m.askErrors().contains(meta.id));

    m.clearAsks(meta.id);
    EXPECT_TRUE(library().askHistory(meta.id).empty());
}

TEST_F(AskJobsTest, AnEnglishRecordingGetsTheEnglishTexts)
{
    SessionMeta meta = addRecording(8, u"Note taking"_s, u"en-US"_s);
    // 3725 s is 1 h 2 min 5 s, the [01:02:05] that the scripted answer cites.
    library().saveTranscript({{0, 5, u"Welcome, today we talk about taking notes."_s},
                              {3725, 3730, u"Write the conclusion first."_s}},
                             meta.id);
    library().saveSlides({{3700, u"slide-1.jpg"_s, u"Three layers\n  conclusion   first "_s}}, meta.id);
    std::vector<AskEntry> earlier;
    // Five entries are more than the three that Ask::earlierBlock quotes, so the prompt gets
    // questions 3 to 5.
    for (int i = 1; i <= 5; ++i)
        earlier.push_back({u"Question %1"_s.arg(i), u"Answer %1"_s.arg(i), QDateTime::fromSecsSinceEpoch(i)});
    library().saveAskHistory(earlier, meta.id);
    ModelPeer& p = connect([](const ModelExchange&) { return ModelAnswer::of(u"Conclusion first [01:02:05]."_s); });
    AppModel& m = make();
    m.ask(u"What is first?"_s, meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
    ASSERT_EQ(p.exchanges().size(), 1u);
    EXPECT_EQ(p.exchanges()[0].system, golden(u"ask-system-en.txt"_s));
    EXPECT_EQ(p.exchanges()[0].user, golden(u"ask-one-en.txt"_s));
    // Five earlier entries and the new one: the limit of three applies to the prompt, not to what
    // is stored.
    EXPECT_EQ(library().askHistory(meta.id).size(), 6u);

    // A Japanese answer: the English texts with the Japanese language rule.
    meta.outputLanguage = OutputLanguages::rawValue(OutputLanguage::japanese);
    // ask() is handed just the id, so the new language has to be in the library before the
    // question is put.
    library().save(meta);
    m.ask(u"What is first?"_s, meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
    ASSERT_EQ(p.exchanges().size(), 2u);
    EXPECT_EQ(p.exchanges()[1].system, Ask::systemPrompt(WriteLanguage::ja));
    EXPECT_TRUE(p.exchanges()[1].system.startsWith(u"You answer questions about a recording"_s));
    EXPECT_TRUE(p.exchanges()[1].user.startsWith(u"Transcript:\n"_s));
}

// Three questions that end before any request. There is no connect(), so no provider is set, and
// no waitFor(), since the outcome has to stand when ask() returns.
TEST_F(AskJobsTest, NothingToAskOrNoOneToAnswer)
{
    const SessionMeta empty = addRecording(4);
    const SessionMeta talk = seedTalk();
    AppModel& m = make();
    m.ask(u" \n "_s, talk.id);
    EXPECT_TRUE(m.askJobs().isEmpty());
    EXPECT_TRUE(m.askErrors().isEmpty());

    // No provider is set here either, yet the error is about the transcript, so the material is
    // checked before the provider.
    m.ask(u"问"_s, empty.id);
    EXPECT_EQ(m.askErrors().value(empty.id), u"转写稿是空的，没有可以回答的内容。"_s);
    m.ask(u"问"_s, talk.id);  // no profile
    EXPECT_TRUE(m.askErrors().value(talk.id).startsWith(u"还没有接 AI。"_s));
    EXPECT_TRUE(m.askJobs().isEmpty());
}

// A transcript over the budget is first read part by part for notes, and the question is then
// answered from the notes alone.
TEST_F(AskJobsTest, LongMaterialIsReadInBatchesOfParts)
{
    SessionMeta meta = addRecording(5, u"长录音"_s);
    std::vector<TranscriptSegment> segments;
    // A segment starts every 100 s, so segment 1 begins at the [00:01:40] that the scripted note
    // gives.
    for (int i = 0; i < 100; ++i)
        segments.push_back({i * 100.0, i * 100.0 + 5,
                            u"第%1段，讲的是一件很长很长很长的事情，需要很多字来说明白它到底是什么意思，"
                            u"所以讲者又换了一种说法把同一件事情从头到尾仔细地再讲了一遍。"_s.arg(i)});
    library().saveTranscript(segments, meta.id);
    ModelPeer& p = connect(
        [](const ModelExchange& e) {
            // Part 2 alone yields a note. The others answer 无。, which counts as nothing found and
            // must stay out of the closing prompt. 第 2/ can't match part 12, whose prompt has 第
            // 12/.
            if (isExtraction(e))
                return ModelAnswer::of(e.user.contains(u"第 2/"_s) ? u"[00:01:40] 第1段有关"_s : u"无。"_s);
            return ModelAnswer::of(u"答案 [00:01:40]"_s);
        },
        4000);  // a budget of 2000 estimated tokens
    AppModel& m = make();
    watch(m, meta.id);
    m.ask(u"问"_s, meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
    EXPECT_FALSE(m.askErrors().contains(meta.id)) << m.askErrors().value(meta.id).toStdString();

    // The number of parts depends on how the text is split, so it is counted from the requests,
    // and the expected statuses are built from that count.
    int parts = 0;
    for (const ModelExchange& e : p.exchanges())
        parts += isExtraction(e) ? 1 : 0;
    ASSERT_GT(parts, 1);
    EXPECT_LE(p.maxInFlight(), 3);
    QStringList expected{u"正在读转写稿…"_s};
    // Progress runs from 0 to parts inclusive. Four parts would give five progress statuses, and
    // eight in all with the reading, answering and gone ones.
    for (int done = 0; done <= parts; ++done)
        expected.append(AnswerRun::partStatus(done, parts));
    expected << u"正在回答…"_s << u"(none)"_s;
    EXPECT_EQ(statuses, expected);
    const ModelExchange& last = p.exchanges().back();
    EXPECT_EQ(last.user, u"下面是从一段长录音里摘出的、和问题有关的内容（每行开头是录音里的时间）：\n"
                         u"[00:01:40] 第1段有关\n\n问题：问"_s);
    EXPECT_EQ(library().askHistory(meta.id).back().answer, u"答案 [00:01:40]"_s);
}

// An entry that can't be read is left out of the list, but its bytes must survive when the next
// answer rewrites ask.json.
TEST_F(AskJobsTest, ADamagedHistoryKeepsItsReadableEntries)
{
    const SessionMeta meta = seedTalk();
    connect([](const ModelExchange&) { return ModelAnswer::of(u"新的回答"_s); });
    AppModel& m = make();
    // The middle entry has no answer and a date that doesn't parse. The JSON around it is well
    // formed, so the entries on both sides can still be read.
    const QByteArray damaged = R"([{"question":"旧问","answer":"旧答","askedAt":"2025-03-01T10:00:00Z"},)"
                               R"({"question":"坏的","askedAt":"not a date"},)"
                               R"({"question":"再一问","answer":"再一答","askedAt":"2025-03-02T10:00:00Z"}])";
    const QString file = path(u"ask.json"_s, meta.id);
    {
        // The block closes the file, which flushes the bytes before the library reads them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    EXPECT_EQ(library().askHistory(meta.id).size(), 2u);  // the readable ones, for the views too

    m.ask(u"新问"_s, meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
    const auto history = library().askHistory(meta.id);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].question, u"旧问"_s);
    EXPECT_EQ(history[1].question, u"再一问"_s);
    EXPECT_EQ(history[2].answer, u"新的回答"_s);
    // The old file is set aside once, although the history has been read more than once by now,
    // and it is kept byte for byte.
    const QStringList aside = QDir(library().folder(meta.id)).entryList({u"ask.json.unreadable-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytesOf(QDir(library().folder(meta.id)).filePath(aside[0])), damaged);
}

// heldBack() gives a text when a question has to be turned away and tests false when it may go on.
// The clients are built directly, so no peer or request takes part.
TEST_F(AskJobsTest, TheBuiltInModelDoesNotWaitForARecordingToEnd)
{
    AppModel& m = make();
    const LLMClient local(ProviderProfile::localAI(), QString());
    const LLMClient remote(ProviderProfile::custom(), u"key"_s);
    // The same client passes before the phase changes, which shows that the recording is what
    // holds it back.
    EXPECT_FALSE(AskJobs::heldBack(m, local));
    recorder->setPhase(Recorder::Phase::recording);
    EXPECT_EQ(AskJobs::heldBack(m, local), AskJobs::heldBackText());
    EXPECT_FALSE(AskJobs::heldBack(m, remote));
}

TEST_F(AskJobsTest, ASeriesIsAnsweredWithLinksIntoItsRecordings)
{
    // Two recordings made at the same second: numbered by id, whatever the listing order.
    SessionMeta first = addRecording(6, u"第一讲"_s);
    SessionMeta second = library().create(RecordingKind::online, u"zh-CN"_s, first.createdAt);
    second.title = u"第二讲"_s;
    second.state = SessionMeta::State::ready;
    SessionMeta third = addRecording(7, u"第三讲"_s);
    for (SessionMeta* meta : {&first, &second, &third}) {
        meta->series = u"课程"_s;
        library().save(*meta);
    }
    // The numbering rests on this: with equal times the smaller id comes first, so the second
    // recording is 第2场 in the prompt and in the answer.
    ASSERT_LT(first.id, second.id);
    // 754 s is 12 min 34 s. The other two recordings have no transcript, yet this one is still
    // number 2, so the numbers count the recordings of the series and not the transcripts.
    library().saveTranscript({{754, 760, u"第二场讲到了复习。"_s}}, second.id);
    ModelPeer& p = connect([](const ModelExchange&) {
        // Three forms: a bare citation that becomes a link, one that is a link already and stays
        // as it is, and 第9场, which a series of three doesn't have and which stays plain text.
        return ModelAnswer::of(u"复习在 [第2场 00:12:34]，也见 [第2场 00:12:34](kest-open:x@1) 和 [第9场 00:00:01]。"_s);
    });
    AppModel& m = make();
    m.askSeries(u"课程"_s, u"讲了什么？"_s);
    const QString key = AppModel::seriesKey(u"课程"_s);
    ASSERT_TRUE(m.seriesAskJob(u"课程"_s));
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(key); }));

    ASSERT_EQ(p.exchanges().size(), 1u);
    EXPECT_EQ(p.exchanges()[0].user,
              u"转写稿：\n[第2场 00:12:34] 第二场讲到了复习。\n\n问题：讲了什么？\n\n"
              u"（转写稿每行开头写着第几场和时间，引用时照抄成 [第N场 HH:MM:SS]。）"_s);
    const auto history = SeriesStore::askHistory(u"课程"_s);
    ASSERT_EQ(history.size(), 1u);
    // The label loses its zero hour, 00:12:34 to 12:34, and the link holds the recording's id and
    // the time in seconds.
    EXPECT_EQ(history[0].answer, u"复习在 [第2场 12:34](kest-open:"_s + second.id
                                     + u"@754)，也见 [第2场 00:12:34](kest-open:x@1) 和 [第9场 00:00:01]。"_s);
    EXPECT_TRUE(library().askHistory(second.id).empty());

    m.askSeries(u" 课程 "_s, u"问"_s);  // another key, and a group of that exact name has no recordings
    EXPECT_EQ(m.askErrors().value(AppModel::seriesKey(u" 课程 "_s)), u"这个系列里的录音都没有转写稿。"_s);
    m.clearSeriesAsks(u"课程"_s);
    EXPECT_TRUE(SeriesStore::askHistory(u"课程"_s).empty());
}

// A slash can't be part of a file name, so Q1/2025 needs a changed one, which can then equal that
// of Q1-2025. The two histories must stay apart all the same.
TEST_F(AskJobsTest, SeriesWhoseNamesGiveOneFileNameKeepTheirOwnHistories)
{
    const QString names[] = {u"Q1/2025"_s, u"Q1-2025"_s};
    for (int i = 0; i < 2; ++i) {
        SessionMeta meta = addRecording(12 + i, u"第%1讲"_s.arg(i + 1));
        meta.series = names[i];
        library().save(meta);
        library().saveTranscript({{5, 9, u"第%1讲讲到了预算。"_s.arg(i + 1)}}, meta.id);
    }
    // Section 1, counted from 0, is the first transcript line after the heading. The answer thus
    // repeats the material of its own series and shows where it came from.
    connect([](const ModelExchange& e) { return ModelAnswer::of(u"答："_s + e.user.section(u'\n', 1, 1)); });
    AppModel& m = make();
    for (const QString& name : names) {
        m.askSeries(name, u"讲了什么？"_s);
        ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(AppModel::seriesKey(name)); }));
        EXPECT_FALSE(m.askErrors().contains(AppModel::seriesKey(name))) << name.toStdString();
    }
    // Both histories are read after both answers are in, so a second answer written over the first
    // would show here.
    for (int i = 0; i < 2; ++i) {
        const auto history = SeriesStore::askHistory(names[i]);
        ASSERT_EQ(history.size(), 1u) << names[i].toStdString();
        EXPECT_TRUE(history[0].answer.contains(u"第%1讲讲到了预算。"_s.arg(i + 1))) << history[0].answer.toStdString();
    }
}

TEST_F(AskJobsTest, AnEnglishSeriesCitesByRecordingNumber)
{
    SessionMeta first = addRecording(10, u"Part one"_s, u"en-US"_s);
    SessionMeta second = addRecording(11, u"Part two"_s, u"en-US"_s);
    for (SessionMeta* meta : {&first, &second}) {
        meta->series = u"Course"_s;
        library().save(*meta);
    }
    library().saveTranscript({{5, 9, u"Start with the goal."_s}}, first.id);
    library().saveTranscript({{3725, 3730, u"Review every week."_s}}, second.id);
    ModelPeer& p = connect([](const ModelExchange&) {
        // The first citation has a one-digit hour, 1:02:05, where the prompt writes 01:02:05. It
        // still has to lead to second 3725.
        return ModelAnswer::of(u"Weekly review [Recording 2 1:02:05]; the goal [Recording 1 00:00:05]."_s);
    });
    AppModel& m = make();
    m.askSeries(u"Course"_s, u"What should I do?"_s);
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(AppModel::seriesKey(u"Course"_s)); }));
    ASSERT_EQ(p.exchanges().size(), 1u);
    EXPECT_EQ(p.exchanges()[0].system, golden(u"ask-system-en.txt"_s));
    EXPECT_EQ(p.exchanges()[0].user,
              u"Transcript:\n[Recording 1 00:00:05] Start with the goal.\n[Recording 2 01:02:05] Review every week.\n\n"
              u"Question: What should I do?\n\n(Each transcript line starts with its recording number and time. "
              u"Cite them exactly as [Recording N HH:MM:SS].)"_s);
    const auto history = SeriesStore::askHistory(u"Course"_s);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].answer.contains(u"(kest-open:"_s + second.id + u"@3725)"_s)) << history[0].answer.toStdString();
    EXPECT_TRUE(history[0].answer.contains(u"(kest-open:"_s + first.id + u"@5)"_s)) << history[0].answer.toStdString();
}

// The second id is the first with -2 added, so it sorts after it. The times decide nothing, and
// both input orders must give the same result.
TEST(SeriesGroupsTest, EqualCreationTimesAreOrderedById)
{
    SessionMeta a, b;
    a.id = u"2025-03-06_100000"_s;
    b.id = u"2025-03-06_100000-2"_s;
    a.createdAt = b.createdAt = QDateTime::fromSecsSinceEpoch(1'741'255'200);
    a.series = b.series = u"课程"_s;
    for (const auto& list : {std::vector<SessionMeta>{a, b}, std::vector<SessionMeta>{b, a}}) {
        const auto groups = SeriesGroups::groups(list);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].sessions[0].id, a.id);
        EXPECT_EQ(groups[0].sessions[1].id, b.id);
    }
}

TEST_F(AskJobsTest, AFailedAnswerLeavesTheHistoryAsItWas)
{
    const SessionMeta meta = seedTalk();
    const std::vector<AskEntry> before = {{u"旧问"_s, u"旧答"_s, QDateTime::fromSecsSinceEpoch(1)}};
    library().saveAskHistory(before, meta.id);
    // An empty expected text means that there must be an error but its wording isn't compared.
    const std::vector<std::pair<ModelAnswer, QString>> cases = {
        {{QString(), {u"想了想"_s}, false, 200, -1}, u"接口没有返回内容。"_s},  // reasoning only
        {{u" \n "_s, {}, false, 200, -1}, u"接口没有返回内容。"_s},
        {{u"overloaded"_s, {}, false, 500, -1}, QString()},  // the service's own failure text
    };
    for (const auto& [answer, text] : cases) {
        // Each round gets its own peer and model but works on the same library, so an entry stored
        // by a failed round would also show in the later ones.
        ModelPeer& p = connect([answer](const ModelExchange&) { return answer; });
        AppModel& m = make();
        const qint64 revision = m.revision();
        m.ask(u"问"_s, meta.id);
        ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
        EXPECT_EQ(p.exchanges().size(), 1u);
        ASSERT_TRUE(m.askErrors().contains(meta.id));
        if (!text.isEmpty()) {
            EXPECT_EQ(m.askErrors().value(meta.id), text);
        }
        EXPECT_EQ(library().askHistory(meta.id), before);
        // A failure moves the revision by one, just as a stored answer does.
        EXPECT_EQ(m.revision(), revision + 1);
    }
}

TEST_F(AskJobsTest, AFailedPartStartsNoLaterBatch)
{
    SessionMeta meta = addRecording(5, u"长录音"_s);
    std::vector<TranscriptSegment> segments;
    for (int i = 0; i < 100; ++i)
        segments.push_back({i * 100.0, i * 100.0 + 5,
                            u"第%1段，讲的是一件很长很长很长的事情，需要很多字来说明白它到底是什么意思，"
                            u"所以讲者又换了一种说法把同一件事情从头到尾仔细地再讲了一遍。"_s.arg(i)});
    library().saveTranscript(segments, meta.id);
    ModelPeer& p = connect(
        [](const ModelExchange& e) {
            if (e.user.contains(u"第 1/"_s))
                return ModelAnswer{u"broken"_s, {}, false, 500, -1};
            return ModelAnswer::of(u"无"_s);
        },
        4000);
    AppModel& m = make();
    m.ask(u"问"_s, meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
    // One failed part ends the whole question: no closing request is built from the notes that did
    // arrive.
    EXPECT_TRUE(m.askErrors().contains(meta.id));
    EXPECT_EQ(p.exchanges().size(), 3u);  // the first batch of three, nothing after it
    EXPECT_TRUE(library().askHistory(meta.id).empty());
}

// The finished answer has to be added to the history as it stands at that moment. A list kept from
// when the question was asked would bring the cleared entry back.
TEST_F(AskJobsTest, ClearingWhileAnsweringKeepsOnlyTheNewEntry)
{
    const SessionMeta meta = seedTalk();
    library().saveAskHistory({{u"旧问"_s, u"旧答"_s, QDateTime::fromSecsSinceEpoch(1)}}, meta.id);
    connect([](const ModelExchange&) { return ModelAnswer{u"新答"_s, {}, false, 200, 400}; });
    AppModel& m = make();
    m.ask(u"新问"_s, meta.id);
    // The job must still be running here, or the clear would remove the new answer as well.
    ASSERT_TRUE(m.askJobs().contains(meta.id));
    m.clearAsks(meta.id);
    EXPECT_TRUE(m.askJobs().contains(meta.id));  // the running answer is left alone
    ASSERT_TRUE(waitFor([&] { return !m.askJobs().contains(meta.id); }));
    const auto history = library().askHistory(meta.id);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].answer, u"新答"_s);
    EXPECT_EQ(m.handEditCount(meta.id), 0);
}

// For equal times the library lists the larger id first, the reverse of the numbering inside a
// series, where the smaller id comes first.
TEST_F(AskJobsTest, TheLibraryListsEqualCreationTimesById)
{
    const SessionMeta a = addRecording(12);
    std::vector<QString> ids{a.id};
    for (int i = 0; i < 4; ++i) {
        SessionMeta more = library().create(RecordingKind::online, u"zh-CN"_s, a.createdAt);
        more.state = SessionMeta::State::ready;
        library().save(more);
        ids.push_back(more.id);
    }
    std::sort(ids.begin(), ids.end(), std::greater<>());
    std::vector<QString> listed;
    for (const SessionMeta& meta : library().all())
        listed.push_back(meta.id);
    EXPECT_EQ(listed, ids);
}
