/*
 * Runs summary jobs through AppModel against a scripted model service and checks the status lines,
 * the requests, the saved files, the errors and the desktop notices. A test typically connects a
 * peer, seeds a recording, builds the model with make() and starts the job with summarize() or
 * writeSummary(). The job's entry in jobs() marks it as running, so results are read only once
 * that entry is gone. The first two tests follow a whole run, short and long; the others cover
 * failed replies, proofreading switched off, refused starts and the report page.
 */
#include "SummaryFixture.h"

#include "app/model/Processing.h"
#include "library/TranscriptTexts.h"
#include "services/RecordingPrefs.h"
#include "summary/Cleanup.h"
#include "summary/Prompts.h"
#include "support/Golden.h"

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;

namespace {

// Waits until the recording has no job entry, and gives false if the limit passes first. A job
// that failed or was refused leaves no entry either, so true means that nothing is running, not
// that a summary was saved.
bool done(AppModel& m, const QString& id) { return waitFor([&] { return !m.jobs().contains(id); }, 20'000); }

// Counts from 0 up to and including blocks, so the list is one longer than the number of blocks: 3
// blocks give 0/3, 1/3, 2/3 and 3/3.
QStringList proofreadingLines(int blocks)
{
    QStringList out;
    for (int i = 0; i <= blocks; ++i)
        out.append(u"正在校对转写稿（%1/%2）…"_s.arg(i).arg(blocks));
    return out;
}

}  // namespace

// The parameter picks the service's dialect, so a TEST_P body runs once for each Kind listed
// below. Tests that need one dialect only use SummaryFixture with TEST_F.
class AppModelSummaryTest : public SummaryFixture, public ::testing::WithParamInterface<Kind> {};

INSTANTIATE_TEST_SUITE_P(Dialects, AppModelSummaryTest, ::testing::Values(Kind::openAICompatible, Kind::anthropic));

TEST_P(AppModelSummaryTest, ARecordingOfThreeThousandCharacters)
{
    ModelPeer& service = connect(GetParam());
    const SessionMeta meta = seed(530);
    AppModel& m = make();
    // This rule is why the saved text is compared with SummaryScript::saved as it stands. The long
    // recording's test sets no rule and has to expect the other spelling.
    m.setReplacementRules({{{u"欧拉奇"_s}, u"Orlatch"_s}});
    const auto paragraphs = Transcript::paragraphs(library().transcript(meta.id));
    qsizetype characters = 0;
    for (const auto& p : paragraphs)
        characters += p.text.size();
    // The three blocks and five requests expected below hold for a transcript of about this
    // length, so a change to the seeded text fails here first and not in the middle of the checks.
    ASSERT_GT(characters, 2800);
    ASSERT_LT(characters, 3200);
    const int blocks = int(Cleanup::blocks(paragraphs).size());
    ASSERT_EQ(blocks, 3);

    // The watcher has to be in place before the start: the job entry already exists when
    // summarize() returns, so a later one could miss the connecting line.
    watchStatus(m, meta.id);
    const qint64 revision = m.revision();
    m.summarize(meta.id, SummaryTemplate::talk(), std::nullopt);
    ASSERT_TRUE(m.jobs().contains(meta.id));  // the entry is there before anything suspends
    ASSERT_TRUE(done(m, meta.id));

    // The status lines in order; each belongs to the processing card's step it names.
    QStringList expected = {u"正在连接 测试模型…"_s};
    expected += proofreadingLines(blocks);
    expected += {u"正在写总结…"_s, u"(none)"_s};
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(Processing::summaryStep(statuses[0]), 1);
    EXPECT_EQ(Processing::summaryStep(statuses[1]), 1);
    // Index 0 is the connecting line and the proofreading lines take 1 to blocks + 1. With 3
    // blocks this reads statuses[5], the line about writing the summary.
    EXPECT_EQ(Processing::summaryStep(statuses[blocks + 2]), 2);

    // The requests: the term pass, three blocks side by side, then the one summary request.
    ASSERT_EQ(service.exchanges().size(), 5u);
    EXPECT_TRUE(SummaryScript::isTermPass(service.exchanges()[0]));
    EXPECT_EQ(service.maxInFlight(), 3);
    for (const ModelExchange& e : service.exchanges()) {
        EXPECT_EQ(e.dialect, GetParam());
        // Only the summary request carries the summary prompt, in the Chinese version; the term
        // pass and the blocks share the cleanup prompt.
        EXPECT_EQ(e.system, SummaryScript::isSummary(e) ? Prompts::systemPrompt(WriteLanguage::zh) : Cleanup::systemPrompt());
        // Blocks overlap, so their order among the exchanges is not relied on. The first block is
        // recognised by the paragraph that starts at 00:00:00.
        if (SummaryScript::isBlock(e) && e.user.contains(u"\n[00:00:00] "_s))
            expectGolden(u"job-block-1.txt"_s, e.user);
    }
    expectGolden(u"job-term-pass.txt"_s, service.exchanges()[0].user);
    expectGolden(u"job-summary.txt"_s, service.exchanges()[4].user);

    // cleaned.json holds every paragraph proofread, with the terms, names and model.
    const auto cleaned = library().cleaned(meta.id);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->paragraphs.size(), paragraphs.size());
    for (const auto& p : cleaned->paragraphs)
        EXPECT_FALSE(p.text.contains(u"章三"_s));
    EXPECT_EQ(cleaned->terms, (QStringList{u"张三"_s, u"论语"_s}));
    // A name entry puts the corrected spelling before the arrow and the one it replaced after it.
    EXPECT_EQ(cleaned->names, QStringList{u"张三←章三"_s});
    EXPECT_EQ(cleaned->models, QStringList{profile.model});

    // summary.md after the time-bullet rewrite and the replacement rules; the meta fields and the title.
    EXPECT_EQ(library().summary(meta.id), SummaryScript::saved);
    const SessionMeta after = *library().meta(meta.id);
    EXPECT_EQ(after.summaryTemplate, u"talk"_s);
    EXPECT_EQ(after.summaryModel, profile.model);
    EXPECT_EQ(after.summaryLanguage, u"zh"_s);
    EXPECT_FALSE(after.summaryStale);
    EXPECT_EQ(after.title, u"讲座笔记整理的方法"_s);
    EXPECT_TRUE(m.summaryErrors().isEmpty());
    EXPECT_TRUE(m.cleaners().isEmpty());
    // A lower bound: the job has to raise the revision at least twice, and further raises are
    // allowed.
    EXPECT_GE(m.revision(), revision + 2);
    EXPECT_EQ(m.sessions().front().title, after.title);

    ASSERT_TRUE(notified(u"总结好了"_s));
    // The title sits between U+2068 and U+2069, the Unicode marks that isolate its writing
    // direction, so a right-to-left title cannot reorder the text around it.
    EXPECT_EQ(notice(u"总结好了"_s).body, u"\u2068讲座笔记整理的方法\u2069"_s);
}

TEST_P(AppModelSummaryTest, ALongRecordingGoesPartByPart)
{
    ModelPeer& service = connect(GetParam());
    const SessionMeta meta = seed(6000, 30);  // a paragraph every 30 s for 100 minutes
    AppModel& m = make();
    const auto paragraphs = Transcript::paragraphs(library().transcript(meta.id));
    const int blocks = int(Cleanup::blocks(paragraphs).size());
    ASSERT_GT(blocks, 4);  // more than one wave
    watchStatus(m, meta.id);
    auto job = m.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
    ASSERT_TRUE(done(m, meta.id));

    QStringList expected = {u"正在连接 测试模型…"_s};
    expected += proofreadingLines(blocks);
    // Three parts give four lines, 0/3 to 3/3, between the last proofreading line and the one
    // about writing.
    for (int i = 0; i <= 3; ++i)
        expected.append(u"录音较长，分段整理中（%1/3）…"_s.arg(i));
    expected += {u"正在写总结…"_s, u"(none)"_s};
    EXPECT_EQ(statuses, expected);

    // At most four blocks and then three parts in flight; the merge comes last.
    int blockCalls = 0;
    int partCalls = 0;
    for (const ModelExchange& e : service.exchanges()) {
        if (SummaryScript::isBlock(e)) {
            ++blockCalls;
            // The count leaves out the request itself: at most 3 already open means at most 4
            // together. For parts the limit below is one lower.
            EXPECT_LT(e.inFlightBefore, 4);
        } else if (SummaryScript::partOf(e)) {
            ++partCalls;
            EXPECT_LT(e.inFlightBefore, 3);
        }
    }
    EXPECT_EQ(blockCalls, blocks);
    EXPECT_EQ(partCalls, 3);
    // The peak comes from the blocks, since the parts never exceed three.
    EXPECT_EQ(service.maxInFlight(), 4);
    const ModelExchange& merge = service.exchanges().back();
    EXPECT_TRUE(merge.user.startsWith(u"下面是一段长录音按时间分成 3 部分后整理的笔记。"_s));
    // The notes are joined in the order of the parts, so part 3 closes the text whichever reply
    // came back last.
    EXPECT_TRUE(merge.user.endsWith(u"### 第 3 部分笔记\n[00:00:00] 第 3 部分的笔记"_s));
    for (const ModelExchange& e : service.exchanges())
        if (SummaryScript::partOf(e) == 2)
            expectGolden(u"job-part-2.txt"_s, e.user);
    EXPECT_EQ(library().summary(meta.id), QString(SummaryScript::saved).replace(u"Orlatch"_s, u"欧拉奇"_s));  // no rules
    ASSERT_TRUE(notified(u"总结好了"_s));
}

TEST_F(SummaryFixture, AReplyCutOffAtTheLengthLimitIsNotSaved)
{
    // The scripted answer stays as it is and only the summary reply gets the flag, so the flag
    // alone has to keep the text from being saved.
    connect(Kind::openAICompatible, [](const ModelExchange& e) {
        ModelAnswer a = SummaryScript::answer(e);
        a.cutOff = SummaryScript::isSummary(e);
        return a;
    });
    RecordingPrefs::setAutoClean(false);
    const SessionMeta meta = seed(120, 6, false);
    // With an earlier summary on disk, a partial text written over it would show in the comparison
    // below.
    library().saveSummary(u"# 以前的总结"_s, meta.id);
    AppModel& m = make();
    auto job = m.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
    ASSERT_TRUE(done(m, meta.id));
    EXPECT_EQ(library().summary(meta.id), u"# 以前的总结"_s);
    const QString error = m.summaryErrors().value(meta.id);
    EXPECT_TRUE(error.contains(u"长度上限"_s)) << error.toStdString();
    // The meta fields stay unset as well, so the old summary is not labelled with the template of
    // the failed run.
    EXPECT_FALSE(library().meta(meta.id)->summaryTemplate);
    ASSERT_TRUE(notified(u"总结失败"_s));
    // The notice carries the isolated title, a full-width colon and the whole error. The log takes
    // only the error's first line, so the entry does not spread over several lines.
    EXPECT_EQ(notice(u"总结失败"_s).body, u"\u2068讲座\u2069："_s + error);
    EXPECT_TRUE(log().contains(u"summary "_s + meta.id + u": "_s + error.section(u'\n', 0, 0)));
}

TEST_F(SummaryFixture, AServiceThatRepeatsTheKeyNeverShowsIt)
{
    // A key of the usual shape, and one that only its being the user's key gives away.
    for (const QString& key : {u"sk-proj-4fJ9kQ2mZx7LwP0aB"_s, u"Zq7~local~pass"_s}) {
        SCOPED_TRACE(key.toStdString());
        connect(Kind::openAICompatible, [key](const ModelExchange&) {
            return ModelAnswer{u"Incorrect API key provided: "_s + key + u". Find your key in the console."_s, {},
                               false, 401, -1};
        });
        keys->setKey(key, profile.id);
        RecordingPrefs::setAutoClean(false);
        const SessionMeta meta = seed(60, 6, false);
        AppModel& m = make();
        auto job = m.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
        ASSERT_TRUE(done(m, meta.id));
        const QString error = m.summaryErrors().value(meta.id);
        EXPECT_TRUE(error.startsWith(u"接口返回错误 401："_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(u"[hidden]"_s)) << error.toStdString();
        EXPECT_FALSE(error.contains(key)) << error.toStdString();
        // The notification server's list grows across both rounds of the loop, so one failure is
        // expected after the first key and two after the second.
        const auto failures = [&] {
            return std::count_if(server->calls().begin(), server->calls().end(),
                                 [](const NotificationServer::Call& c) { return c.summary == u"总结失败"_s; });
        };
        // The notice may arrive after the job entry is gone, so it is awaited before the bodies
        // are searched for the key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return failures() == (key.startsWith(u"sk-"_s) ? 1 : 2); }, 30'000));
        for (const NotificationServer::Call& c : server->calls())
            EXPECT_FALSE(c.body.contains(key)) << c.body.toStdString();
    }
}

TEST_F(SummaryFixture, WithoutProofreadingTheStoredResultStillCounts)
{
    ModelPeer& service = connect(Kind::openAICompatible);
    RecordingPrefs::setAutoClean(false);
    const SessionMeta meta = seed(60);
    CleanupState stored;
    stored.terms = {u"知远"_s};
    const auto paragraphs = Transcript::paragraphs(library().transcript(meta.id));
    // Start and end are copied from the transcript's first paragraph, so the stored text can take
    // exactly that paragraph's place in the request.
    stored.paragraphs = {{paragraphs[0].start, paragraphs[0].end, u"校对过的第一段。"_s}};
    library().saveCleaned(stored, meta.id);
    SessionMeta own = *library().meta(meta.id);
    own.outputLanguage = u"klingon"_s;  // no choice: the setting, then automatic
    library().save(own);
    AppModel& m = make();
    auto job = m.writeSummary(meta.id, SummaryTemplate::defaultFor(RecordingKind::inPerson), std::nullopt);
    ASSERT_TRUE(done(m, meta.id));
    // A single request: with proofreading off there is no term pass and there are no blocks, so
    // the terms and the corrected paragraph below can only come from the stored cleanup.
    ASSERT_EQ(service.exchanges().size(), 1u);
    const QString user = service.exchanges()[0].user;
    EXPECT_TRUE(user.startsWith(SummaryTemplate::defaultFor(RecordingKind::inPerson).instruction));
    EXPECT_TRUE(user.contains(u"关键词表（校对时确认的写法）：知远\n\n"_s));
    EXPECT_TRUE(user.contains(u"[00:00:00] 校对过的第一段。"_s));
    EXPECT_EQ(library().meta(meta.id)->title, u"讲座笔记整理的方法"_s);
}

TEST_F(SummaryFixture, JobsThatCannotStart)
{
    const SessionMeta meta = seed(60);
    AppModel& m = make();
    // No profile at all: the factory's text, no job, no notice.
    auto none = m.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
    // Gives pending turns a chance to run first, so that a job started by mistake would be seen by
    // the checks.
    settle();
    EXPECT_TRUE(m.summaryErrors().value(meta.id).startsWith(u"还没有接 AI。"_s));
    EXPECT_TRUE(m.jobs().isEmpty());

    connect(Kind::openAICompatible);
    // Unlike seed(), this leaves the recording without any transcript text to summarize.
    SessionMeta empty = addRecording(2);
    auto nothing = m.writeSummary(empty.id, SummaryTemplate::talk(), std::nullopt);
    settle();
    EXPECT_EQ(m.summaryErrors().value(empty.id), u"转写稿是空的，没有可总结的内容。"_s);
    EXPECT_TRUE(m.jobs().isEmpty());

    // Another job of the recording: refused without a word.
    m.setJob(meta.id, SummaryJob{u"正在转写…"_s, {}});
    auto busy = m.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
    settle();
    EXPECT_EQ(m.jobs().value(meta.id).status, u"正在转写…"_s);
    // Covers all three attempts: none sent a request, and none raised a notice.
    EXPECT_TRUE(peer->exchanges().empty());
    EXPECT_TRUE(server->calls().empty());
}

namespace {

// Notes the ids in place of writing a page. Repeats are kept, so a page written twice would show
// as two entries.
class CountingExchange : public ExchangeService {
public:
    std::optional<QString> writeReportPage(AppModel&, const QString& id) override
    {
        written.append(id);
        return std::nullopt;
    }
    QStringList written;
};

}  // namespace

TEST_F(SummaryFixture, AReportPageIsWrittenAgainOnlyWhereThereIsOne)
{
    connect(Kind::openAICompatible);
    RecordingPrefs::setAutoClean(false);
    auto exchange = std::make_shared<CountingExchange>();
    // Has to be set before make() so that the model gets this object; the test's own pointer reads
    // the list afterwards.
    services.exchange = exchange;
    const SessionMeta withPage = seed(60, 6, false);
    const SessionMeta without = addRecording(2);
    // The page lies in the recording's folder under its export name, with a generator tag. The
    // other recording has no such file, so the refresh below must do nothing.
    writeFile(path(withPage.exportBaseName() + u".html"_s, withPage.id),
              R"(<!doctype html><meta charset="utf-8"><meta name="generator" content="Orlatch">)");
    AppModel& m = make();
    m.refreshReportPage(without.id);
    EXPECT_TRUE(exchange->written.isEmpty());
    auto job = m.writeSummary(withPage.id, SummaryTemplate::talk(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(withPage.id); }));
    // Exactly one entry: the finished summary has the existing page written once.
    EXPECT_EQ(exchange->written, QStringList{withPage.id});
}
