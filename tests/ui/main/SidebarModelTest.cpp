/*
 * Checks the sidebar's model through what it hands to the view: rows as variant maps, flags, texts
 * and two change signals. Most tests store recordings first, let the fixture build the app model
 * and one SidebarModel over it, then read the rows back. Commands on the sidebar, such as opening
 * a result or a page, are checked by the route and state they leave in the app model. The order
 * matters: what the app model should find at its start, including how the library is read, is set
 * up before make() or the first sidebar() call.
 */
#include "ShellFixture.h"

#include "ask/AskAllState.h"
#include "ui/main/SidebarModel.h"

using namespace Qt::StringLiterals;

namespace {

class SidebarModelTest : public ShellFixture {
protected:
    // Built at the first call and kept after it. A test that called make() itself gets a sidebar
    // over that same model; otherwise the model is made here, so the first call also fixes when
    // the library is first read.
    SidebarModel& sidebar()
    {
        if (!sidebar_)
            sidebar_ = std::make_unique<SidebarModel>(model ? *model : make(), settings(), alert);
        return *sidebar_;
    }
    void TearDown() override
    {
        // The sidebar was built on the fixture's model, settings and alert, so it goes before the
        // base class takes those down.
        sidebar_.reset();
        ShellFixture::TearDown();
    }
    // Each row as "label:<text>" or its title.
    QStringList shown()
    {
        QStringList out;
        for (const QVariant& v : sidebar().rows()) {
            const QVariantMap row = v.toMap();
            if (row[u"kind"_s] == u"label"_s)
                out << u"label:"_s + row[u"text"_s].toString();
            else if (row[u"kind"_s] == u"session"_s)
                out << row[u"title"_s].toString();
        }
        return out;
    }
    // With no row of that id the map is empty; its lookups then give invalid variants, which read
    // as an empty string or false.
    QVariantMap rowOf(const QString& id)
    {
        for (const QVariant& v : sidebar().rows())
            if (v.toMap()[u"id"_s] == id)
                return v.toMap();
        return {};
    }
    std::unique_ptr<SidebarModel> sidebar_;
};

}  // namespace

TEST_F(SidebarModelTest, RecordingsAreGroupedByDay)
{
    // The times sit on the edges of the groups. 23:59:59 eight days ago is one second before 00:00
    // seven days ago, so the last pair shows that 本周 still takes in that midnight and 更早 starts
    // just before it.
    recordingOn(0, QTime(0, 0), u"今天零点"_s);
    recordingOn(1, QTime(23, 59, 59), u"昨天深夜"_s);
    recordingOn(7, QTime(0, 0), u"七天前零点"_s);
    recordingOn(8, QTime(23, 59, 59), u"再早一秒"_s);
    EXPECT_EQ(shown(), (QStringList{u"label:今天"_s, u"今天零点"_s, u"label:昨天"_s, u"昨天深夜"_s, u"label:本周"_s,
                                    u"七天前零点"_s, u"label:更早"_s, u"再早一秒"_s}));
    EXPECT_FALSE(sidebar().isEmpty());
    EXPECT_FALSE(sidebar().hasSeries());
}

TEST_F(SidebarModelTest, AnEmptyLibrary)
{
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(sidebar().isEmpty());
    EXPECT_FALSE(sidebar().hasSeries());
    sidebar().setQuery(u"ab"_s);
    EXPECT_EQ(sidebar().askQuestion(), u"ab"_s);
    // The label saying nothing was found is a row, yet isEmpty() stays true: it speaks of the
    // library, not of the rows on show.
    EXPECT_EQ(shown(), QStringList{u"label:没有找到"_s});
    EXPECT_TRUE(sidebar().isEmpty());
}

