/*
 * Runs the web report job from start to finish against a scripted model service, then checks the
 * files on disk, the status and error maps and the notifications. The script picks each answer by
 * how the prompt begins, so one function can serve the summary, outline, chapter and review
 * stages. A test connects the service, seeds a recording, makes the model and starts the job, in
 * that order. It then waits for the job's entry to leave reportJobs() before it reads any result.
 */
#include "SummaryFixture.h"

#include "app/model/AppModel.h"
#include "library/ReportPage.h"
#include "library/SessionStore.h"
#include "report/ReportCoding.h"
#include "services/RecordingPrefs.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;

namespace {

// Two chapters and a null qa: this is why the first test sees the writing stage count from 0/2 to
// 2/2 and finds two chapters in the saved report. Adding a chapter here changes those expectations
// too.
const QString outlineReply = uR"({"navTitle": "笔记方法", "title": "讲座笔记：分三层", "thesis": "笔记要分层", "lede": "讲怎么整理讲座笔记。",
 "chapters": [{"start": "00:00:00", "label": "开场", "title": "开场：为什么记不住", "lede": ""},
              {"start": "00:07:00", "label": "方法", "title": "方法：三层结构", "lede": "先写结论"}],
 "qa": null, "highlights": [], "corrections": [{"wrong": "章三", "right": "张三"}], "ending": null, "closing": ""})"_s;

// The summary as the summary tests write it, and every stage of the report.
ModelAnswer reportScript(const ModelExchange& e, bool outlineUsable = true)
{
    // A prompt is known only by its opening words. If the app's wording changes, the prompt falls
    // through to a later branch or to the summary script and gets an answer of the wrong shape.
    const QString& u = e.user;
    if (u.startsWith(u"把一场分享整理成一份学习笔记网页"_s))
        return ModelAnswer::of(outlineUsable ? outlineReply : u"没有提纲"_s);
    // Has to stand before the shorter 下面是 test below, which would match this prompt as well.
    if (u.startsWith(u"下面是一份学习笔记网页的提纲，以及第"_s))
        return ModelAnswer::of(uR"({"blocks": [{"kind": "points", "title": "要点", "items": ["先记时间点", "回家对照录音"]}]})"_s);
    if (u.startsWith(u"下面是一份学习笔记网页的骨架"_s))
        return ModelAnswer::of(u"{\"edits\": []}"_s);
    if (u.startsWith(u"下面是"_s))
        return ModelAnswer::of(u"{}"_s);
    return SummaryScript::answer(e);
}

}  // namespace

