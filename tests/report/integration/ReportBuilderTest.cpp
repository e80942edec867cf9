/*
 * Runs ReportBuilder against a scripted ModelPeer and checks what it sends, reports and returns.
 * stageOf() recognises a request by the opening of its user prompt, so a handler can answer by
 * stage whatever order the calls arrive in. build() feeds a talk to the builder, waits for the run
 * to end and gathers the progress with either the report or the exception in a Built. Prompts and
 * the encoded report are compared with golden files, while elapsed time and open connections show
 * whether calls beside a failed or cancelled one are ended.
 */
#include "report/ReportBuilder.h"

#include "ai/CancelToken.h"
#include "report/ReportCoding.h"
#include "report/ReportError.h"
#include "support/Await.h"
#include "support/Golden.h"
#include "support/ModelPeer.h"

#include "support/Testing.h"

#include <QElapsedTimer>
#include <QTimer>

#include <map>

using namespace Qt::StringLiterals;
using Progress = ReportBuilder::Progress;

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below. The numeric value of kind indexes the names, which ties the order of the
// strings to that of the enum. An outline step prints its character count, as in outline(250); the
// other kinds print done and total, as in writing(1, 4).
void PrintTo(const ReportProgress& p, std::ostream* os)
{
    static const char* names[] = {"notes", "outline", "writing", "polishing"};
    *os << names[int(p.kind)] << "(" << (p.kind == ReportProgress::Kind::outline ? p.characters : p.done);
    if (p.kind != ReportProgress::Kind::outline)
        *os << ", " << p.total;
    *os << ")";
}

namespace {

enum class Stage { notes, termCheck, outline, chapter, qa, gapFill, review, other };

// Matches by prefix, first hit wins. Several heads share their first characters, so each must run
// on to the point where it differs from the others. The heads are the builder's own prompt
// openings: rewording a prompt there means changing it here too, or its requests land in
// Stage::other. The English runs rely on the same Chinese heads.
Stage stageOf(const QString& user)
{
    const std::pair<QString, Stage> heads[] = {
        {u"下面是一场分享转写稿的一段"_s, Stage::notes},     {u"下面是从一场分享的语音转写里"_s, Stage::termCheck},
        {u"把一场分享整理成一份学习笔记网页"_s, Stage::outline}, {u"下面是一份学习笔记网页的提纲，以及第"_s, Stage::chapter},
        {u"下面是一场分享问答环节"_s, Stage::qa},           {u"下面是一份学习笔记网页里「"_s, Stage::gapFill},
        {u"下面是一份学习笔记网页的骨架"_s, Stage::review},
    };
    for (const auto& [head, stage] : heads)
        if (user.startsWith(head))
            return stage;
    return Stage::other;
}

// A talk of about 5,000 characters: two chapters with numbers and names, a slide,
// then questions between two speakers.
std::vector<TranscriptParagraph> chineseTalk()
{
    std::vector<TranscriptParagraph> out;
    out.push_back({0, 5, u"【幻灯片】找词的方法 / Ahrefs"_s});
    const QString filler = u"这一段讲的是怎么从对手出发找到有人搜但没人做好的词，先看流量再看关键词最后看页面，"_s;
    // Paragraph i covers seconds 40i + 5 to 40i + 44, so the last one (i = 29) ends at 1204, just
    // before the first question at 1205. That fits the outline reply, whose second chapter starts
    // at 600 s and whose questions start at 1200 s.
    for (int i = 0; i < 30; ++i) {
        QString text = u"老王："_s + filler.repeated(4);
        // The one filler paragraph with figures and names, at 85 to 124 s. The misspelt Semrash
        // and the doubtful Tolyfe are the words the term check rules on, and the figures come back
        // in the gap fill's reply.
        if (i == 2)
            text += u"我用 Semrash 和 Ahrefs 看对手，一个月收入 1,000 美元，转化率 35%，用了 12 个工具，Tolyfe 也试过。"_s;
        out.push_back({i * 40.0 + 5, i * 40.0 + 44, text});
    }
    out.push_back({1205, 1230, u"小李：新手应该先做什么？"_s});
    out.push_back({1232, 1290, u"老王：先用 Ahrefs 看三个对手，挑 10 个词试。"_s});
    out.push_back({1300, 1330, u"小张：外链要不要买？"_s});
    out.push_back({1332, 1400, u"老王：不建议买，我也没实验过。"_s});
    return out;
}

QString outlineReply()
{
    // Not strict JSON: a sentence stands before the object and a comma follows its last member.
    // Runs given this reply are expected to succeed, so the builder's reader has to cope with
    // both.
    return uR"(好的，提纲如下：
{"navTitle": "找词方法", "title": "==找词==：从对手出发", "thesis": "找词的核心是看对手", "lede": "一场讲找词的分享。",
 "tags": ["SEO"], "occasion": "社群直播", "notes": ["讲者在转写里叫老王"],
 "chapters": [{"start": "00:00:00", "label": "开场", "title": "开场：讲者是谁", "lede": "讲者的经历"},
              {"start": "00:10:00", "label": "找词", "title": "找词：3 种方法", "lede": "先==看对手=="}],
 "qa": {"start": "00:20:00", "segments": [{"start": "00:20:00", "title": "现场提问"}], "tags": ["新手", "外链"]},
 "highlights": [{"title": "先看对手", "text": "从对手出发。", "time": "00:10:05"}],
 "corrections": [{"wrong": "Semrash", "right": "Semrush"}],
 "ending": null, "closing": "找词就是找需求",}
)"_s;
}