// While the app's start still reads the library, the list is not said to be empty; the rows fill in as they come.
TEST_F(SidebarModelTest, ALibraryStillBeingReadIsNotEmpty)
{
    recordingOn(0, QTime(9, 0), u"周会"_s);
    // Has to be set before make(), which starts the read. The two checks after it run before
    // waitFor, while the library is not yet loaded.
    services.readLibraryAside = true;
    make();
    EXPECT_FALSE(sidebar().isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    ASSERT_TRUE(waitFor([&] { return model->libraryLoaded(); }));
    EXPECT_EQ(shown(), (QStringList{u"label:今天"_s, u"周会"_s}));
    EXPECT_FALSE(sidebar().isEmpty());
}

TEST_F(SidebarModelTest, SearchStartsWithATermAndAsksFromTwoCharacters)
{
    const SessionMeta talk = recordingOn(0, QTime(9, 0), u"冷启动讲座"_s);
    library().saveTranscript({{0, 5, u"今天聊增长，先说冷启动怎么做。"_s}}, talk.id);
    recordingOn(0, QTime(10, 0), u"周会"_s);
    // Blanks at the ends are trimmed before counting: " a " leaves one character, enough to search
    // but not to ask, while " ab " leaves two and gives the question "ab".
    const struct {
        QString query;
        bool searching;
        QString ask;
    } cases[] = {
        {u"   "_s, false, {}},
        {u" a "_s, true, {}},
        {u" ab "_s, true, u"ab"_s},
        {u"冷"_s, true, {}},
        {u"冷启"_s, true, u"冷启"_s},
        {u"é"_s, true, {}},  // e and a combining accent: one character
        {u"\tab\n"_s, true, u"ab\n"_s},  // line breaks are not trimmed
    };
    for (const auto& c : cases) {
        sidebar().setQuery(c.query);
        EXPECT_EQ(sidebar().isSearching(), c.searching) << c.query.toStdString();
        EXPECT_EQ(sidebar().askQuestion(), c.ask) << c.query.toStdString();
    }

    sidebar().setQuery(u"增长"_s);
    EXPECT_EQ(shown(), (QStringList{u"label:找到 1 条"_s, u"冷启动讲座"_s}));
    // The summary (none here) and the transcript are one text, its line break made a space.
    EXPECT_EQ(rowOf(talk.id)[u"snippet"_s].toString(), u" 今天聊增长，先说冷启动怎么做。"_s);
    // The term stands in both the title and the transcript; the title wins, so the row needs no
    // excerpt to explain the match.
    sidebar().setQuery(u"冷启动"_s);
    EXPECT_EQ(rowOf(talk.id)[u"snippet"_s].toString(), QString()) << "the title matches: no excerpt";

    // Opening a result also leaves the search term as a pending find for that session, and the
    // row's selection follows the new route.
    sidebar().openResult(talk.id);
    EXPECT_EQ(model->pendingFind(), (AppModel::FindRequest{talk.id, u"冷启动"_s}));
    EXPECT_EQ(model->route(), Route::session(talk.id));
    EXPECT_TRUE(rowOf(talk.id)[u"selected"_s].toBool());

    // The query moves to the ask page's pending question and is cleared here, which ends the
    // search.
    sidebar().askAI();
    EXPECT_EQ(model->askAllState()->pending(), u"冷启动"_s);
    EXPECT_EQ(model->route(), Route::askAll());
    EXPECT_EQ(sidebar().query(), QString());
    EXPECT_FALSE(sidebar().isSearching());
}

TEST_F(SidebarModelTest, ARowShowsItsStateJobAndSummary)
{
    SessionMeta open = recordingOn(0, QTime(9, 0), u"未完"_s);
    open.state = SessionMeta::State::recording;
    // Two marks could apply to this row and to the next. An unfinished recording wins over one
    // awaiting its keep, and that wins over a missing transcript; the third recording has just the
    // last.
    open.awaitingKeep = true;
    library().save(open);
    SessionMeta waiting = recordingOn(0, QTime(8, 0), u"待定"_s);
    waiting.awaitingKeep = true;
    waiting.needsTranscript = true;
    library().save(waiting);
    SessionMeta failed = recordingOn(0, QTime(7, 0), u"失败"_s);
    failed.needsTranscript = true;
    library().save(failed);
    SessionMeta summed = recordingOn(0, QTime(6, 0), u"有总结"_s);
    library().saveSummary(u"# 标题\n\n一句话：讲了笔记。\n"_s, summed.id);
    AppModel& m = make();
    m.setFailure(AppModel::FailedJob::summary, failed.id, u"出错了"_s);

    EXPECT_EQ(rowOf(open.id)[u"stateMark"_s], u"· 未完成"_s);
    EXPECT_EQ(rowOf(waiting.id)[u"stateMark"_s], u"· 待确认"_s);
    EXPECT_EQ(rowOf(failed.id)[u"stateMark"_s], u"· 待转文字"_s);
    EXPECT_EQ(rowOf(failed.id)[u"failed"_s].toString(), u"· 总结失败"_s);
    EXPECT_EQ(rowOf(summed.id)[u"failed"_s].toString(), QString());
    // Each job's failure is its own; another job's note in the same line fails nothing.
    m.setFailure(AppModel::FailedJob::retranscription, summed.id, u"重新转写没有成功：没有模型。原来的转写稿没有动。"_s);
    EXPECT_EQ(rowOf(summed.id)[u"failed"_s].toString(), u"· 重新转写失败"_s);
    // A note set through setError() takes the place of the failure in the row without being marked
    // as one; nullopt then clears it.
    m.setError(AppModel::ErrorMap::summary, summed.id, u"视频四周没有需要去掉的黑边。"_s);
    EXPECT_EQ(rowOf(summed.id)[u"failed"_s].toString(), QString());
    m.setError(AppModel::ErrorMap::summary, summed.id, std::nullopt);
    EXPECT_EQ(rowOf(summed.id)[u"metaLine"_s].toString(), SidebarModel::dayText(summed.createdAt) + u" · 25:00"_s);
    EXPECT_FALSE(rowOf(summed.id)[u"summary"_s].toString().isEmpty());

    m.setJob(summed.id, SummaryJob{u"正在总结…"_s, {}});
    EXPECT_EQ(rowOf(summed.id)[u"status"_s], u"正在总结…"_s);
}

TEST_F(SidebarModelTest, TheSeriesSectionOpensAndClosesAndRemembers)
{
    recordingOn(2, QTime(9, 0), u"一"_s, u"数学课"_s);
    recordingOn(1, QTime(9, 0), u"二"_s, u"数学课"_s);
    recordingOn(0, QTime(9, 0), u"三"_s, u"周会"_s);
    ASSERT_TRUE(sidebar().hasSeries());
    EXPECT_TRUE(sidebar().seriesOpen());
    const QVariantList series = sidebar().series();
    ASSERT_EQ(series.size(), 2);
    // 周会 has the newest recording and comes first; 数学课 follows with its two.
    EXPECT_EQ(series[0].toMap()[u"name"_s], u"周会"_s);
    EXPECT_EQ(series[1].toMap()[u"count"_s].toInt(), 2);
    sidebar().openSeries(u"数学课"_s);
    EXPECT_EQ(model->route(), Route::series(u"数学课"_s));
    EXPECT_TRUE(sidebar().series()[1].toMap()[u"selected"_s].toBool());

    sidebar().toggleSeries();
    EXPECT_FALSE(sidebar().seriesOpen());
    // Reading the settings again from their file must not bring the section back open.
    settings().reopen(settings().path());  // as at the next start
    EXPECT_FALSE(sidebar().seriesOpen());
}

TEST_F(SidebarModelTest, TheRecordingCardAndTheFooter)
{
    AppModel& m = make();
    // No words give an empty text, not "0".
    EXPECT_EQ(sidebar().vocabularyCount(), QString());
    m.setVocabulary({u"欧拉奇"_s, u"冷启动"_s});
    EXPECT_EQ(sidebar().vocabularyCount(), u"2"_s);

    recorder->setPhase(Recorder::Phase::recording);
    EXPECT_TRUE(sidebar().recording());
    EXPECT_FALSE(sidebar().showsRecordingCard()) << "the record page is open";
    sidebar().openPage(u"settings"_s);
    EXPECT_EQ(sidebar().route(), u"settings"_s);
    EXPECT_TRUE(sidebar().showsRecordingCard());
    EXPECT_EQ(sidebar().recordingCardLine(), u"00:00 · "_s);
    EXPECT_EQ(sidebar().recordingTitle(), u"录制中"_s);
    recorder->setPaused(true);
    EXPECT_EQ(sidebar().recordingTitle(), u"已暂停"_s) << "a paused recording is not said to be recording";
    recorder->setPaused(false);
    sidebar().openRecord();
    EXPECT_FALSE(sidebar().showsRecordingCard());

    // The recorder's published changes redraw the clock, not the list.
    int rebuilt = 0;
    int redrawn = 0;
    QObject::connect(&sidebar(), &SidebarModel::rowsChanged, [&] { ++rebuilt; });
    QObject::connect(&sidebar(), &SidebarModel::changed, [&] { ++redrawn; });
    // The same empty value is published three times. settle() lets the signals arrive, and the
    // test asks for at least one redraw, not three, but for no rebuild at all.
    for (int i = 0; i < 3; ++i)
        recorder->setCurrent(std::nullopt);
    settle();
    EXPECT_GT(redrawn, 0);
    EXPECT_EQ(rebuilt, 0);
    // The finishing phase hides the card even away from the record page.
    recorder->setPhase(Recorder::Phase::finishing);
    sidebar().openPage(u"help"_s);
    EXPECT_FALSE(sidebar().showsRecordingCard());
}