class ReportJobTest : public SummaryFixture {
protected:
    // Call this before generateReport, or the first texts are missed. The signal says only that
    // some job changed, so a text equal to the last one is dropped; "(none)" marks the moment the
    // entry is gone.
    void watchReport(AppModel& m, const QString& id)
    {
        QObject::connect(&m, &AppModel::reportJobsChanged, &m, [this, &m, id] {
            const QString status = m.reportJobs().value(id, u"(none)"_s);
            if (statuses.isEmpty() || statuses.last() != status)
                statuses.append(status);
        });
    }
    bool ended(AppModel& m, const QString& id)
    {
        // True at once when there is no entry, so it means "ended" only because generateReport
        // enters the job before it returns.
        return QTest::qWaitFor([&] { return !m.reportJobs().contains(id); }, 60'000);
    }
};

TEST_F(ReportJobTest, WritesTheSummaryFirstThenTheReport)
{
    ModelPeer& service = connect(Kind::openAICompatible, [](const ModelExchange& e) { return reportScript(e); });
    RecordingPrefs::setAutoClean(false);
    const SessionMeta meta = seed(900);  // about 5,000 characters
    library().saveSlides({{30, u"slide-1.jpg"_s, u"笔记的三层结构"_s}}, meta.id);
    library().saveMarks({{65, u"记住这句"_s, MarkKind::quote}}, meta.id);
    AppModel& m = make();
    watchReport(m, meta.id);
    m.generateReport(meta.id, false, false);
    ASSERT_TRUE(ended(m, meta.id));

    // The recording has no summary yet, so that stage comes first. The counters show finished
    // parts out of the total and therefore start at 0.
    EXPECT_EQ(statuses, (QStringList{u"正在连接 测试模型…"_s, u"先生成总结…"_s, u"正在按讲者的结构整理提纲…"_s,
                                     u"正在撰写各章和问答（0/2）…"_s, u"正在撰写各章和问答（1/2）…"_s,
                                     u"正在撰写各章和问答（2/2）…"_s, u"正在补漏和通读审稿（0/1）…"_s,
                                     u"正在补漏和通读审稿（1/1）…"_s, u"(none)"_s}));
    EXPECT_TRUE(m.reportErrors().isEmpty());
    const auto report = library().report(meta.id);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->summaryDigest, contentDigest(*library().summary(meta.id)));
    EXPECT_EQ(report->chapters.size(), 2u);
    EXPECT_TRUE(m.currentReport(meta.id));
    // The slide text reaches the outline; the mark does not.
    bool slideSent = false;
    // The flag also stays false when no outline prompt was sent at all, so the check below covers
    // that case too.
    for (const ModelExchange& e : service.exchanges())
        if (e.user.startsWith(u"把一场分享"_s))
            slideSent = e.user.contains(u"【幻灯片】笔记的三层结构"_s) && !e.user.contains(u"记住这句"_s);
    EXPECT_TRUE(slideSent);
    // An upper bound only: the run need not ever reach three requests at once.
    EXPECT_LE(service.maxInFlight(), 3);
    ASSERT_TRUE(notified(u"网页报告整理好了"_s));
    // The title the summary gave.
    EXPECT_EQ(notice(u"网页报告整理好了"_s).body, u"\u2068讲座笔记整理的方法\u2069（点这里打开）"_s);
    // The page stands beside report.json, with the mark linking into the app.
    const auto page = library().reportPageURL(meta.id);
    ASSERT_TRUE(page);
    // Read again from the library: the job may have changed the meta since it was seeded, and the
    // page's name follows the stored one.
    const SessionMeta written = *library().meta(meta.id);
    EXPECT_EQ(QFileInfo(*page).fileName(), written.exportBaseName() + u".html"_s);
    EXPECT_TRUE(hasCurrentReportStyle(*page));
    const QString html = QString::fromUtf8(readFile(*page));
    EXPECT_TRUE(html.contains(u"<b><bdi>记住这句</bdi></b>"_s));
    EXPECT_TRUE(html.contains(u"href=\"orlatch://open/"_s + meta.id + u"?t=65\""_s));
}

TEST_F(ReportJobTest, AFailedOrCancelledBuildKeepsTheEarlierReport)
{
    ModelPeer& service = connect(Kind::openAICompatible, [](const ModelExchange& e) { return reportScript(e, false); });
    RecordingPrefs::setAutoClean(false);
    const SessionMeta meta = seed(300);
    library().saveSummary(u"# 讲座笔记\n\n要点"_s, meta.id);
    Report earlier;
    earlier.title = u"以前的报告"_s;
    earlier.recordedAt = meta.createdAt;
    earlier.createdAt = meta.createdAt;
    library().saveReport(earlier, meta.id);
    // Compared as raw bytes, so even a rewrite with the same content but another time or layout
    // would show.
    const QByteArray before = readFile(path(u"report.json"_s, meta.id));
    AppModel& m = make();

    m.generateReport(meta.id, true, false);
    ASSERT_TRUE(ended(m, meta.id));
    const QString error = u"模型没有按要求的格式返回提纲，请重试一次，或在设置里换一个模型。"_s;
    EXPECT_EQ(m.reportErrors().value(meta.id), error);
    ASSERT_TRUE(notified(u"网页报告没有整理成"_s));
    EXPECT_EQ(notice(u"网页报告没有整理成"_s).body, u"\u2068讲座\u2069："_s + error);
    EXPECT_EQ(readFile(path(u"report.json"_s, meta.id)), before);

    // Cancelled while a chapter is being written: quiet, the old file stays, no request stays open.
    service.setScript([&](const ModelExchange& e) {
        ModelAnswer a = reportScript(e);
        if (e.user.startsWith(u"下面是一份学习笔记网页的提纲，以及第"_s)) {
            // The answer takes 20 s and the cancel comes after 100 ms, so the request is still
            // open when the job is cancelled. Each chapter prompt starts its own timer, so
            // cancelReport can be called more than once for one job.
            a.delayMs = 20'000;
            QTimer::singleShot(100, &m, [&m, id = meta.id] { m.cancelReport(id); });
        }
        return a;
    });
    m.generateReport(meta.id, true, false);
    ASSERT_TRUE(ended(m, meta.id));
    // The failed run above left an error under this id. The new run has to clear it, and the
    // cancel must not put another in its place.
    EXPECT_FALSE(m.reportErrors().contains(meta.id));
    EXPECT_EQ(readFile(path(u"report.json"_s, meta.id)), before);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Carries out pending deleteLater() calls, so that a dropped reply waiting for its
        // deletion does not hold its connection open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return service.openConnections() == 0;
    }, 10'000));
}