QString chapterReply(const QString& user)
{
    // Only a prompt naming chapter 1 gets the short reply; everything else, including both pieces
    // of a split second chapter, gets the one below.
    if (user.contains(u"第 1 章"_s))
        return uR"({"blocks": [{"kind": "points", "title": "经历", "items": ["做了三年 SEO"]}], "tools": [], "unsettled": [], "corrections": []})"_s;
    // The tool "Late" carries the time 05:00:00, which is 18,000 s in a talk of 1,400 s. The
    // golden report pins down what becomes of such an entry.
    return uR"({"blocks": [{"kind": "steps", "title": "3 个步骤", "items": ["看流量", "看关键词"]},
               {"kind": "quote", "text": "「找词就是找需求」", "time": "00:12:00"}],
    "tools": [{"name": "Ahrefs", "use": "看对手", "time": "00:11:40"}, {"name": "Late", "use": "x", "time": "05:00:00"}],
    "unsettled": [{"text": "外链还没实验", "time": "00:15:00"}], "corrections": []})"_s;
}

// Holds either report or error after a run, not both. The progress is kept in both cases, so a
// failed run can still be asked how far it came. Check error before dereferencing report.
struct Built {
    std::vector<Progress> progress;
    std::optional<Report> report;
    std::exception_ptr error;
};

// Blocks until the run ends, which is what lets callers pass a temporary builder: it outlives the
// awaited call. The heading of the summary text passed here is the title that reports fall back on
// when the outline gives none.
Built build(const ReportBuilder& builder, const std::vector<TranscriptParagraph>& paragraphs, double duration,
          CancelToken cancel = {})
{
    Built run;
    try {
        run.report = await(builder.run(u"# 找词的方法\n\n要点：看对手。"_s, paragraphs, {u"找词"_s}, u"一、找词"_s,
                                       QDateTime(QDate(2025, 3, 8), QTime(10, 0), Qt::UTC), duration,
                                       [&](const Progress& p) { run.progress.push_back(p); }, cancel),
                           std::chrono::seconds(60));
    } catch (...) {
        // Catches everything, so that a test can rethrow the exception and look at its type and
        // message.
        run.error = std::current_exception();
    }
    return run;
}

bool connectionsClosed(const ModelPeer& peer)
{
    // Objects released with deleteLater() go away only once their deferred-delete event is
    // delivered. Sending those events on every poll keeps a finished reply from holding its
    // connection open and being counted as a leak.
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return peer.openConnections() == 0;
    });
}

}  // namespace

