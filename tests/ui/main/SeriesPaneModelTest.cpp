/*
 * Checks the page of one series: its numbered recordings, renaming and merging, questions, links,
 * and how often it reads its files. The pane draws on three sources: recordings in the library,
 * the summary and question history kept by SeriesStore, and running jobs held in the central
 * model. Tests write the files before the pane is made, then act on the pane and check the model,
 * the alert or the files. File changes and job changes have separate signals, and the last test
 * depends on that split.
 */
#include "ShellFixture.h"

#include "ask/AskJobs.h"
#include "library/SeriesStore.h"
#include "ui/main/SeriesPaneModel.h"
#include "ui/main/SidebarModel.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

class SeriesPaneModelTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // In place before a test makes its model from these services.
        services.ask = std::make_shared<AskJobs>();
    }
    // The name counts on the first call only. Later calls return the pane already made, whatever
    // name they pass, so a test works with one series page from start to end.
    SeriesPaneModel& pane(const QString& name = u"课程"_s)
    {
        if (!pane_)
            pane_ = std::make_unique<SeriesPaneModel>(model ? *model : make(), alert, name);
        return *pane_;
    }
    void TearDown() override
    {
        pane_.reset();
        ShellFixture::TearDown();
    }
    // Numbers are compared as text as well: the lesson number 1 comes out as "1".
    QStringList texts(const QVariantList& list, const QString& field)
    {
        QStringList out;
        for (const QVariant& v : list)
            out << v.toMap()[field].toString();
        return out;
    }
    // The hour is fixed, so the day alone decides the order of entries; the answer is the question
    // with 答 before it.
    static AskEntry entry(const QString& question, int day)
    {
        return {question, u"答"_s + question, QDateTime(QDate(2025, 3, day), QTime(9, 0), QTimeZone::utc())};
    }
    std::unique_ptr<SeriesPaneModel> pane_;
};

}  // namespace