TEST_F(ReportJobTest, NoSummaryNoReport)
{
    connect(Kind::openAICompatible, [](const ModelExchange&) {
        // Every request is answered with status 400, so the job stops at the summary stage and no
        // outline status appears below.
        return ModelAnswer{u"{\"error\": {\"message\": \"quota used up\"}}"_s, {}, false, 400, -1};
    });
    RecordingPrefs::setAutoClean(false);
    const SessionMeta meta = seed(120);
    AppModel& m = make();
    watchReport(m, meta.id);
    m.generateReport(meta.id, false, false);
    ASSERT_TRUE(ended(m, meta.id));
    const QString summaryError = m.summaryErrors().value(meta.id);
    ASSERT_FALSE(summaryError.isEmpty());
    EXPECT_EQ(m.reportErrors().value(meta.id), u"总结没有写成，网页报告也就没法整理："_s + summaryError);
    EXPECT_EQ(statuses, (QStringList{u"正在连接 测试模型…"_s, u"先生成总结…"_s, u"(none)"_s}));
    EXPECT_FALSE(library().report(meta.id));
}

TEST_F(ReportJobTest, ALongTitleGetsItsPageAndAPageNotWrittenIsReported)
{
    connect(Kind::openAICompatible, [](const ModelExchange& e) { return reportScript(e); });
    RecordingPrefs::setAutoClean(false);
    SessionMeta meta = seed(300, 6, false);
    meta.title = QString(70, u'长');  // 210 bytes
    library().save(meta);
    AppModel& m = make();
    m.generateReport(meta.id, false, false);
    ASSERT_TRUE(ended(m, meta.id));
    EXPECT_TRUE(m.reportErrors().isEmpty());
    ASSERT_TRUE(notified(u"网页报告整理好了"_s));
    const auto page = library().reportPageURL(meta.id);
    ASSERT_TRUE(page);
    // At three UTF-8 bytes a character, 60 of the 70 characters take 180 bytes. This sets the
    // least that must be kept of the title, not the exact place of the cut.
    EXPECT_TRUE(QFileInfo(*page).fileName().startsWith(QString(60, u'长'))) << page->toStdString();

    // Where the page cannot be written the user hears that, and why, instead of "ready".
    const auto ready = [&] {
        // Counted, because the notice of the first, successful run is still in the list: the
        // number has to stay at 1 after the second run.
        return std::count_if(server->calls().begin(), server->calls().end(),
                             [](const NotificationServer::Call& c) { return c.summary == u"网页报告整理好了"_s; });
    };
    QFile::remove(*page);
    // A folder at the page's own path makes the write fail without relying on file permissions.
    ASSERT_TRUE(QDir().mkpath(*page));
    m.generateReport(meta.id, true, false);
    ASSERT_TRUE(ended(m, meta.id));
    ASSERT_TRUE(notified(u"网页报告没有整理成"_s));
    EXPECT_EQ(ready(), 1);
    EXPECT_TRUE(notice(u"网页报告没有整理成"_s).body.startsWith(Notifier::name(meta.title) + u"："_s));
    EXPECT_FALSE(m.reportErrors().value(meta.id).isEmpty());
}