TEST(ReportBuilder, BuildsAChineseReportStageByStage)
{
    int outlines = 0;
    ModelPeer peer([&](const ModelExchange& e) {
        switch (stageOf(e.user)) {
        case Stage::notes:
            return ModelAnswer::of(u"[00:00:00] 开场\n[00:10:00] 找词"_s);
        case Stage::termCheck:
            // Covers three kinds of verdict: a correction for a word in the talk, a doubtful word
            // with a note, and a correction for "Nobody", which the talk doesn't contain.
            return ModelAnswer::of(uR"({"words": [{"word": "Semrash", "verdict": "fix", "right": "Semrush"},
                                   {"word": "Tolyfe", "verdict": "unsure", "note": "可能是 Toolify。"},
                                   {"word": "Nobody", "verdict": "fix", "right": "Somebody"}]})"_s);
        case Stage::outline: {
            // The first reply holds no outline: the second attempt is read.
            ModelAnswer a = ModelAnswer::of(++outlines == 1 ? u"抱歉，我不知道。"_s : outlineReply());
            // Two chunks of 150 and 100 characters make the 250 in the expected progress. It
            // appears there once for each of the two attempts; a running total would have given
            // 500 for the second.
            a.reasoning = {QString(150, u'想'), QString(100, u'想')};
            return a;
        }
        case Stage::chapter:
            return ModelAnswer::of(chapterReply(e.user));
        case Stage::qa:
            // The second item's time is 10 s, long before the questions begin at 1200 s, so the
            // golden report also covers an answer whose time lies outside its section.
            return ModelAnswer::of(uR"({"items": [{"question": "新手先做什么？", "answer": "先看==三个对手==。", "points": [], "tags": ["新手"], "time": "00:20:05"},
                {"question": "外链要买吗", "answer": "不建议。", "points": [], "tags": ["外链"], "time": "00:00:10"}], "tools": [], "unsettled": []})"_s);
        case Stage::gapFill:
            // Repeats the step list and the quote of the second chapter's draft, now with the
            // figures from the talk worked in. The amount is written 1000 here but 1,000 in the
            // transcript.
            return ModelAnswer::of(uR"({"blocks": [{"kind": "steps", "title": "3 个步骤", "items": ["看流量：收入 1000 美元", "看关键词：转化率 35%", "用 12 个工具"]},
                                   {"kind": "quote", "text": "「找词就是找需求」", "time": "00:12:00"}]})"_s);
        case Stage::review:
            return ModelAnswer::of(uR"({"edits": [{"op": "chapterTitle", "chapter": 1, "text": "开场：老王是谁"}]})"_s);
        case Stage::other:
            break;
        }
        // A prompt that no head matches gets status 500 instead of an empty success, so it shows
        // up as a failed call.
        return ModelAnswer{u"unexpected"_s, {}, false, 500, -1};
    });
    ProviderProfile profile = peer.profile(ProviderProfile::Kind::openAICompatible);
    profile.contextTokens = 5000;  // a budget of 2000 tokens: the transcript is written up in parts first
    const ReportBuilder builder(LLMClient(profile, {}), WriteLanguage::zh);
    const auto paragraphs = chineseTalk();
    const Built run = build(builder, paragraphs, 1400);
    ASSERT_FALSE(run.error);

    // Progress: part notes, thinking, every writing job, the gap fill and the review.
    const std::vector<Progress> expected = {
        Progress::notes(0, 2),   Progress::notes(1, 2),   Progress::notes(2, 2),     Progress::outline(0),
        // Thinking counted per attempt; the second chapter is written in two pieces.
        Progress::outline(250),  Progress::outline(250),  Progress::writing(0, 4),   Progress::writing(1, 4),
        Progress::writing(2, 4), Progress::writing(3, 4), Progress::writing(4, 4),   Progress::polishing(0, 2),
        Progress::polishing(1, 2), Progress::polishing(2, 2),
    };
    // Compared as a whole, so order and repeats count. Two transcript parts give notes 0 to 2; the
    // four writing jobs are chapter 1, two pieces of chapter 2 and the questions; the two
    // polishing jobs are the gap fill and the review. The term check is sent but has no step of
    // its own.
    EXPECT_EQ(run.progress, expected);
    EXPECT_LE(peer.maxInFlight(), builder.client.parallelCalls());
    for (const ModelExchange& e : peer.exchanges())
        EXPECT_EQ(e.system, ReportBuilder::systemPrompt(WriteLanguage::zh)) << e.user.left(20).toStdString();

    // Returns the first prompt sent for a stage, which for the outline is that of the failed first
    // attempt. If the stage was not reached the result is empty, and the golden comparison is made
    // against that.
    auto sent = [&](Stage stage) {
        for (const ModelExchange& e : peer.exchanges())
            if (stageOf(e.user) == stage)
                return e.user;
        return QString();
    };
    expectGolden(u"run-outline.txt"_s, sent(Stage::outline));
    expectGolden(u"run-term-check.txt"_s, sent(Stage::termCheck));
    expectGolden(u"run-gap-fill.txt"_s, sent(Stage::gapFill));
    expectGolden(u"run-review.txt"_s, sent(Stage::review));

    Report report = *run.report;
    // The builder stamps the report with the current time. That is checked only for not lying in
    // the future, then replaced by a fixed value, since the golden file needs the same bytes on
    // every run.
    EXPECT_GE(report.createdAt.secsTo(QDateTime::currentDateTimeUtc()), 0);
    report.createdAt = QDateTime(QDate(2025, 3, 9), QTime(8, 0), Qt::UTC);
    expectGolden(u"run-report.json"_s, QString::fromUtf8(ReportCoding::encode(report)));
    ASSERT_TRUE(connectionsClosed(peer));
}