TEST_F(SeriesPaneModelTest, RecordingsAreNumberedOldestFirst)
{
    // Created out of order, 1, 3 and 0 days ago, so the numbering must come from the dates and not
    // from the order of creation.
    const SessionMeta second = recordingOn(1, QTime(9, 0), u"第二讲"_s, u"课程"_s);
    const SessionMeta first = recordingOn(3, QTime(9, 0), u"第一讲"_s, u"课程"_s);
    const SessionMeta third = recordingOn(0, QTime(9, 0), u"<b>x</b>"_s, u"课程"_s);
    library().saveSummary(u"# 一\n\n总结一。\n"_s, first.id);
    library().saveSummary(u"# 二\n\n总结二。\n"_s, second.id);

    SeriesPaneModel& p = pane();
    EXPECT_EQ(texts(p.lessons(), u"title"_s), (QStringList{u"第一讲"_s, u"第二讲"_s, u"<b>x</b>"_s}));
    EXPECT_EQ(texts(p.lessons(), u"number"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_TRUE(texts(p.lessons(), u"metaLine"_s)[2].endsWith(u" · 还没有总结"_s));
    EXPECT_FALSE(texts(p.lessons(), u"metaLine"_s)[0].contains(u"还没有总结"_s));
    // Each recording lasts 1500 seconds: three make 4500 seconds, or 75 minutes, shown as 1 hour
    // 15. The last item takes its day from the newest recording.
    EXPECT_EQ(texts(p.headItems(), u"text"_s),
              (QStringList{u"3 场"_s, u"共 1 小时 15 分"_s, u"最近一场 "_s + SidebarModel::dayText(third.createdAt)}));
    EXPECT_EQ(p.missingCount(), 1);
    EXPECT_FALSE(p.hasSummary());
    EXPECT_TRUE(p.canGenerate());

    p.openRecording(second.id);
    EXPECT_EQ(model->route(), Route::session(second.id));
    // The third recording was the one without a summary, so taking it out lowers the count to 2
    // and the missing ones to 0.
    p.removeFromSeries(third.id);
    EXPECT_EQ(p.count(), 2);
    EXPECT_EQ(p.missingCount(), 0);
}

TEST_F(SeriesPaneModelTest, ASeriesWithoutRecordings)
{
    SeriesPaneModel& p = pane(u"空"_s);
    // With no recordings the total length and the latest day are left out, not shown as zero.
    EXPECT_EQ(texts(p.headItems(), u"text"_s), QStringList{u"0 场"_s});
    EXPECT_FALSE(p.canGenerate());
    p.setQuestion(u"问"_s);
    // A typed question is not enough: there must be a recording to ask about.
    EXPECT_FALSE(p.canAsk());
    EXPECT_EQ(p.missingCount(), 0);
}

TEST_F(SeriesPaneModelTest, RenamingTrimsAndFollowsTheNewName)
{
    recordingOn(1, QTime(9, 0), u"一"_s, u"课程"_s);
    AppModel& m = make();
    m.setRoute(Route::series(u"课程"_s));
    // The unchanged name and a blank one both leave the series as it is, and the prompt opens with
    // the old name again the next time.
    for (const QString& same : {u"课程"_s, u"   "_s}) {
        pane().rename();
        EXPECT_EQ(alert.message(), u"重命名系列"_s);
        EXPECT_EQ(alert.fieldText(), u"课程"_s);
        answer(0, same);
        EXPECT_EQ(m.route(), Route::series(u"课程"_s));
    }
    pane().rename();
    answer(0, u"  新课程 "_s);
    EXPECT_FALSE(alert.showing()) << "a name no series has needs no question";
    EXPECT_EQ(m.route(), Route::series(u"新课程"_s));
    EXPECT_EQ(m.sessionsInSeries(u"新课程"_s).size(), 1u);
}

// Renaming onto an existing series merges the two: it asks first, and its
// summary and questions join the other's instead of staying behind.
TEST_F(SeriesPaneModelTest, RenamingOntoAnotherSeriesAsksAndMergesItsFiles)
{
    const SessionMeta a = recordingOn(2, QTime(9, 0), u"甲一"_s, u"甲"_s);
    const SessionMeta b = recordingOn(1, QTime(9, 0), u"乙一"_s, u"乙"_s);
    SeriesStore::saveSummary(u"# 甲\n\n甲的总结。\n"_s, u"甲"_s);
    SeriesStore::saveSummary(u"# 乙\n\n乙的总结。\n"_s, u"乙"_s);
    SeriesStore::saveAskHistory({entry(u"甲问一"_s, 1), entry(u"甲问三"_s, 3)}, u"甲"_s);
    SeriesStore::saveAskHistory({entry(u"乙问二"_s, 2)}, u"乙"_s);
    AppModel& m = make();
    m.setRoute(Route::series(u"甲"_s));

    // renameTo() skips the name prompt and goes straight to the check for an existing series.
    pane(u"甲"_s).renameTo(u"乙"_s);
    ASSERT_TRUE(alert.showing());
    EXPECT_EQ(alert.message(), u"已经有叫「\u2068乙\u2069」的系列了，要合并吗？"_s);
    answer(1);
    EXPECT_EQ(library().meta(a.id)->series, u"甲"_s) << "cancelled: nothing moves";

    // Cancelling left the pane on its old name, so the same rename can be asked for again.
    pane(u"甲"_s).renameTo(u"乙"_s);
    answer(0);
    EXPECT_EQ(m.route(), Route::series(u"乙"_s));
    EXPECT_EQ(library().meta(a.id)->series, u"乙"_s);
    EXPECT_EQ(library().meta(b.id)->series, u"乙"_s);
    QStringList asked;
    for (const AskEntry& e : SeriesStore::askHistory(u"乙"_s))
        asked << e.question;
    // The histories are merged by date, not joined end to end: days 1 and 3 from 甲 close around
    // day 2 from 乙.
    EXPECT_EQ(asked, (QStringList{u"甲问一"_s, u"乙问二"_s, u"甲问三"_s}));
    const QString summary = SeriesStore::summary(u"乙"_s).value_or(QString());
    EXPECT_TRUE(summary.contains(u"乙的总结。"_s) && summary.contains(u"甲的总结。"_s)) << summary.toStdString();
    EXPECT_FALSE(SeriesStore::summary(u"甲"_s));
    EXPECT_TRUE(SeriesStore::askHistory(u"甲"_s).empty());
    // The pattern catches any file whose name starts with the old series, so a leftover of another
    // kind would be found too.
    EXPECT_EQ(QDir(SeriesStore::folder()).entryList({u"甲*"_s}, QDir::Files), QStringList()) << "nothing left behind";
}

// The typed question stays until asking has really started; a refused one can be sent again.
TEST_F(SeriesPaneModelTest, ARefusedQuestionStaysInTheField)
{
    recordingOn(1, QTime(9, 0), u"一"_s, u"课程"_s);  // no transcript: the model refuses
    SeriesPaneModel& p = pane();
    p.setQuestion(u"  哪几场讲过冷启动？ "_s);
    EXPECT_TRUE(p.canAsk());
    p.send();
    // The field keeps the text exactly as typed, outer spaces included, and no question is shown
    // as running.
    EXPECT_EQ(p.question(), u"  哪几场讲过冷启动？ "_s);
    EXPECT_EQ(p.askError(), u"这个系列里的录音都没有转写稿。"_s);
    EXPECT_EQ(p.asking(), QString());
    p.send();  // and again: still kept
    EXPECT_EQ(p.question(), u"  哪几场讲过冷启动？ "_s);

    p.setQuestion(u"   "_s);
    EXPECT_FALSE(p.canAsk());
}

TEST_F(SeriesPaneModelTest, ClearingTheQuestionsAsksFirst)
{
    recordingOn(1, QTime(9, 0), u"一"_s, u"课程"_s);
    SeriesStore::saveAskHistory({entry(u"旧"_s, 1), entry(u"新"_s, 2)}, u"课程"_s);
    SeriesPaneModel& p = pane();
    // Saved oldest first, shown the other way round.
    EXPECT_EQ(texts(p.history(), u"question"_s), (QStringList{u"新"_s, u"旧"_s})) << "newest first";
    p.clearAsks();
    ASSERT_TRUE(alert.showing());
    // Button 1 cancels and must leave both entries; button 0 below empties the list.
    answer(1);
    EXPECT_EQ(p.history().size(), 2);
    p.clearAsks();
    answer(0);
    EXPECT_TRUE(p.history().isEmpty());
}

TEST_F(SeriesPaneModelTest, CitationsOpenTheirRecordingAndTimeLinksDoNothing)
{
    const SessionMeta meta = recordingOn(1, QTime(9, 0), u"一"_s, u"课程"_s);
    SeriesPaneModel& p = pane();
    model->setRoute(Route::series(u"课程"_s));
    // The link counts as handled, so it goes no further, yet the route does not move: a bare time
    // does not say which recording it belongs to.
    EXPECT_TRUE(p.openLink(u"kest-seek:12"_s));
    EXPECT_EQ(model->route(), Route::series(u"课程"_s));
    // An unknown recording must not take the reader away from the series page.
    p.openLink(u"kest-open:20990101-000000-gone@3"_s);
    EXPECT_EQ(model->route(), Route::series(u"课程"_s));
    p.openLink(u"kest-open:"_s + meta.id + u"@754"_s);
    EXPECT_EQ(model->route(), Route::session(meta.id));
    EXPECT_EQ(model->pendingSeek(), (AppModel::SeekRequest{meta.id, 754}));
}

// A streamed answer or summary moves only its job: the files are read once per
// change of the files, not per token, and the page's file-backed rows are not
// announced again until the files change.
TEST_F(SeriesPaneModelTest, TheFilesAreReadOncePerChangeNotPerStreamedToken)
{
    const SessionMeta one = recordingOn(1, QTime(9, 0), u"一"_s, u"课程"_s);
    recordingOn(2, QTime(9, 0), u"二"_s, u"课程"_s);
    library().saveSummary(u"# 一\n\n总结一。\n"_s, one.id);
    SeriesPaneModel& p = pane();
    // The baseline is taken once the pane is built, so its first reading of the files does not
    // count.
    const int reads = p.reads();
    int files = 0, job = 0;
    QObject::connect(&p, &SeriesPaneModel::changed, [&] { ++files; });
    QObject::connect(&p, &SeriesPaneModel::jobChanged, [&] { ++job; });

    QString text;
    for (const QString& token : {u"第一"_s, u"场讲"_s, u"了冷"_s, u"启动。"_s}) {
        text += token;
        model->setJob(AppModel::seriesKey(u"课程"_s), SummaryJob{u"正在写系列总结…"_s, text});
        model->setAskJob(AppModel::seriesKey(u"课程"_s), SummaryJob{u"正在回答…"_s, text});
        EXPECT_EQ(p.summaryStream(), text);
        EXPECT_EQ(p.askStream(), text);
    }
    EXPECT_EQ(p.reads(), reads);
    EXPECT_EQ(files, 0) << "the lessons, summary and questions were announced per token";
    // Four tokens, each setting the summary job and the question job, make 8 changes; more signals
    // than that are allowed, fewer would mean a lost update.
    EXPECT_GE(job, 8);

    // The job ends with its file written and the revision raised: one read, and the page shows it.
    SeriesStore::saveSummary(text, u"课程"_s);
    model->setJob(AppModel::seriesKey(u"课程"_s), std::nullopt);
    model->setAskJob(AppModel::seriesKey(u"课程"_s), std::nullopt);
    // Raising the revision is what makes the pane look at the files again. The count may rise by
    // one over this whole ending, so clearing the two jobs must not cause a read of its own.
    model->raiseRevision();
    EXPECT_EQ(p.reads(), reads + 1);
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(p.hasSummary());
    EXPECT_EQ(p.summaryText(), text);
    // The series summary does not stand in for a recording's own: the second recording still lacks
    // one.
    EXPECT_EQ(p.missingCount(), 1);
}