TEST(ReportBuilder, AnEnglishReportWithoutNotes)
{
    ModelPeer peer([&](const ModelExchange& e) {
        switch (stageOf(e.user)) {
        case Stage::outline:
            // Title, thesis and the chapter's lede are empty strings rather than absent, and there
            // is one highlight more than the report keeps.
            return ModelAnswer::of(uR"({"title": "", "thesis": "", "lede": "A talk on keywords.",
                "chapters": [{"start": "00:00:00", "label": "Intro", "title": "Intro: who", "lede": ""}], "qa": null,
                "highlights": [{"title": "a", "text": "b"}, {"title": "c", "text": "d"}, {"title": "e", "text": "f"}, {"title": "g", "text": "h"}]})"_s);
        case Stage::chapter:
            return ModelAnswer::of(uR"({"blocks": [{"kind": "quote", "text": "「Keywords first」"}]})"_s);
        case Stage::review:
            return ModelAnswer{u"down"_s, {}, false, 500, -1};  // a failing review changes nothing
        default:
            return ModelAnswer::of(u"{}"_s);
        }
    });
    const ReportBuilder builder(LLMClient(peer.profile(ProviderProfile::Kind::anthropic), {}), WriteLanguage::en);
    const std::vector<TranscriptParagraph> paragraphs = {{0, 30, u"Host: We talk about keyword research today."_s},
                                                         {30, 60, u"Ann: Start from the competitors."_s}};
    const Built run = build(builder, paragraphs, 60);
    ASSERT_FALSE(run.error);
    // A first step of outline(0) shows that this short talk went straight to the outline, with no
    // part notes before it.
    EXPECT_EQ(run.progress.front(), Progress::outline(0));
    // Every English word of the talk is missing from the one quote: one gap fill, whose empty reply changes nothing.
    EXPECT_EQ(run.progress.back(), Progress::polishing(2, 2));
    const Report& r = *run.report;
    EXPECT_EQ(r.title, u"找词的方法"_s);  // the summary's title when the outline has none
    // An empty thesis is filled from the outline's lede.
    EXPECT_EQ(r.thesis, u"A talk on keywords."_s);
    EXPECT_EQ(r.highlights->size(), 3u);
    EXPECT_FALSE(r.qa);
    EXPECT_EQ(r.language, u"en"_s);
    // The model's corner brackets come out as curly quotation marks in an English report.
    EXPECT_EQ(r.chapters[0].blocks[0].text, u"“Keywords first”"_s);
    QString chapterPrompt;
    for (const ModelExchange& e : peer.exchanges())
        if (stageOf(e.user) == Stage::chapter)
            chapterPrompt = e.user;
    EXPECT_TRUE(chapterPrompt.contains(u"Whatever language you write in, the callout \"tag\" stays exactly one of: Case|"_s));

    // An outline without lede, thesis or title still gives the page a description.
    ModelPeer sparse([](const ModelExchange& e) {
        return ModelAnswer::of(stageOf(e.user) == Stage::outline
                                   ? uR"({"chapters": [{"start": "00:00:00", "label": "Intro", "title": "Intro: who"}]})"_s
                                   : u"{}"_s);
    });
    // The chapter call gets an empty object as well, and the run is still expected to end without
    // an error.
    const Built bare = build(ReportBuilder(LLMClient(sparse.profile(ProviderProfile::Kind::openAICompatible), {}), WriteLanguage::en),
                             paragraphs, 60);
    ASSERT_FALSE(bare.error);
    // The fallbacks chain: the lede comes from the title, which itself came from the summary's
    // heading.
    EXPECT_EQ(bare.report->lede, u"找词的方法"_s);
}

TEST(ReportBuilder, FailuresAndCancellation)
{
    // Two unusable outlines: the bad-outline error, and the term check beside it is ended.
    ModelPeer bad([](const ModelExchange& e) {
        ModelAnswer a = ModelAnswer::of(stageOf(e.user) == Stage::outline ? u"no outline"_s : u"{\"words\": []}"_s);
        // Keeps the term check in flight while both outline attempts are answered at once and
        // rejected.
        if (stageOf(e.user) == Stage::termCheck)
            a.delayMs = 3000;
        return a;
    });
    const auto paragraphs = chineseTalk();
    const Built badRun = build(ReportBuilder(LLMClient(bad.profile(ProviderProfile::Kind::openAICompatible), {}), WriteLanguage::zh),
                             paragraphs, 1400);
    ASSERT_TRUE(badRun.error);
    // Rethrown by hand because the message is compared too. An exception of another type passes
    // this handler and fails the test.
    try {
        std::rethrow_exception(badRun.error);
    } catch (const ReportError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u"模型没有按要求的格式返回提纲，请重试一次，或在设置里换一个模型。"_s);
    }
    EXPECT_TRUE(connectionsClosed(bad));

    // Cancelled while the chapters are written: the run ends with RequestCancelled and no request stays open.
    CancelToken cancel;
    ModelPeer slow([&](const ModelExchange& e) {
        const Stage stage = stageOf(e.user);
        if (stage == Stage::chapter) {
            // The lambda's copy of the token and the one given to build() must share their state
            // for this to reach the run. At 200 ms it fires well before the 10 s chapter replies
            // are due.
            QTimer::singleShot(200, [cancel] { cancel.cancel(); });
            ModelAnswer a = ModelAnswer::of(chapterReply(e.user));
            a.delayMs = 10000;
            return a;
        }
        return ModelAnswer::of(stage == Stage::outline ? outlineReply() : u"{}"_s);
    });
    const Built cancelled =
        build(ReportBuilder(LLMClient(slow.profile(ProviderProfile::Kind::openAICompatible), {}), WriteLanguage::zh),
              paragraphs, 1400, cancel);
    ASSERT_TRUE(cancelled.error);
    EXPECT_THROW(std::rethrow_exception(cancelled.error), RequestCancelled);
    EXPECT_TRUE(connectionsClosed(slow));
    // Only the kind is compared. The questions are answered without a delay, so the number of
    // finished jobs is left open.
    EXPECT_EQ(cancelled.progress.back().kind, Progress::Kind::writing);

    // One chapter call fails: the run fails with its error at once, the slow calls beside it are cancelled.
    ModelPeer failing([](const ModelExchange& e) {
        const Stage stage = stageOf(e.user);
        if (stage == Stage::chapter && e.user.contains(u"第 1 章"_s))
            return ModelAnswer{u"{\"error\": {\"message\": \"refused\"}}"_s, {}, false, 400, 100};
        ModelAnswer a = ModelAnswer::of(stage == Stage::outline ? outlineReply() : chapterReply(e.user));
        if (stage == Stage::chapter || stage == Stage::qa)
            a.delayMs = 20000;
        return a;
    });
    QElapsedTimer clock;
    clock.start();
    const Built failed =
        build(ReportBuilder(LLMClient(failing.profile(ProviderProfile::Kind::openAICompatible), {}), WriteLanguage::zh),
              paragraphs, 1400);
    ASSERT_TRUE(failed.error);
    // The other writing calls are held for 20 s, so ending within 10 s proves that the run did not
    // wait for them.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(connectionsClosed(failing));
    // Three jobs here, two chapters and the questions, against four in the first test: without its
    // reduced context size the second chapter stays in one piece. None had finished when the error
    // arrived.
    EXPECT_EQ(failed.progress.back(), Progress::writing(0, 3));
}

TEST(ReportBuilder, AReplyCutOffAtTheLengthLimitIsNoDraft)
{
    // The outline, the first chapter and the questions each first come whole in form but
    // stopped at the length limit: each is asked again, and nothing of the cut replies is kept.
    for (const auto dialect : {ProviderProfile::Kind::openAICompatible, ProviderProfile::Kind::anthropic}) {
        // Declared inside the loop so that the counts start again for each dialect. The two APIs
        // report a length stop in different ways, and both must lead to a second request.
        std::map<QString, int> asked;
        ModelPeer peer([&](const ModelExchange& e) {
            const Stage stage = stageOf(e.user);
            const QString key = stage == Stage::chapter && e.user.contains(u"第 1 章"_s) ? u"chapter 1"_s
                                : stage == Stage::outline                                 ? u"outline"_s
                                : stage == Stage::qa                                      ? u"qa"_s
                                                                                           : QString();
            // The empty key marks requests that are not cut. Testing it first also keeps the
            // increment from adding an empty entry, which would break the exact map comparison
            // below. A count of 1 is cut, 2 is answered in full.
            const bool cut = !key.isEmpty() && ++asked[key] == 1;
            ModelAnswer a;
            switch (stage) {
            case Stage::outline:
                // The cut outline differs from the good one only in its navTitle. The marker 截断
                // stands in all three cut replies, so one search of the encoded report finds
                // anything kept from them.
                a = ModelAnswer::of(cut ? QString(outlineReply()).replace(u"找词方法"_s, u"截断的提纲"_s) : outlineReply());
                break;
            case Stage::chapter:
                a = ModelAnswer::of(cut ? uR"({"blocks": [{"kind": "points", "title": "截断的章节", "items": ["半句"]}]})"_s
                                        : chapterReply(e.user));
                break;
            case Stage::qa:
                a = ModelAnswer::of(
                    cut ? uR"({"items": [{"question": "截断的问题", "answer": "半句", "time": "00:20:05"}]})"_s
                        : uR"({"items": [{"question": "新手先做什么？", "answer": "先看三个对手。", "time": "00:20:05"}]})"_s);
                break;
            default:
                a = ModelAnswer::of(u"{}"_s);
            }
            a.cutOff = cut;
            return a;
        });
        const Built run = build(ReportBuilder(LLMClient(peer.profile(dialect), {}), WriteLanguage::zh), chineseTalk(), 1400);
        ASSERT_FALSE(run.error);
        EXPECT_EQ(asked, (std::map<QString, int>{{u"chapter 1"_s, 2}, {u"outline"_s, 2}, {u"qa"_s, 2}}));
        const QString json = QString::fromUtf8(ReportCoding::encode(*run.report));
        EXPECT_FALSE(json.contains(u"截断"_s)) << json.toStdString();
        EXPECT_EQ(run.report->navTitle, u"找词方法"_s);
        ASSERT_FALSE(run.report->chapters.empty());
        EXPECT_FALSE(run.report->chapters[0].blocks.empty());
        EXPECT_TRUE(json.contains(u"新手先做什么？"_s));
        EXPECT_TRUE(connectionsClosed(peer));
    }
}
